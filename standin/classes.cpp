#include "standin/classes.h"

namespace standin {

namespace {

using N = HostName;

HostValue white() { return make_color({255, 255, 255, 255}); }

void set_all(PropBag& b, std::initializer_list<std::pair<const char*, HostValue>> values) {
  for (const auto& [k, v] : values) b.set(k, v);
}

// ---- cameras ------------------------------------------------------------------------------
// Values are the host's defaults for a new camera; distances in scene units.

void physical(PropBag& b) {
  set_all(b, {{"targeted", false},
              {"target_distance", 160.0},
              {"specify_fov", false},
              {"fov", 48.4555},
              {"focal_length_mm", 40.0},
              {"film_width_mm", 36.0},
              {"zoom_factor", 1.0},
              {"f_number", 8.0},
              {"use_dof", false},
              {"specify_focus", false},
              {"focus_distance", 160.0},
              {"exposure_gain_type", std::int64_t{1}},
              {"ISO", 100.0},
              {"exposure_value", 6.0},
              {"shutter_unit_type", std::int64_t{0}},
              {"shutter_length_seconds", 1.0 / 30.0},
              {"shutter_length_frames", 0.5},
              {"white_balance_type", std::int64_t{0}},
              {"white_balance_illuminant", std::int64_t{0}},
              {"white_balance_kelvin", 6500.0},
              {"white_balance_custom", white()},
              {"vignetting_enabled", false},
              {"vignetting_amount", 1.0},
              {"clip_on", false},
              {"clip_near", 0.0},
              {"clip_far", 1000.0},
              {"vertical_shift", 0.0},
              {"horizontal_shift", 0.0},
              {"auto_vertical_tilt_correction", false},
              {"vertical_tilt_correction", 0.0},
              {"horizontal_tilt_correction", 0.0}});
}

void vray_camera(PropBag& b) {
  set_all(b, {{"targeted", false},
              {"target_distance", 200.0},
              {"type", std::int64_t{0}},
              {"specify_fov", false},
              {"fov", 48.4555},
              {"focal_length", 40.0},
              {"film_width", 36.0},
              {"zoom_factor", 1.0},
              {"f_number", 8.0},
              {"exposure", std::int64_t{1}},
              {"exposure_value", 0.0},
              {"systemLightingUnits", true},
              {"legacy_ISO", false},
              {"ISO", 100.0},
              {"shutter_speed", 200.0},
              {"shutter_angle", 180.0},
              {"shutter_offset", 0.0},
              {"latency", 0.0},
              {"whiteBalance_preset", std::int64_t{0}},
              {"whiteBalance", white()},
              {"temperature", 6500.0},
              {"vignetting", true},
              {"vignetting_amount", 1.0},
              {"use_dof", false},
              {"specify_focus", false},
              {"focus_distance", 200.0},
              {"clip_on", false},
              {"clip_near", 0.0},
              {"clip_far", 1000.0},
              {"vertical_shift", 0.0},
              {"horizontal_shift", 0.0},
              {"lens_tilt_auto", false},
              {"lens_tilt", 0.0}});
}

// A Corona camera's tone-mapping stack: an object of its own per camera (the host's `copy`
// duplicates it; assigning it shares it).
HostValue color_mapping_pipeline() {
  auto p = std::make_shared<BagObject>("CoronaColorMappingPipeline", "ReferenceTarget");
  p->props.set("exposure", 0.0);
  p->props.set("whiteBalance", 6500.0);
  return HostValue(p);
}

void corona_camera(PropBag& b) {
  set_all(b, {{"targeted", false},
              {"targetDistance", 100.0},
              {"fovSource", std::int64_t{0}},
              {"fov", 45.0},
              {"focalLength", 43.4558},
              {"sensorWidth", 36.0},
              {"fStop", 16.0},
              {"ISO", 100.0},
              {"shutterParam", std::int64_t{0}},
              {"shutterSpeed", 50.0},
              {"shutterAngle", 180.0},
              {"enableClipping", false},
              {"clippingNear", 0.0},
              {"clippingFar", 1000.0},
              {"enableDof", false},
              {"overrideFocusDistance", false},
              {"dofOverrideFocusDistance", 100.0},
              {"verticalShift", 0.0},
              {"horizontalShift", 0.0},
              {"autoVerticalTilt", false},
              {"colorMappingOverride", false},
              {"colorMappingEnabled", true},
              {"colorMappingPipeline", color_mapping_pipeline()},
              {"overrideBloomGlare", false},
              {"enableBloomGlare", false},
              {"enableAlphaBloomGlare", false},
              {"bloomIntensity", 1.0},
              {"glareIntensity", 1.0},
              {"bloomGlareThreshold", 1.0},
              {"bloomGlareColorIntensity", 0.0},
              {"bloomGlareColorShift", 0.0},
              {"bloomGlareSize", 5.0},
              {"glareStreakCount", std::int64_t{3}},
              {"glareRotation", 15.0},
              {"glareStreakBlur", 0.2},
              {"overrideSharpening", false},
              {"enableSharpening", false},
              {"sharpeningAmount", 1.0},
              {"sharpeningRadius", 0.5},
              {"blurringRadius", 1.33},
              {"overrideChromaticAberration", false},
              {"enableChromaticAberration", false},
              {"chromaticAberrationAmount", 0.0}});
}

void standard_camera_free(PropBag& b) {
  set_all(b, {{"type", N{"free"}},
              {"targeted", false},
              {"fov", 45.0},
              {"fovType", std::int64_t{1}},
              {"orthoProjection", false},
              {"clipManually", false},
              {"nearclip", 1.0},
              {"farclip", 1000.0},
              {"targetDistance", 160.0},
              {"showCone", false}});
}

void standard_camera_target(PropBag& b) {
  standard_camera_free(b);
  b.set("type", N{"target"});
  b.set("targeted", true);
}

void target_object(PropBag&) {}

// ---- lights -------------------------------------------------------------------------------

void omni(PropBag& b) { set_all(b, {{"on", true}, {"multiplier", 1.0}, {"rgb", white()}, {"castShadows", false}}); }
void spot(PropBag& b) {
  set_all(b, {{"on", true}, {"multiplier", 1.0}, {"rgb", white()}, {"hotspot", 43.0}, {"falloff", 45.0}});
}
void photometric(PropBag& b) { set_all(b, {{"on", true}, {"intensity", 1500.0}, {"rgb", white()}}); }
void skylight(PropBag& b) { set_all(b, {{"on", true}, {"multiplier", 1.0}}); }
void corona_light(PropBag& b) { set_all(b, {{"on", true}, {"intensity", 1.0}}); }
void corona_sun(PropBag& b) { set_all(b, {{"on", true}, {"sizeMultiplier", 1.0}}); }
void vray_light(PropBag& b) { set_all(b, {{"on", true}, {"multiplier", 30.0}}); }
void vray_sun(PropBag& b) { set_all(b, {{"enabled", true}, {"intensity_multiplier", 1.0}, {"turbidity", 2.5}}); }

// ---- geometry and helpers -----------------------------------------------------------------

void box(PropBag& b) {
  set_all(b, {{"length", 100.0}, {"width", 100.0}, {"height", 100.0}, {"lengthsegs", std::int64_t{1}},
              {"widthsegs", std::int64_t{1}}, {"heightsegs", std::int64_t{1}}});
}
void chamfer_box(PropBag& b) {
  box(b);
  b.set("Fillet", 5.0);
}
void plane(PropBag& b) {
  set_all(b, {{"length", 100.0}, {"width", 100.0}, {"lengthsegs", std::int64_t{4}}, {"widthsegs", std::int64_t{4}}});
}
void sphere(PropBag& b) { set_all(b, {{"radius", 50.0}, {"segs", std::int64_t{32}}, {"hemisphere", 0.0}}); }
void cylinder(PropBag& b) {
  set_all(b, {{"radius", 50.0}, {"height", 100.0}, {"heightsegs", std::int64_t{5}}, {"capsegs", std::int64_t{1}},
              {"sides", std::int64_t{18}}});
}
void chamfer_cyl(PropBag& b) {
  cylinder(b);
  b.set("Fillet", 5.0);
}
void teapot(PropBag& b) { b.set("radius", 25.0); }
void empty(PropBag&) {}
void dummy(PropBag& b) { b.set("boxsize", make_point3({10, 10, 10})); }
void point_helper(PropBag& b) { set_all(b, {{"size", 20.0}, {"cross", true}, {"box", false}}); }

// ---- renderers ----------------------------------------------------------------------------

void scanline(PropBag& b) { set_all(b, {{"antiAliasing", true}, {"filterMaps", true}, {"shadows", true}}); }

void corona_renderer(PropBag& b) {
  set_all(b, {{"adaptivity_targetError", 2.0},
              {"progressive_passLimit", std::int64_t{0}},
              {"progressive_timeLimit", std::int64_t{0}},
              {"lights_useAdaptiveSolver", true},
              {"system_vfbRegions_enabled", false},
              {"system_vfbRegions", HostArray{}},
              {"bg_source", std::int64_t{0}},
              {"bg_texmapUseDirect", false},
              {"bg_texmapDirect", HostValue()},
              {"bg_overrideDirect", false},
              {"bg_overrideReflect", false},
              {"bg_overrideRefract", false},
              {"autoAdjust_on", false},
              {"autoAdjust_expOn", false}});
}

void vray_common(PropBag& b) {
  set_all(b, {{"output_splitgbuffer", false},
              {"output_splitfilename", ""},
              {"output_saveRawFile", false},
              {"output_rawFileName", ""},
              {"environment_gi_on", false},
              {"environment_gi_map", HostValue()},
              {"environment_gi_map_on", true},
              {"environment_rr_on", false},
              {"environment_rr_map", HostValue()},
              {"environment_rr_map_on", true},
              {"environment_refract_on", false},
              {"environment_secondaryMatte_on", false},
              {"camera_autoExposure", false},
              {"camera_autoExposure_compensation", 0.0}});
}

void vray_renderer(PropBag& b) {
  set_all(b, {{"imageSampler_type", std::int64_t{1}},
              {"progressive_noise_threshold", 0.01},
              {"progressive_max_render_time", 1.0},
              {"gi_primary_type", std::int64_t{0}},
              {"adv_irradmap_mode", std::int64_t{0}},
              {"adv_irradmap_autoSave", false},
              {"lightcache_autoSave", false}});
  vray_common(b);
}

void vray_gpu_renderer(PropBag& b) {
  set_all(b, {{"sampler_type", std::int64_t{1}}, {"aa_threshold", 0.01}, {"max_render_time", 1.0}});
  vray_common(b);
}

// ---- texmaps ------------------------------------------------------------------------------

HostValue sub_object(const char* cls, std::initializer_list<std::pair<const char*, HostValue>> values) {
  auto o = std::make_shared<BagObject>(cls, std::string(SUPER_TEXMAP));
  for (const auto& [k, v] : values) o->props.set(k, v);
  return HostValue(o);
}

HostValue output_object() { return sub_object("StandardTextureOutput", {{"rgb_level", 1.0}, {"output_amount", 1.0}}); }

void bitmaptexture(PropBag& b) {
  set_all(b, {{"name", "Map #1"},
              {"filename", ""},
              {"coords", sub_object("StandardUVGen", {{"mappingType", std::int64_t{0}},
                                                      {"mapping", std::int64_t{0}},
                                                      {"U_Offset", 0.0},
                                                      {"V_Offset", 0.0},
                                                      {"U_Tiling", 1.0},
                                                      {"V_Tiling", 1.0},
                                                      {"W_Angle", 0.0}})},
              {"output", output_object()}});
}

void corona_bitmap(PropBag& b) {
  set_all(b, {{"name", "Map #1"}, {"filename", ""}, {"uvwRotationW", 0.0}, {"output", output_object()}});
}

void vray_bitmap(PropBag& b) {
  set_all(b, {{"name", "Map #1"},
              {"HDRIMapName", ""},
              {"mapType", std::int64_t{0}},
              {"horizontalRotation", 0.0},
              {"overallMultiplier", 1.0},
              {"renderMultiplier", 1.0}});
}

void corona_sky(PropBag& b) { set_all(b, {{"name", "Map #1"}, {"intensity", 1.0}}); }
void vray_sky(PropBag& b) {
  set_all(b, {{"name", "Map #1"}, {"sun_node", HostValue()}, {"intensity_multiplier", 1.0}});
}

// ---- render elements ----------------------------------------------------------------------

void render_element(PropBag& b) { set_all(b, {{"elementName", ""}, {"enabled", true}}); }

std::vector<ClassInfo> build_table() {
  using F = Family;
  using K = ClassKind;
  using T = TargetStyle;
  const std::string cam(SUPER_CAMERA), light(SUPER_LIGHT), geo(SUPER_GEOMETRY), helper(SUPER_HELPER),
      rend(SUPER_RENDERER), tex(SUPER_TEXMAP), elem(SUPER_RENDER_ELEMENT);
  return {
      // cameras
      {"Freecamera", cam, F::Builtin, K::Node, T::Standard, standard_camera_free},
      {"Targetcamera", cam, F::Builtin, K::Node, T::Standard, standard_camera_target},
      {"Physical", cam, F::Builtin, K::Node, T::Property, physical},
      {"VRayPhysicalCamera", cam, F::VRay, K::Node, T::Property, vray_camera},
      {"CoronaCam", cam, F::Corona, K::Node, T::Property, corona_camera},
      {std::string(TARGET_CLASS), geo, F::Builtin, K::Node, T::None, target_object},
      // lights
      {"Omnilight", light, F::Builtin, K::Node, T::None, omni},
      {"Targetspot", light, F::Builtin, K::Node, T::Always, spot},
      {"Free_Light", light, F::Builtin, K::Node, T::None, photometric},
      {"Target_Light", light, F::Builtin, K::Node, T::Always, photometric},
      {"Skylight", light, F::Builtin, K::Node, T::None, skylight},
      {"CoronaLight", light, F::Corona, K::Node, T::None, corona_light},
      {"CoronaSun", light, F::Corona, K::Node, T::None, corona_sun},
      {"VRayLight", light, F::VRay, K::Node, T::None, vray_light},
      {"VRaySun", light, F::VRay, K::Node, T::None, vray_sun},
      // geometry
      {"Box", geo, F::Builtin, K::Node, T::None, box},
      {"ChamferBox", geo, F::Builtin, K::Node, T::None, chamfer_box},
      {"Plane", geo, F::Builtin, K::Node, T::None, plane},
      {"Sphere", geo, F::Builtin, K::Node, T::None, sphere},
      {"Cylinder", geo, F::Builtin, K::Node, T::None, cylinder},
      {"ChamferCyl", geo, F::Builtin, K::Node, T::None, chamfer_cyl},
      {"Teapot", geo, F::Builtin, K::Node, T::None, teapot},
      {"Editable_Poly", geo, F::Builtin, K::Node, T::None, empty},
      {"Editable_mesh", geo, F::Builtin, K::Node, T::None, empty},
      {"Forest_Pro", geo, F::Builtin, K::Node, T::None, empty},
      {"RailClone_Pro", geo, F::Builtin, K::Node, T::None, empty},
      {"PF_Source", geo, F::Builtin, K::Node, T::None, empty},
      {"CoronaScatter", geo, F::Corona, K::Node, T::None, empty},
      {"CoronaProxy", geo, F::Corona, K::Node, T::None, empty},
      {"VRayProxy", geo, F::VRay, K::Node, T::None, empty},
      {"VRayFur", geo, F::VRay, K::Node, T::None, empty},
      // helpers
      {"Dummy", helper, F::Builtin, K::Node, T::None, dummy},
      {"Point", helper, F::Builtin, K::Node, T::None, point_helper},
      // renderers
      {std::string(SCANLINE_RENDERER), rend, F::Builtin, K::Renderer, T::None, scanline},
      {"CoronaRenderer", rend, F::Corona, K::Renderer, T::None, corona_renderer},
      {"V_Ray_6", rend, F::VRay, K::Renderer, T::None, vray_renderer},
      {"V_Ray_GPU_6", rend, F::VRay, K::Renderer, T::None, vray_gpu_renderer},
      // texmaps
      {"Bitmaptexture", tex, F::Builtin, K::Texmap, T::None, bitmaptexture},
      {"CoronaBitmap", tex, F::Corona, K::Texmap, T::None, corona_bitmap},
      {"CoronaSky", tex, F::Corona, K::Texmap, T::None, corona_sky},
      {"VRayBitmap", tex, F::VRay, K::Texmap, T::None, vray_bitmap},
      {"VRayHDRI", tex, F::VRay, K::Texmap, T::None, vray_bitmap},
      {"VRaySky", tex, F::VRay, K::Texmap, T::None, vray_sky},
      // render elements
      {"CShading_LightMix", elem, F::Corona, K::RenderElement, T::None, render_element},
      {"CShading_Beauty", elem, F::Corona, K::RenderElement, T::None, render_element},
      {"VRayLightMix", elem, F::VRay, K::RenderElement, T::None, render_element},
      {"VRayDenoiser", elem, F::VRay, K::RenderElement, T::None, render_element},
      {"Z_Depth", elem, F::Builtin, K::RenderElement, T::None, render_element},
  };
}

}  // namespace

const std::vector<ClassInfo>& class_table() {
  static const std::vector<ClassInfo> table = build_table();
  return table;
}

const ClassInfo* find_class(std::string_view name) {
  for (const auto& c : class_table())
    if (iequal(c.name, name)) return &c;
  return nullptr;
}

PropBag class_defaults(std::string_view name) {
  PropBag b;
  if (const ClassInfo* c = find_class(name); c && c->defaults) c->defaults(b);
  return b;
}

}  // namespace standin
