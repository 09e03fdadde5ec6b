// AI frames: the nearest accepted aspect ratio of a source image, the padded canvas when
// the source is not within 1 % of it, and the measures the padding and cropping steps use.
#include "ai_services/orvex_flow.h"

#include "ai_project/orvex_aiframe.h"
#include "core/orx_error.h"

#include <algorithm>
#include <cmath>

namespace orvex_flow {
namespace {

long long round_half_even(double v) { return static_cast<long long>(std::nearbyint(v)); }

}  // namespace

Json _gemini_frame(long long w, long long h) {
  const double r = static_cast<double>(w) / static_cast<double>(h);
  const GeminiRatio* best = &GEMINI_RATIOS[0];
  double best_d = std::abs(std::log(r / best->value));
  for (const auto& g : GEMINI_RATIOS) {
    const double d = std::abs(std::log(r / g.value));
    if (d < best_d) {  // on equal distances the earlier entry stays
      best = &g;
      best_d = d;
    }
  }
  Json frame = Json::object();
  frame["ratio"] = best->name;
  if (std::abs(r - best->value) / best->value < FRAME_TOL) {
    frame["box"] = Json::array({0.0, 0.0, 1.0, 1.0});
    frame["pad"] = Json::array({w, h});
    return frame;
  }
  const std::string name = best->name;
  const long long a = std::stoll(name.substr(0, name.find(':')));
  const long long b = std::stoll(name.substr(name.find(':') + 1));
  const long long k = std::max((w + a - 1) / a, (h + b - 1) / b);
  const long long W = k * a, H = k * b;
  const long long x0 = (W - w) / 2, y0 = (H - h) / 2;
  const double dW = static_cast<double>(W), dH = static_cast<double>(H);
  frame["box"] = Json::array({x0 / dW, y0 / dH, (x0 + w) / dW, (y0 + h) / dH});
  frame["pad"] = Json::array({W, H});
  frame["fill"] = GREY;
  return frame;
}

std::optional<Json> frame_for(const Json& width, const Json& height, const Json& which) {
  (void)which;  // every engine takes the same frames
  auto w = width.is_null() ? std::nullopt : orx::py_int(width);
  auto h = height.is_null() ? std::nullopt : orx::py_int(height);
  if (!w || !h || *w <= 0 || *h <= 0) return std::nullopt;
  return _gemini_frame(*w, *h);
}

bool framed(const Json& frame) {
  if (!orx::truthy(frame)) return false;
  Json box = orx::get(frame, "box");
  if (!orx::truthy(box)) box = Json::array({0, 0, 1, 1});
  static const Json kFull = Json::array({0.0, 0.0, 1.0, 1.0});
  return !orx::same_value(box, kFull);
}

std::array<long long, 4> crop_box(const Json& frame, long long width, long long height) {
  const auto [x0, y0, x1, y1] = orvex_aiframe::_frame_box(frame);
  const long long x = round_half_even(x0 * static_cast<double>(width));
  const long long y = round_half_even(y0 * static_cast<double>(height));
  const long long w = std::max(1LL, round_half_even(x1 * static_cast<double>(width)) - x);
  const long long h = std::max(1LL, round_half_even(y1 * static_cast<double>(height)) - y);
  return {x, y, w, h};
}

double frame_ratio(const Json& frame) {
  const auto [x0, y0, x1, y1] = orvex_aiframe::_frame_box(frame);
  double pw = 1.0, ph = 1.0;
  const Json pad = orx::get(frame, "pad");
  if (orx::truthy(pad) && pad.is_array() && pad.size() >= 2) {
    pw = pad[0].get<double>();
    ph = pad[1].get<double>();
  }
  return (x1 - x0) * pw / std::max((y1 - y0) * ph, 1e-9);
}

double frame_share(const Json& frame) {
  const Json box = orx::get(frame, "box");
  if (!orx::truthy(frame) || !orx::truthy(box)) return 1.0;
  const auto [x0, y0, x1, y1] = orvex_aiframe::_frame_box(frame);
  return std::max((x1 - x0) * (y1 - y0), 0.0);
}

std::string pad_path(const std::string& job_id) {
  if (!job_name_ok(job_id)) return {};
  return _path("pads", job_id + ".png");
}

}  // namespace orvex_flow
