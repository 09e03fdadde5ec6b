// The view-ray record: samples by signature and the sight table of signature pairs.
#include "ai_project/orvex_aiproject.h"

#include <charconv>
#include <cmath>

namespace orvex_aiproject {
namespace {

// A hit key read as a whole number from its decimal text.
std::optional<long long> hit_number(const std::string& key) {
  const char* b = key.data();
  const char* e = b + key.size();
  if (!key.empty() && key.size() <= 18 && (key[0] == '-' || (key[0] >= '0' && key[0] <= '9'))) {
    long long n = 0;
    const auto r = std::from_chars(b, e, n);
    if (r.ec == std::errc() && r.ptr == e) return n;
  }
  return orx::py_int(Json(key));  // signs, blanks, "_" between digits, other decimal digits
}

std::optional<Json> clean_sample(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const long long total = _int(field(value, "total"), 0, 1, RAYS_MAX_TOTAL);
  if (total == 0) return std::nullopt;
  const Json& hits = field(value, "hits");
  const Json& pos = field(value, "pos");
  if (!hits.is_object() || !pos.is_array() || pos.size() != 3) return std::nullopt;
  Json out_pos = Json::array();
  for (const Json& p : pos) {
    const std::optional<double> x = number_of(p);
    if (!x || std::isnan(*x) || std::fabs(*x) > 1e12) return std::nullopt;
    out_pos.push_back(*x);
  }
  Json out_hits = Json::object();
  std::size_t seen = 0;
  for (const auto& [key, count] : *hits.get_ptr<const Json::object_t*>()) {
    if (seen++ >= static_cast<std::size_t>(RAYS_MAX_TOTAL)) break;
    const std::optional<long long> n = hit_number(key);
    if (!n) continue;
    const long long c = _int(count, 0, 1, total);
    if (c != 0) out_hits[std::to_string(*n)] = c;
  }
  Json sample = Json::object();
  sample["hits"] = std::move(out_hits);
  sample["total"] = total;
  sample["pos"] = std::move(out_pos);
  return sample;
}

bool sight_key(std::string_view key) {
  const std::size_t bar = key.find('|');
  return bar != std::string_view::npos && SIG_(key.substr(0, bar)) && SIG_(key.substr(bar + 1));
}

}  // namespace

Json _empty_rays() {
  Json r = Json::object();
  r["v"] = RAYS_V;
  r["samples"] = Json::object();
  r["sight"] = Json::object();
  return r;
}

Json _clean_rays(const Json& raw) {
  Json out = _empty_rays();
  const Json& v = field(raw, "v");
  const std::optional<double> version = v.is_number() || v.is_boolean() ? number_of(v) : std::nullopt;
  if (!version || *version != RAYS_V) return out;
  if (const Json& samples = field(raw, "samples"); samples.is_object()) {
    Json& kept = out["samples"];
    std::size_t seen = 0;
    for (const auto& [key, value] : *samples.get_ptr<const Json::object_t*>()) {
      if (seen++ >= RAYS_MAX_SAMPLES) break;
      if (!SIG_(key)) continue;
      if (std::optional<Json> s = clean_sample(value)) kept[key] = std::move(*s);
    }
  }
  if (const Json& sight = field(raw, "sight"); sight.is_object()) {
    Json& kept = out["sight"];
    std::size_t seen = 0;
    for (const auto& [key, value] : *sight.get_ptr<const Json::object_t*>()) {
      if (seen++ >= RAYS_MAX_SIGHT) break;
      if (value.is_boolean() && sight_key(key)) kept[key] = value;
    }
  }
  return out;
}

}  // namespace orvex_aiproject
