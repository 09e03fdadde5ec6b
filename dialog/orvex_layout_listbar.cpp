// The list bar above the camera list: the tick-all box and the count of ticked cameras, the
// live-follow button, the view buttons and the "more" menu. It fits itself to its width (the
// live button drops its label first, then the count turns to short words) and lines its box
// up with the cards' boxes.
#include "dialog/orvex_layout.h"
#include "dialog/orvex_layout_p.h"

#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orx_modal.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace orvex_layout {

using orvex_data::px;
using orvex_i18n::tq;

namespace {

const QString MARK = QStringLiteral("  ▾");

QString counted(const char* key, int n, int total) {
  return orvex_host::fill(tq(key), {{"n", QString::number(n)}, {"total", QString::number(total)}});
}

}  // namespace

void DialogLayoutMixin::_sync_list_bar() {
  auto& v = layout_view();
  auto* box = v.opt<QCheckBox>("chk_batch_all");
  auto* button = v.opt<QPushButton>("btn_batch_select");
  if (!box || !button) return;
  const int total = static_cast<int>(v._all_cameras.size());
  const int n = total > 0 ? _checked_camera_count() : 0;
  const Qt::CheckState state = (total > 0 && n >= total) ? Qt::Checked
                               : n <= 0                  ? Qt::Unchecked
                                                         : Qt::PartiallyChecked;
  {
    const QSignalBlocker quiet(box);
    box->setCheckState(state);
  }
  box->setToolTip(tq("tt_batch_all"));
  const QString long_words = counted("list_batch_count", n, total);
  const QStringList record{long_words + MARK, counted("list_batch_count_short", n, total) + MARK};
  button->setProperty("_orx_labels", record);
  button->setText(_batch_words_short ? record[1] : record[0]);
  button->setToolTip(counted("tt_list_batch", n, total));
  button->setAccessibleName(long_words);
  box->setAccessibleName(tq("tt_batch_all"));
  QTimer::singleShot(0, &layout_dialog(), [this]() noexcept {
    orvex_qt::contain("List boxes: ", [this] { _align_list_boxes(); });
  });
}

void DialogLayoutMixin::_reflow_list_bar() {
  auto& v = layout_view();
  auto* bar = v.opt<QWidget>("_list_bar_widget");
  auto* live = v.opt<orvex_widgets::ResponsivePushButton>("btn_live");
  auto* batch = v.opt<QPushButton>("btn_batch_select");
  if (!bar || !live || !batch || !bar->layout()) return;
  if (!bar->window()->isVisible() || bar->isHidden()) return;
  _align_list_boxes();

  QLayout* lay = bar->layout();
  const QMargins m = lay->contentsMargins();
  int fixed = m.left() + m.right() + px(4);
  int visible = 0;
  for (int i = 0; i < lay->count(); ++i) {
    QLayoutItem* item = lay->itemAt(i);
    QWidget* w = item->widget();
    if (!w) {
      fixed += item->sizeHint().width();
      continue;
    }
    if (w->isHidden()) continue;
    ++visible;
    if (w != live && w != batch) fixed += w->sizeHint().width();
  }
  fixed += lay->spacing() * std::max(visible - 1, 0);

  QStringList record = batch->property("_orx_labels").toStringList();
  if (record.size() < 2) record = QStringList{batch->text(), batch->text()};
  const QFontMetrics batch_fm = batch->fontMetrics();
  const int chrome = batch->sizeHint().width() - batch_fm.horizontalAdvance(batch->text());
  const int long_w = batch_fm.horizontalAdvance(record[0]) + chrome;

  const int hint = live->sizeHint().width();
  const int label_w = live->fontMetrics().horizontalAdvance(live->text()) + 4;
  const int icon_w = live->is_icon_only() ? hint : px(orvex_widgets::ResponsivePushButton::ICON_ONLY_MIN_W);
  const int labelled_w = live->is_icon_only() ? hint + label_w : hint;
  const int avail = bar->width();

  bool changed = false;
  if (live->set_icon_only(_responsive_state("live", fixed + long_w + labelled_w, avail))) {
    live->style()->unpolish(live);
    live->style()->polish(live);
    changed = true;
  }
  _batch_words_short = _responsive_state("batch_words", fixed + long_w + icon_w, avail);
  const QString& words = _batch_words_short ? record[1] : record[0];
  if (batch->text() != words) {
    batch->setText(words);
    changed = true;
  }
  if (changed) lay->activate();
}

std::optional<int> DialogLayoutMixin::_list_box_x() {
  auto& v = layout_view();
  if (v._view_mode != "list") return std::nullopt;
  auto* pane = v.opt<QWidget>("list_widget");
  if (!pane) return std::nullopt;
  for (const auto& [handle, card] : v._camera_cards) {
    if (!card || !card->_checkbox || !card->isVisible() || !card->_checkbox->isVisible()) continue;
    return card->_checkbox->mapTo(pane, QPoint(0, 0)).x();
  }
  return std::nullopt;
}

void DialogLayoutMixin::_align_list_boxes() {
  auto& v = layout_view();
  auto* bar = v.opt<QWidget>("_list_bar_widget");
  auto* pane = v.opt<QWidget>("list_widget");
  if (!bar || !bar->isVisible() || !pane) return;
  const std::optional<int> x = _list_box_x();
  auto align = [&](QWidget* target, int fallback) {
    QLayout* lay = target->layout();
    if (!lay) return;
    const QMargins m = lay->contentsMargins();
    const int wanted = x ? *x - target->mapTo(pane, QPoint(0, 0)).x() : fallback;
    if (wanted >= 0 && wanted != m.left()) lay->setContentsMargins(wanted, m.top(), m.right(), m.bottom());
  };
  align(bar, px(LIST_BOX_X));
  for (const auto& [group, header] : v._group_headers)
    if (header && header->isVisible()) align(header, px(orvex_widgets::GroupHeader::BOX_X));
}

void DialogLayoutMixin::_on_batch_all_clicked(bool /*checked*/) {
  const int total = static_cast<int>(layout_view()._all_cameras.size());
  if (total == 0) {
    _sync_list_bar();  // puts the box back to unchecked
    return;
  }
  _set_batch_selection(_checked_camera_count() >= total ? "none" : "all");
}

void DialogLayoutMixin::_show_list_more_menu() {
  auto& v = layout_view();
  auto* more = v.opt<QPushButton>("btn_list_more");
  auto* thumbs = v.opt<QPushButton>("btn_thumbs");
  if (!more || !thumbs) return;
  QPointer<QDialog> dialog(&layout_dialog());
  // One menu per click, freed after it ran; the dialog may be gone when its loop returns.
  QPointer<QMenu> menu(new QMenu(dialog));
  menu->setToolTipsVisible(true);
  const bool running = thumbs->isChecked();
  const QString text_color = detail_::C("text");
  QAction* refresh = menu->addAction(orvex_widgets::action_icon(QStringLiteral("refresh"), text_color, 14),
                                     tq("list_more_refresh"));
  refresh->setToolTip(tq("tt_refresh"));
  QAction* capture = menu->addAction(orvex_widgets::action_icon(QStringLiteral("thumb"), text_color, 14),
                                     tq(running ? "list_more_thumbs_stop" : "list_more_thumbs"));
  capture->setToolTip(tq("tt_thumbs_missing"));
  const ManageActions handlers = _add_list_manage_actions(menu);
  const QPoint at = more->mapToGlobal(QPoint(0, more->height()));
  QAction* chosen = orx_modal::exec(menu, at);
  std::function<void()> run;
  if (chosen && chosen == refresh) run = [v = QPointer<QPushButton>(v.opt<QPushButton>("btn_refresh"))] {
      if (v) v->click();
    };
  else if (chosen && chosen == capture) run = [t = QPointer<QPushButton>(thumbs)] {
      if (t) t->click();
    };
  else if (chosen)
    for (const auto& [action, handler] : handlers)
      if (action == chosen) run = handler;
  if (menu) menu->deleteLater();
  if (!dialog) return;
  if (run) run();
  if (dialog) _sync_list_more();
}

void DialogLayoutMixin::_sync_list_more() {
  auto& v = layout_view();
  auto* more = v.opt<QPushButton>("btn_list_more");
  auto* thumbs = v.opt<QPushButton>("btn_thumbs");
  if (!more || !thumbs) return;
  const bool busy = thumbs->isChecked();
  {
    const QSignalBlocker quiet(more);
    more->setChecked(busy);
  }
  more->setToolTip(tq(busy ? "tt_list_more_busy" : "tt_list_more"));
  more->setAccessibleName(tq("tt_list_more"));
  more->update();
}

}  // namespace orvex_layout
