// The host probe's first hit: box index preselection, light meshes before heavy ones behind a
// segment pre-test, a shrinking limit, and the segment test that replaces the plain ray test
// far from the start, where the host's ray answer is not trusted.
#include "revirazo/orvex_revirazo_max_p.h"

#include <cmath>

namespace orvex_revirazo_max {

using namespace orvex_revirazo;

namespace {

bool finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector host_point(const Vector& origin, const Vector& u, double along, double mm) {
  const Vector p = add(origin, mul(u, along));
  return {p.x / mm, p.y / mm, p.z / mm};
}

}  // namespace

std::optional<Hit> MaxProbe::first(const Vector& origin, const Vector& direction, double max_mm, bool keep_target) {
  ++rays;
  if (!index || !(max_mm > 0.0)) return std::nullopt;
  // A start, direction or limit that is not finite has no nearest hit (the box index and the
  // host's grids would be asked about NaN coordinates).
  if (!finite(origin) || !finite(direction) || !std::isfinite(max_mm)) return std::nullopt;
  const Vector u = unit(direction);
  if (u == Vector{}) return std::nullopt;
  const Vector start{origin.x / mm, origin.y / mm, origin.z / mm};

  std::vector<std::pair<double, int>>& cands = cands_;
  index->reached(origin, u, max_mm, cands);
  const Items& list = *items;
  // Every candidate's face count is read before the first ray test (kept on the item after the
  // first read); whether any is heavy decides if the heavy pass runs at all.
  bool any_heavy = false;
  for (const auto& [t, k] : cands) {
    SceneItem& item = *list[static_cast<std::size_t>(k)];
    any_heavy |= (item.faces ? *item.faces : _faces(item)) > HEAVY_GRID_FACES;
  }
  // Without a selection nothing is passed through, whatever `keep_target` says; a handle outside
  // the selection's range needs no look-up.
  const bool pass_selected = !keep_target && !selected.empty();
  const Key sel_lo = pass_selected ? *selected.begin() : 0, sel_hi = pass_selected ? *selected.rbegin() : 0;

  // A slot filled in the current cache generation with a live grid is used as it stands; any
  // other goes through `_grid`. The cache is freed only between calls, so the generation is
  // read once per call, and the slot keeps the grid alive while the candidate is tested.
  const long long generation = grid_generation();
  const auto grid_of = [&](SceneItem& item) -> RayGrid* {
    const GridSlot& slot = item.grid;
    if (slot.state == GridSlot::State::Grid && slot.generation == generation && !slot.grid->freed()) return slot.grid.get();
    return _grid(item).get();
  };

  const double far = FAR_START_UNITS * mm;
  double limit = max_mm;
  struct Best {
    double dist;
    std::size_t n;
    const ItemPtr* item;
    long long hit;
  };
  std::optional<Best> best;
  // Light candidates in candidate order, then heavy ones.
  for (int pass = 0; pass < (any_heavy ? 2 : 1); ++pass) {
    for (std::size_t n = 0; n < cands.size(); ++n) {
      const auto [t, k] = cands[n];
      // The candidates come by t and the limit only shrinks: none after this one is reached.
      if (t > limit) break;
      const ItemPtr& ptr = list[static_cast<std::size_t>(k)];
      SceneItem& item = *ptr;
      const bool heavy = *item.faces > HEAVY_GRID_FACES;
      if (heavy != (pass == 1)) continue;
      if (pass_selected && item.handle >= sel_lo && item.handle <= sel_hi && selected.count(item.handle)) continue;
      RayGrid* const grid = grid_of(item);
      if (!grid) continue;
      if (heavy && grid->intersect_segment(start, host_point(origin, u, limit + SEGMENT_MARGIN_MM, mm)) <= 0) continue;

      std::optional<double> dist;
      long long hit = 0;
      if (grid->intersect_ray(start, u) > 0) {
        hit = grid->closest_hit();
        dist = grid->hit_dist(hit) * mm;
      }
      if (limit > far && (!dist || *dist < 0.0 || *dist > far)) {
        const Vector ext = sub(item.hi, item.lo);
        if (t + ext.x + ext.y + ext.z > far) {
          dist.reset();
          hit = 0;
          const double from = std::max(t - FAR_LEAD_MM, 0.0);
          const double to = limit + SEGMENT_MARGIN_MM;
          if (grid->intersect_segment(host_point(origin, u, from, mm), host_point(origin, u, to, mm)) > 0) {
            hit = grid->closest_hit();
            dist = from + grid->hit_dist(hit) * mm;
          }
        }
      }
      if (dist && *dist >= 0.0 && *dist <= limit &&
          (!best || *dist < best->dist || (*dist == best->dist && n > best->n))) {
        best = Best{*dist, n, &ptr, hit};
        limit = *dist;
      }
    }
  }
  if (!best) return std::nullopt;

  SceneItem& item = **best->item;
  const std::shared_ptr<RayGrid>& grid = item.grid.grid;
  last_item = *best->item;
  std::optional<Vector> normal;
  try {
    if (grid) normal = grid->hit_normal(best->hit);
  } catch (...) {
    normal.reset();
  }
  const double sx = item.hi.x - item.lo.x, sy = item.hi.y - item.lo.y;
  // Made in place in the answer: a Hit filled field by field aside and then copied stalls on the
  // copy, and a default-made one is cleared first.
  return std::optional<Hit>(std::in_place, best->dist, add(origin, mul(u, best->dist)), normal,
                            item.hi.z - item.lo.z, selected.count(item.handle) > 0, true, sy > sx ? sy : sx,
                            item.handle);
}

}  // namespace orvex_revirazo_max
