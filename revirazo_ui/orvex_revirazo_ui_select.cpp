// Selection, the large view and the viewport preview: one shot is current; the host viewport
// shows a shot through the window's preview session and gets the user's own view back.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "widgets/orvex_widgets.h"

#include <algorithm>

namespace orvex_revirazo_ui {

namespace {

ShotRef find_shot(const std::vector<Item>& items, const std::string& key) {
  for (const Item& it : items)
    if (it.first == key) return it.second;
  return nullptr;
}

}  // namespace

void RevirAzoDialog::_select(const std::string& key, bool from_user) {
  const ShotRef shot = find_shot(items, key);
  if (!shot) return;
  current = key;
  if (from_user && prefs.follow) {
    if (!has_error(*shot)) {
      want_view = key;
      if (phase != "planning") _view(key);
    } else if (viewing) {
      want_view.reset();
      if (!_capturing()) {
        // That render already shows the new selection; another would use up the one-shot
        // "back to your view" line before anyone saw it.
        _view_back(true);
        return;
      }
    }
  }
  _render();
}

void RevirAzoDialog::_open_big(const std::string& key) {
  current = key;
  _set_quiet(pg_view, 0);
  _on_view_mode(0);
  _select(key, true);
}

void RevirAzoDialog::_step_current(int d) noexcept {
  detail::guarded("select", [&] {
    if (prefs.view != "big" || items.empty()) return;
    long long i = -1;
    for (std::size_t k = 0; k < items.size(); ++k)
      if (current && items[k].first == *current) {
        i = static_cast<long long>(k);
        break;
      }
    i = std::max<long long>(std::min<long long>(i + d, static_cast<long long>(items.size()) - 1), 0);
    const std::string& key = items[static_cast<std::size_t>(i)].first;
    if (!current || key != *current) _select(key, true);
  });
}

void RevirAzoDialog::_on_big_clicked() noexcept {
  detail::guarded("view", [&] {
    if (!current) return;
    const ShotRef shot = find_shot(items, *current);
    if (!prefs.follow && shot && !has_error(*shot)) _view(*current, true);
  });
}

void RevirAzoDialog::_on_card_clicked(const std::string& key) noexcept {
  detail::guarded("select", [&] { _select(key, true); });
}

void RevirAzoDialog::_view(const std::string& key, bool want) {
  const ShotRef shot = find_shot(items, key);
  if (!shot || has_error(*shot)) return;
  if (want) want_view = key;
  try {
    if (!preview) preview = host_side().make_preview();
    preview->show(*shot);
    viewing = key;
  } catch (const std::exception& e) {
    orvex_log::_err("Smart camera view " + key + " failed: " + e.what());
  }
  _render();
}

void RevirAzoDialog::_view_back(bool say) {
  if (preview) {
    try {
      preview->restore();
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("Smart camera view back failed: ") + e.what());
    }
    preview.reset();
  }
  viewing.reset();
  if (say) _status_override = orvex_i18n::tq("sc_status_back");
  _render();
}

}  // namespace orvex_revirazo_ui
