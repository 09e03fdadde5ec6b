// When the text AI should read an image set's surroundings context from its key image, and
// whether its answer may be stored: the architect's own words are never replaced. Pure
// functions over the project record.
#pragma once

#include "core/orx_json.h"

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

namespace orvex_aicontext {

using orx::Json;

// The kind of the text AI request that reads a set's context.
inline constexpr std::string_view KIND = "context";

// (set id, camera id, version) of the key image to read the context of the displayed set
// `space` from, or none: the set must be stored, keyed by one of its cameras, in "add" mode,
// and its context empty or written by the AI from another image. An anchor that is no pair of
// a camera id and a whole version number gives none.
std::optional<std::tuple<std::string, std::string, long long>> context_wanted(const Json& data, const Json& space);
// The mark of the image an ask was made for ("C1:3"; "" for an empty id or a version below 1).
std::string asked_mark(const Json& cam_id, const Json& v);
// Whether an AI answer may be written as the context of set `sid`: a stored set whose context
// is blank or was written by the AI.
bool may_write(const Json& data, const std::string& sid);

}  // namespace orvex_aicontext
