#include "ai_project/orvex_aicontext.h"

#include "ai_project/orvex_aiproject.h"
#include "core/orx_text.h"

#include <algorithm>
#include <cmath>

namespace orvex_aicontext {
namespace {

namespace ap = orvex_aiproject;

// The stored set under `sid`, or null.
const Json& stored_set(const Json& data, const std::string& sid) {
  static const Json none;
  const Json& set = ap::field(ap::field(data, "spaces"), sid);
  return set.is_object() ? set : none;
}

std::string stored_text(const Json& set) { return orx::collapse_space(ap::text_or_empty(ap::field(set, "context"))); }

// A version number as a whole number: integers, and reals without a fractional part.
std::optional<long long> whole(const Json& v) {
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (std::isfinite(d) && std::trunc(d) == d) return orx::py_int(v);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::tuple<std::string, std::string, long long>> context_wanted(const Json& data, const Json& space) {
  if (!data.is_object() || data.empty() || !space.is_object() || space.empty()) return std::nullopt;
  const std::string sid = ap::text_or_empty(ap::field(space, "key"));
  const Json& set = stored_set(data, sid);
  if (set.is_null()) return std::nullopt;
  const Json& anchor = ap::field(space, "anchor");
  if (!anchor.is_array() || anchor.size() != 2 || !anchor[0].is_string()) return std::nullopt;
  const std::string cam = anchor[0].get<std::string>();
  const std::optional<long long> v = whole(anchor[1]);
  if (!v || *v <= 0) return std::nullopt;
  const Json& cams = ap::field(space, "cams");
  if (!cams.is_array() || std::find(cams.begin(), cams.end(), Json(cam)) == cams.end()) return std::nullopt;
  if (ap::context_mode(data, cam) != "add") return std::nullopt;
  if (!stored_text(set).empty()) {
    if (ap::text_or_empty(ap::field(set, "context_by")) != "ai") return std::nullopt;
    if (ap::text_or_empty(ap::field(set, "context_anchor")) == ap::context_anchor_mark(cam, *v)) return std::nullopt;
  }
  return std::make_tuple(sid, cam, *v);
}

std::string asked_mark(const Json& cam_id, const Json& v) { return ap::context_anchor_mark(cam_id, v); }

bool may_write(const Json& data, const std::string& sid) {
  const Json& set = stored_set(data, sid);
  if (set.is_null()) return false;
  return stored_text(set).empty() || ap::text_or_empty(ap::field(set, "context_by")) == "ai";
}

}  // namespace orvex_aicontext
