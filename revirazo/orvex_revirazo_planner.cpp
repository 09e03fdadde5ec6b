// The planner object: construction, clock, reject counts, requested mode and progress.
#include "revirazo/orvex_revirazo_planner.h"

#include <chrono>
#include <cmath>

namespace orvex_revirazo {

double monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double whole_mm(double x) {
  if (!std::isfinite(x)) throw orx::ValueError("cannot convert float " + orx::float_repr(x) + " to integer");
  return std::nearbyint(x);  // the default rounding mode sends halves to even
}

const std::map<std::string, std::vector<std::string>> Planner::FAVOR_KINDS{
    {"side", {"side_left", "side_right"}},
    {"frontal", {"front_lens", "front_near"}},
};

Planner::Planner(Probe& probe_, const Vector& bmin_, const Vector& bmax_, std::vector<Sample> samples,
                 const orx::Json& opts_, Clock clock_)
    : probe(probe_), bmin(bmin_), bmax(bmax_), samples_all(std::move(samples)),
      opts(opts_.is_object() ? opts_ : orx::Json::object()), clock(std::move(clock_)) {}

void Planner::_reject(const std::string& reason) {
  const long long n = why.contains(reason) ? why[reason].get<long long>() : 0;
  why[reason] = n + 1;
}

std::string Planner::_mode_req() const {
  const orx::Json m = orx::get(opts, "mode");
  if (m.is_string()) {
    const std::string s = m.get<std::string>();
    if (s == "interior" || s == "exterior" || s == "auto") return s;
  }
  return "interior";
}

std::pair<int, int> Planner::progress() const { return {_step_i, std::max(_steps, _step_i)}; }

bool Planner::_main_ok(const std::optional<PlannedShot>& cand) { return cand && !cand->low_vis.value_or(false); }

std::pair<int, double> Planner::_rank(const PlannedShot& cand) {
  return {cand.low_vis.value_or(false) ? 0 : 1, cand.score.value_or(0.0)};
}

}  // namespace orvex_revirazo
