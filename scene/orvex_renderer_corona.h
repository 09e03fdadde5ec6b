// The renderer adapter for Corona: its quality settings and their draft values, the frame
// buffer's render regions, the Corona bitmap environment texmap, the background slot for what
// the camera sees directly, and the quick render of one camera.
//
// Operations take the renderer object (`renderers.current`) as the caller passes it and do not
// test for the host: their callers do.
#pragma once

#include "scene/orvex_renderer_base.h"

#include "core/orx_error.h"

#include <string>
#include <vector>

namespace orvex_renderer_corona {

using orvex_renderer_base::HostValue;
using orvex_renderer_base::PropMap;
using orvex_renderer_base::TexmapInfo;

inline const std::string REGION_PROP = "system_vfbRegions_enabled";
inline const std::string REGION_LIST = "system_vfbRegions";
inline const std::vector<std::string> QUALITY_PROPS{"adaptivity_targetError", "progressive_passLimit",
                                                    "progressive_timeLimit", "lights_useAdaptiveSolver",
                                                    REGION_PROP, REGION_LIST};
inline constexpr double DRAFT_NOISE_PCT = 5.0;
inline constexpr long long DRAFT_PASSES = 24;
inline const std::vector<std::string> REQUIRED_ENV_PROPS{"bg_texmapUseDirect", "bg_texmapDirect"};
inline const std::vector<std::string> REQUIRED_SNAPSHOT_KEYS{"bg_use_direct", "bg_direct"};
// The host's render settings the quick render changes, in put-back order.
inline const std::vector<std::string> QUICK_RENDER_SETUP{"renderWidth",       "renderHeight",  "rendTimeType",
                                                         "rendUseActiveView", "rendSaveFile",  "rendOutputFilename"};

PropMap snapshot_quality(const HostValue& renderer_obj);
// No host call. Raises only when `current` holds "progressive_timeLimit" and `cap_seconds`
// does not read as a number.
PropMap draft_quality(const PropMap& current, const HostValue& cap_seconds);
// Whether the region list holds a region whose corner is neither (0, 0) nor the first
// region's. A region's corner is its first two integers; a region of fewer than three members
// has none. Arrays are walked in their printed order; a text is read as the host prints the
// list ("[[0, 0, 800, 600], [120, 40, 300, 200]]"). Never raises.
bool has_partial_region(const HostValue& regions);
// The renderer's regions are on and hold a partial region; false for any renderer without
// the switch and on every failure, silently.
bool vfb_regions_on(const HostValue& renderer_obj);
TexmapInfo build_texmap(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity);
std::vector<std::string> missing_capabilities(const HostValue& renderer_obj);
void snapshot_renderer(const HostValue& renderer_obj, PropMap& snapshot);
void restore_renderer(const HostValue& renderer_obj, const PropMap& snapshot);
void apply_renderer(const HostValue& renderer_obj, const HostValue& tex);

// A quick render that failed after its put-back could not restore everything: the render's
// own message, with the names that were not put back.
class QuickRenderError : public orx::RuntimeError {
 public:
  QuickRenderError(const std::string& what, std::vector<std::string> not_put_back)
      : orx::RuntimeError(what), not_put_back(std::move(not_put_back)) {}
  const char* type_name() const noexcept override { return "QuickRenderError"; }
  std::vector<std::string> not_put_back;
};

// Renders `node` into `out_file` at width x height with the host's quick render, then puts
// the render settings, the active view and the render setup dialog back. Answers the names
// that could not be put back (settings in QUICK_RENDER_SETUP order, then "viewport"). A
// failure of the set-up or the render reaches the caller after the put-back; when something
// was not put back it comes as QuickRenderError carrying those names.
std::vector<std::string> quick_render(const HostValue& node, const std::string& out_file, const HostValue& width,
                                      const HostValue& height);
// While a quick render runs (a save made during the render): puts the saved render settings
// back and answers the names that did not take; `_quick_render_after_save` sets the render's
// own values again. Both do nothing outside a quick render.
std::vector<std::string> _quick_render_for_save();
std::vector<std::string> _quick_render_after_save();

// The adapter object of this renderer.
const orvex_renderer_base::RendererAdapter& adapter();

}  // namespace orvex_renderer_corona
