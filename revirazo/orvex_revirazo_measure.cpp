// Measuring: the subject and its room, the interior / exterior decision, the shot list the
// caller's options ask for, and the exterior ground, facades and front.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex_revirazo {

namespace {

constexpr double FREE_CAP_MM = 12000.0;

bool nonzero_number(const orx::Json& v, double& out) {
  if (!orx::truthy(v)) return false;
  const std::optional<double> f = orx::py_float(v);
  if (!f) throw orx::ValueError("could not convert option to float: " + orx::text_of(v));
  out = *f;
  return out != 0.0;
}

}  // namespace

std::optional<double> Planner::_floor_below(const Vector& p, double max_mm) { return floor_below(probe, p, max_mm); }

std::optional<double> Planner::_ceiling_above(const Vector& p, double min_z, double max_mm) {
  return ceiling_above(probe, p, min_z, max_mm);
}

void Planner::_measure(const Plan& plan) {
  const Vector c{(bmin.x + bmax.x) / 2.0, (bmin.y + bmax.y) / 2.0, (bmin.z + bmax.z) / 2.0};
  const double h = bmax.z - bmin.z;
  const std::optional<double> d_f = _floor_below({c.x, c.y, bmin.z + 5.0}, 2000.0);
  const double floor_z = d_f ? bmin.z + 5.0 - *d_f : bmin.z;
  const std::optional<double> d_c = _ceiling_above({c.x, c.y, bmax.z + 5.0}, floor_z + plan.ceil_min_mm, 6000.0);
  const double ceil_z = d_c ? bmax.z + 5.0 + *d_c : floor_z + 2700.0;
  const Vector pc{c.x, c.y, floor_z + std::min(h / 2.0, 500.0)};
  const double free_z = std::max(pc.z, std::min(floor_z + FREE_EYE_MM, ceil_z - 150.0));
  const RoomWalls rw = walls_around(probe, pc, ceil_z, free_z);
  std::array<double, 4> free{};
  for (int i = 0; i < 4; ++i) {
    const std::optional<double>& w = rw.walls[static_cast<std::size_t>(i)];
    free[static_cast<std::size_t>(i)] = w && *w < FREE_CAP_MM ? *w : FREE_CAP_MM;
  }
  const std::vector<Vector> corners = bbox_corners(bmin, bmax);
  const std::vector<int> against = _against(plan, c, corners, rw.axes, free_z, rw.walls);

  int chosen = -1;
  std::pair<int, double> best_key{};
  for (int i = 0; i < 4; ++i) {
    const int opposite = against[static_cast<std::size_t>((i + 2) % 4)];
    if (opposite <= 0 || against[static_cast<std::size_t>(i)] != 0) continue;
    const std::pair<int, double> key{opposite, free[static_cast<std::size_t>(i)]};
    if (chosen < 0 || key > best_key) chosen = i, best_key = key;
  }
  std::string source = "wall";
  if (chosen < 0) {
    source = "free";
    chosen = 0;
    for (int i = 1; i < 4; ++i)
      if (free[static_cast<std::size_t>(i)] > free[static_cast<std::size_t>(chosen)]) chosen = i;
  }

  env.c = c;
  env.corners = corners;
  env.floor_z = floor_z;
  env.ceil_z = ceil_z;
  env.against = against;
  env.front_source = source;
  env.floor_found = d_f.has_value();
  env.has_roof = d_c.has_value();
  env.walls = rw.walls;
  env.axes = rw.axes;
  env.front = rw.axes[static_cast<std::size_t>(chosen)];
  env.tall = plan.tall_mm;
  env.ext = false;
}

std::vector<int> Planner::_against(const Plan& plan, const Vector& c, const std::vector<Vector>& corners,
                                   const std::vector<Vector>& axes, double free_z,
                                   const std::vector<std::optional<double>>& raw) {
  const double lim = plan.front_wall_mm;
  const int need = plan.front_wall_rays;
  std::array<double, 4> half{};
  for (std::size_t i = 0; i < 4; ++i) {
    double m = -INFINITY;
    for (const Vector& k : corners) m = std::max(m, dot(sub(k, c), axes[i]));
    half[i] = m;
  }
  std::vector<int> out;
  for (std::size_t i = 0; i < 4; ++i) {
    const Vector& across = axes[(i + 1) % 4];
    const double w = half[(i + 1) % 4];
    int n = 0;
    for (double s : plan.front_wall_spread) {
      std::optional<double> d;
      if (s == 0.0) {
        d = raw[i];
      } else {
        const Vector origin{c.x + across.x * s * w, c.y + across.y * s * w, free_z};
        d = probe.free(origin, axes[i], half[i] + lim + 1.0);
      }
      if (d && *d - half[i] <= lim) ++n;
    }
    out.push_back(n >= need ? n : 0);
  }
  return out;
}

std::string Planner::_detect_mode(const Plan& plan) {
  const double h = bmax.z - bmin.z;
  const double wide = std::max(bmax.x - bmin.x, bmax.y - bmin.y);
  const bool small = h < plan.detect_small_mm;
  const Vector& c = env.c;
  const bool roof = _solid_above({c.x, c.y, bmax.z + 5.0}, env.floor_z + plan.ceil_min_mm, plan.detect_roof_mm);
  std::optional<int> walls;
  if (!roof) {
    int n = 0;
    const Vector p{c.x, c.y, env.floor_z + plan.detect_wall_z_mm};
    for (const Vector& axis : env.axes) {
      const std::optional<Hit> hit = probe.first_solid(p, axis, plan.detect_wall_mm);
      if (hit && hit->is_face && hit->normal && std::fabs(unit(*hit->normal).z) <= plan.detect_wall_nz) ++n;
    }
    walls = n;
  }
  env.detect = DetectRecord{small, roof, walls, whole_mm(wide)};
  const int need = small ? plan.detect_walls_small : plan.detect_walls_open;
  const bool interior = roof || (walls && *walls >= need && wide <= plan.detect_open_max_mm);
  return interior ? "interior" : "exterior";
}

bool Planner::_solid_above(const Vector& p, double min_z, double max_mm) {
  double t = 0.0;
  for (int k = 0; k < 8; ++k) {
    const std::optional<Hit> h = probe.first_solid({p.x, p.y, p.z + t}, {0.0, 0.0, 1.0}, max_mm - t);
    if (!h) return false;
    t += h->dist;
    if (p.z + t >= min_z) return true;
    t += 5.0;
    if (t >= max_mm) return false;
  }
  return false;
}

std::vector<ShotSpec> Planner::_adjust(const Plan& plan, const orx::Json& opts) {
  static const std::set<std::string> eye_names{"hero34", "frontal", "context", "street"};
  static const std::set<std::string> forced{"hero34", "frontal", "street"};
  const orx::Json aerial = orx::get(opts, "aerial");
  const bool drop_aerial = aerial.is_boolean() && !aerial.get<bool>();
  double eye_mm = 0.0, lens = 0.0;
  const bool fix_eye = nonzero_number(orx::get(opts, "eye_mm"), eye_mm);
  const bool want_lens = nonzero_number(orx::get(opts, "lens"), lens);
  std::vector<ShotSpec> out;
  for (const ShotSpec& spec : plan.shots) {
    if (drop_aerial && spec.name == "aerial") continue;
    ShotSpec copy = spec;
    if (fix_eye && eye_names.count(spec.name)) copy.eye_fixed_mm = eye_mm;
    if (want_lens) {
      const std::vector<ShotTry> trials = tries_of(spec);
      std::vector<ShotTry> match, rest;
      for (const ShotTry& t : trials) (std::fabs(t.lens - lens) < 0.5 ? match : rest).push_back(t);
      if (!match.empty() || forced.count(spec.name)) {
        if (match.empty()) match.push_back({lens, false});
        match.insert(match.end(), rest.begin(), rest.end());
        copy.tries = match;
      }
    }
    out.push_back(std::move(copy));
  }
  return out;
}

void Planner::_measure_ext(const Plan& plan) {
  const Vector c = env.c;
  const double z0 = bmin.z + 500.0;
  const double r = std::max(bmax.x - bmin.x, bmax.y - bmin.y) / 2.0 + 500.0;
  std::optional<double> ground;
  for (int i = 0; i < 8; ++i) {
    const double q = i * std::numbers::pi / 4.0;
    const std::optional<double> t = probe.free({c.x + r * std::cos(q), c.y + r * std::sin(q), z0}, {0.0, 0.0, -1.0}, 5000.0);
    if (t && (!ground || z0 - *t < *ground)) ground = z0 - *t;
  }
  double g = ground ? *ground : bmin.z;
  if (g > bmin.z + 300.0) g = bmin.z;

  std::vector<WallHit> items;
  const std::size_t n = std::min<std::size_t>(samples_all.size(), 80);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector& nv = samples_all[i].normal;
    if (std::fabs(nv.z) < 0.3) items.push_back({nv.x, nv.y, 1000.0});
  }
  const double a = cam_wall_angle(items);
  std::vector<Vector> axes;
  for (int k = 0; k < 4; ++k) {
    const double ang = a + k * std::numbers::pi / 2.0;
    axes.push_back({std::cos(ang), std::sin(ang), 0.0});
  }

  const double eye = g + 1600.0;
  const double max_d = plan.max_dist_mm;
  std::array<double, 4> free{};
  for (std::size_t k = 0; k < 4; ++k) {
    const Vector& d = axes[k];
    double ext = -INFINITY;
    for (const Vector& v : env.corners) ext = std::max(ext, dot(sub(v, c), d));
    const Vector s{c.x + d.x * (ext + 300.0), c.y + d.y * (ext + 300.0), eye};
    const std::optional<double> f = probe.free(s, d, max_d);
    free[k] = f ? *f : max_d;
  }
  const std::vector<int> votes = _camera_votes(axes, max_d);
  std::size_t front = 0;
  for (std::size_t k = 1; k < 4; ++k)
    if (std::pair(votes[k], free[k]) > std::pair(votes[front], free[front])) front = k;

  env.ext = true;
  env.floor_z = g;
  env.ceil_z = g + 1000000.0;
  env.has_roof = false;
  env.front = axes[front];
  env.axes = axes;
  env.max_d = max_d;
  env.tall = 0.0;
  env.cam_votes = votes;
  env.front_source = *std::max_element(votes.begin(), votes.end()) > 0 ? "cameras" : "free";
}

std::vector<int> Planner::_camera_votes(const std::vector<Vector>& axes, double max_d) {
  std::vector<int> votes(4, 0);
  const Vector c = env.c;
  std::vector<std::pair<Vector, Vector>> cams;
  try {
    cams = probe.cameras();
  } catch (...) {
    // A probe that cannot list its cameras gives no votes; the front follows the free view.
    cams.clear();
  }
  for (const auto& [p, d] : cams) {
    if (bmin.x <= p.x && p.x <= bmax.x && bmin.y <= p.y && p.y <= bmax.y) continue;
    const Vector to = sub(c, p);
    const double l = length(to);
    if (!(1.0 < l && l <= max_d)) continue;
    const Vector dn = unit(d);
    if (std::fabs(dn.z) > CAM_LEVEL_MAX) continue;
    if (dot(unit(to), dn) < CAM_LOOKS_COS) continue;
    const Vector out = unit({p.x - c.x, p.y - c.y, 0.0});
    std::size_t k = 0;
    for (std::size_t i = 1; i < 4; ++i)
      if (dot(axes[i], out) > dot(axes[k], out)) k = i;
    ++votes[k];
  }
  return votes;
}

}  // namespace orvex_revirazo
