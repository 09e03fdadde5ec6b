// The camera list's scroll position, the typing test, the cards in display order and in view,
// the search field and the list filter mode.
#include "dialog/orvex_host.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>

namespace orvex_host {

void LegacyWidgetView::ensure_card_visible(CameraCard* card) {
  req<QScrollArea>("scroll_area")->ensureWidgetVisible(card, 50, 50);
}

int LegacyWidgetView::list_scroll() const { return req<QScrollArea>("scroll_area")->verticalScrollBar()->value(); }

bool LegacyWidgetView::set_list_scroll(int value, bool clamp) {
  QScrollBar* bar = req<QScrollArea>("scroll_area")->verticalScrollBar();
  const int maximum = bar->maximum();
  if (value > maximum && !clamp) return false;
  bar->setValue(std::min(value, maximum));
  return true;
}

bool LegacyWidgetView::is_typing_in_dialog() {
  try {
    QWidget* dialog = dialog_widget();
    if (!dialog->isActiveWindow()) return false;
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !dialog->isAncestorOf(focus)) return false;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
           qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus);
  } catch (...) {
    return false;
  }
}

std::vector<Handle> LegacyWidgetView::ordered_card_handles() const {
  std::vector<Handle> out;
  auto* content = opt<QWidget>("scroll_content");
  QLayout* layout = content ? content->layout() : nullptr;
  if (layout == nullptr) return out;
  for (int i = 0; i < layout->count(); ++i)
    if (auto* card = qobject_cast<CameraCard*>(layout->itemAt(i)->widget()))
      if (card->_payload.is_object() && !card->_payload.empty())
        if (auto h = handle_of(card->_payload)) out.push_back(*h);
  return out;
}

std::vector<Handle> LegacyWidgetView::visible_card_handles() const {
  std::vector<Handle> out;
  auto* area = opt<QScrollArea>("scroll_area");
  if (area == nullptr) return out;
  QWidget* viewport = area->viewport();
  QWidget* content = area->widget();
  const QRect view = viewport->rect();
  for (const auto& [handle, card] : _camera_cards) {
    if (!card || (content && !card->isVisibleTo(content))) continue;
    const QRect rect(card->mapTo(viewport, QPoint(0, 0)), card->size());
    if (rect.intersects(view)) out.push_back(handle);
  }
  return out;
}

void LegacyWidgetView::update_search_visibility(int camera_count) {
  auto* search = req<QLineEdit>("txt_camera_search");
  search->setVisible(camera_count >= 12 || !search->text().isEmpty());
}

std::string LegacyWidgetView::list_filter_mode() const {
  for (const char* mode : {"all", "batch", "recipe", "redo"})
    if (_list_filter == mode) return mode;
  return "all";
}

}  // namespace orvex_host
