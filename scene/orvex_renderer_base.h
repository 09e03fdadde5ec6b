// What the renderer adapters share: setting properties with a read-back check, comparing
// property values, the host's error window, and the adapters themselves as far as a test
// render needs them (its quality settings and their draft values).
#pragma once

#include "foundation/orvex_runtime.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvex_renderer_base {

using orvex_runtime::HostValue;
using PropMap = std::vector<std::pair<std::string, HostValue>>;  // in property order

// Equal values; numbers with a tolerance of 1e-6.
bool same_value(const HostValue& a, const HostValue& b);
// Sets each property and reads it back; the names that could not be set or read back different.
std::vector<std::string> set_props(const HostValue& obj, const PropMap& values);
// The text of the host's error message window of this process, else "". This system shows
// none the plug-in could read, so it answers "".
std::string error_window();

struct Adapter {
  std::vector<std::string> quality_props;  // the properties a draft may change
  // The renderer's current values of quality_props it has.
  PropMap snapshot_quality(const HostValue& renderer) const;
  // Draft values from the current ones and the time cap in seconds.
  std::function<PropMap(const PropMap& current, double cap_seconds)> draft_quality;
};

// The adapter of "vray" or "corona"; none for any other family.
std::optional<Adapter> _adapter(const std::string& family);

}  // namespace orvex_renderer_base
