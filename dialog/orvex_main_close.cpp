// Events of the dialog's own widgets, settings persistence, closing and the Esc guard.
#include "dialog/orvex_main.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orx_modal.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>

namespace orvex_main {

using orvex_i18n::tq;

bool OrvexDialog::eventFilter(QObject* obj, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Resize) {
    if (obj == member("settings_dialog")) _reflow_responsive_buttons();
    if (obj == member("_filter_row_widget")) _reflow_filter_row();
    if (QObject* bar = member("_list_bar_widget"); bar && obj == bar) _reflow_list_bar();
  }
  if (QObject* out = member("txt_out_path"); out && obj == out && type == QEvent::MouseButtonDblClick) {
    guarded("Output folder double click", [&] { _on_browse_clicked(); });
    return true;
  }
  if (auto* scroll = opt<QScrollArea>("scroll_area"); scroll && (obj == scroll || obj == scroll->viewport())) {
    QTimer* filter = opt<QTimer>("_filter_timer");
    if (type == QEvent::Leave && filter && filter->isActive()) {
      filter->stop();
      refresh_cameras();
    } else if (type == QEvent::MouseMove && filter && filter->isActive()) {
      filter->start(1500);
    }
  }
  return QDialog::eventFilter(obj, event);
}

void OrvexDialog::_save_settings() { settings_controller->save(*this); }
void OrvexDialog::_load_settings() { settings_controller->load(*this); }

bool OrvexDialog::_ask_close_anyway() {
  const QPointer<QObject> alive(this);
  QPointer<QMessageBox> box = new QMessageBox(this);
  box->setIcon(QMessageBox::Critical);
  box->setWindowTitle(tq("msg_error"));
  box->setText(tq("status_preview_restore_failed"));
  const QString answer =
      orx_modal::ask(box, alive,
                     {{tq("close_anyway_btn"), QMessageBox::DestructiveRole, QStringLiteral("force")},
                      {QMessageBox::Cancel, QMessageBox::RejectRole, QString()}},
                     std::nullopt, QString(), &_orx_asking);
  delete box.data();
  return answer == "force";
}

bool OrvexDialog::_owns_window(QWidget* widget) {
  QWidget* window = widget ? widget->window() : nullptr;
  for (int pass = 0; pass < 8; ++pass) {
    if (window == nullptr) return false;
    if (window == this) return true;
    QWidget* parent = window->parentWidget();
    window = parent ? parent->window() : nullptr;
  }
  return false;
}

void OrvexDialog::_focus_from(const QPointer<OrvexDialog>& ref, QWidget* old, QWidget* now) {
  OrvexDialog* dialog = ref.data();
  if (dialog == nullptr || dialog->_esc_guard_done) return;
  guarded("Esc guard focus change", [&] { dialog->_on_app_focus_changed(old, now); });
}

void OrvexDialog::_on_app_focus_changed(QWidget* old, QWidget* now) {
  _esc_guard(_owns_window(now));
  _renderer_recheck(old, now);
}

void OrvexDialog::_esc_guard(bool on) {
  const bool wanted = on || _esc_render;
  if (wanted && !_esc_guard_was) {
    _esc_guard_was = orvex_core::esc_interrupt(false);
  } else if (!wanted && _esc_guard_was) {
    if (!orvex_core::esc_down()) {
      orvex_core::esc_interrupt(*_esc_guard_was);
      _esc_guard_was.reset();
    }
  }
}

void OrvexDialog::_esc_guard_end() {
  if (isVisible()) return;
  _esc_guard(false);
  _esc_guard_close();
  _esc_guard_done = true;
}

void OrvexDialog::reject() {
  if (_orx_closing) QDialog::reject();
}

namespace {

// One shutdown step of an accepted close: a failure is logged and the next step still runs,
// so no watcher or host callback stays registered for a dialog that is about to go.
template <class F>
void shutdown_step(F&& step) noexcept {
  try {
    step();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Cleanup error on close: ") + e.what());
  } catch (...) {
    orvex_log::_err("Cleanup error on close: unknown failure");
  }
}

}  // namespace

void OrvexDialog::closeEvent(QCloseEvent* event) {
  std::optional<bool> esc_was;
  try {
    esc_was = orvex_core::esc_interrupt(false);
  } catch (...) {
  }
  try {
    close_steps(event);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Close failed: ") + e.what());
    event->ignore();
  }
  try {
    if (esc_was.value_or(false)) orvex_core::esc_interrupt(true);
    _esc_guard_end();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Esc guard end failed: ") + e.what());
  }
}

void OrvexDialog::close_steps(QCloseEvent* event) {
  _flush_camera_note();
  if (ai_prompt) QMetaObject::invokeMethod(ai_prompt.data(), "flush");

  if (batch_controller->is_running()) {
    _batch_close_pending = true;
    batch_controller->request_cancel(*this);
    event->ignore();
    return;
  }

  if (_ensure_preview_restored()) {
    _restore_fail_count = 0;
  } else {
    ++_restore_fail_count;
    bool force = false;
    if (_restore_fail_count >= 2) {
      force = _ask_close_anyway();
    } else {
      show_message("critical", tq("msg_error"), tq("status_preview_restore_failed"));
    }
    if (!force) {
      event->ignore();
      return;
    }
    try {
      orvex_core::preview_abandon();
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("Preview abandon on close failed: ") + e.what());
    }
  }

  // A pending size edit is stored before the timers stop (without a capture): the note and the
  // prompt are flushed too, and the user's last size must not be lost.
  shutdown_step([&] { flush_pending_resolution_quietly(); });
  for (QTimer* timer : {_thumb_timer.data(), _idle_timer.data(), _active_cam_timer.data(), _search_timer.data(),
                        _res_timer.data(), opt<QTimer>("_filter_timer"), _startup_timer.data()})
    if (timer) timer->stop();
  shutdown_step([&] {
    if (ai_prompt) QMetaObject::invokeMethod(ai_prompt.data(), "shutdown");
  });
  _stop_screen_reflow();
  _thumbnail_queue.clear();
  shutdown_step([&] { thumbnail_controller->shutdown(*this); });
  shutdown_step([&] {
    if (_revirazo_dialog) _revirazo_dialog->close();
  });
  shutdown_step([&] { _save_settings(); });
  shutdown_step([&] { orvex_core::cleanup(); });

  _orx_closing = true;
  try {
    QDialog::closeEvent(event);
  } catch (...) {
    _orx_closing = false;
    throw;
  }
  _orx_closing = false;
  // The host's shutdown path runs the same steps; the AI jobs are stopped there.
}

}  // namespace orvex_main
