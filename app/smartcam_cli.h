// Camera suggestions from the stand-in's command line: `--select NAME[,NAME...]` selects scene
// objects by name, `--smartcam` then opens Camera suggestions through the camera manager's own
// action, and with a screenshot waits until the run has ended.
#pragma once

#include <QStringList>

namespace standin {
class Host;
}

namespace orvex_app {

struct SmartcamArgs {
  QStringList select;  // object names, in the order given
  bool smartcam = false;
};

// Takes the two options (and the value of `--select`) out of `args`, leaving the rest as before.
SmartcamArgs take_smartcam_args(QStringList& args);

// Selects the named objects of the open scene; a name the scene lacks is reported on stderr.
void select_named(standin::Host& host, const QStringList& names);

// Opens Camera suggestions from the open camera manager. With `wait` it returns once the run is
// done (or failed, or after two minutes), handling events meanwhile; false when no window opened.
bool run_smartcam(bool wait);

}  // namespace orvex_app
