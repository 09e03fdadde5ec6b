#include "scene/orvex_renderer_base.h"

#include <cmath>

namespace orvex_renderer_base {

bool same_value(const HostValue& a, const HostValue& b) {
  if (a.is_number() && b.is_number()) return std::fabs(a.as_number() - b.as_number()) <= 1e-6;
  return a == b;
}

std::vector<std::string> set_props(const HostValue& obj, const PropMap& values) {
  std::vector<std::string> failed;
  for (const auto& [prop, value] : values) {
    try {
      obj.set(prop, value);
      if (!same_value(obj.get(prop), value)) failed.push_back(prop);
    } catch (const std::exception&) {
      failed.push_back(prop);
    }
  }
  return failed;
}

std::string error_window() { return ""; }

PropMap Adapter::snapshot_quality(const HostValue& renderer) const {
  PropMap out;
  for (const auto& p : quality_props)
    if (renderer.has(p)) out.emplace_back(p, renderer.get(p));
  return out;
}

namespace {

const HostValue* find(const PropMap& m, const std::string& k) {
  for (const auto& [p, v] : m)
    if (p == k) return &v;
  return nullptr;
}

}  // namespace

std::optional<Adapter> _adapter(const std::string& family) {
  if (family == "corona") {
    Adapter a;
    a.quality_props = {"adaptivity_targetError", "progressive_passLimit", "progressive_timeLimit",
                       "lights_useAdaptiveSolver", "system_vfbRegions_enabled"};
    a.draft_quality = [](const PropMap& cur, double cap) {
      PropMap d;
      if (find(cur, "adaptivity_targetError")) d.emplace_back("adaptivity_targetError", 8.0);
      if (find(cur, "progressive_passLimit")) d.emplace_back("progressive_passLimit", std::int64_t{8});
      if (find(cur, "progressive_timeLimit")) d.emplace_back("progressive_timeLimit", static_cast<std::int64_t>(cap * 1000));
      if (find(cur, "lights_useAdaptiveSolver")) d.emplace_back("lights_useAdaptiveSolver", true);
      if (const HostValue* r = find(cur, "system_vfbRegions_enabled"); r && r->is_bool() && r->as_bool())
        d.emplace_back("system_vfbRegions_enabled", false);
      return d;
    };
    return a;
  }
  if (family == "vray") {
    Adapter a;
    a.quality_props = {"progressive_noise_threshold", "progressive_max_render_time", "twoLevel_threshold",
                       "gi_primary_type"};
    a.draft_quality = [](const PropMap& cur, double cap) {
      PropMap d;
      if (find(cur, "progressive_noise_threshold")) d.emplace_back("progressive_noise_threshold", 0.05);
      if (find(cur, "progressive_max_render_time")) d.emplace_back("progressive_max_render_time", cap / 60.0);
      if (find(cur, "twoLevel_threshold")) d.emplace_back("twoLevel_threshold", 0.05);
      if (const HostValue* g = find(cur, "gi_primary_type"); g && g->is_int() && g->as_int() == 0)
        d.emplace_back("gi_primary_type", std::int64_t{2});  // irradiance map -> brute force
      return d;
    };
    return a;
  }
  return std::nullopt;
}

}  // namespace orvex_renderer_base
