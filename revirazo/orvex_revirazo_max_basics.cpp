// Host scene basics: the unit factor, grid sizes, visibility, face counts, soft classes, the
// scene key, and the module's state.
#include "core/orx_loader.h"
#include "core/orx_numbers.h"
#include "core/orx_text.h"
#include "revirazo/orvex_revirazo_max_p.h"

#include <algorithm>
#include <cmath>

namespace orvex_revirazo_max {

using orvex_runtime::rt;
using namespace detail;

namespace detail {

namespace {
State* load() {
  auto* s = new State;
  s->maker = host_grid;
  return s;
}
}  // namespace

State& st() { return orx::loader::state<State>("orvex_revirazo_max", &load); }

double num(const HostValue& v) { return v.as_number(); }

long long whole(double v, const char* what) {
  const std::optional<long long> i = orx::trunc_int(v);
  if (!i) throw orx::ValueError(std::string(what) + " is not a usable whole number");
  return *i;
}

long long whole(const HostValue& v, const char* what) {
  if (v.is_int()) return v.as_int();
  return whole(v.as_number(), what);
}

std::string text(const HostValue& v) { return v.text(); }

orvex_runtime::HostArray items_of(const HostValue& v) { return v.is_array() ? v.as_array() : v.as_object()->items(); }

HostValue prop(const HostValue& node, std::string_view name) { return node.get(name); }

bool has_prop(const HostValue& node, std::string_view name) {
  return rt.call("hasProperty", node, std::string(name)).as_bool();
}

Vector vec_mul(const HostValue& p, double k) {
  return {num(p.get("x")) * k, num(p.get("y")) * k, num(p.get("z")) * k};
}

}  // namespace detail

Watch& WATCH_() { return st().watch; }
Kept& KEPT_() { return st().kept; }
std::map<Key, CachedGrid>& GRID_CACHE_() { return st().grid_cache; }
std::optional<std::string>& GRID_SCENE_() { return st().grid_scene; }
long long grid_generation() { return st().generation; }
orx::Json& LAST_SITE_() { return st().last_site; }
orx::Json& LAST_SAMPLES_() { return st().last_samples; }
void set_grid_maker(GridMaker maker) { st().maker = maker ? std::move(maker) : GridMaker(host_grid); }

double mm_per_unit() {
  static const std::vector<std::pair<std::string, double>> UNITS{
      {"millimeters", 1.0}, {"centimeters", 10.0},     {"meters", 1000.0},   {"inches", 25.4},
      {"feet", 304.8},      {"kilometers", 1000000.0}, {"miles", 1609344.0}};
  const HostValue units = rt.get("units");
  std::string type = orx::py_lower(units.get("SystemType").text());
  std::erase(type, '#');
  double factor = 25.4;
  for (const auto& [name, mm] : UNITS)
    if (name == type) factor = mm;
  const double scale = num(units.get("SystemScale"));
  const double mm = factor * scale;
  // A scale of 0, below it or not a number would make every host length 0 mm (or NaN) and
  // every length written back a division by zero: refuse it like an unreadable unit setting.
  if (!(std::isfinite(mm) && mm > 0.0))
    throw orx::ValueError("Smart camera: the host's unit scale is not a positive number (" + std::to_string(scale) + ")");
  return mm;
}

int grid_cells(long long faces) {
  const long long n = std::max(1LL, faces);
  const double x = std::pow(static_cast<double>(n) / 8.0, 1.0 / 3.0);
  return static_cast<int>(std::clamp(orvex_revirazo::round_half_even(x, 0), 6.0, 60.0));
}

bool _visible(const HostValue& node) {
  try {
    if (prop(node, "isHidden").as_bool()) return false;
    const HostValue layer = prop(node, "layer");
    if (!layer.is_none() && !layer.get("on").as_bool()) return false;
    return true;
  } catch (...) {
    return true;
  }
}

bool _hidden(const HostValue& node) {
  try {
    return prop(node, "isHidden").as_bool();
  } catch (...) {
    return false;
  }
}

long long _faces(SceneItem& item) {
  if (item.faces) return *item.faces;
  try {
    const HostValue counts = rt.call("getPolygonCount", item.node);
    item.faces = whole(counts.as_array().at(0), "face count");
  } catch (...) {
    item.faces = 1000;
  }
  return *item.faces;
}

bool is_soft(const HostValue& node) {
  std::string cls;
  try {
    cls = orx::py_lower(rt.call("classOf", node).text());
  } catch (...) {
    return false;
  }
  return std::any_of(SOFT_CLASS_WORDS.begin(), SOFT_CLASS_WORDS.end(),
                     [&](const std::string& w) { return cls.find(w) != std::string::npos; });
}

std::optional<std::string> _scene_key() {
  try {
    auto part = [](const HostValue& v) { return v.is_none() ? std::string() : v.text(); };
    return part(rt.get("maxFilePath")) + part(rt.get("maxFileName"));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvex_revirazo_max
