// Viewport utilities: composition guides and heads-up text drawn over the host's camera views
// by a small host-side library, clean grabs of the active viewport, crops of grabs to a
// camera's frame, two-point levelling and axis alignment of cameras, the Esc watch and the
// safe-frame switch.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>

namespace orvex_viewport {

using orvex_runtime::HostArray;
using orvex_runtime::HostValue;

// ---------------------------------------------------------------------------------------------
// Guide library and overlay

// The host-side library (MAXScript), executed as one unit: its four globals (OrvexGridMode,
// OrvexAutoSafeFrame, OrvexHUD, OrvexHUDText) and its eight functions (oxViewportCallback,
// oxSetViewportCallback, oxCleanupViewportCallback, oxTwoPointProp, oxTwoPointState,
// oxDropRoll, oxTwoPoint, oxAlignAxis).
extern const std::string_view MS_GRID_CODE;

// What the plug-in wants drawn, and what was last sent to the host without failure.
struct ViewportOverlayState {
  std::string grid_mode = "Off";
  bool hud = false;
  std::string hud_text;
  std::optional<std::tuple<std::string, bool, std::string>> applied;
};
ViewportOverlayState& VIEWPORT_STATE_();
// Whether the library ran without failure since this module loaded.
bool MS_GRID_INITIALIZED_();

// Sends the library to the host once per host session; a failure goes to the script console
// and the next call tries again.
void _ensure_grid_init();
// Stores the given values (an empty one leaves its value) and sends the whole overlay to the
// host unless it equals what was sent last. Never raises.
void update_viewport_overlay(std::optional<std::string> grid_mode = std::nullopt, std::optional<bool> hud = std::nullopt,
                             std::optional<std::string> hud_text = std::nullopt);

// ---------------------------------------------------------------------------------------------
// Clean viewport capture

// The object categories a clean grab hides, in this order.
inline constexpr std::array<const char*, 4> CLEAN_CATEGORIES = {"lights", "helpers", "cameras", "spacewarps"};

// What the active viewport looks through; each member none when it could not be read.
struct ViewportSnapshot {
  HostValue camera, type, tm, fov;
};
using ViewportState = ViewportSnapshot;  // the name the capture callers use

// Category name -> whether it was hidden before, in the order the categories were read.
using CategoryMap = std::vector<std::pair<std::string, bool>>;

// What `viewport_clean_begin` switched off, for `viewport_clean_end` to put back. Empty or
// false members mean the step changed nothing (it found the thing off already, or failed).
struct CleanViewportState {
  std::vector<std::pair<std::string, HostValue>> overlay;  // guide global -> its value before
  std::optional<std::pair<HostValue, bool>> shadows;       // the viewport setting object, shadows before
  CategoryMap hidden;                                       // every category that could be read
  std::optional<HostArray> selected;                        // nodes whose selection was cleared
  std::optional<std::int64_t> grid;                         // viewport whose home grid was switched off
  std::optional<bool> labels;                               // true: labels were on and were switched off
  bool labels_off = false;                                  // labels read back as off at the end
};
using CleanState = CleanViewportState;  // the name the capture callers use

ViewportSnapshot _snapshot_viewport_state();
bool _restore_viewport_state(const std::optional<ViewportSnapshot>& state);
void _hide_categories(CategoryMap& hidden);
bool _show_categories(const CategoryMap& hidden);
CleanViewportState viewport_clean_begin();
// No state (none) puts nothing back and answers true.
bool viewport_clean_end(const std::optional<CleanViewportState>& state);

inline constexpr int LABEL_BAND_PX = 26;  // the viewport's label band at screen scale 1
// max(screen scale, 1) × 26, halves to even; scale 1 when it cannot be read.
int label_band();
// 0 when the clean state switched the labels off, else `label_band()`.
int grab_band(const std::optional<CleanViewportState>& state);

// ---------------------------------------------------------------------------------------------
// Crops and render size

// (x, y, width, height) in pixels of a viewport image, origin top left.
struct CropRect {
  int x = 0, y = 0, w = 1, h = 1;
  bool operator==(const CropRect&) const = default;
};

// The render frame (the host's safe frame) inside a vp_w × vp_h viewport image, from the
// camera's own size when its record has one, else the render settings; none when the frame
// fills the viewport or no crop is possible.
std::optional<CropRect> calculate_safe_frame_crop(int vp_w, int vp_h, const HostValue& cam = {});
// A frame of `aspect` centred in a vw × vh image, trimmed to stay below a label band.
CropRect preview_crop(int vw, int vh, double aspect, int band);
// The shot of `shot_aspect` inside the render frame of `render_aspect` fitted in a vw × vh
// viewport image, kept clear of a label band of `band` pixels and inset.
CropRect shot_crop(int vw, int vh, double render_aspect, double shot_aspect, int band, int inset = 2);
// The camera's own size from its data record, else the render settings' size; none when
// neither is positive.
std::optional<std::pair<long long, long long>> camera_render_size(const HostValue& cam);

// ---------------------------------------------------------------------------------------------
// Levelling and axis alignment

inline constexpr std::string_view UNDO_HOOK_ID_ = "VLM_Orvex_UndoWatch";
inline constexpr double LOOK_ALIGNED = 0.001;  // alignment tolerance, fraction of the distance

// "on", "off", "unsupported", or "" (no host, no live node, failure).
std::string two_point_state(std::int64_t handle);
// Toggles the camera's automatic vertical tilt correction as one undo step.
std::string auto_level_camera(std::int64_t handle);
// Calls `follow` after every host undo and redo; a later call replaces the earlier watch.
bool watch_undo(std::function<void()> follow);
// "same", "stacked" or "move" for lining the camera up to look along world X or Y. The axis is
// read without regard to case; any other axis raises ValueError.
std::string look_axis_plan(const std::array<double, 3>& cam_pos, const std::array<double, 3>& target_pos,
                           std::string_view axis);
// "moved", "same", "stacked", "no_target", or "" (no host, no live node, an axis other than
// x or y, failure).
std::string look_along_axis(std::int64_t handle, std::string_view axis);

// ---------------------------------------------------------------------------------------------
// Esc watch and safe frames

// Whether Esc is held down now; false when the keyboard cannot be read.
bool esc_down();
// Sets the host's Esc interrupt and answers what it was; none without the host, when the host
// has no such setting, or after a logged failure.
std::optional<bool> esc_interrupt(bool on);

// What a watched window offers: told when a render run of the plug-in starts and ends.
class EscWatch {
 public:
  virtual ~EscWatch() = default;
  virtual void _esc_render_set(bool on) = 0;
};
// `_ESC_WATCH`: the watched windows, held weakly (a closed window drops out by itself).
std::vector<QPointer<QObject>>& ESC_WATCH_();
// Registers `window` once, at the end (on), or unregisters it; prunes closed windows either
// way. A null window to register raises TypeError.
void esc_watch(QObject* window, bool on = true);
// Tells every live watched window that a run starts (true) or ends (false); a window that is
// no EscWatch or that raises is logged at debug level and the others are still told.
void esc_render_run(bool on) noexcept;

// Takes the overlay down when the dialog closes.
void cleanup();
std::optional<bool> _get_safe_frame_enabled();
// The state read back after the change.
std::optional<bool> _set_safe_frame_enabled(bool enabled);
std::optional<bool> toggle_safe_frame();

}  // namespace orvex_viewport
