// Render sizes of kept cameras: the camera-setup size's longer side on the shot's long edge.
#include "core/orx_error.h"
#include "revirazo_ui/orvex_revirazo_ui.h"
#include "revirazo_ui/orvex_revirazo_ui_run_p.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo_ui {

namespace {

// A whole number of pixels from a setup value, read as Python's int() reads it; none for a
// missing, empty, zero, negative or unreadable one (the caller takes its default).
std::optional<int> whole_px(const orx::Json* v) {
  if (v == nullptr || v->is_null() || v->is_boolean()) return std::nullopt;
  const std::optional<long long> n = orx::py_int(*v);
  if (!n || *n <= 0 || *n > 1000000) return std::nullopt;
  return static_cast<int>(*n);
}

const orx::Json* member(const orx::Json& prefs, const char* key) {
  if (!prefs.is_object()) return nullptr;
  const auto it = prefs.find(key);
  return it == prefs.end() ? nullptr : &*it;
}

// Pixels through the window's one checked conversion (halves to even), at least 1.
int checked_px(double x) {
  const long long n = round_even(x);
  if (n > 1000000) throw orx::ValueError("render size out of range");
  return static_cast<int>(std::max(1LL, n));
}

}  // namespace

std::pair<int, int> setup_size(const orx::Json& prefs) {
  return {whole_px(member(prefs, "width")).value_or(1920), whole_px(member(prefs, "height")).value_or(1080)};
}

std::pair<int, int> resolution_for(int side, double aspect) {
  if (!std::isfinite(aspect) || aspect <= 0.0) throw orx::ValueError("the shot has no usable aspect");
  if (aspect >= 1.0) return {side, checked_px(side / aspect)};
  return {checked_px(side * aspect), side};
}

}  // namespace orvex_revirazo_ui
