// Viewport utilities: the clean state of the active viewport around a grab, where a camera's
// shot lies inside a viewport image, a camera's render size, the viewport's camera and view
// saved and put back, and whether Esc is held.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_viewport {

using orvex_runtime::HostValue;

inline constexpr int LABEL_BAND_PX = 26;  // the viewport's label band at screen scale 1

// What `viewport_clean_begin` switched off, to be put back by `viewport_clean_end`. An empty
// member means the step did not run or failed.
struct CleanState {
  HostValue overlay;  // the plug-in's own overlay (none: not touched)
  HostValue shadows;  // shadows before (bool)
  HostValue hidden;   // array of the categories hidden here
  HostValue selected; // array of the nodes selected before
  HostValue grid;     // grid of the active viewport before (bool)
  HostValue labels;   // label buttons before (bool)
  bool labels_off = false;
  bool empty() const {
    return overlay.is_none() && shadows.is_none() && hidden.is_none() && selected.is_none() && grid.is_none() &&
           labels.is_none() && !labels_off;
  }
};

// The object categories a clean grab hides.
inline constexpr const char* CLEAN_CATEGORIES[] = {"lights", "helpers", "cameras", "spacewarps", "shapes", "bones"};

CleanState viewport_clean_begin();
bool viewport_clean_end(const CleanState& state);

// max(screen scale, 1) × 26, halves to even; scale 1 when it cannot be read.
int label_band();
int grab_band(const CleanState& state);

struct Rect {
  int x = 0, y = 0, w = 1, h = 1;
  bool operator==(const Rect&) const = default;
};
// The shot of `shot_aspect` inside the render frame of `render_aspect` fitted in a vw × vh
// viewport image, kept clear of a label band of `band` pixels and inset.
Rect shot_crop(int vw, int vh, double render_aspect, double shot_aspect, int band, int inset = 2);

// The camera's own size from its data record, else the Render Setup size; none when neither
// is positive.
std::optional<std::pair<long long, long long>> camera_render_size(const HostValue& cam);

// The active viewport's camera, type, view transform and field of view (each none when it
// cannot be read).
struct ViewportState {
  HostValue camera, type, tm, fov;
};
ViewportState _snapshot_viewport_state();
bool _restore_viewport_state(const std::optional<ViewportState>& state);

// Whether Esc is held down now; false when the keyboard cannot be read.
bool esc_down();

}  // namespace orvex_viewport
