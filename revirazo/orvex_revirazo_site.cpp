// The site a subject stands on: the low, wide, level objects that rays dropped along the edge
// of its box meet first, peeled off in up to three passes.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace orvex_revirazo {

std::pair<Vector, Vector> _parts_box(const std::vector<PartBox>& parts) {
  if (parts.empty()) throw orx::ValueError("min() arg is an empty sequence");
  Vector lo = parts[0].bmin, hi = parts[0].bmax;
  for (const PartBox& p : parts) {
    lo = {std::min(lo.x, p.bmin.x), std::min(lo.y, p.bmin.y), std::min(lo.z, p.bmin.z)};
    hi = {std::max(hi.x, p.bmax.x), std::max(hi.y, p.bmax.y), std::max(hi.z, p.bmax.z)};
  }
  return {lo, hi};
}

namespace {

std::vector<PartBox> without(const std::vector<PartBox>& parts, const std::set<Key>& keys) {
  std::vector<PartBox> out;
  for (const PartBox& p : parts)
    if (!keys.count(p.key)) out.push_back(p);
  return out;
}

double footprint(const std::pair<Vector, Vector>& box) {
  return (box.second.x - box.first.x) * (box.second.y - box.first.y);
}

}  // namespace

std::set<Key> _site_layer(const OnTarget& on_target, const std::vector<PartBox>& rest, const std::set<Key>& gone) {
  std::set<Key> rest_keys;
  for (const PartBox& p : rest) rest_keys.insert(p.key);
  const auto [bmin, bmax] = _parts_box(rest);
  const int n = SITE_GRID;
  const double top = bmax.z + 1000.0, bottom = bmin.z - 1000.0;
  const double slope = PLAN_EXT.ground_slope_nz;
  std::map<Key, std::vector<double>> heights;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      if (0 < i && i < n - 1 && 0 < j && j < n - 1) continue;  // only the border ring
      const double x = bmin.x + (i + 0.5) * (bmax.x - bmin.x) / n;
      const double y = bmin.y + (j + 0.5) * (bmax.y - bmin.y) / n;
      double z = top;
      for (int drop = 0; drop < 8; ++drop) {
        const std::optional<Hit> h = on_target({x, y, z}, {0.0, 0.0, -1.0}, z - bottom);
        if (!h) break;
        const double nz = h->is_face && h->normal ? unit(*h->normal).z : 0.0;
        const bool in_rest = h->key && rest_keys.count(*h->key);
        if (in_rest && std::fabs(nz) >= slope && h->span_mm >= FLOOR_SPAN_MM) {
          heights[*h->key].push_back(h->point.z);
          break;
        }
        if (!in_rest && !(h->key && gone.count(*h->key))) break;  // something outside the search covers it
        // Too steep or too narrow, or already taken as site: pass through.
        z = h->point.z - 0.5;
        if (z <= bottom) break;
      }
    }
  std::map<Key, double> median;
  std::set<Key> layer;
  for (auto& [key, zs] : heights) {
    if (static_cast<int>(zs.size()) < SITE_MIN_CELLS) continue;
    std::sort(zs.begin(), zs.end());
    median[key] = zs[zs.size() / 2];  // for an even count the upper middle value
    layer.insert(key);
  }
  const std::vector<PartBox> left = without(rest, layer);
  if (layer.empty() || left.empty()) return {};
  const auto [lo, hi] = _parts_box(left);
  const double cut = lo.z + SITE_LOW * (hi.z - lo.z);
  std::set<Key> out;
  for (const auto& [key, m] : median)
    if (m <= cut && hi.z > m + SITE_ABOVE_MM) out.insert(key);
  return out;
}

std::set<Key> site_parts(Probe& probe, const std::vector<PartBox>& parts) {
  if (!probe.offers_first_on_target() || parts.size() < 2) return {};
  const double area = footprint(_parts_box(parts));
  if (area <= 0.0) return {};
  const OnTarget on_target = [&probe](const Vector& o, const Vector& d, double max_mm) {
    return probe.first_on_target(o, d, max_mm);
  };
  std::set<Key> gone;
  for (int pass = 0; pass < SITE_PASSES; ++pass) {
    const std::vector<PartBox> rest = without(parts, gone);
    if (rest.size() <= 1) break;
    const std::set<Key> layer = _site_layer(on_target, rest, gone);
    if (layer.empty()) break;
    gone.insert(layer.begin(), layer.end());
  }
  const std::vector<PartBox> left = without(parts, gone);
  if (gone.empty() || left.empty()) return {};
  // Taking the site away must shrink the footprint to at most 60 % of the whole.
  if (footprint(_parts_box(left)) > SITE_MAX_AREA * area) return {};
  return gone;
}

}  // namespace orvex_revirazo
