#include "scene/orvex_maxrender.h"

#include <cmath>
#include <optional>
#include <vector>

namespace orvex_maxrender {

namespace {

// Whole number: absent/empty/zero -> 0, numbers cut toward zero, texts holding a whole number.
std::optional<long long> whole(const Json& v) {
  if (!orx::truthy(v)) return 0;
  if (v.is_number()) return orx::py_int(v);
  if (v.is_string()) return orx::py_int(v);
  return std::nullopt;
}

std::optional<double> real(const Json& v, bool empty_is_zero) {
  if (empty_is_zero && !orx::truthy(v) && !v.is_boolean()) return 0.0;
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  return orx::py_float(v);
}

std::optional<std::vector<double>> numbers(const Json& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<double> out;
  for (const Json& e : v) {
    const auto d = real(e, false);
    if (!d) return std::nullopt;
    out.push_back(*d);
  }
  return out;
}

}  // namespace

bool corona_ended(const Json& pass_limit, const Json& time_limit_ms, const Json& passes, const Json& elapsed_ms) {
  const auto pl = whole(pass_limit), tl = whole(time_limit_ms);
  const auto p = real(passes, true), e = real(elapsed_ms, true);
  if (!pl || !tl || !p || !e) return false;
  if (*pl > 0 && *p >= static_cast<double>(*pl)) return true;
  return *tl > 0 && *e >= static_cast<double>(*tl);
}

bool same_shape(const Json& size, const Json& frame, double tolerance) {
  if (!size.is_array() || !frame.is_array() || size.size() < 2 || frame.size() < 2) return false;
  const auto w = real(size[0], false), h = real(size[1], false), fw = real(frame[0], false), fh = real(frame[1], false);
  if (!w || !h || !fw || !fh) return false;
  if (std::min({*w, *h, *fw, *fh}) <= 0) return false;
  return std::fabs((*w / *h) / (*fw / *fh) - 1.0) <= tolerance;
}

bool same_transform(const Json& a, const Json& b) {
  const auto x = numbers(a), y = numbers(b);
  if (!x || !y || x->size() != 12 || y->size() != 12) return false;
  for (std::size_t i = 0; i < AXIS_NUMBERS; ++i)
    if (std::fabs((*x)[i] - (*y)[i]) > TM_AXIS_TOLERANCE) return false;
  for (std::size_t i = AXIS_NUMBERS; i < 12; ++i) {
    const double limit = std::max(TM_PLACE_TOLERANCE * std::max(std::fabs((*x)[i]), std::fabs((*y)[i])), 0.01);
    if (std::fabs((*x)[i] - (*y)[i]) > limit) return false;
  }
  return true;
}

std::pair<std::string, std::string> decide(const Json& run) {
  // Any value that is not a record reads as an empty one.
  for (const VerdictRule& rule : VERDICTS)
    if (rule.holds(run)) return {rule.verdict, rule.why};
  return {"invite", "unknown"};  // the last rule always holds
}

std::string grab_refusal(const Json& last, const Json& handle) {
  auto set = [&](const char* key) { return orx::get(last, key) == Json(true); };
  if (!orx::truthy(last) || !set("post") || set("blind") || set("own")) return "";
  const Json h = orx::get(last, "handle");
  if (h.is_null()) return "no_camera";
  return h == handle ? "" : "other";
}

}  // namespace orvex_maxrender
