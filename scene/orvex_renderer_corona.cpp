#include "scene/orvex_renderer_corona.h"

#include "core/orx_numbers.h"

#include <cmath>
#include <charconv>
#include <climits>
#include <string_view>
#include <utility>

namespace orvex_renderer_corona {

using namespace orvex_renderer_base;
using orvex_runtime::rt;

PropMap snapshot_quality(const HostValue& renderer_obj) { return snapshot_props(renderer_obj, QUALITY_PROPS); }

namespace {

// A number cut toward zero; none for NaN, infinities and values out of range.
std::optional<long long> cut(double x) { return orx::trunc_int(x); }

}  // namespace

PropMap draft_quality(const PropMap& current, const HostValue& cap_seconds) {
  PropMap out;
  if (const HostValue* v = find_prop(current, "adaptivity_targetError"))
    out.emplace_back("adaptivity_targetError", std::max(DRAFT_NOISE_PCT, as_number(*v)));
  if (const HostValue* v = find_prop(current, "progressive_passLimit")) {
    const auto n = cut(as_number(*v));
    out.emplace_back("progressive_passLimit", n && *n > 0 && *n <= DRAFT_PASSES ? *n : DRAFT_PASSES);
  }
  if (const HostValue* v = find_prop(current, "progressive_timeLimit")) {
    const auto cap = cut(float_of(cap_seconds) * 1000.0);
    if (!cap) throw orx::ValueError("cannot convert float " + cap_seconds.text() + " to integer");
    const auto n = cut(as_number(*v));
    out.emplace_back("progressive_timeLimit", n && *n > 0 && *n <= *cap ? *n : *cap);
  }
  if (find_prop(current, "lights_useAdaptiveSolver")) out.emplace_back("lights_useAdaptiveSolver", true);
  if (const HostValue* on = find_prop(current, REGION_PROP); on && truthy(*on)) {
    const HostValue* list = find_prop(current, REGION_LIST);
    if (has_partial_region(list ? *list : HostValue())) out.emplace_back(REGION_PROP, false);
  }
  return out;
}

// ---- render regions -----------------------------------------------------------------------

namespace {

using Corner = std::pair<long long, long long>;

// Corners in a text as the host prints region lists: every non-overlapping match, left to
// right, of "[" integer "," integer "," with optional blanks around the integers. Scanned by
// hand: a regular expression engine that recurses per character has no place on host text of
// any length.
void text_corners(std::string_view t, std::vector<Corner>& out) {
  auto blanks = [&](std::size_t& i) {
    while (i < t.size() && std::string_view(" \t\n\r\f\v").find(t[i]) != std::string_view::npos) ++i;
  };
  auto integer = [&](std::size_t& i, long long& v) {
    const std::size_t start = i;
    if (i < t.size() && t[i] == '-') ++i;
    const std::size_t digits = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == digits) return false;
    const auto [p, ec] = std::from_chars(t.data() + start, t.data() + i, v);
    if (ec != std::errc()) v = LLONG_MAX;  // too long for a number: a corner that is never allowed
    return true;
  };
  std::size_t i = 0;
  while ((i = t.find('[', i)) != std::string_view::npos) {
    std::size_t j = i + 1;
    long long x = 0, y = 0;
    blanks(j);
    if (integer(j, x)) {
      blanks(j);
      if (j < t.size() && t[j] == ',') {
        ++j;
        blanks(j);
        if (integer(j, y)) {
          blanks(j);
          if (j < t.size() && t[j] == ',') {
            out.emplace_back(x, y);
            i = j + 1;
            continue;
          }
        }
      }
    }
    ++i;
  }
}

// Corners of an array and everything inside it, in printed order: an array is a region when
// its first two members are integers and a third follows.
void array_corners(const orvex_runtime::HostArray& a, std::vector<Corner>& out) {
  if (a.size() >= 3 && a[0].is_int() && a[1].is_int()) out.emplace_back(a[0].as_int(), a[1].as_int());
  for (const HostValue& m : a) {
    if (m.is_array()) array_corners(m.as_array(), out);
    else if (m.is_string() || m.is_object()) text_corners(m.text(), out);
  }
}

}  // namespace

bool has_partial_region(const HostValue& regions) {
  try {
    std::vector<Corner> corners;
    if (!truthy(regions)) return false;
    if (regions.is_array()) array_corners(regions.as_array(), corners);
    else text_corners(regions.text(), corners);
    if (corners.size() < 2) return false;
    const Corner first = corners.front();
    for (std::size_t i = 1; i < corners.size(); ++i)
      if (corners[i] != Corner{0, 0} && corners[i] != first) return true;
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

bool vfb_regions_on(const HostValue& renderer_obj) {
  try {
    if (!has_prop(renderer_obj, REGION_PROP)) return false;
    if (!truthy(get_prop(renderer_obj, REGION_PROP))) return false;
    return has_partial_region(get_prop(renderer_obj, REGION_LIST));
  } catch (const std::exception&) {
    return false;
  }
}

// ---- environment --------------------------------------------------------------------------

TexmapInfo build_texmap(const std::string& hdri_path, const HostValue& rotation, const HostValue& intensity) {
  TexmapInfo info = new_texmap_info();
  try {
    const HostValue tex = rt.call("CoronaBitmap");
    info.tex = tex;
    info.cls = "CoronaBitmap";
    info.filename_prop = set_first_prop(tex, {"filename"}, hdri_path);
    info.rotation_prop = set_first_prop(tex, {"wAngle", "uvwRotationW", "rotationW", "rotation"}, float_of(rotation));
    const double level = float_of(intensity);
    if (has_prop(tex, "output") && set_first_prop(get_prop(tex, "output"), {"rgb_level"}, level))
      info.intensity_prop = "output.rgb_level";
    if (!info.intensity_prop) info.intensity_prop = set_first_prop(tex, {"multiplier"}, level);
    return finalize_texmap_info(info, rotation, intensity);
  } catch (const std::exception& e) {
    TexmapInfo fallback = build_bitmap_fallback(hdri_path, rotation, intensity, "corona");
    fallback.warnings.insert(fallback.warnings.begin(), std::string("CoronaBitmap unavailable: ") + e.what());
    return fallback;
  }
}

std::vector<std::string> missing_capabilities(const HostValue& renderer_obj) {
  return missing_props(renderer_obj, REQUIRED_ENV_PROPS);
}

void snapshot_renderer(const HostValue& renderer_obj, PropMap& snapshot) {
  if (has_prop(renderer_obj, "bg_texmapUseDirect"))
    put_prop(snapshot, "bg_use_direct", truthy(get_prop(renderer_obj, "bg_texmapUseDirect")));
  if (has_prop(renderer_obj, "bg_texmapDirect")) put_prop(snapshot, "bg_direct", get_prop(renderer_obj, "bg_texmapDirect"));
}

void restore_renderer(const HostValue& renderer_obj, const PropMap& snapshot) {
  if (const HostValue* v = find_prop(snapshot, "bg_use_direct"); v && has_prop(renderer_obj, "bg_texmapUseDirect"))
    set_prop(renderer_obj, "bg_texmapUseDirect", *v);
  if (const HostValue* v = find_prop(snapshot, "bg_direct"); v && has_prop(renderer_obj, "bg_texmapDirect"))
    set_prop(renderer_obj, "bg_texmapDirect", *v);
}

void apply_renderer(const HostValue& renderer_obj, const HostValue& tex) {
  set_prop(renderer_obj, "bg_texmapUseDirect", true);
  set_prop(renderer_obj, "bg_texmapDirect", tex);
}

// ---- the adapter object -------------------------------------------------------------------

const RendererAdapter& adapter() {
  static const RendererAdapter a({&REQUIRED_ENV_PROPS, &REQUIRED_SNAPSHOT_KEYS, &QUALITY_PROPS, &snapshot_quality,
                                  &draft_quality, &build_texmap, &missing_capabilities, &snapshot_renderer,
                                  &restore_renderer, &apply_renderer, &quick_render});
  return a;
}

}  // namespace orvex_renderer_corona
