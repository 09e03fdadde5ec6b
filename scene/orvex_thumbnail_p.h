// Inside orvex_thumbnail: the module's process-wide state. Not for other modules.
#pragma once

#include "scene/orvex_thumbnail.h"
#include "scene/orvex_viewport.h"
#include "scene/orx_host_truth.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvex_thumbnail::detail {

struct State {
  CaptureResult last_capture;       // `_LAST_CAPTURE_RESULT`
  int capture_max = CAPTURE_MAX_W_MIN;  // `_CAPTURE_WIDTH["max"]`
  bool fit_f10 = false;             // `_GRAB_FIT_F10["on"]`
  long long scene_epoch = 0;        // `_THUMBNAIL_SCENE_EPOCH`
  bool watch_active = false;        // `_THUMBNAIL_SCENE_WATCH_ACTIVE`
  std::map<std::string, std::string> test_by;  // `_TEST_BY`: normalized path -> maker word
  // `_TEST_KEPT_CACHE`: registry path -> the last read of it
  struct KeptRead {
    Json stamp;
    Json items;
    bool unreadable = false;  // present but not a registry (kept aside before a rewrite)
  };
  std::map<std::string, KeptRead> kept_cache;
};
State& st();

// MAXScript truth of a host value.
inline bool truth(const HostValue& v) { return orx::host_truth(v); }
// The failure text of a caught exception.
std::string failure_text(const std::exception& e);
// Whether the viewport of the snapshot looks through the camera of `handle` (false when that
// cannot be told).
bool same_camera(const orvex_viewport::ViewportState& snap, std::int64_t handle);
// What a capture notes before it switches the viewport to its camera.
struct CaptureStart {
  std::optional<bool> save_before;                    // the save-required flag, none when unreadable
  std::optional<orvex_viewport::ViewportState> snap;  // the viewport as it was
  bool same = true;                                    // it already looked through the camera
  bool touched = false;                                // the viewport was noted (and maybe switched)
};
// The live camera of `handle`; none, with "Camera node is unavailable" added to `errors`, when
// it is missing or deleted. For a live camera notes the save flag and the viewport, then points
// the viewport at the camera unless it already looks through it.
HostValue start_capture(std::int64_t handle, CaptureStart& start, std::vector<std::string>& errors);
// After a capture: puts the viewport back when the capture switched it (`same` false), and tells
// whether everything came back. A failed put-back, or an error that says a restore failed,
// counts as not; then "Viewport restore failed" is added (unless such a text is there) and
// `log_line` logged.
bool viewport_put_back(const std::optional<orvex_viewport::ViewportState>& snap, bool same,
                       std::vector<std::string>& errors, const std::string& log_line);
// Whether any of the texts contains `part`.
bool mentions(const std::vector<std::string>& texts, std::string_view part);

}  // namespace orvex_thumbnail::detail
