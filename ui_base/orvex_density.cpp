#include "ui_base/orvex_density.h"

#include "foundation/orvex_log.h"
#include "core/orx_error.h"
#include "i18n/orvex_i18n.h"
#include "ui_base/orvex_data.h"
#include "ui_base/orvex_qt.h"
#include "ui_base/orvex_winplace.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMoveEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvex_density {

namespace D = orvex_data;
namespace W = orvex_winplace;

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

std::string joined(const std::vector<std::string>& parts, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

void relayout(QDialog& d) {
  if (QLayout* layout = d.layout()) {
    layout->invalidate();
    layout->activate();
  }
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// A single-shot timer owned by the dialog.
QTimer* make_timer(QDialog& d, int interval) {
  auto* timer = new QTimer(&d);
  timer->setSingleShot(true);
  timer->setInterval(interval);
  return timer;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Pure parts

ScreenMeasure measure_screen(const W::ScreenInfo* screen, double ui_scale) {
  if (!screen) return {D::UI_DENSITY_COMFORTABLE, 0, 0, 1.0, 0};
  ScreenMeasure m;
  m.logical_w = std::max(1, screen->available.width());
  m.logical_h = std::max(1, screen->available.height());
  m.dpr = std::isfinite(screen->dpr) ? std::max(screen->dpr, 1.0) : 1.0;
  m.normalized_h = static_cast<int>(std::nearbyint(m.logical_h * m.dpr));
  // Below the threshold the host's Qt does not scale, and the plug-in's own UI scale
  // enlarges the interface instead: the screen then holds fewer design pixels.
  const int design_h = m.dpr >= QT_SCALING_DPR_MIN_
                           ? m.logical_h
                           : static_cast<int>(std::trunc(m.logical_h / std::max(ui_scale, 1.0)));
  const bool compact =
      m.normalized_h <= D::COMPACT_SCREEN_MAX_NORMALIZED_H || design_h <= D::COMPACT_SCREEN_MAX_LOGICAL_H;
  m.profile = compact ? D::UI_DENSITY_COMPACT : D::UI_DENSITY_COMFORTABLE;
  return m;
}

SizeLimits size_limits(const std::string& profile, int logical_w, int logical_h, const QSize& hint) {
  SizeLimits lim;
  const bool compact = profile == D::UI_DENSITY_COMPACT;
  lim.design_pref_w = compact ? D::WINDOW_COMPACT_PREF_W : D::WINDOW_PREF_W;
  lim.design_pref_h = compact ? D::WINDOW_COMPACT_PREF_H : D::WINDOW_PREF_H;
  lim.pref_w = D::px(lim.design_pref_w);
  lim.pref_h = D::px(lim.design_pref_h);
  lim.cap_w = std::max(1, static_cast<int>(std::trunc(logical_w * D::WINDOW_INITIAL_MAX_W_RATIO)));
  lim.cap_h = std::max(1, static_cast<int>(std::trunc(logical_h * D::WINDOW_INITIAL_MAX_H_RATIO)));
  lim.min_w = std::min(lim.cap_w, std::max(D::px(D::WINDOW_MIN_W), std::min(lim.pref_w, hint.width())));
  lim.min_h = std::min(lim.cap_h, std::max(D::px(D::WINDOW_MIN_H), std::min(lim.pref_h, hint.height())));
  return lim;
}

QSize limited_size(const SizeLimits& lim, const QSize& wanted) {
  return QSize(std::max(lim.min_w, std::min(lim.cap_w, wanted.width())),
               std::max(lim.min_h, std::min(lim.cap_h, wanted.height())));
}

std::pair<std::optional<int>, std::optional<int>> parse_padding(const QString& padding) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QString text = padding;
  text.remove(QStringLiteral("px"));
  const QStringList parts = text.split(blanks, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return {std::nullopt, std::nullopt};
  auto whole = [](const QString& part) -> std::optional<int> {
    auto v = orx::py_int(orx::Json(part.toStdString()));
    if (!v || *v > 100000 || *v < -100000) return std::nullopt;  // no plausible padding beyond
    return static_cast<int>(*v);
  };
  const auto vertical = whole(parts[0]);
  const auto horizontal = whole(parts.size() >= 2 ? parts[1] : parts[0]);
  if (!vertical || !horizontal) return {std::nullopt, std::nullopt};
  return {vertical, horizontal};
}

// ---------------------------------------------------------------------------------------
// Profile and sizing

QScreen* AdaptiveDensityMixin::_screen_for_window(QScreen* preferred) {
  if (preferred) return preferred;
  QDialog& d = density_dialog();
  try {
    if (QWindow* handle = d.windowHandle())
      if (QScreen* s = handle->screen()) return s;
  } catch (...) {
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  try {
    if (QScreen* s = QGuiApplication::screenAt(d.frameGeometry().center())) return s;
  } catch (...) {
  }
  try {
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos())) return s;
  } catch (...) {
  }
  return QGuiApplication::primaryScreen();
}

ScreenMeasure AdaptiveDensityMixin::_density_profile_for_screen(QScreen* screen) {
  if (!screen) return measure_screen(nullptr, 1.0);
  const W::ScreenInfo info = W::screen_info(screen);
  return measure_screen(&info, D::ui_scale());
}

bool AdaptiveDensityMixin::_is_compact_screen(QScreen* screen) {
  QScreen* s = screen ? screen : _screen_for_window();
  return _density_profile_for_screen(s).profile == D::UI_DENSITY_COMPACT;
}

QSize AdaptiveDensityMixin::_preferred_window_size(QScreen* screen) {
  return _is_compact_screen(screen) ? QSize(D::WINDOW_COMPACT_PREF_W, D::WINDOW_COMPACT_PREF_H)
                                    : QSize(D::WINDOW_PREF_W, D::WINDOW_PREF_H);
}

std::vector<std::string> AdaptiveDensityMixin::_apply_ui_density(const std::string& profile) {
  QDialog& d = density_dialog();
  const std::string p = density_normalize(profile);
  _density_profile = p;
  d.setProperty("orxDensityProfile", qs(p));
  std::vector<std::string> issues = density_reapply(&d, p);
  _style_filter_chips();
  relayout(d);
  return issues;
}

bool AdaptiveDensityMixin::_apply_window_size(const WindowSize& args) {
  QDialog& d = density_dialog();
  QScreen* screen = _screen_for_window(args.screen);
  if (!screen) throw orx::RuntimeError("No available screen for Orvex sizing.");
  const std::string previous = density_normalize(_density_profile);
  const ScreenMeasure m = _density_profile_for_screen(screen);

  // The size the user had under the old profile is stored under it before the profile
  // changes; never before a first pass has completed.
  if (args.save_previous && previous != m.profile && d.property("orxWindowSizingApplied").toBool())
    density_save_window_size(previous);

  const std::vector<std::string> issues = _apply_ui_density(m.profile);
  if (!issues.empty()) throw orx::RuntimeError("Invalid density geometry: " + joined(issues, ", "));

  const QSize hint = d.minimumSizeHint();
  const SizeLimits lim = size_limits(m.profile, m.logical_w, m.logical_h, hint);
  d.setMinimumSize(lim.min_w, lim.min_h);

  QSize wanted;
  if (args.preserve_user_size && previous == m.profile && d.width() > 0 && d.height() > 0) {
    wanted = d.size();
  } else if (!args.force_profile_default) {
    const QSize stored = density_load_window_size(m.profile, lim.design_pref_w, lim.design_pref_h);
    wanted = QSize(D::px(stored.width()), D::px(stored.height()));
  } else {
    wanted = QSize(lim.pref_w, lim.pref_h);
  }
  _saved_width = wanted.width();
  _saved_height = wanted.height();
  d.resize(limited_size(lim, wanted));

  d.setProperty("orxWindowSizingApplied", true);
  d.setProperty("orxScreenLogicalWidth", m.logical_w);
  d.setProperty("orxScreenLogicalHeight", m.logical_h);
  d.setProperty("orxScreenNormalizedHeight", m.normalized_h);
  d.setProperty("orxScreenDpr", m.dpr);
  d.setProperty("orxMinimumHintWidth", hint.width());
  d.setProperty("orxMinimumHintHeight", hint.height());
  _sized_screen_name = W::screen_name(screen);
  if (d.isVisible()) W::clamp_to_screen(&d, screen, false);

  char dpr_text[32];
  std::snprintf(dpr_text, sizeof dpr_text, "%.2f", m.dpr);
  orvex_log::_dbg("UI profile=" + m.profile + " available=" + size_text(m.logical_w, m.logical_h) +
                  " dpr=" + dpr_text + " normalized_h=" + std::to_string(m.normalized_h) +
                  " window=" + size_text(d.width(), d.height()) + " hint=" + size_text(hint.width(), hint.height()));

  return d.width() <= lim.cap_w && d.height() <= lim.cap_h && d.width() >= lim.min_w && d.height() >= lim.min_h;
}

// ---------------------------------------------------------------------------------------
// Construction and roles

void AdaptiveDensityMixin::_initialize_adaptive_density() {
  QDialog& d = density_dialog();
  _density_profile = _density_profile_for_screen(_screen_for_window()).profile;
  d.setProperty("orxDensityProfile", qs(_density_profile));
  _screen_reflow_pending = false;
  _density_closing = false;

  _screen_change_timer = make_timer(d, D::SCREEN_REFLOW_DELAY_MS);
  QObject::connect(_screen_change_timer, &QTimer::timeout, &d,
                   orvex_qt::qslot([this]() noexcept { _apply_pending_screen_reflow(); }));
  _resize_reflow_timer = make_timer(d, D::RESPONSIVE_REFLOW_DELAY_MS);
  QObject::connect(_resize_reflow_timer, &QTimer::timeout, &d, orvex_qt::qslot([this]() noexcept {
                     orvex_qt::contain("Resize reflow failed: ", [this] { _apply_resize_reflow(); });
                   }));
  _resize_settle_timer = make_timer(d, D::RESIZE_SETTLE_REDRAW_DELAY_MS);
  QObject::connect(_resize_settle_timer, &QTimer::timeout, &d, orvex_qt::qslot([this]() noexcept {
                     orvex_qt::contain("Resize settle redraw failed: ", [this] { _finish_resize_settle_redraw(); });
                   }));
}

int AdaptiveDensityMixin::_apply_button_role(QPushButton* button, const std::string& role,
                                             const std::optional<QString>& padding) {
  const auto [vertical, horizontal] = parse_padding(padding.value_or(QString()));
  return density_apply_height(button, role, _density_profile, QStringLiteral("QPushButton"), vertical, horizontal,
                              std::nullopt);
}

int AdaptiveDensityMixin::_apply_input_role(QWidget* widget) {
  if (!widget) throw orx::ValueError("no widget given");
  density_guard_typing(widget);  // keeps the host's shortcuts away from the typing
  return density_apply_height(widget, "control", _density_profile,
                              QString::fromLatin1(widget->metaObject()->className()), std::nullopt, std::nullopt, 1);
}

int AdaptiveDensityMixin::_apply_square_role(QAbstractButton* button, const std::string& role) {
  return density_apply_square(button, _density_profile, role);
}

// ---------------------------------------------------------------------------------------
// Screen changes, events, timers

bool AdaptiveDensityMixin::_install_screen_change_hook() noexcept {
  bool installed = false;
  orvex_qt::contain("Screen-change hook failed: ", [&] {
    QDialog& d = density_dialog();
    installed = d.property("orxScreenChangeHookInstalled").toBool();
    if (installed) return;
    QWindow* handle = d.windowHandle();
    if (!handle) return;  // a later show tries again
    QObject::connect(handle, &QWindow::screenChanged, &d,
                     orvex_qt::qslot([this](QScreen* screen) noexcept { _queue_screen_reflow(screen); }));
    d.setProperty("orxScreenChangeHookInstalled", true);
    installed = true;
  });
  return installed;
}

void AdaptiveDensityMixin::_queue_screen_reflow(QScreen* /*screen*/) noexcept {
  if (_density_closing) return;
  _screen_reflow_pending = true;
  if (_screen_change_timer) _screen_change_timer->start();
}

void AdaptiveDensityMixin::_apply_pending_screen_reflow() noexcept {
  if (_density_closing || !_screen_reflow_pending) return;
  _screen_reflow_pending = false;
  orvex_qt::contain("Screen density reflow failed: ", [this] {
    QScreen* screen = _screen_for_window();
    if (!screen) throw orx::RuntimeError("No live screen for Orvex density reflow.");
    // The profile is measured again; the user's size stays while the profile stays.
    _apply_window_size({.screen = screen, .preserve_user_size = true});
  });
}

void AdaptiveDensityMixin::_place_on_first_show() noexcept {
  orvex_qt::contain("First window placement failed: ", [this] {
    QDialog& d = density_dialog();
    QWidget* parent = d.parentWidget();
    const orx::Json saved = density_load_window_place();
    QScreen* target = nullptr;
    const orx::Json stored_screen = orx::get(saved, "screen");
    if (stored_screen.is_string()) target = W::screen_named(stored_screen.get<std::string>());
    if (!target) target = parent ? W::screen_of(parent) : W::screen_of(&d);
    // Sized for the screen it will appear on, without storing the constructor's size under
    // the old profile.
    if (target && (!_sized_screen_name || W::screen_name(target) != *_sized_screen_name))
      _apply_window_size({.screen = target, .save_previous = false});
    QScreen* used = W::place_window(&d, parent, {.saved = saved, .screen = target, .size = false});
    orvex_log::_dbg("Window placed on screen " + W::screen_name(used) +
                    " (saved=" + (orx::truthy(saved) ? "True" : "False") + ")");
  });
}

void AdaptiveDensityMixin::density_showEvent(QShowEvent* /*event*/, const std::function<void()>& base) noexcept {
  if (!_window_placed) {
    _window_placed = true;  // once in the dialog's life, even when placement fails
    _place_on_first_show();
  }
  orvex_qt::contain("Dialog show handling failed: ", [&] {
    if (base) base();
  });
  _density_closing = false;
  if (_install_screen_change_hook()) _queue_screen_reflow();
}

void AdaptiveDensityMixin::density_moveEvent(QMoveEvent* /*event*/, const std::function<void()>& base) noexcept {
  orvex_qt::contain("Dialog move handling failed: ", [&] {
    if (base) base();
    // Moves made while the dialog is built and placed save nothing.
    if (_density_closing || !_window_placed) return;
    if (!_place_save_timer) {
      QDialog& d = density_dialog();
      QTimer* timer = make_timer(d, D::RESIZE_SETTLE_REDRAW_DELAY_MS);
      QObject::connect(timer, &QTimer::timeout, &d,
                       orvex_qt::qslot([this]() noexcept { _remember_window_place(); }));
      _place_save_timer = timer;
    }
    _place_save_timer->start();
  });
}

void AdaptiveDensityMixin::density_resizeEvent(QResizeEvent* /*event*/, const std::function<void()>& base) noexcept {
  orvex_qt::contain("Dialog resize handling failed: ", [&] {
    if (base) base();
    if (_density_closing) return;
    restart_resize_timers_();
  });
}

void AdaptiveDensityMixin::restart_resize_timers_() {
  if (_resize_reflow_timer) _resize_reflow_timer->start();
  if (_resize_settle_timer) _resize_settle_timer->start();
}

void AdaptiveDensityMixin::_remember_window_place() noexcept {
  if (_density_closing) return;
  orvex_qt::contain("Window place save failed: ", [this] {
    QDialog& d = density_dialog();
    // A maximised dialog is saved too: the place records the maximised state.
    if (d.isVisible() && !d.isMinimized()) density_save_window_place();
  });
}

void AdaptiveDensityMixin::_apply_resize_reflow() {
  if (_density_closing) return;
  QDialog& d = density_dialog();
  _reflow_body();
  relayout(d);
  d.updateGeometry();
}

void AdaptiveDensityMixin::_finish_resize_settle_redraw() {
  if (_density_closing) return;
  QDialog& d = density_dialog();
  d.setUpdatesEnabled(false);
  try {
    _apply_resize_reflow();
  } catch (...) {
    d.setUpdatesEnabled(true);
    throw;
  }
  d.setUpdatesEnabled(true);
  for (QWidget* panel : {density_body_widget(), density_list_widget(), density_details_panel()})
    if (panel) panel->update();
  d.update();
  _remember_window_size();
}

void AdaptiveDensityMixin::_remember_window_size() noexcept {
  if (_density_closing) return;
  orvex_qt::contain("Window size save failed: ", [this] {
    QDialog& d = density_dialog();
    if (!d.isVisible() || d.isMinimized() || d.isMaximized() || d.isFullScreen()) return;
    if (!d.property("orxWindowSizingApplied").toBool()) return;  // no size before a first sizing pass
    density_save_window_size(_density_profile);
  });
}

void AdaptiveDensityMixin::_on_reset_size_clicked() noexcept {
  orvex_qt::contain("Reset size failed: ", [this] {
    QDialog& d = density_dialog();
    const std::string profile = density_normalize(_density_profile);
    density_clear_window_size(profile);
    density_clear_column_prefs();
    _apply_window_size({.screen = _screen_for_window(), .preserve_user_size = false, .force_profile_default = true});
    if (!_density_closing) restart_resize_timers_();
    orvex_log::_dbg("Reset Size applied: profile=" + profile + " window=" + size_text(d.width(), d.height()) +
                    " settle=" + std::to_string(D::RESIZE_SETTLE_REDRAW_DELAY_MS) + "ms");
    if (QLabel* status = density_status_label()) status->setText(orvex_i18n::tq("status_size_reset"));
  });
}

void AdaptiveDensityMixin::_stop_screen_reflow() noexcept {
  _density_closing = true;
  _screen_reflow_pending = false;
  for (QPointer<QTimer>* timer : {&_screen_change_timer, &_resize_reflow_timer, &_resize_settle_timer, &_place_save_timer}) {
    if (!*timer) continue;
    orvex_qt::contain("Screen/resize density timer shutdown failed: ", [timer] { (*timer)->stop(); });
  }
}

}  // namespace orvex_density
