// After a plan: alternative shots (rescoring recorded candidates, variants of the hero),
// their checks, and the extra side and frontal shots.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo {

namespace {

PlannedShot marked(PlannedShot s, const std::string& alt, const std::string& of) {
  s.alt = alt;
  s.of = of;
  return s;
}

double edge_share(const PlannedShot& s) { return s.blocked ? s.blocked->second : 0.0; }

long long ms_since(double t0, double now) { return static_cast<long long>((now - t0) * 1000.0); }

}  // namespace

bool Planner::_alt_over(const AltPass& pass) const { return _now() - pass.t0 > pass.plan.alt_budget_s; }

bool Planner::_low_filter(const PlannedShot& cand) { return cand.low_vis.value_or(false); }

bool Planner::_other_side_filter(const PlannedShot& cand, const PlannedShot& hero) {
  return *cand.az * *hero.az < 0.0 && std::fabs(*cand.az) >= 10.0;
}

std::optional<PlannedShot> Planner::_rescore(const AltPass& pass, const std::string& name, const Keep& keep, int limit) {
  const auto spec = pass.specs.find(name);
  if (spec == pass.specs.end()) return std::nullopt;
  std::vector<PlannedShot> pool;
  if (const auto it = env.cands.find(name); it != env.cands.end())
    for (const PlannedShot& c : it->second)
      if (keep(c)) pool.push_back(c);
  std::stable_sort(pool.begin(), pool.end(), [](const PlannedShot& a, const PlannedShot& b) {
    return std::pair(a.low_vis.value_or(false) ? 1 : 0, -a.score.value_or(0.0)) <
           std::pair(b.low_vis.value_or(false) ? 1 : 0, -b.score.value_or(0.0));
  });
  std::optional<PlannedShot> best;
  std::vector<double> tried;
  for (const PlannedShot& c : pool) {
    if (_alt_over(pass) || static_cast<int>(tried.size()) >= limit) break;
    if (std::any_of(tried.begin(), tried.end(), [&](double x) { return std::fabs(*c.az - x) < 1e-6; })) continue;
    tried.push_back(*c.az);
    std::optional<PlannedShot> r = _evaluate(spec->second, *c.az, {});
    if (r && (!best || _rank(*r) > _rank(*best))) best = std::move(r);
  }
  if (best && name == "detail") {
    PlannedShot refined = _detail_better(spec->second, *best, false);
    const auto main = pass.mains.find("detail");
    // A shot without `reframed` is the best itself, perhaps with its frame noted.
    if (!refined.reframed || _alt_good(refined, main == pass.mains.end() ? nullptr : &main->second)) best = refined;
  }
  return best;
}

std::optional<PlannedShot> Planner::_variant(const AltPass& pass, const std::string& name,
                                             const std::function<void(ShotSpec&)>& changes) {
  const auto m = pass.mains.find(name);
  const auto sh = pass.specs.find(name);
  if (m == pass.mains.end() || sh == pass.specs.end()) return std::nullopt;
  ShotSpec copy = sh->second;
  changes(copy);
  return _evaluate(copy, *m->second.az, {});
}

AlternativesResult Planner::alternatives() {
  AlternativesResult out;
  if (!result || !result->ok) {
    out.error = "no_plan";
    return out;
  }
  out.ok = true;
  AltPass pass;
  pass.plan = env.plan;
  const Plan& plan = pass.plan;
  if (plan.alt_max == 0) return out;
  pass.t0 = _now();
  for (const ShotSpec& s : env.shots_spec) pass.specs[s.name] = s;
  for (const ShotEntry& e : result->shots.entries)
    if (e.shot) pass.mains[e.name] = *e.shot;
  if (const auto h = pass.mains.find("hero34"); h != pass.mains.end()) pass.hero = h->second;

  std::vector<PlannedShot> collected;
  std::map<std::string, PlannedShot> fallback;
  for (const ShotSpec& s : env.shots_spec) {
    if (pass.mains.count(s.name) || _alt_over(pass)) continue;
    const std::optional<PlannedShot> r = _rescore(pass, s.name, _low_filter);
    if (r && r->low_vis.value_or(false) && r->lens_mm >= plan.alt_min_lens_mm) {
      fallback[s.name] = *r;
      collected.push_back(marked(*r, "low", s.name));
    }
  }
  auto base_of = [&](const std::string& name) -> std::optional<PlannedShot> {
    if (const auto m = pass.mains.find(name); m != pass.mains.end()) return m->second;
    if (const auto f = fallback.find(name); f != fallback.end()) return f->second;
    return std::nullopt;
  };
  const std::optional<PlannedShot>& hero = pass.hero;
  const auto hero_spec = pass.specs.find("hero34");
  const bool hero_ok = hero && hero_spec != pass.specs.end();

  for (const std::string& kind : plan.alt_kinds) {
    if (_alt_over(pass)) break;
    std::vector<std::pair<std::string, std::optional<PlannedShot>>> pairs;
    if (kind == "other_side") {
      if (hero && std::fabs(*hero->az) >= 5.0)
        pairs.emplace_back("hero34",
                           _rescore(pass, "hero34", [&](const PlannedShot& c) { return _other_side_filter(c, *hero); }));
    } else if (kind == "portrait") {
      const double wide = std::max(bmax.x - bmin.x, bmax.y - bmin.y);
      if (hero && std::fabs(hero->aspect - plan.alt_portrait_aspect) > 1e-6 &&
          wide <= plan.alt_portrait_max_wide * std::max(bmax.z - bmin.z, 1.0))
        pairs.emplace_back("hero34", _variant(pass, "hero34", [&](ShotSpec& s) { s.aspect = plan.alt_portrait_aspect; }));
    } else if (kind == "eye") {
      if (hero_ok) {
        std::vector<double> zs{hero_spec->second.eye_low_mm, hero_spec->second.eye_high_mm};
        std::sort(zs.begin(), zs.end());
        zs.erase(std::unique(zs.begin(), zs.end()), zs.end());
        for (double z : zs)
          if (std::fabs(z - hero->eye_z_mm) >= plan.alt_eye_delta_mm)
            pairs.emplace_back("hero34", _variant(pass, "hero34", [&](ShotSpec& s) { s.eye_fixed_mm = z; }));
      }
    } else if (kind == "lens") {
      if (hero_ok) {
        std::vector<double> seen;
        for (const ShotTry& t : tries_of(hero_spec->second)) {
          if (std::find(seen.begin(), seen.end(), t.lens) != seen.end()) continue;
          seen.push_back(t.lens);
          if (std::fabs(t.lens - hero->lens_mm) > 0.5 && t.lens >= plan.wide_lens_mm) {
            const ShotTry one{t.lens, hero->through_wall};
            pairs.emplace_back("hero34", _variant(pass, "hero34", [&](ShotSpec& s) { s.tries = std::vector{one}; }));
            break;
          }
        }
      }
    } else if (kind == "angle") {
      for (const std::string& name : plan.alt_angle_kinds) {
        const std::optional<PlannedShot> b = base_of(name);
        pairs.emplace_back(name, _rescore(pass, name, [&](const PlannedShot& c) {
                             return !b || std::fabs(*c.az - *b->az) >= plan.alt_az_min;
                           }));
      }
    } else if (kind == "foreground") {
      for (const std::string& name : plan.alt_fg_kinds) {
        const std::optional<PlannedShot> b = base_of(name);
        if (b && edge_share(*b) >= plan.alt_fg_edge_min) continue;
        pairs.emplace_back(name, _rescore(
                                     pass, name,
                                     [&](const PlannedShot& c) {
                                       return edge_share(c) >= plan.alt_fg_edge_min &&
                                              (!b || std::fabs(*c.az - *b->az) >= plan.alt_az_min);
                                     },
                                     1));
      }
    }
    for (const auto& [name, shot] : pairs) {
      const std::optional<PlannedShot> b = base_of(name);
      if (shot && _alt_good(*shot, b ? &*b : nullptr)) collected.push_back(marked(*shot, kind, name));
    }
  }

  const auto dspec = pass.specs.find("detail");
  const auto dmain = pass.mains.find("detail");
  const PlannedShot* main_detail = dmain == pass.mains.end() ? nullptr : &dmain->second;
  const std::optional<PlannedShot> corner = _detail_corner(
      dspec == pass.specs.end() ? std::nullopt : std::optional<ShotSpec>(dspec->second), main_detail);
  if (corner && _alt_good(*corner, main_detail)) collected.push_back(marked(*corner, "corner", "detail"));

  const std::set<std::string> fav = _favored();
  if (!fav.empty()) {
    const ExtraShotsResult extra = more();
    for (const PlannedShot& s : extra.shots)
      if (s.alt && fav.count(*s.alt)) {
        PlannedShot f = s;
        f.favored = true;
        collected.push_back(std::move(f));
      }
  }

  const double bonus = plan.favor_bonus;
  std::vector<PlannedShot> ordered = collected;
  auto key = [&](const PlannedShot& s) {
    return std::pair(s.low_vis.value_or(false) ? 1 : 0, -(s.score.value_or(0.0) + (s.favored.value_or(false) ? bonus : 0.0)));
  };
  std::stable_sort(ordered.begin(), ordered.end(), [&](const PlannedShot& a, const PlannedShot& b) { return key(a) < key(b); });
  for (const PlannedShot& a : ordered) {
    if (static_cast<int>(out.alts.size()) >= plan.alt_max) break;
    bool same = false;
    for (const auto& [name, m] : pass.mains) same = same || _alt_same(m, a);
    for (const PlannedShot& o : out.alts) same = same || _alt_same(o, a);
    if (!same) out.alts.push_back(a);
  }
  out.ms = ms_since(pass.t0, _now());
  out.found = static_cast<long long>(collected.size());
  return out;
}

bool Planner::_alt_good(const PlannedShot& cand, const PlannedShot* main) const {
  const Plan& plan = env.plan;
  const double score = *cand.score;
  if (score < plan.alt_min_score || cand.lens_mm < plan.alt_min_lens_mm) return false;
  if (!main) return true;
  return score >= plan.alt_rel * *main->score;
}

bool Planner::_alt_same(const PlannedShot& a, const PlannedShot& b) const {
  const Plan& plan = env.plan;
  if (!(std::fabs(a.aspect - b.aspect) < 0.01)) return false;
  if (!(std::fabs(a.lens_mm - b.lens_mm) < 0.5)) return false;
  if (!(std::fabs(a.eye_z_mm - b.eye_z_mm) < 100.0)) return false;
  if (!(std::fabs(*a.az - *b.az) < plan.alt_az_min)) return false;
  const double da = length(sub(a.eye, env.c)), db = length(sub(b.eye, env.c));
  return std::max(da, db) <= plan.alt_same_dist * std::max(1.0, std::min(da, db));
}

std::set<std::string> Planner::_favored() const {
  const orx::Json f = orx::get(opts, "favor");
  std::vector<std::string> names;
  if (f.is_string()) {
    names.push_back(f.get<std::string>());
  } else if (f.is_array()) {
    for (const orx::Json& n : f)
      if (n.is_string()) names.push_back(n.get<std::string>());
  }
  std::set<std::string> out;
  for (const std::string& n : names)
    if (const auto it = FAVOR_KINDS.find(n); it != FAVOR_KINDS.end()) out.insert(it->second.begin(), it->second.end());
  return out;
}

double Planner::_frame_share(const PlannedShot& cand) {
  const double s = cand.shift.value_or(0.0);
  Vector f = sub(cand.target, cand.eye);
  if (s != 0.0) f.z = 0.0;
  f = unit(f);
  const Vector r = unit(cross(f, {0.0, 0.0, 1.0}));
  const Vector u = cross(r, f);
  const auto [th, tv] = tans(cand.lens_mm, cand.aspect);
  const double clip = cand.clip_mm.value_or(0.0);
  int count = 0;
  for (double y : SHARE_Y)
    for (double x : SHARE_X) {
      const Vector d = add(add(f, mul(r, x * th)), mul(u, (y - s) * tv));
      const std::optional<Hit> h = probe.first(add(cand.eye, mul(d, clip)), d, 300000.0, true);
      if (h && h->selected) ++count;
    }
  return static_cast<double>(count) / static_cast<double>(SHARE_X.size() * SHARE_Y.size());
}

std::optional<PlannedShot> Planner::_best_of(const ShotSpec& sh, const std::vector<double>& azs, bool tight, double t0,
                                             const Plan& plan) {
  // Whatever happens in the search, the run's settings and the tight switch are put back.
  struct Restore {
    Planner& p;
    Plan saved;
    ~Restore() {
      p.env.tight = false;
      p.env.plan = std::move(saved);
    }
  } restore{*this, env.plan};
  if (tight) env.tight = true;
  std::optional<PlannedShot> best;
  for (double az : azs) {
    if (_now() - t0 > plan.more_budget_s && best) break;
    std::optional<PlannedShot> ev = _evaluate(sh, az, {});
    if (ev && sh.name == "side" && _frame_share(*ev) > plan.side_fill_max) {
      _reject("side_close");
      continue;
    }
    if (ev && (!best || _rank(*ev) > _rank(*best))) best = std::move(ev);
  }
  return best;
}

ExtraShotsResult Planner::more() {
  if (!result || !result->ok) {
    ExtraShotsResult none;
    none.error = "no_plan";
    return none;
  }
  if (_more) return *_more;
  const Plan plan = env.plan;
  const ShotSpec* front = nullptr;
  for (const ShotSpec& s : env.shots_spec)
    if (s.name == "frontal") {
      front = &s;
      break;
    }
  if (!front) {
    _more = ExtraShotsResult{true, std::nullopt, {}, 0};
    return *_more;
  }
  const ShotSpec frontal = *front;
  const double t0 = _now();
  auto over = [&] { return _now() - t0 > plan.more_budget_s; };
  auto find = [&](const ShotSpec& sh, const std::vector<double>& azs) {
    std::optional<PlannedShot> got = _best_of(sh, azs, false, t0, plan);
    if (!got && plan.tight_fill != 0.0 && !env.ext && !over()) got = _best_of(sh, azs, true, t0, plan);
    return got;
  };
  std::vector<PlannedShot> out;
  ShotSpec side = frontal;
  side.name = "side";
  side.pref = plan.side_az.empty() ? 0.0 : plan.side_az.front();
  side.refine_limit.reset();
  for (const auto& [label, sign] : {std::pair("side_right", 1.0), std::pair("side_left", -1.0)}) {
    std::vector<double> azs;
    for (double a : plan.side_az) azs.push_back(a * sign);
    if (const std::optional<PlannedShot> got = find(side, azs)) out.push_back(marked(*got, label, "frontal"));
  }
  const PlannedShot* fs = result->shots.shot("frontal");
  if (fs && fs->lens_mm != 0.0) {
    std::vector<double> seen;
    for (const ShotTry& t : tries_of(frontal)) {
      if (std::find(seen.begin(), seen.end(), t.lens) != seen.end() || t.clip) continue;
      seen.push_back(t.lens);
      if (std::fabs(t.lens - fs->lens_mm) > 0.5 && t.lens >= plan.wide_lens_mm) {
        ShotSpec lens_spec = frontal;
        lens_spec.tries = std::vector<ShotTry>{{t.lens, false}};
        if (const std::optional<PlannedShot> ev = _evaluate(lens_spec, *fs->az, {})) {
          out.push_back(marked(*ev, "front_lens", "frontal"));
          break;
        }
      }
    }
  } else {
    ShotSpec near = frontal;
    near.name = "front_near";
    near.pref = 0.0;
    near.refine_limit.reset();
    std::vector<double> azs;
    for (double a : plan.front_near_az) azs.push_back(a), azs.push_back(-a);
    if (const std::optional<PlannedShot> got = find(near, azs)) out.push_back(marked(*got, "front_near", "frontal"));
  }
  _more = ExtraShotsResult{true, std::nullopt, std::move(out), ms_since(t0, _now())};
  return *_more;
}

}  // namespace orvex_revirazo
