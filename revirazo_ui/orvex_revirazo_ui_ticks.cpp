// Ticks: the set of ticked keys is the one truth; the card, thumbnail and large-view boxes are
// written from it with their signals blocked, and the keep button counts it.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <QCheckBox>
#include <QPushButton>

namespace orvex_revirazo_ui {

namespace {

void set_quietly(QCheckBox* box, bool on) {
  if (box == nullptr || box->isChecked() == on) return;
  const bool was = box->blockSignals(true);
  box->setChecked(on);
  box->blockSignals(was);
}

}  // namespace

void RevirAzoDialog::_set_checked(const std::string& key, bool on) {
  if (cards.count(key) == 0) return;
  for (const Item& it : items)
    if (it.first == key && has_error(*it.second)) on = false;  // a shot without a place is never ticked
  if (on)
    checked.insert(key);
  else
    checked.erase(key);
  _sync_checks();
  _update_keep();
}

void RevirAzoDialog::_sync_checks() {
  for (auto& [key, card] : cards)
    if (card) set_quietly(card->check, checked.count(key) > 0);
  for (auto& [key, thumb] : thumbs)
    if (thumb) set_quietly(thumb->check, checked.count(key) > 0);
  if (current && cards.count(*current) > 0) set_quietly(cb_big_keep, checked.count(*current) > 0);
}

void RevirAzoDialog::_update_keep() {
  const KeepButton b = keep_button(checked.size(), phase);
  btn_keep->setText(b.text);
  btn_keep->setEnabled(b.enabled);
  btn_keep->setToolTip(b.tooltip);
}

void RevirAzoDialog::_on_tick_all() noexcept {
  detail::guarded("tick", [&] {
    if (phase == "planning" || phase == "error") return;
    std::vector<std::string> eligible;
    for (const Item& it : items)
      if (!has_error(*it.second)) eligible.push_back(it.first);
    const bool on = tick_all_on(eligible, checked);
    for (const std::string& key : eligible) _set_checked(key, on);
  });
}

void RevirAzoDialog::_toggle_current() noexcept {
  detail::guarded("tick", [&] {
    if (!current || phase == "planning" || phase == "error") return;
    _set_checked(*current, checked.count(*current) == 0);
  });
}

}  // namespace orvex_revirazo_ui
