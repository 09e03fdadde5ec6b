// Inside orvex_thumbnail: the module's process-wide state. Not for other modules.
#pragma once

#include "scene/orvex_thumbnail.h"
#include "scene/orvex_viewport.h"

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
bool truth(const HostValue& v);
// The failure text of a caught exception.
std::string failure_text(const std::exception& e);
// Whether the viewport of the snapshot looks through the camera of `handle` (false when that
// cannot be told).
bool same_camera(const orvex_viewport::ViewportState& snap, std::int64_t handle);
// Whether any of the texts contains `part`.
bool mentions(const std::vector<std::string>& texts, std::string_view part);

}  // namespace orvex_thumbnail::detail
