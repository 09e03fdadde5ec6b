// The renderer adapter for V-Ray, CPU and GPU: quality settings and their draft values, the
// V-Ray bitmap environment texmap, and the renderer's GI and reflection/refraction environment
// slots. It has no quick render and no frame-buffer region check.
//
// Operations take the renderer object (`renderers.current`) as the caller passes it and do not
// test for the host: their callers do.
#pragma once

#include "scene/orvex_renderer_base.h"

#include <string>
#include <vector>

namespace orvex_renderer_vray {

using orvex_renderer_base::HostValue;
using orvex_renderer_base::PropMap;
using orvex_renderer_base::TexmapInfo;

inline const std::vector<std::string> VRAY_ENV_PROPS{"environment_gi_on", "environment_gi_map", "environment_gi_map_on",
                                                     "environment_rr_on", "environment_rr_map", "environment_rr_map_on"};
inline const std::vector<std::string> REQUIRED_ENV_PROPS{"environment_gi_on", "environment_gi_map"};
inline const std::vector<std::string> REQUIRED_SNAPSHOT_KEYS = REQUIRED_ENV_PROPS;
inline const std::vector<std::string> QUALITY_PROPS{
    "imageSampler_type", "progressive_noise_threshold", "progressive_max_render_time", "output_splitgbuffer",
    "output_saveRawFile", "gi_primary_type", "adv_irradmap_mode", "adv_irradmap_autoSave", "lightcache_autoSave"};
inline const std::vector<std::string> GPU_QUALITY_PROPS{"sampler_type", "aa_threshold", "max_render_time"};
inline constexpr long long PROGRESSIVE = 3;
inline constexpr long long GPU_PROGRESSIVE = 1;
inline constexpr double DRAFT_NOISE = 0.1;
inline constexpr long long GI_IRRADIANCE_MAP = 0;
inline constexpr long long GI_BRUTE_FORCE = 2;
inline constexpr long long IRRADMAP_SINGLE_FRAME = 0;

// The GPU list for a renderer whose class names "gpu", the CPU list otherwise; empty when the
// class cannot be read.
PropMap snapshot_quality(const HostValue& renderer_obj);
// The loosening of one sampler: progressive, noise at least DRAFT_NOISE, time within the cap
// (minutes). The snapshot must hold `sampler_key`.
PropMap _looser(const PropMap& current, const std::string& sampler_key, long long progressive,
                const std::string& noise_key, const std::string& time_key, const HostValue& cap_seconds);
PropMap draft_quality(const PropMap& current, const HostValue& cap_seconds);
TexmapInfo build_texmap(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity);
std::vector<std::string> missing_capabilities(const HostValue& renderer_obj);
void snapshot_renderer(const HostValue& renderer_obj, PropMap& snapshot);
void restore_renderer(const HostValue& renderer_obj, const PropMap& snapshot);
void apply_renderer(const HostValue& renderer_obj, const HostValue& tex);

// The adapter object of this renderer.
const orvex_renderer_base::RendererAdapter& adapter();

}  // namespace orvex_renderer_vray
