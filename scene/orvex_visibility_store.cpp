// Hide-list storage: layer ids on the layers, the object list in the camera's `orxHideRefs`
// attribute, and the host functions that read and write it.
#include "core/orx_error.h"
#include "core/orx_loader.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_visibility_p.h"
#include "scene/orx_host_undo_off.h"

#include <QUuid>

namespace orvex_visibility {

using namespace detail;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArray;
using orvex_runtime::rt;

const std::string_view REF_FNS_MXS_ = R"MXS(
global orxHideRefsCA = attributes orxHideRefs attribID:#(0x4F525658, 0x48494445)
(
	parameters main
	(
		refs type:#maxObjectTab tabSizeVariable:true
		names type:#stringTab tabSizeVariable:true
	)
)
global orxHideRefsGet
fn orxHideRefsGet cam = (
	local out = #()
	if cam != undefined and isValidNode cam and isProperty cam #orxHideRefs do (
		local ca = cam.orxHideRefs
		for i = 1 to ca.names.count do (
			local n = undefined
			local m = if i <= ca.refs.count then ca.refs[i] else undefined
			try (if m != undefined and isValidObj m and m.node != undefined and isValidNode m.node do n = m.node) catch ()
			append out #(n, ca.names[i])
		)
	)
	out
)
global orxHideRefsSet
fn orxHideRefsSet cam nodes names = (
	if cam == undefined or not isValidNode cam do return false
	if nodes.count == 0 and not (isProperty cam #orxHideRefs) do return true
	if not (isProperty cam #orxHideRefs) do custAttributes.add cam orxHideRefsCA
	local mons = #()
	for n in nodes do append mons (if n != undefined and isValidNode n then (nodeTransformMonitor node:n forwardTransformChangeMsgs:false) else undefined)
	cam.orxHideRefs.refs = mons
	cam.orxHideRefs.names = for s in names collect (s as string)
	true
)
)MXS";

namespace detail {

namespace {
State* load() { return new State; }
}  // namespace

State& st() { return orx::loader::state<State>("orvex_visibility", &load); }

std::string text_or_empty(const HostValue& v) {
  if (v.is_none()) return "";
  if (v.is_string()) return v.as_string();
  if (v.is_name()) return v.as_name().text;
  return v.text();
}

std::string failure_text(const std::exception& e) { return orx::message_chain(e); }

orvex_runtime::HostArray items_of(const HostValue& v) {
  if (v.is_array()) return v.as_array();
  return v.as_object()->items();
}

long long layer_count() { return rt.get("LayerManager").get("count").as_int(); }
HostValue layer_at(long long index) { return rt.get("LayerManager").get("getLayer").call(index); }
HostValue layer_from_name(const std::string& name) { return rt.get("LayerManager").get("getLayerFromName").call(name); }

std::string name_of(const HostValue& node) { return text_or_empty(node.get("name")); }

bool is_deleted(const HostValue& v) { return host_truth(rt.call("isDeleted", v)); }

void complete_redraw() { rt.call("completeRedraw"); }

std::string json_text(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

std::vector<std::string> stored_layer_names(const Json& app_data) {
  std::vector<std::string> out;
  const Json v = orx::get(app_data, "hidden_layers");
  if (!orx::truthy(v)) return out;
  if (!v.is_array()) throw orx::TypeError("hidden_layers is not a list: " + orx::text_of(v));
  for (const Json& item : v) out.push_back(json_text(item));
  return out;
}

std::vector<std::string> stored_layer_ids(const Json& app_data) {
  std::vector<std::string> out;
  const Json v = orx::get(app_data, "hide_layer_ids");
  if (!orx::truthy(v)) return out;
  if (!v.is_array()) throw orx::TypeError("hide_layer_ids is not a list: " + orx::text_of(v));
  for (const Json& item : v) out.push_back(orx::truthy(item) ? json_text(item) : std::string());
  return out;
}

std::string first_names(const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t i = 0; i < names.size() && i < static_cast<std::size_t>(MISSING_QUOTED); ++i) {
    if (i) out += ", ";
    out += names[i];
  }
  return out;
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Layer ids

HostValue _layer_ref(const HostValue& layer) {
  try {
    if (layer.has("layerAsRefTarg")) {
      HostValue t = layer.get("layerAsRefTarg");
      if (!t.is_none()) return t;
    }
  } catch (const std::exception&) {
  }
  return layer;
}

std::string _layer_id(const HostValue& layer) {
  try {
    if (!HAS_MAX()) return "";
    return text_or_empty(rt.call("getAppData", _layer_ref(layer), LAYER_ID_CHUNK));
  } catch (const std::exception&) {
    return "";
  }
}

std::string _ensure_layer_id(const HostValue& layer) {
  std::string id = _layer_id(layer);
  if (!id.empty()) return id;
  id = QUuid::createUuid().toString(QUuid::Id128).left(16).toStdString();
  try {
    rt.call("setAppData", _layer_ref(layer), LAYER_ID_CHUNK, id);
  } catch (const std::exception& e) {
    std::string name = "?";
    try {
      const std::string n = name_of(layer);
      if (!n.empty()) name = n;
    } catch (const std::exception&) {
    }
    _err("Layer id could not be written for '" + name + "': " + failure_text(e));
    return "";
  }
  return id;
}

SceneLayerIndex _scene_layers() {
  SceneLayerIndex idx;
  try {
    const long long count = layer_count();
    for (long long i = 0; i < count; ++i) {
      const HostValue layer = layer_at(i);
      if (!host_truth(layer)) continue;
      idx.by_name.try_emplace(text_or_empty(layer.get("name")), layer);
      const std::string id = _layer_id(layer);
      if (!id.empty()) idx.by_id.try_emplace(id, layer);
    }
  } catch (const std::exception& e) {
    _err("Scene layer lookup failed: " + failure_text(e));
    idx.complete = false;
  }
  return idx;
}

std::vector<std::string> layer_ids_for(const std::vector<std::string>& names) {
  std::vector<std::string> ids;
  if (!HAS_MAX()) return std::vector<std::string>(names.size());
  const SceneLayerIndex idx = _scene_layers();
  try {
    orx::HostUndoOff off;
    for (const std::string& name : names) {
      auto it = idx.by_name.find(name);
      ids.push_back(it == idx.by_name.end() ? std::string() : _ensure_layer_id(it->second));
    }
  } catch (const std::exception& e) {
    _err("layer_ids_for failed: " + failure_text(e));
  }
  ids.resize(names.size());
  return ids;
}

// ---------------------------------------------------------------------------------------------
// The object list

std::optional<std::pair<HostValue, HostValue>> _ref_fns() {
  if (!HAS_MAX()) return std::nullopt;
  auto lookup = [] { return std::make_pair(rt.get("orxHideRefsGet"), rt.get("orxHideRefsSet")); };
  auto fns = lookup();
  if (fns.first.is_none() || fns.second.is_none()) {
    try {
      rt.execute(REF_FNS_MXS_);
    } catch (const std::exception& e) {
      _err("ORX-VIS-004 Object list helpers unavailable: " + failure_text(e));
      return std::nullopt;
    }
    fns = lookup();
  }
  if (fns.first.is_none() || fns.second.is_none() || fns.first.is_string()) return std::nullopt;
  return fns;
}

std::optional<HideRefs> read_refs_checked(const HostValue& cam) {
  const auto fns = _ref_fns();
  if (!fns) return std::nullopt;
  if (cam.is_none()) return HideRefs{};
  try {
    HideRefs out;
    const HostValue answer = fns->first.call(cam);
    for (const HostValue& entry : answer.as_array()) {
      const HostArray& pair = entry.as_array();
      HostValue node = pair.size() > 0 ? pair[0] : HostValue();
      if (!node.is_none()) {
        try {
          if (is_deleted(node)) node = HostValue();
        } catch (const std::exception&) {
          node = HostValue();
        }
      }
      const HostValue name = pair.size() > 1 ? pair[1] : HostValue();
      out.push_back({node, name.is_none() || (name.is_bool() && !name.as_bool()) ? std::string() : text_or_empty(name)});
    }
    return out;
  } catch (const std::exception& e) {
    _err("ORX-VIS-004 Object list could not be read: " + failure_text(e));
    return std::nullopt;
  }
}

HideRefs _read_refs(const HostValue& cam) {
  auto refs = read_refs_checked(cam);
  return refs ? std::move(*refs) : HideRefs{};
}

bool _write_refs(const HostValue& cam, const HideRefs& pairs) {
  const auto fns = _ref_fns();
  if (!fns || cam.is_none()) return false;
  try {
    orx::HostUndoOff off;
    HostArray nodes, names;
    for (const HideRef& r : pairs) {
      nodes.push_back(r.node);
      names.push_back(r.name);
    }
    return host_truth(fns->second.call(cam, nodes, names));
  } catch (const std::exception& e) {
    _err("ORX-VIS-004 Object list could not be written: " + failure_text(e));
    return false;
  }
}

HideRefs _sync_names(const HostValue& cam, const HideRefs& refs) {
  HideRefs fresh;
  try {
    for (const HideRef& r : refs) fresh.push_back(r.node.is_none() ? r : HideRef{r.node, name_of(r.node)});
  } catch (const std::exception&) {
    return refs;
  }
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (fresh[i].name != refs[i].name) {
      _write_refs(cam, fresh);
      break;
    }
  return fresh;
}

}  // namespace orvex_visibility
