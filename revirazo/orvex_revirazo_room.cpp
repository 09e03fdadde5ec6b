// The room around a point, measured with rays: the floor below, the ceiling above and the
// walls on a horizontal ring, with the dominant wall direction and the free room axes.
#include "revirazo/orvex_revirazo.h"

#include <cmath>
#include <numbers>

namespace orvex_revirazo {

namespace {

const Vector DOWN{0.0, 0.0, -1.0};
const Vector UP{0.0, 0.0, 1.0};

// z of the hit's unit normal when it is a face with a normal, else 0.0.
double normal_z(const Hit& h) { return h.is_face && h.normal ? unit(*h.normal).z : 0.0; }

struct FloorSample {
  double depth, nz, span;
};

}  // namespace

std::optional<double> floor_below(Probe& probe, const Vector& p, double max_mm) {
  // The walk looks 600 mm deeper than the caller accepts, to see what lies just under the limit.
  const double reach = max_mm + 600.0;
  std::vector<FloorSample> samples;
  double depth = 0.0;
  for (int k = 0; k < 16; ++k) {
    const std::optional<Hit> h = probe.first({p.x, p.y, p.z - depth}, DOWN, reach - depth);
    if (!h) break;
    depth += h->dist;
    samples.push_back({depth, normal_z(*h), h->span_mm});
    depth += 0.5;  // the next ray starts half a millimetre under the surface just found
    if (depth >= reach) break;
  }
  std::size_t near = 0;  // the near samples are a leading run: depth only grows
  while (near < samples.size() && samples[near].depth <= max_mm) ++near;
  if (near == 0) return std::nullopt;

  for (std::size_t i = 0; i < near; ++i)  // a wide level surface, facing either way
    if (std::fabs(samples[i].nz) > 0.7 && samples[i].span >= FLOOR_SPAN_MM) return samples[i].depth;
  for (std::size_t i = near; i-- > 0;)  // the deepest upward face
    if (samples[i].nz > 0.7) return samples[i].depth;
  const FloorSample& last = samples[near - 1];
  // The underside of a thin slab whose top is the sample above it, with nothing further down.
  if (near >= 2 && last.nz < -0.7 && last.depth - samples[near - 2].depth < 400.0 && near == samples.size())
    return samples[near - 2].depth;
  return last.depth;
}

std::optional<double> ceiling_above(Probe& probe, const Vector& p, double min_z, double max_mm) {
  Vector origin = p;
  double climbed = 0.0;
  for (int k = 0; k < 8; ++k) {
    const std::optional<double> f = probe.free(origin, UP, max_mm - climbed);
    if (!f) return std::nullopt;
    climbed += *f;
    if (p.z + climbed >= min_z) return climbed;
    // Lower than min_z: a beam or a lamp. Step past it and climb on.
    climbed += 5.0;
    origin = {p.x, p.y, p.z + climbed};
    if (climbed >= max_mm) return std::nullopt;
  }
  return std::nullopt;
}

RoomWalls walls_around(Probe& probe, const Vector& pc, double ceil_z, std::optional<double> free_z) {
  RoomWalls out;
  const double upper = pc.z + WALL_MIN_MM;
  // A second ray one wall height higher still passes at least 30 mm under the ceiling.
  const bool tall = upper <= ceil_z - 30.0;
  for (int k = 0; k < 16; ++k) {
    const double angle = k * std::numbers::pi / 8.0;
    const Vector d{std::cos(angle), std::sin(angle), 0.0};
    const std::optional<Hit> h = probe.first(pc, d, 8000.0);
    if (!h || !h->is_face || !h->normal) continue;
    const Vector n = unit(*h->normal);
    if (std::fabs(n.z) > 0.5) continue;  // not a wall
    if (tall) {
      const std::optional<Hit> h2 = probe.first({pc.x, pc.y, upper}, d, h->dist + 300.0);
      if (!h2 || !h2->is_face || !h2->normal || std::fabs(h2->dist - h->dist) > 60.0 ||
          std::fabs(dot(unit(*h2->normal), n)) < 0.95)
        continue;
    } else if (h->height_mm < WALL_MIN_MM) {
      continue;
    }
    out.wall_hits.push_back({n.x, n.y, h->dist});
  }
  out.room_angle = cam_wall_angle(out.wall_hits);
  for (int i = 0; i < 4; ++i) {
    const double a = out.room_angle + i * std::numbers::pi / 2.0;
    out.axes.push_back({std::cos(a), std::sin(a), 0.0});
  }
  const Vector source = free_z ? Vector{pc.x, pc.y, *free_z} : pc;
  for (const Vector& axis : out.axes) out.walls.push_back(probe.free(source, axis, 20000.0));
  return out;
}

}  // namespace orvex_revirazo
