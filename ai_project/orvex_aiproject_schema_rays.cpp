// The view-ray record: samples by signature and the sight table of signature pairs.
#include "ai_project/orvex_aiproject_p.h"

#include <algorithm>
#include <charconv>
#include <vector>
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

// A hit key in the form the cleaner writes it: "0", or digits without a leading zero, with an
// optional "-" before them.
bool canonical_hit_key(std::string_view key) {
  if (key == "0") return true;
  if (key.starts_with('-')) key.remove_prefix(1);
  if (key.empty() || key.size() > 18 || key[0] == '0') return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether the stored hits come out of the cleaner as they stand: every key canonical and
// every count a whole number within 1..total (so none is dropped, renamed or retyped).
bool hits_as_stored(const Json& hits, long long total) {
  if (hits.size() > static_cast<std::size_t>(RAYS_MAX_TOTAL)) return false;
  for (const auto& [key, count] : *hits.get_ptr<const Json::object_t*>()) {
    if (!count.is_number_integer() || !canonical_hit_key(key)) return false;
    const bool in_range = count.is_number_unsigned()
                              ? count.get<unsigned long long>() - 1 < static_cast<unsigned long long>(total)
                              : count.get<long long>() >= 1 && count.get<long long>() <= total;
    if (!in_range) return false;
  }
  return true;
}

// A sample read apart from its hits, which stay in the stored record when they need no change.
struct SampleParts {
  long long total = 0;
  Json pos;
  bool rebuilt = false;  // false: the stored hits as they stand
  Json hits;
};

std::optional<SampleParts> sample_parts(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  SampleParts parts;
  parts.total = _int(field(value, "total"), 0, 1, RAYS_MAX_TOTAL);
  if (parts.total == 0) return std::nullopt;
  const Json& hits = field(value, "hits");
  const Json& pos = field(value, "pos");
  if (!hits.is_object() || !pos.is_array() || pos.size() != 3) return std::nullopt;
  parts.pos = Json::array();
  for (const Json& p : pos) {
    const std::optional<double> x = number_of(p);
    if (!x || std::isnan(*x) || std::fabs(*x) > 1e12) return std::nullopt;
    parts.pos.push_back(*x);
  }
  if (hits_as_stored(hits, parts.total)) return parts;
  Json out_hits = Json::object();
  std::size_t seen = 0;
  for (const auto& [key, count] : *hits.get_ptr<const Json::object_t*>()) {
    if (seen++ >= static_cast<std::size_t>(RAYS_MAX_TOTAL)) break;
    const std::optional<long long> n = hit_number(key);
    if (!n) continue;
    const long long c = _int(count, 0, 1, parts.total);
    if (c != 0) out_hits[std::to_string(*n)] = c;
  }
  parts.rebuilt = true;
  parts.hits = std::move(out_hits);
  return parts;
}

Json make_sample(SampleParts&& parts, Json hits) {
  Json sample = Json::object();
  sample["hits"] = parts.rebuilt ? std::move(parts.hits) : std::move(hits);
  sample["total"] = parts.total;
  sample["pos"] = std::move(parts.pos);
  return sample;
}

std::optional<Json> clean_sample(const Json& value) {
  std::optional<SampleParts> parts = sample_parts(value);
  if (!parts) return std::nullopt;
  return make_sample(std::move(*parts), parts->rebuilt ? Json() : value["hits"]);
}

bool sight_key(std::string_view key) { return detail::is_sig_pair(key); }

}  // namespace

Json _empty_rays() {
  Json r = Json::object();
  r["v"] = RAYS_V;
  r["samples"] = Json::object();
  r["sight"] = Json::object();
  return r;
}

namespace {

bool version_ok(const Json& raw) {
  const Json& v = field(raw, "v");
  const std::optional<double> version = v.is_number() || v.is_boolean() ? number_of(v) : std::nullopt;
  return version && *version == RAYS_V;
}

Json clean_samples(const Json& samples) {
  Json kept = Json::object();
  if (!samples.is_object()) return kept;
  kept.get_ptr<Json::object_t*>()->reserve(std::min(samples.size(), RAYS_MAX_SAMPLES));
  std::size_t seen = 0;
  for (const auto& [key, value] : *samples.get_ptr<const Json::object_t*>()) {
    if (seen++ >= RAYS_MAX_SAMPLES) break;
    if (!SIG_(key)) continue;
    if (std::optional<Json> s = clean_sample(value)) kept[key] = std::move(*s);
  }
  return kept;
}

Json clean_sight(const Json& sight) {
  Json kept = Json::object();
  if (!sight.is_object()) return kept;
  kept.get_ptr<Json::object_t*>()->reserve(std::min(sight.size(), RAYS_MAX_SIGHT));
  std::size_t seen = 0;
  for (const auto& [key, value] : *sight.get_ptr<const Json::object_t*>()) {
    if (seen++ >= RAYS_MAX_SIGHT) break;
    if (value.is_boolean() && sight_key(key)) kept[key] = value;
  }
  return kept;
}

// The stored samples with each one cleaned in place, when every entry stands and they are
// within the limit; no value otherwise.
std::optional<Json> samples_in_place(Json& samples) {
  if (!samples.is_object() || samples.size() > RAYS_MAX_SAMPLES) return std::nullopt;
  // Nothing is taken from the stored samples until every one is known to stand: otherwise
  // they are cleaned one by one as they were stored.
  std::vector<SampleParts> cleaned;
  cleaned.reserve(samples.size());
  for (const auto& [key, value] : *samples.get_ptr<const Json::object_t*>()) {
    std::optional<SampleParts> s = SIG_(key) ? sample_parts(value) : std::nullopt;
    if (!s) return std::nullopt;
    cleaned.push_back(std::move(*s));
  }
  std::size_t i = 0;
  for (auto& [key, value] : *samples.get_ptr<Json::object_t*>()) {
    SampleParts& parts = cleaned[i++];
    value = make_sample(std::move(parts), parts.rebuilt ? Json() : std::move(value["hits"]));
  }
  return std::move(samples);
}

bool sight_as_stored(const Json& sight) {
  if (!sight.is_object() || sight.size() > RAYS_MAX_SIGHT) return false;
  for (const auto& [key, value] : *sight.get_ptr<const Json::object_t*>())
    if (!value.is_boolean() || !sight_key(key)) return false;
  return true;
}

}  // namespace

Json _clean_rays(const Json& raw) {
  Json out = _empty_rays();
  if (!version_ok(raw)) return out;
  out["samples"] = clean_samples(field(raw, "samples"));
  out["sight"] = clean_sight(field(raw, "sight"));
  return out;
}

Json _clean_rays(Json&& raw) {
  Json out = _empty_rays();
  if (!version_ok(raw)) return out;
  // A stored record that needs no change is taken over rather than rebuilt entry by entry.
  Json& samples = raw["samples"];
  std::optional<Json> taken = samples_in_place(samples);
  out["samples"] = taken ? std::move(*taken) : clean_samples(samples);
  Json& sight = raw["sight"];
  out["sight"] = sight_as_stored(sight) ? std::move(sight) : clean_sight(sight);
  return out;
}

}  // namespace orvex_aiproject
