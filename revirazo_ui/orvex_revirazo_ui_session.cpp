// The preview session around the host's scene events, and the window's lifecycle: the scene
// guard while shown, the first placement and the remembered place, hiding and closing.
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_p.h"

#include "dialog/orvex_host.h"
#include "foundation/orvex_log.h"
#include "platform/orx_settings.h"
#include "ui_base/orvex_winplace.h"

#include <QCloseEvent>
#include <QHideEvent>
#include <QSettings>
#include <QShowEvent>
#include <QTimer>

namespace orvex_revirazo_ui {

RevirAzoDialog::~RevirAzoDialog() {
  // A window destroyed without a close takes its scene-guard callables with it.
  if (_guard_on) detail::guarded("scene guard removal", [&] { host_side().scene_guard_remove(); });
}

void RevirAzoDialog::_drop_session(bool restore_view) noexcept {
  if (_timer != nullptr) _timer->stop();
  queue.clear();
  if (preview) {
    try {
      preview->restore();
    } catch (const std::exception& e) {
      if (restore_view) orvex_log::_err(std::string("Smart camera view back failed: ") + e.what());
    } catch (...) {
    }
    preview.reset();
  }
  viewing.reset();
  want_view.reset();
  if (probe) {
    try {
      probe->release();
    } catch (...) {
    }
    probe.reset();
  }
  planner.reset();
}

void RevirAzoDialog::_guard_pre_save() noexcept {
  detail::guarded("scene guard pre_save", [&] {
    const std::optional<std::string> was = viewing;
    if (preview) {
      preview->restore();  // neither the preview camera nor its view goes into the file
      preview.reset();
    }
    viewing.reset();
    _resave_view = was;
  });
}

void RevirAzoDialog::_guard_post_save() noexcept {
  detail::guarded("scene guard post_save", [&] {
    const std::optional<std::string> key = _resave_view;
    _resave_view.reset();
    if (!key) return;
    defer(this, 0, [this, k = *key] {
      if (isVisible()) _view(k);
    });
  });
}

void RevirAzoDialog::_guard_leave() noexcept {
  detail::guarded("scene guard leave", [&] {
    _drop_session(true);
    host_side().free_grid_cache();
    defer(this, 0, [this] { close(); });  // after the host has left its notification
  });
}

void RevirAzoDialog::_install_guard() {
  // Bound through a QPointer: a window destroyed without a close leaves callables that do nothing.
  const QPointer<RevirAzoDialog> self(this);
  auto bound = [self](void (RevirAzoDialog::*fn)() noexcept) {
    return [self, fn] {
      if (self) (self.data()->*fn)();
    };
  };
  _guard_on = true;  // the host side keeps the callables even when it cannot register them
  host_side().scene_guard_install(bound(&RevirAzoDialog::_guard_pre_save), bound(&RevirAzoDialog::_guard_post_save),
                                  bound(&RevirAzoDialog::_guard_leave));
}

void RevirAzoDialog::showEvent(QShowEvent* event) noexcept {
  detail::guarded("scene guard install", [&] { _install_guard(); });
  QDialog::showEvent(event);
  detail::guarded("layout", [&] { _reflow_head(); });
}

void RevirAzoDialog::place_once() {
  if (_placed) return;
  _placed = true;  // tried once in the window's life, even when it fails
  try {
    orx::Json saved = nullptr;
    {
      orx::Settings settings;
      const QString text = settings.qt().value(KEY_WINDOW).toString();
      if (!text.isEmpty()) saved = orx::loads(text.toStdString());
    }
    orvex_winplace::PlaceOptions opts;
    opts.saved = saved;
    opts.beside = true;
    orvex_winplace::place_window(this, host.dialog_widget(), opts);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Camera suggestions window placement failed: ") + e.what());
  }
}

void RevirAzoDialog::_save_place() noexcept {
  if (!_placed) return;  // a window never placed keeps the stored place
  try {
    const orx::Json place = orvex_winplace::capture(this, false);
    if (place.is_null()) return;
    orx::DumpOpts sorted;
    sorted.sort_keys = true;
    orx::Settings settings;
    settings.qt().setValue(KEY_WINDOW, QString::fromStdString(orx::dumps(place, sorted)));
    settings.sync();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Camera suggestions window place not saved: ") + e.what());
  }
}

void RevirAzoDialog::done(int r) noexcept {
  _save_place();
  QDialog::done(r);
}

void RevirAzoDialog::hideEvent(QHideEvent* event) noexcept {
  if (!event->spontaneous()) _save_place();  // a minimised window keeps the stored place
  QDialog::hideEvent(event);
}

void RevirAzoDialog::closeEvent(QCloseEvent* event) noexcept {
  _save_place();
  detail::guarded("scene guard removal", [&] { host_side().scene_guard_remove(); });
  _guard_on = false;
  _drop_session(true);
  detail::guarded("grid release", [&] { host_side().free_grid_cache(); });
  img_cache.clear();
  _clear_tmp();
  QDialog::closeEvent(event);
}

}  // namespace orvex_revirazo_ui
