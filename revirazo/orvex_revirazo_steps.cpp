// Planning in steps: the run's start, the step machine with its tight pass, the measuring
// step, the search start, the plan result, and the search of one shot kind.
#include "revirazo/orvex_revirazo_planner.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace orvex_revirazo {

namespace {

bool finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Puts the run's search settings back however a tight-pass search ends.
class TightScope {
 public:
  TightScope(Planner& p, double t0, const Plan& plan) : p_(p), saved_(p.env.plan) {
    p_.env.tight = true;
    p_.env.t0 = t0;
    p_.env.plan = plan;
  }
  ~TightScope() {
    p_.env.tight = false;
    p_.env.plan = std::move(saved_);
    p_.env.t0 = p_._t0;
  }
  TightScope(const TightScope&) = delete;
  TightScope& operator=(const TightScope&) = delete;

 private:
  Planner& p_;
  Plan saved_;
};

}  // namespace

PlanResult Planner::plan(const std::optional<PlanBase>& base) {
  begin(base);
  while (!step()) {
  }
  return *result;
}

void Planner::begin(const std::optional<PlanBase>& base) {
  result.reset();
  _t_start = _now();
  _rays0 = probe.rays;
  _last = _t_start;
  _t0 = _t_start;
  _tight_t0.reset();
  _shots = {};
  _used.clear();
  _more.reset();
  _step_i = 0;
  _steps = 0;
  _base.reset();
  env = PlanEnv{};
  _queue.clear();
  _begun = true;
  // A box that is not finite has no size to plan for: refused like a tiny one.
  if (!finite(bmin) || !finite(bmax) || !(length(sub(bmax, bmin)) >= 50.0)) {
    PlanResult refused;
    refused.ok = false;
    refused.error = "too_small";
    result = std::move(refused);
    return;
  }
  // Only a snapshot of this subject under this mode is taken over.
  const bool usable = base && base->mode_req == _mode_req() && base->bmin == bmin && base->bmax == bmax;
  _reused = usable;
  if (usable)
    _queue.push_back({"base", base, std::nullopt});
  else
    _queue.push_back({"measure", std::nullopt, std::nullopt});
  _steps = 1;
}

bool Planner::step() {
  if (!_begun) throw std::logic_error("Planner.step() needs begin() first");
  if (result) return true;
  const double gap = _now() - _last;
  if (gap > 0.0) {
    _t_start += gap;
    _t0 += gap;
    if (_tight_t0) *_tight_t0 += gap;
  }
  // A run whose step raised has lost that step; it cannot go on.
  if (_queue.empty()) throw std::logic_error("Planner.step(): the run has no step left after a failure");
  QueueEntry entry = std::move(_queue.front());
  _queue.pop_front();
  if (entry.tag == "measure") {
    _measure_step();
  } else if (entry.tag == "base") {
    _start_search(*entry.base);
  } else if (entry.tag == "shot") {
    const ShotSpec& spec = *entry.spec;
    env.t0 = _t0;
    std::optional<PlannedShot> shot = _search(spec, _used);
    if (shot && spec.name == "detail") shot = _detail_better(spec, *shot);
    if (shot) _used.push_back(*shot->az);
    _shots.put(spec.name, std::move(shot));
  } else if (entry.tag == "tight") {
    std::vector<ShotSpec> missing;
    for (const ShotSpec& s : env.shots_spec) {
      const ShotEntry* e = _shots.find(s.name);
      if (e && !e->shot && s.name != "detail") missing.push_back(s);
    }
    if (env.plan.tight_fill != 0.0 && !env.ext && !missing.empty()) {
      _tight_t0 = _now();
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) _queue.push_front({"tight_shot", std::nullopt, *it});
      _steps += static_cast<int>(missing.size());
    }
  } else if (entry.tag == "tight_shot") {
    const ShotSpec& spec = *entry.spec;
    Plan tight_plan = env.plan;
    tight_plan.budget_s = env.plan.tight_budget_s;
    std::optional<PlannedShot> shot;
    {
      TightScope scope(*this, *_tight_t0, tight_plan);
      shot = _search(spec, _used);
    }
    if (shot) {
      _used.push_back(*shot->az);
      _shots.put(spec.name, std::move(shot));
    }
  }
  if (entry.tag != "tight") ++_step_i;
  if (_queue.empty()) _finish_plan();
  _last = _now();
  return result.has_value();
}

void Planner::_measure_step() {
  Plan plan = PLAN;
  _measure(plan);
  const std::string req = _mode_req();
  const bool is_auto = req == "auto";
  const std::string mode = is_auto ? _detect_mode(plan) : req;
  if (mode == "exterior") {
    plan.overlay(PLAN_EXT);
    _measure_ext(plan);
  }
  const std::size_t n = plan.samples > 0 ? static_cast<std::size_t>(plan.samples) : 0;
  const std::size_t pts = std::min<std::size_t>(samples_all.size(), 300);
  std::vector<Sample> kept;
  if (n > 0) {
    const std::size_t stride = std::max<std::size_t>(1, pts / n);
    for (std::size_t i = 0; i < pts && kept.size() < n; i += stride)
      kept.push_back({samples_all[i].point, unit(samples_all[i].normal)});
  }
  env.samples = std::move(kept);
  PlanBase base;
  base.mode_req = req;
  base.env = env;
  base.plan = plan;
  base.mode = mode;
  base.mode_auto = is_auto;
  base.bmin = bmin;
  base.bmax = bmax;
  _start_search(base);
}

void Planner::_start_search(const PlanBase& base) {
  _base = base;
  env = base.env;
  Plan plan = base.plan;
  _mode = base.mode;
  _mode_auto = base.mode_auto;
  env.front_plan = env.front;
  int turn = 0;
  const orx::Json front = orx::get(opts, "front");
  if (front.is_string()) {
    const auto it = FRONT_TURNS.find(front.get<std::string>());
    if (it != FRONT_TURNS.end()) turn = it->second;
  }
  if (turn != 0 && env.axes.size() == 4) {
    std::size_t k = 0;
    for (std::size_t i = 1; i < 4; ++i)
      if (dot(env.axes[i], env.front) > dot(env.axes[k], env.front)) k = i;
    env.front = env.axes[(k + static_cast<std::size_t>(turn)) % 4];
  }
  env.front_turn = turn;
  std::vector<ShotSpec> shots = _adjust(plan, opts);
  const orx::Json aerial_h = orx::get(opts, "aerial_h_mm");
  if (orx::truthy(aerial_h)) {
    const std::optional<double> h = orx::py_float(aerial_h);
    if (!h) throw orx::ValueError("could not convert option to float: " + orx::text_of(aerial_h));
    if (*h != 0.0) env.aerial_h = *h;
  }
  env.t0 = _t0;
  env.plan = plan;
  env.clip = orx::truthy(orx::get(opts, "clip", true)) && !env.ext;
  const bool shift = orx::truthy(orx::get(opts, "shift", true));
  env.shift = shift ? plan.max_shift : 0.0;
  env.shift_ok = shift;
  env.cands.clear();
  env.shots_spec = shots;
  std::deque<QueueEntry> queue;
  for (const ShotSpec& s : shots) queue.push_back({"shot", std::nullopt, s});
  queue.push_back({"tight", std::nullopt, std::nullopt});
  for (QueueEntry& e : _queue) queue.push_back(std::move(e));
  _queue = std::move(queue);
  _steps = _step_i + 1 + static_cast<int>(shots.size());
}

void Planner::_finish_plan() {
  PlanResult r;
  r.ok = true;
  r.shots = _shots;
  for (const ShotSpec& s : env.shots_spec) r.order.push_back(s.name);
  r.mode = _mode;
  r.mode_auto = _mode_auto;
  r.detect = env.detect;
  r.clip = env.clip;
  r.max_shift = env.shift;
  r.front = env.front;
  if (env.cam_votes)
    for (int v : *env.cam_votes) r.front_cameras += v;
  r.front_source = env.front_source;
  r.front_plan = env.front_plan;
  r.front_turn = env.front_turn;
  r.rejects = why;
  const Vector size = sub(bmax, bmin);
  r.size_mm = {static_cast<long long>(whole_mm(size.x)), static_cast<long long>(whole_mm(size.y)),
               static_cast<long long>(whole_mm(size.z))};
  r.floor_z_mm = env.floor_z;
  r.ms = static_cast<long long>((_now() - _t_start) * 1000.0);
  r.rays = probe.rays - _rays0;
  r.measure_reused = _reused;
  r.no_floor = env.ext ? false : !env.floor_found.value_or(true);
  result = std::move(r);
}

void Planner::_record(const std::string& name, const std::optional<PlannedShot>& cand) {
  if (cand) env.cands[name].push_back(*cand);
}

std::optional<PlannedShot> Planner::_search(const ShotSpec& spec, const std::vector<double>& used) {
  const Plan plan = env.plan;
  std::vector<std::tuple<double, double, std::size_t, double>> order;
  for (std::size_t i = 0; i < spec.az.size(); ++i) {
    const double a = spec.az[i];
    for (double s : {1.0, -1.0}) {
      if (s == -1.0 && a == 0.0) continue;
      order.emplace_back(std::fabs(a - spec.pref), -s, i, s * a);
    }
  }
  std::sort(order.begin(), order.end());
  const double deadline = env.t0 + plan.budget_s;
  int tries = 0;
  std::optional<PlannedShot> best;
  for (const auto& entry : order) {
    if (_now() > deadline && tries >= plan.min_tries) break;
    ++tries;
    const std::optional<PlannedShot> cand = _evaluate(spec, std::get<3>(entry), used);
    _record(spec.name, cand);
    if (_main_ok(cand) && (!best || *cand->score > *best->score)) best = cand;
  }
  if (best && _now() - env.t0 <= plan.budget_s) {
    for (double s : {-1.0, 1.0}) {
      const double a = *best->az + s * plan.refine_deg;
      if (spec.refine_limit && std::fabs(a) > *spec.refine_limit) continue;
      const std::optional<PlannedShot> cand = _evaluate(spec, a, used);
      _record(spec.name, cand);
      if (_main_ok(cand) && *cand->score > *best->score) best = cand;
    }
  }
  return best;
}

}  // namespace orvex_revirazo
