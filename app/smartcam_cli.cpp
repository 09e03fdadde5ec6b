// Camera suggestions from the stand-in's command line.
#include "app/smartcam_cli.h"

#include "dialog/orvex_main.h"
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "standin/standin.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace orvex_app {

SmartcamArgs take_smartcam_args(QStringList& args) {
  SmartcamArgs out;
  QStringList rest;
  for (int i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == QLatin1String("--smartcam")) {
      out.smartcam = true;
    } else if (a == QLatin1String("--select") && i + 1 < args.size()) {
      for (const QString& name : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) out.select << name.trimmed();
    } else if (a.startsWith(QLatin1String("--select="))) {
      for (const QString& name : a.mid(9).split(QLatin1Char(','), Qt::SkipEmptyParts)) out.select << name.trimmed();
    } else {
      rest << a;
    }
  }
  args = rest;
  return out;
}

void select_named(standin::Host& host, const QStringList& names) {
  std::vector<std::shared_ptr<standin::Node>> nodes;
  for (const QString& name : names) {
    if (auto n = host.scene().node_by_name(name.toStdString(), true))
      nodes.push_back(n);
    else
      std::fprintf(stderr, "--select: no object named %s\n", name.toUtf8().constData());
  }
  host.scene().select(nodes);
}

bool run_smartcam(bool wait) {
  orvex_main::OrvexDialog* manager = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<orvex_main::OrvexDialog*>(top); d && d->isVisible()) manager = d;
  if (manager == nullptr) {
    std::fprintf(stderr, "--smartcam: the camera manager is not open (add --open-manager)\n");
    return false;
  }
  manager->_on_revirazo_clicked();
  auto* dlg = qobject_cast<orvex_revirazo_ui::RevirAzoDialog*>(manager->_revirazo_dialog.data());
  if (dlg == nullptr || !dlg->isVisible()) return false;
  if (!wait) return true;
  QPointer<orvex_revirazo_ui::RevirAzoDialog> watched(dlg);
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&]() noexcept {
    if (!watched || watched->phase == "done" || watched->phase == "error" || clock.elapsed() > 120000) loop.quit();
  });
  poll.start(50);
  loop.exec();
  dlg = watched.data();
  if (dlg && dlg->phase != "done") std::fprintf(stderr, "--smartcam: the run ended in %s\n", dlg->phase.c_str());
  return dlg != nullptr;
}

}  // namespace orvex_app
