// The footer's batch buttons, the shared progress bar, the editing lock, the lens-shift banner,
// the recipe preview banner and the batch output settings.
#include "dialog/orvex_host.h"

#include "i18n/orvex_i18n.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

namespace orvex_host {

void LegacyWidgetView::set_batch_action(std::string_view kind, const std::optional<QString>& text,
                                        const std::optional<QString>& tooltip, std::optional<bool> enabled) {
  std::string_view name;
  for (const auto& [k, member_name] : _BATCH_ACTION_WIDGETS)
    if (k == kind) name = member_name;
  if (name.empty()) throw orx::KeyError("'" + std::string(kind) + "'");
  auto* button = req<QAbstractButton>(name);
  // A responsive button keeps its full text (the footer's merged menu reads it).
  if (text) orvex_widgets::set_button_text(button, *text);
  if (tooltip) button->setToolTip(*tooltip);
  if (enabled) button->setEnabled(*enabled);
  _on_batch_action_changed(kind);
}

void LegacyWidgetView::set_batch_select_enabled(bool enabled) {
  for (const char* name : {"btn_batch_select", "chk_batch_all"})
    if (auto* w = opt<QWidget>(name)) w->setEnabled(enabled);
}

void LegacyWidgetView::show_thumbs_job(bool running) {
  if (auto* button = opt<QAbstractButton>("btn_thumbs")) {
    button->setChecked(running);
    button->update();
  }
  _sync_list_more();
}

void LegacyWidgetView::show_shift_fix(bool visible, int count) {
  auto* box = opt<QWidget>("w_shift_fix_box");
  if (box == nullptr) return;
  box->setVisible(visible);
  auto* all = opt<QAbstractButton>("btn_shift_fix_all");
  if (all == nullptr) return;
  all->setVisible(count > 1);
  const QString n = QString::number(count);
  all->setText(fill(orvex_i18n::tq("btn_shift_fix_all"), {{"n", n}}));
  all->setToolTip(fill(orvex_i18n::tq("tt_shift_fix_all"), {{"n", n}}));
}

void LegacyWidgetView::show_list_count(const QString& text) {
  if (auto* lbl = opt<QLabel>("lbl_list_count")) lbl->setText(text);
  _refresh_filter_chips();
}

void LegacyWidgetView::show_progress(int value, int maximum) {
  auto* bar = req<QProgressBar>("progress_bar");
  _set_bar_range(bar, 0, maximum);
  bar->setValue(value);
  bar->show();
}

void LegacyWidgetView::set_progress(int value, int maximum) {
  auto* bar = req<QProgressBar>("progress_bar");
  _set_bar_range(bar, 0, maximum);
  bar->setValue(value);
}

void LegacyWidgetView::hide_progress() {
  auto* bar = req<QProgressBar>("progress_bar");
  bar->hide();
  _set_bar_range(bar, 0, 100);
  bar->setValue(0);
}

void LegacyWidgetView::repaint_feedback() {
  for (const char* name : {"progress_bar", "status_lbl"})
    if (auto* w = opt<QWidget>(name)) w->repaint();
}

void LegacyWidgetView::set_editing_enabled(bool enabled) {
  for (std::string_view name : _EDITING_WIDGETS)
    if (auto* w = opt<QWidget>(name)) w->setEnabled(enabled);
}

OutputSettings LegacyWidgetView::output_settings() const {
  OutputSettings out;
  if (auto* mode = opt<orvex_widgets::PillGroup>("cmb_res_mode"); mode && mode->currentIndex() == 1)
    out.res_fallback = std::make_pair(req<QSpinBox>("spin_res_fixed_w")->value(),
                                      req<QSpinBox>("spin_res_fixed_h")->value());
  out.path = req<QLineEdit>("txt_out_path")->text().trimmed().toStdString();
  out.format = req<orvex_widgets::PillGroup>("cmb_format")->currentText().toLower().toStdString();
  out.subfolder = req<QAbstractButton>("chk_subfolder")->isChecked();
  return out;
}

void LegacyWidgetView::show_preview_state(bool active, const std::optional<QString>& label,
                                          const std::optional<QString>& action) {
  auto* restore = req<QWidget>("btn_preview_restore");
  auto* apply = req<QWidget>("btn_preview_apply");
  auto* banner = req<QLabel>("lbl_preview_state");
  if (!active) {
    restore->setEnabled(false);
    restore->hide();
    apply->show();
    banner->hide();
    return;
  }
  restore->setEnabled(true);
  restore->show();
  apply->hide();
  const QString link = action && !action->isEmpty() ? *action : orvex_i18n::tq("btn_preview_restore");
  banner->setText(esc(label.value_or(QString())) +
                  QStringLiteral(" &nbsp;\u00b7&nbsp; <a href='restore' style='color:#ffe0b2; font-weight:600;'>") +
                  esc(link) + QStringLiteral("</a>"));
  banner->show();
}

}  // namespace orvex_host
