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

bool set(const Json& run, const char* key) { return orx::get(run, key) == Json(true); }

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
  for (int i = 0; i < 9; ++i)
    if (std::fabs((*x)[i] - (*y)[i]) > TM_AXIS_TOLERANCE) return false;
  for (int i = 9; i < 12; ++i) {
    const double limit = std::max(TM_PLACE_TOLERANCE * std::max(std::fabs((*x)[i]), std::fabs((*y)[i])), 0.01);
    if (std::fabs((*x)[i] - (*y)[i]) > limit) return false;
  }
  return true;
}

std::pair<std::string, std::string> decide(const Json& run) {
  if (set(run, "own")) return {"skip", "own"};
  if (!set(run, "post")) return {"skip", "no_end"};
  if (set(run, "interactive")) return {"skip", "interactive"};
  if (orx::get(run, "single", true) == Json(false)) return {"skip", "animation"};
  if (set(run, "region")) return {"skip", "region"};
  if (orx::get(run, "handle").is_null()) return {"skip", "no_camera"};
  if (!set(run, "listed")) return {"skip", "not_listed"};
  const Json view = orx::get(run, "view");
  if (!orx::truthy(view) || !run.contains("view_end") || view != orx::get(run, "view_end")) return {"skip", "moved"};
  auto pair_or_empty = [&](const char* k) { return orx::truthy(orx::get(run, k)) ? orx::get(run, k) : Json::array(); };
  if (!same_shape(pair_or_empty("size"), pair_or_empty("frame"))) return {"skip", "shape"};
  const Json ended = orx::get(run, "ended");
  if (ended == Json(true)) return {"take", ""};
  return {"invite", ended == Json(false) ? "by_hand" : "unknown"};
}

std::string grab_refusal(const Json& last, const Json& handle) {
  if (!orx::truthy(last) || !set(last, "post") || set(last, "blind") || set(last, "own")) return "";
  const Json h = orx::get(last, "handle");
  if (h.is_null()) return "no_camera";
  return h == handle ? "" : "other";
}

}  // namespace orvex_maxrender
