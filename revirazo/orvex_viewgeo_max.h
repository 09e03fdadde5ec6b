// View reading on the host: what a scene camera looks at, as a compact view record.
//
// `read_camera` serves, in this order, a cached record while the camera's signature (its view
// at a fixed precision, with the scene signature) is unchanged, the view label stored on a
// camera kept from a planned shot while the camera stays near the shot's eye, or a fresh reading
// with rays through a host probe over the scene's visible geometry. `soft_seen` counts, up to 3,
// the scatter and proxy objects in a camera's view. Both answer no value instead of raising
// (one error line with the failure's traceback), except when the host runtime itself is missing.
// The caches live while the module stays loaded; `forget` drops them.
#pragma once

#include "core/orx_json.h"
#include "foundation/orvex_runtime.h"
#include "revirazo/orvex_revirazo_max.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_viewgeo_max {

using orvex_revirazo::Vector;
using orvex_runtime::HostValue;

// Near-clip property pairs (switch, distance), tried in this order.
inline const std::array<std::pair<const char*, const char*>, 3> CLIP_PROPS_{
    {{"clip_on", "clip_near"}, {"enableClipping", "clippingNear"}, {"clipManually", "nearclip"}}};

struct CameraView {
  Vector eye;   // mm
  Vector fwd;   // the negated back axis, not normalised
  double near = 0.0;  // mm, never negative
  double tan_h = 0.0, tan_v = 0.0;
};

struct CameraSignature {
  std::array<long long, 3> eye{};
  std::array<double, 3> fwd{};
  long long near = 0;
  double tan_h = 0.0;
  orvex_revirazo_max::SceneSignature scene;
  bool operator==(const CameraSignature&) const = default;
};

struct SoftBoxes {
  std::optional<orvex_revirazo_max::SceneSignature> sign;
  std::optional<std::vector<orvex_revirazo::Box>> boxes;
};

std::map<std::int64_t, std::pair<CameraSignature, orx::Json>>& SEEN_();
SoftBoxes& SOFT_();
std::map<std::int64_t, std::pair<CameraSignature, int>>& SOFT_SEEN_();

bool _has(const HostValue& node, const std::string& prop);
// The camera's view. A transform that cannot be read, or holds a number that is not finite,
// raises; an unreadable or non-finite field of view counts as 50 degrees, clip values as no clip,
// a render size as the aspect 1.5.
CameraView camera_view(const HostValue& node, double mm);
CameraSignature _signature(const Vector& eye, const Vector& fwd, double near, double tan_h,
                           const orvex_revirazo_max::SceneSignature& scene);

std::optional<orx::Json> read_camera(std::int64_t handle);
std::optional<int> soft_seen(std::int64_t handle);
void forget();

}  // namespace orvex_viewgeo_max
