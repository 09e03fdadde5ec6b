// The dialog's keys and its Esc guard. Return presses only the focused button of the dialog
// and Esc never closes it: each press steps back one layer (zoom overlay, AI edit mode, a
// running batch). While the focus is inside the dialog, or a render of the plug-in runs, the
// host's Esc interrupt is switched off; the saved setting goes back when neither holds any
// more, and always when the dialog ends.
#include "dialog/orvex_layout.h"

#include "dialog/orvex_testrow.h"
#include "scene/orvex_core_scene.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace orvex_layout {

namespace {

// Stands for the dialog in the viewport utilities' Esc watch list: a child of the dialog (so
// it goes with it) that passes the render start and end on to the dialog's layout.
class EscWatchLink : public QObject, public orvex_viewport::EscWatch {
 public:
  EscWatchLink(QObject* dialog, DialogLayoutMixin& layout) : QObject(dialog), layout_(layout) {}
  void _esc_render_set(bool on) override { layout_._esc_render_set(on); }

 private:
  DialogLayoutMixin& layout_;
};

}  // namespace

void DialogLayoutMixin::_no_default_buttons(QWidget* root) {
  if (!root) return;
  for (QPushButton* button : root->findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

bool DialogLayoutMixin::_esc_focus_ours() {
  try {
    return _owns_window(QApplication::focusWidget());
  } catch (...) {
    return false;
  }
}

void DialogLayoutMixin::_esc_render_set(bool on) {
  _esc_render = on;
  _esc_guard(_esc_focus_ours());
}

bool DialogLayoutMixin::_esc_tick() {
  if (!_esc_watching) {
    _esc_watching = true;
    _esc_watch_link = new EscWatchLink(&layout_dialog(), *this);
    orvex_core::esc_watch(_esc_watch_link, true);
  }
  if (orvex_core::esc_down()) return true;
  if (!_esc_guard_was.has_value()) return false;
  if (_esc_guard_done) return false;
  _esc_guard(_esc_focus_ours());
  return false;
}

void DialogLayoutMixin::_renderer_recheck(QWidget* old, QWidget* now) {
  try {
    if (orvex_core::esc_down()) return;
    if (_owns_window(old)) return;  // the focus moved inside the dialog
    if (!_owns_window(now)) return; // the focus went elsewhere
    orvex_testrow::renderer_check(layout_view());
  } catch (...) {
  }
}

void DialogLayoutMixin::_esc_guard_close() {
  try {
    if (_esc_watch_link) orvex_core::esc_watch(_esc_watch_link, false);
  } catch (...) {
  }
  _esc_render = false;
  if (!_esc_guard_was.has_value()) return;
  const bool was = *_esc_guard_was;
  _esc_guard_was.reset();  // first: a second call (the destructor's) has nothing left to do
  try {
    orvex_core::esc_interrupt(was);
  } catch (...) {
  }
}

void DialogLayoutMixin::layout_keyPressEvent(QKeyEvent* event, const std::function<void()>& base) noexcept {
  try {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
      if (button && button->isEnabled() && button->window() == &layout_dialog()) button->animateClick();
      event->accept();
      return;
    }
    if (key == Qt::Key_Escape) {
      _on_escape_key();
      event->accept();
      return;
    }
    base();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Key handling failed: ") + e.what());
  }
}

void DialogLayoutMixin::_on_escape_key() {
  if (auto* overlay = layout_view().opt<QWidget>("zoom_overlay"); overlay && overlay->isVisible()) {
    overlay->hide();
    return;
  }
  if (layout_edit_on()) {
    const auto& escape = ai_layout_links().escape;
    if (escape && escape(layout_view())) return;  // edit mode took the key
  }
  try {
    if (layout_batch_running()) layout_batch_cancel();
  } catch (...) {
  }
}

}  // namespace orvex_layout
