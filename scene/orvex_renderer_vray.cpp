#include "scene/orvex_renderer_vray.h"

#include "core/orx_numbers.h"
#include "core/orx_text.h"

namespace orvex_renderer_vray {

using namespace orvex_renderer_base;
using orvex_runtime::rt;

PropMap snapshot_quality(const HostValue& renderer_obj) {
  bool gpu = false;
  try {
    gpu = orx::py_lower(rt.call("classOf", renderer_obj).text()).find("gpu") != std::string::npos;
  } catch (const std::exception&) {
    return {};
  }
  return snapshot_props(renderer_obj, gpu ? GPU_QUALITY_PROPS : QUALITY_PROPS);
}

namespace {

// A snapshot value as a whole number, the way the draft reads codes; none when it has none.
std::optional<long long> code_of(const HostValue& v) { return orx::trunc_int(as_number(v)); }

}  // namespace

PropMap _looser(const PropMap& current, const std::string& sampler_key, long long progressive,
                const std::string& noise_key, const std::string& time_key, const HostValue& cap_seconds) {
  const HostValue* sampler = find_prop(current, sampler_key);
  const bool was_progressive = sampler && code_of(*sampler) == progressive;
  PropMap out{{sampler_key, progressive}};
  if (const HostValue* v = find_prop(current, noise_key))
    out.emplace_back(noise_key, std::max(was_progressive ? as_number(*v) : 0.0, DRAFT_NOISE));
  if (const HostValue* v = find_prop(current, time_key)) {
    const double cap = float_of(cap_seconds) / 60.0;
    const double now = was_progressive ? as_number(*v) : 0.0;
    out.emplace_back(time_key, now > 0.0 && now <= cap ? now : cap);
  }
  return out;
}

PropMap draft_quality(const PropMap& current, const HostValue& cap_seconds) {
  if (find_prop(current, "sampler_type"))
    return _looser(current, "sampler_type", GPU_PROGRESSIVE, "aa_threshold", "max_render_time", cap_seconds);
  if (!find_prop(current, "imageSampler_type")) return {};
  PropMap out = _looser(current, "imageSampler_type", PROGRESSIVE, "progressive_noise_threshold",
                        "progressive_max_render_time", cap_seconds);
  const HostValue* engine = find_prop(current, "gi_primary_type");
  const HostValue* mode = find_prop(current, "adv_irradmap_mode");
  if (engine && mode && code_of(*engine) == GI_IRRADIANCE_MAP && code_of(*mode) == IRRADMAP_SINGLE_FRAME)
    out.emplace_back("gi_primary_type", GI_BRUTE_FORCE);
  for (const char* key : {"output_splitgbuffer", "output_saveRawFile", "adv_irradmap_autoSave", "lightcache_autoSave"})
    if (find_prop(current, key)) out.emplace_back(key, false);
  return out;
}

TexmapInfo build_texmap(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity) {
  TexmapInfo info = new_texmap_info();
  std::vector<std::string> errors;
  HostValue tex;
  for (const char* cls : {"VRayBitmap", "VRayHDRI"}) {
    try {
      tex = rt.call(cls);
      info.cls = cls;
      break;
    } catch (const std::exception& e) {
      errors.push_back(std::string(cls) + ": " + e.what());
    }
  }
  if (tex.is_none()) {
    std::string joined;
    for (const auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
    TexmapInfo fallback = build_bitmap_fallback(hdri_path, rotation, intensity, "vray");
    fallback.warnings.insert(fallback.warnings.begin(), "V-Ray bitmap unavailable: " + joined);
    return fallback;
  }
  info.tex = tex;
  info.filename_prop = set_first_prop(tex, {"file", "filename", "HDRIMapName"}, hdri_path);
  set_first_prop(tex, {"mapType", "mapping_type"}, 2);
  info.rotation_prop = set_first_prop(tex, {"horizontalRotation", "horizontal_rotation"}, float_of(rotation));
  info.intensity_prop = set_first_prop(tex, {"renderMultiplier", "overallMultiplier", "multiplier"}, float_of(intensity));
  return finalize_texmap_info(info, rotation, intensity);
}

std::vector<std::string> missing_capabilities(const HostValue& renderer_obj) {
  return missing_props(renderer_obj, REQUIRED_ENV_PROPS);
}

void snapshot_renderer(const HostValue& renderer_obj, PropMap& snapshot) {
  for (const auto& name : VRAY_ENV_PROPS)
    if (has_prop(renderer_obj, name)) put_prop(snapshot, name, get_prop(renderer_obj, name));
}

void restore_renderer(const HostValue& renderer_obj, const PropMap& snapshot) {
  for (const auto& name : VRAY_ENV_PROPS)
    if (const HostValue* v = find_prop(snapshot, name); v && has_prop(renderer_obj, name)) set_prop(renderer_obj, name, *v);
}

void apply_renderer(const HostValue& renderer_obj, const HostValue& tex) {
  set_prop(renderer_obj, "environment_gi_on", true);
  set_prop(renderer_obj, "environment_gi_map", tex);
  if (has_prop(renderer_obj, "environment_gi_map_on")) set_prop(renderer_obj, "environment_gi_map_on", true);
  if (!has_prop(renderer_obj, "environment_rr_on") || !has_prop(renderer_obj, "environment_rr_map")) return;
  set_prop(renderer_obj, "environment_rr_on", true);
  set_prop(renderer_obj, "environment_rr_map", tex);
  if (has_prop(renderer_obj, "environment_rr_map_on")) set_prop(renderer_obj, "environment_rr_map_on", true);
}

const RendererAdapter& adapter() {
  static const RendererAdapter a({&REQUIRED_ENV_PROPS, &REQUIRED_SNAPSHOT_KEYS, &QUALITY_PROPS, &snapshot_quality,
                                  &draft_quality, &build_texmap, &missing_capabilities, &snapshot_renderer,
                                  &restore_renderer, &apply_renderer});
  return a;
}

}  // namespace orvex_renderer_vray
