#include "scene/orvex_visibility.h"

#include "core/orx_error.h"

namespace orvex_visibility {

using orvex_runtime::HostValue;
using orvex_runtime::rt;
using orx::Json;

namespace {

Json hidden_layers(const Json& app_data) {
  Json layers = orx::get(app_data, "hidden_layers");
  if (layers.is_null()) return Json::array();
  if (!layers.is_array()) throw orx::TypeError("hidden_layers is not a list: " + orx::text_of(layers));
  return layers;
}

}  // namespace

long long item_count(const HostValue&, const Json& app_data) {
  return static_cast<long long>(hidden_layers(app_data).size());
}

Json missing_names(const HostValue&, const Json& app_data) {
  Json missing = Json::array();
  const HostValue manager = rt.get("LayerManager");
  for (const Json& entry : hidden_layers(app_data)) {
    const std::string name = entry.is_string() ? entry.get<std::string>() : orx::text_of(entry);
    if (manager.get("getLayerFromName").call(name).is_none()) missing.push_back(name);
  }
  return missing;
}

}  // namespace orvex_visibility
