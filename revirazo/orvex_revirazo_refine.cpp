// Detail shots: what a detail frame shows, a better-framed detail when it shows too little,
// the stepped-back outline view, and the corner view.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

namespace {

// Candidates by score, highest first; equal scores keep their recorded order.
std::vector<PlannedShot> by_score(std::vector<PlannedShot> pool) {
  std::stable_sort(pool.begin(), pool.end(),
                   [](const PlannedShot& a, const PlannedShot& b) { return a.score.value_or(0) > b.score.value_or(0); });
  return pool;
}

bool near_any(double az, const std::vector<double>& seen) {
  return std::any_of(seen.begin(), seen.end(), [&](double a) { return std::fabs(az - a) < 1e-6; });
}

PlannedShot reframed(PlannedShot s, const DetailFrame& f, const char* how) {
  s.frame = f;
  s.reframed = how;
  return s;
}

}  // namespace

std::optional<DetailFrame> Planner::_detail_frame(const PlannedShot& cand) {
  if (!probe.offers_first_on_target()) return std::nullopt;
  const Plan& plan = env.plan;
  const int nx = plan.detail_grid[0], ny = plan.detail_grid[1];
  const Vector eye = cand.eye;
  const Vector fwd = unit(sub(cand.target, eye));
  const Vector right = unit(cross(fwd, {0.0, 0.0, 1.0}));
  if (length(right) < 0.5) return std::nullopt;
  const Vector up = cross(right, fwd);
  const auto [th, tv] = tans(cand.lens_mm, cand.aspect);
  int on = 0, near = 0, block = 0, floor = 0;
  std::vector<Vector> normals;
  for (int j = 0; j < ny; ++j) {
    const double v = 1.0 - (j + 0.5) * 2.0 / ny;
    for (int i = 0; i < nx; ++i) {
      const double u = -1.0 + (i + 0.5) * 2.0 / nx;
      const Vector ray = unit(add(add(fwd, mul(right, u * th)), mul(up, v * tv)));
      const std::optional<Hit> h = probe.first(eye, ray, 60000.0, true);
      if (!h) continue;
      if (h->selected) {
        ++on;
        if (h->normal) normals.push_back(unit(*h->normal));
        continue;
      }
      const std::optional<Hit> t = probe.first_on_target(eye, ray, 60000.0);
      if (t) {
        if (h->dist >= t->dist - DETAIL_HUG_MM)
          ++near;
        else
          ++block;
      } else if (h->is_face && h->normal && std::fabs(unit(*h->normal).z) > 0.7 && h->point.z < eye.z - 200.0) {
        ++floor;
      }
    }
  }
  std::vector<std::pair<Vector, int>> groups;
  for (const Vector& n : normals) {
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const auto& grp) { return dot(grp.first, n) > plan.detail_face_cos; });
    if (g != groups.end())
      ++g->second;
    else
      groups.emplace_back(n, 1);
  }
  const double need = std::max(plan.detail_face_min * static_cast<double>(normals.size()), 2.0);
  DetailFrame f;
  f.faces = static_cast<int>(std::count_if(groups.begin(), groups.end(), [&](const auto& g) { return g.second >= need; }));
  const double total = static_cast<double>(nx * ny);
  f.floor = round_half_even(floor / total, 2);
  f.block = round_half_even(block / total, 2);
  f.obj = round_half_even((on + near) / total, 2);
  f.bad = f.faces <= 1 || floor / total > plan.detail_floor_max || block / total > plan.detail_block_max;
  return f;
}

PlannedShot Planner::_detail_better(const ShotSpec& sh, PlannedShot best, bool others) {
  const std::optional<DetailFrame> fr = _detail_frame(best);
  if (!fr) return best;
  best.frame = fr;
  if (!fr->bad) return best;
  const Plan& plan = env.plan;
  const double t0 = _now();
  auto spent = [&] { return _now() - t0 >= plan.detail_budget_s; };
  std::vector<PlannedShot> pool;
  if (others) {
    const auto it = env.cands.find("detail");
    if (it != env.cands.end()) pool = by_score(it->second);
  }
  std::vector<double> seen{*best.az};
  std::vector<PlannedShot> moves;
  for (const PlannedShot& cand : pool) {
    if (static_cast<int>(moves.size()) >= plan.detail_others) break;
    if (near_any(*cand.az, seen)) continue;
    seen.push_back(*cand.az);
    moves.push_back(cand);
  }
  const bool low = fr->floor > plan.detail_floor_max;
  std::vector<std::pair<double, bool>> spans;
  for (double s : plan.detail_spans) spans.emplace_back(s, low);
  if (!plan.detail_spans.empty())
    spans.push_back(low ? std::pair(plan.detail_spans.back(), false) : std::pair(plan.detail_spans.front(), true));

  std::vector<PlannedShot> results;
  for (const PlannedShot& cand : moves) {
    if (spent()) break;
    const std::optional<DetailFrame> f = _detail_frame(cand);
    if (f && !f->bad) results.push_back(reframed(cand, *f, "angle"));
  }
  for (const auto& [s, lowflag] : spans) {
    if (spent()) break;
    ShotSpec spec = sh;
    spec.detail_span = s;
    spec.detail_low = lowflag;
    const std::optional<PlannedShot> cand = _evaluate(spec, *best.az, {});
    if (!cand) continue;
    const std::optional<DetailFrame> f = _detail_frame(*cand);
    if (f && !f->bad) results.push_back(reframed(*cand, *f, lowflag ? "low" : "wide"));
  }
  if (!results.empty()) {
    auto key = [](const PlannedShot& s) { return std::pair(s.frame->faces >= 3, s.score.value_or(0.0)); };
    const PlannedShot* top = &results.front();
    for (const PlannedShot& r : results)
      if (key(r) > key(*top)) top = &r;
    return *top;
  }
  std::vector<double> angles;
  for (const PlannedShot& cand : pool) {
    std::vector<double> known{*best.az};
    known.insert(known.end(), angles.begin(), angles.end());
    if (!near_any(*cand.az, known)) angles.push_back(*cand.az);
  }
  std::optional<PlannedShot> r = _detail_outline(sh, best, *fr, angles);
  return r ? *r : best;
}

std::optional<PlannedShot> Planner::_detail_outline(const ShotSpec& sh, const PlannedShot& best,
                                                    const DetailFrame& frame, const std::vector<double>& angles) {
  const Plan& plan = env.plan;
  if (plan.detail_budget_s <= 0.0 || frame.faces > 1 || frame.obj < plan.detail_wall_obj) return std::nullopt;
  const double t0 = _now();
  std::vector<double> azs{*best.az};
  azs.insert(azs.end(), angles.begin(), angles.end());
  for (double a : azs)
    for (double s : plan.detail_wall_spans) {
      if (_now() - t0 >= plan.detail_budget_s) return std::nullopt;
      ShotSpec spec = sh;
      spec.detail_span = s;
      spec.detail_low = false;
      const std::optional<PlannedShot> cand = _evaluate(spec, a, {});
      if (!cand) continue;
      const std::optional<DetailFrame> f = _detail_frame(*cand);
      if (f && f->obj <= plan.detail_wall_open && f->floor <= plan.detail_floor_max && f->block <= plan.detail_block_max)
        return reframed(*cand, *f, "outline");
    }
  return std::nullopt;
}

std::optional<PlannedShot> Planner::_detail_corner(const std::optional<ShotSpec>& sh, const PlannedShot* main) {
  const Plan& plan = env.plan;
  const std::optional<DetailFrame> fr = main ? main->frame : std::nullopt;
  if (!sh || !fr || plan.corner_budget_s <= 0.0 || fr->faces > 1) return std::nullopt;
  if (main->reframed.value_or("") != "outline" && fr->obj < plan.detail_wall_obj) return std::nullopt;
  if (bmax.z - env.floor_z < plan.tall_mm) return std::nullopt;
  const double t0 = _now();
  ShotSpec spec = *sh;
  std::vector<ShotTry> tries;
  for (double lens : plan.corner_lenses) tries.push_back({lens, false});
  spec.tries = tries;
  for (double end : {1.0, -1.0})
    for (double a : plan.corner_az)
      for (double side : {1.0, -1.0}) {
        if (_now() - t0 >= plan.corner_budget_s) return std::nullopt;
        ShotSpec s = spec;
        s.detail_corner = side;
        s.corner_end = end > 0.0;
        const std::optional<PlannedShot> cand = _evaluate(s, side * end * a, {});
        if (!cand) continue;
        const std::optional<DetailFrame> f = _detail_frame(*cand);
        if (f && plan.corner_obj_min <= f->obj && f->obj <= plan.detail_wall_open && f->floor <= plan.detail_floor_max &&
            f->block <= plan.detail_block_max)
          return reframed(*cand, *f, "corner");
      }
  return std::nullopt;
}

}  // namespace orvex_revirazo
