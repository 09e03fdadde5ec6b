// The status line after planning, recomputed at the end of every render.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <QLabel>

namespace orvex_revirazo_ui {

void RevirAzoDialog::_render_status() {
  StatusFacts f;
  f.override_text = _status_override.value_or(QString());
  _status_override.reset();  // shown at most once, whatever rule wins
  f.phase = phase;
  f.capturing = _capturing();
  for (const Item& it : items) {
    if (has_error(*it.second)) continue;
    ++f.ready;
    if (pixmaps.count(it.first) > 0) ++f.captured;
  }
  f.result_ok = result && result->ok;
  f.front_turn = result && result->front_turn != 0;
  if (viewing) {
    Shot key_only;
    key_only.of = *viewing;
    const Shot* shot = &key_only;  // a key no longer among the items is named by its kind
    for (const Item& it : items)
      if (it.first == *viewing) shot = it.second.get();
    f.viewing_title = shot_title(*viewing, *shot, mode);
  }
  f.big = prefs.view == "big";
  if (const std::optional<QString> text = status_text(f)) lbl_status->setText(*text);
}

}  // namespace orvex_revirazo_ui
