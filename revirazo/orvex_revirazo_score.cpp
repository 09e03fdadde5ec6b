// The score of a candidate camera and the dominant wall direction around a point.
#include "revirazo/orvex_revirazo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvex_revirazo {

std::optional<double> cam_score(double vis, double depth, double az, double pref, std::optional<double> margin_mm,
                                bool near_used, double min_vis) {
  // Written so that a value that is not a number fails its test.
  const bool in_range = (0.0 <= vis && vis <= 1.0) && (0.0 <= depth && depth <= 1.0) && std::fabs(az) <= 360.0 &&
                        std::fabs(pref) <= 360.0;
  if (!in_range) return std::nullopt;
  if (vis < min_vis) return std::nullopt;
  const double m = margin_mm ? std::min(std::max(*margin_mm / 1000.0, 0.0), 1.0) : 0.5;
  const double x = (std::fabs(az) - pref) / 20.0;
  const double g = std::exp(-x * x);
  double s = 0.45 * vis + 0.2 * depth + 0.25 * g + 0.1 * m;
  if (near_used) s = s - 0.25;
  return s;
}

double cam_wall_angle(const std::vector<WallHit>& hits) {
  std::array<double, 18> bins{};
  bool any = false;
  for (const WallHit& h : hits) {
    if (h.nx * h.nx + h.ny * h.ny <= 1e-12 || h.dist < 0) continue;  // floors and ceilings
    // Walls at right angles, and both faces of a wall, fold onto one orientation.
    const double a = std::fmod(degrees(std::atan2(h.ny, h.nx)) + 360.0, 90.0);
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    const int k = static_cast<int>(std::nearbyint(a / 5.0)) % 18;
    bins[static_cast<std::size_t>(k)] += 1.0 / (h.dist / 1000.0 + 0.5);
    any = true;
  }
  if (!any) return 0.0;
  std::size_t best = 0;
  for (std::size_t k = 1; k < bins.size(); ++k)
    if (bins[k] > bins[best]) best = k;
  return radians(static_cast<double>(best) * 5.0);
}

}  // namespace orvex_revirazo
