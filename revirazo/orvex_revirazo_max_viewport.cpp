// The clean grab of the active viewport that the shot preview stands on. The viewport
// utilities of the plug-in provide these; until they are here, this is the smallest honest form
// of their interface: the label buttons are switched off for the grab (the one step the band
// height depends on) and the camera, light and helper glyphs are hidden, each step guarded and
// put back afterwards; the crop follows the render and shot aspects.
#include "revirazo/orvex_revirazo_max_p.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

namespace {
constexpr const char* CATEGORIES[] = {"cameras", "lights", "helpers"};
}  // namespace

orx::Json viewport_clean_begin() {
  orx::Json state = orx::Json::object();
  try {
    const HostValue buttons = rt.get("ViewportButtonMgr");
    const bool was = buttons.get("EnableButtons").as_bool();
    if (was) buttons.set("EnableButtons", false);
    state["labels_off"] = was;
  } catch (...) {
  }
  orx::Json hidden = orx::Json::array();
  for (const char* cat : CATEGORIES) {
    try {
      const HostValue cats = rt.get("hideByCategory");
      if (!cats.get(cat).as_bool()) {
        cats.set(cat, true);
        hidden.push_back(cat);
      }
    } catch (...) {
    }
  }
  state["categories"] = hidden;
  return state;
}

bool viewport_clean_end(const orx::Json& state) {
  bool ok = true;
  const orx::Json cats = orx::get(state, "categories", orx::Json::array());
  if (cats.is_array())
    for (const orx::Json& cat : cats) {
      try {
        rt.get("hideByCategory").set(cat.get<std::string>(), false);
      } catch (...) {
        ok = false;
      }
    }
  if (orx::truthy(orx::get(state, "labels_off"))) {
    try {
      rt.get("ViewportButtonMgr").set("EnableButtons", true);
    } catch (...) {
      ok = false;
    }
  }
  return ok;
}

int grab_band(const orx::Json& state) {
  if (orx::truthy(orx::get(state, "labels_off"))) return 0;
  double factor = 1.0;
  try {
    factor = num(rt.get("viewport").get("GetScreenScaleFactor").call());
  } catch (...) {
  }
  if (!(factor >= 1.0)) factor = 1.0;
  return static_cast<int>(std::lround(26.0 * factor));
}

std::array<int, 4> shot_crop(int vw, int vh, double render_aspect, double shot_aspect, int band, int inset) {
  const double top = std::clamp(band, 0, std::max(vh - 1, 0));
  const double aw = std::max(vw, 1), ah = std::max(vh - top, 1.0);
  // The render frame: the largest box of the render aspect centred in the area below the band.
  const double ra = render_aspect > 0.0 ? render_aspect : aw / ah;
  double fw = aw, fh = aw / ra;
  if (fh > ah) fh = ah, fw = ah * ra;
  // The shot inside it, narrowed to the shot's aspect.
  const double sa = shot_aspect > 0.0 ? shot_aspect : ra;
  double w = fw, h = fw / sa;
  if (h > fh) h = fh, w = fh * sa;
  if (w > 2.0 * inset + 1.0 && h > 2.0 * inset + 1.0) w -= 2.0 * inset, h -= 2.0 * inset;
  const int iw = std::max(1, static_cast<int>(std::floor(w))), ih = std::max(1, static_cast<int>(std::floor(h)));
  const int x = std::max(0, static_cast<int>(std::floor((aw - iw) / 2.0)));
  const int y = static_cast<int>(top) + std::max(0, static_cast<int>(std::floor((ah - ih) / 2.0)));
  return {x, y, iw, ih};
}

}  // namespace orvex_revirazo_max
