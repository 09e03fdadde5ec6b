// The scene change watch in the host and the scene signature read from it.
#include "foundation/orvex_log.h"
#include "revirazo/orvex_revirazo_max_p.h"

#include <algorithm>

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

bool _watch_on() {
  Watch& w = WATCH_();
  if (w.on) {
    try {
      if (rt.get("orxGeoWatch").get("enabled").as_bool()) return true;
    } catch (...) {
    }
  }
  try {
    rt.execute(WATCH_MXS_);
    w.on = rt.get("orxGeoWatch").get("enabled").as_bool();
  } catch (const std::exception& e) {
    w.on = false;
    if (!w.said) {
      w.said = true;
      orvex_log::_err(std::string("Smart camera scene watch unavailable (the object list is built every time): ") + e.what());
    }
  }
  return w.on;
}

namespace {

std::vector<long long> off_handles() {
  std::vector<long long> out;
  const HostValue list = rt.call("orxGeoOffLayerHandles");
  for (const HostValue& h : list.as_array()) out.push_back(whole(h, "layer handle"));
  return out;
}

}  // namespace

std::optional<SceneSignature> scene_sign() {
  if (!_watch_on()) return std::nullopt;
  try {
    SceneSignature s;
    s.key = _scene_key();
    s.mm = mm_per_unit();
    s.slider = rt.get("sliderTime").text();
    s.geometry = whole(rt.get("geometry").get("count"), "geometry count");
    s.off = off_handles();
    std::sort(s.off.begin(), s.off.end());
    s.events = whole(rt.get("orxGeoEvents"), "scene event count");
    return s;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::set<Key>> _off_layer_handles() {
  if (!_watch_on()) return std::nullopt;
  try {
    const std::vector<long long> hs = off_handles();
    return std::set<Key>(hs.begin(), hs.end());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvex_revirazo_max
