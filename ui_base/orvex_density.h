// Adaptive density of the main dialog: every screen gets a density profile ("comfortable"
// or "compact") from its measure, the dialog's registered controls take the profile's
// heights, and the window is sized for the profile (preferred size, limits from the
// screen, the size remembered per profile). The dialog follows itself to other screens,
// re-lays out after resizes, remembers its place and size after moves and resizes settle,
// and stops all of it when it closes.
//
// `AdaptiveDensityMixin` is a base of the main dialog with no QObject base of its own. What
// it needs from the dialog, its settings controller, its layout and the widget base is the
// "needs" block of virtual functions below; the dialog forwards them to its parts. The
// dialog's show, move and resize overrides call density_showEvent / density_moveEvent /
// density_resizeEvent with the QDialog base call. GUI thread only.
#pragma once

#include "core/orx_json.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QDialog;
class QLabel;
class QMoveEvent;
class QPushButton;
class QResizeEvent;
class QScreen;
class QShowEvent;
class QWidget;

namespace orvex_winplace {
struct ScreenInfo;
}

namespace orvex_density {

// What a screen measures for the density choice. For no screen: ("comfortable", 0, 0, 1.0, 0).
struct ScreenMeasure {
  std::string profile;
  int logical_w = 0;     // available width, Qt pixels, at least 1
  int logical_h = 0;     // available height, Qt pixels, at least 1
  double dpr = 1.0;      // device pixel ratio, at least 1.0
  int normalized_h = 0;  // logical_h * dpr, halves to even
};

// Below this device pixel ratio the host's Qt is taken as not scaling, and the plug-in's
// own UI scale applies.
inline constexpr double QT_SCALING_DPR_MIN_ = 1.01;

// The measure of a screen (null: no screen) at the plug-in's UI scale `ui_scale`.
ScreenMeasure measure_screen(const orvex_winplace::ScreenInfo* screen, double ui_scale);

// The size limits of one sizing pass (Qt pixels unless named design).
struct SizeLimits {
  int design_pref_w = 0, design_pref_h = 0;  // the profile's preferred size, design pixels
  int pref_w = 0, pref_h = 0;
  int cap_w = 1, cap_h = 1;                  // share of the available area
  int min_w = 1, min_h = 1;
};

// Limits for `profile` on a screen of `logical_w` x `logical_h` available Qt pixels, with the
// dialog's layout minimum `hint`.
SizeLimits size_limits(const std::string& profile, int logical_w, int logical_h, const QSize& hint);

// `wanted` brought within the limits (the minimum wins over the cap).
QSize limited_size(const SizeLimits& lim, const QSize& wanted);

// Vertical and horizontal padding of a text such as "0px 8px" (one part: both alike); empty
// values when there is no part or a part is not a whole number.
std::pair<std::optional<int>, std::optional<int>> parse_padding(const QString& padding);

// Arguments of `_apply_window_size`.
struct WindowSize {
  QScreen* screen = nullptr;          // the screen to size for; the window's own when null
  bool preserve_user_size = false;    // keep the current size while the profile stays
  bool force_profile_default = false; // take the profile's preferred size, not the stored one
  bool save_previous = true;          // store the old profile's size when the profile changes
};

class AdaptiveDensityMixin {
 public:
  virtual ~AdaptiveDensityMixin() = default;

  // ---- Profile and sizing ----
  QScreen* _screen_for_window(QScreen* preferred = nullptr);
  ScreenMeasure _density_profile_for_screen(QScreen* screen);
  bool _is_compact_screen(QScreen* screen = nullptr);
  // (width, height) in design pixels.
  QSize _preferred_window_size(QScreen* screen = nullptr);
  // Applies a profile to every registered control; the issues of those that did not take it.
  std::vector<std::string> _apply_ui_density(const std::string& profile);
  // One sizing pass. Throws orx::RuntimeError when there is no screen or a control did not
  // take the profile. True when the final size lies within the pass's limits.
  bool _apply_window_size(const WindowSize& args = {});

  // ---- Construction and roles ----
  // First in the dialog's constructor, before any widget exists.
  void _initialize_adaptive_density();
  // The fixed height given to the control (Qt pixels). Failures reach the caller.
  int _apply_button_role(QPushButton* button, const std::string& role = "control",
                         const std::optional<QString>& padding = std::nullopt);
  int _apply_input_role(QWidget* widget);
  int _apply_square_role(QAbstractButton* button, const std::string& role = "icon");

  // ---- Screen changes, events, timers ----
  bool _install_screen_change_hook() noexcept;
  void _queue_screen_reflow(QScreen* screen = nullptr) noexcept;
  void _apply_pending_screen_reflow() noexcept;
  void _place_on_first_show() noexcept;
  void density_showEvent(QShowEvent* event, const std::function<void()>& base) noexcept;
  void density_moveEvent(QMoveEvent* event, const std::function<void()>& base) noexcept;
  void density_resizeEvent(QResizeEvent* event, const std::function<void()>& base) noexcept;
  void _remember_window_place() noexcept;
  // Failures other than a vanished widget reach the caller (the timers contain them).
  void _apply_resize_reflow();
  void _finish_resize_settle_redraw();
  void _remember_window_size() noexcept;
  // The settings page's reset-size action: stops at a failing step, which it logs.
  void _on_reset_size_clicked() noexcept;
  // The dialog's close handling calls this before it saves its settings.
  void _stop_screen_reflow() noexcept;

  // ---- State (members of the dialog) ----
  std::string _density_profile = "comfortable";      // always "comfortable" or "compact"
  int _saved_width = 0, _saved_height = 0;            // Qt pixels the last pass asked for
  std::optional<std::string> _sized_screen_name;      // none differs from every name
  bool _density_closing = false;
  bool _screen_reflow_pending = false;
  bool _window_placed = false;
  QPointer<QTimer> _screen_change_timer, _resize_reflow_timer, _resize_settle_timer, _place_save_timer;

 protected:
  // ---- Needs: the dialog ----
  virtual QDialog& density_dialog() = 0;

  // ---- Needs: the settings controller (sizes in design pixels) ----
  // Stores the dialog's normal size under `profile`. Failures reach the caller.
  virtual void density_save_window_size(const std::string& profile) = 0;
  // The size stored under `profile`, else (default_w, default_h).
  virtual QSize density_load_window_size(const std::string& profile, int default_w, int default_h) = 0;
  // Forgets the profile's stored size and column widths.
  virtual void density_clear_window_size(const std::string& profile) = 0;
  // The stored place record of the dialog, or null. Without a place store: null.
  virtual orx::Json density_load_window_place() { return nullptr; }
  // Stores the dialog's place. Without a place store: nothing.
  virtual void density_save_window_place() {}

  // ---- Needs: the dialog layout ----
  virtual void _style_filter_chips() {}
  virtual void _reflow_body() {}
  // Empties the layout's cache of column widths per profile.
  virtual void density_clear_column_prefs() = 0;
  // The footer's status label; null when it is gone.
  virtual QLabel* density_status_label() = 0;
  // Body, camera-list pane and detail panel; null while absent or once gone.
  virtual QWidget* density_body_widget() { return nullptr; }
  virtual QWidget* density_list_widget() { return nullptr; }
  virtual QWidget* density_details_panel() { return nullptr; }

  // ---- Needs: the widget base ----
  virtual std::string density_normalize(const std::string& value) = 0;
  virtual std::vector<std::string> density_reapply(QWidget* root, const std::string& profile) = 0;
  virtual int density_apply_height(QWidget* widget, const std::string& role, const std::string& profile,
                                   const QString& selector, std::optional<int> vertical_padding,
                                   std::optional<int> horizontal_padding, std::optional<int> border) = 0;
  virtual int density_apply_square(QWidget* widget, const std::string& profile, const std::string& role) = 0;
  virtual bool density_guard_typing(QWidget* widget) = 0;

 private:
  void restart_resize_timers_();
};

}  // namespace orvex_density
