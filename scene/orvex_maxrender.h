// The render watcher: renders the user starts in the host, judged and (when they match a
// camera's view and shape) taken over as that camera's test render.
//
// This header holds the judgement: the comparisons of sizes, transforms and Corona's end, the
// verdict on a finished render's run record, and the refusal of a take by the last render.
#pragma once

#include "core/orx_json.h"

#include <string>
#include <utility>

namespace orvex_maxrender {

using orx::Json;

inline constexpr double ASPECT_TOLERANCE = 0.01;
inline constexpr double TM_AXIS_TOLERANCE = 0.001;
inline constexpr double TM_PLACE_TOLERANCE = 0.0001;

// A Corona render ended by itself: its pass limit or its time limit was reached.
bool corona_ended(const Json& pass_limit, const Json& time_limit_ms, const Json& passes, const Json& elapsed_ms);
// The aspect ratios of `size` and `frame` ([w, h]) agree within the relative tolerance.
bool same_shape(const Json& size, const Json& frame, double tolerance = ASPECT_TOLERANCE);
// Two 12-number transforms describe the same placement (axes absolute, position relative).
bool same_transform(const Json& a, const Json& b);

// The verdict on a finished render's run record: ("take", ""), ("invite", why) or ("skip", why).
std::pair<std::string, std::string> decide(const Json& run);
// Why the last watched render refuses a take for camera `handle`: "", "no_camera" or "other".
std::string grab_refusal(const Json& last, const Json& handle);

}  // namespace orvex_maxrender
