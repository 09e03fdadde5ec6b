// Applying a camera's hide list, and setting the journal aside around a capture.
#include "core/orx_error.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_visibility_p.h"
#include "scene/orx_host_undo_off.h"

#include <algorithm>
#include <set>

namespace orvex_visibility {

using namespace detail;
using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

namespace {

Json new_result() {
  Json r = Json::object();
  r["status"] = "skipped";
  r["applied"] = false;
  r["hidden"] = 0;
  r["missing"] = Json::array();
  r["warnings"] = Json::array();
  r["errors"] = Json::array();
  r["nodes_hidden"] = 0;
  r["lights_off"] = 0;
  r["missing_nodes"] = Json::array();
  return r;
}

}  // namespace

Json apply_vis_override(std::int64_t handle) {
  Json r = new_result();
  if (!HAS_MAX()) {
    _dbg("Mock apply_vis_override for handle " + std::to_string(handle));
    return r;
  }
  try {
    const HostValue cam = _node(handle);
    if (cam.is_none()) {
      r["status"] = "failed";
      r["errors"].push_back("Camera node is unavailable");
      return r;
    }
    const Json data = orvex_appdata::_get_app_data(cam);
    if (!orx::truthy(orx::get(data, "vis_override"))) return r;

    const std::vector<ResolvedLayer> layers = _resolve_layers(data);
    const HideRefs refs = _sync_names(cam, _read_refs(cam));

    std::set<std::string> hidden_names;
    long long lights_off = 0, nodes_hidden = 0;
    std::vector<std::string> missing, missing_nodes;
    {
      orx::HostUndoOff off;
      for (const ResolvedLayer& row : layers) {
        if (row.layer.is_none()) {
          missing.push_back(row.name);
          continue;
        }
        const std::string name = text_or_empty(row.layer.get("name"));
        hidden_names.insert(name);
        _set_tracked("layer", row.layer, "on", false, name);
      }
      if (!hidden_names.empty())
        for (const HostValue& light : _scene_lights())
          for (const std::string& n : _layer_chain_names(light))
            if (hidden_names.count(n)) {
              lights_off += _light_off(light);
              break;
            }
      for (const HideRef& ref : refs) {
        if (ref.node.is_none()) {
          missing_nodes.push_back(ref.name);
          continue;
        }
        for (const HostValue& member : _expand_group(ref.node)) {
          std::string display = ref.name;
          try {
            if (member.has("name")) display = name_of(member);
          } catch (const std::exception&) {
          }
          if (_set_tracked("node", member, "isHidden", true, display)) ++nodes_hidden;
          if (_is_light(member)) lights_off += _light_off(member, display);
        }
      }
      r["lights_off"] = lights_off;
      r["nodes_hidden"] = nodes_hidden;
      for (const auto& n : missing_nodes) r["missing_nodes"].push_back(n);
    }
    complete_redraw();
    r["applied"] = true;
    r["hidden"] = static_cast<long long>(hidden_names.size());
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    for (const auto& n : missing) r["missing"].push_back(n);
    if (!missing.empty()) {
      const std::string msg = "Hidden layer(s) missing in scene: " + first_names(missing);
      r["warnings"].push_back(msg);
      _err("apply_vis_override: " + msg);
    }
    if (!missing_nodes.empty()) {
      const std::string msg = "Hidden object(s) missing in scene: " + first_names(missing_nodes);
      r["warnings"].push_back(msg);
      _err("apply_vis_override: " + msg);
    }
    r["status"] = r["warnings"].empty() ? "applied" : "warning";
    _dbg("apply_vis_override handle=" + std::to_string(handle) + ": layers=" + std::to_string(hidden_names.size()) +
         " objects=" + std::to_string(nodes_hidden) + " lights_off=" + std::to_string(lights_off) +
         " missing=" + std::to_string(missing.size() + missing_nodes.size()));
    return r;
  } catch (const std::exception& e) {
    const std::string text = failure_text(e);
    r["status"] = "failed";
    r["errors"].push_back(text);
    _err("apply_vis_override failed: " + text);
    return r;
  }
}

std::optional<GrabToken> grab_begin(std::int64_t handle) {
  if (!HAS_MAX()) return std::nullopt;
  GrabToken token{std::move(st().JOURNAL)};
  st().JOURNAL.clear();
  try {
    {
      orx::HostUndoOff off;
      _revert_records(token.saved);
    }
    apply_vis_override(handle);
  } catch (const std::exception& e) {
    _err("ORX-VIS-003 Hide list for capture failed: " + failure_text(e));
  }
  return token;
}

bool grab_end(const std::optional<GrabToken>& token) {
  if (!token) return true;
  Journal capture = std::move(st().JOURNAL);
  st().JOURNAL.clear();
  Journal saved = token->saved;
  try {
    orx::HostUndoOff off;
    revert_pending(capture);
    reapply_pending(saved);
    return true;
  } catch (const std::exception& e) {
    _err("ORX-VIS-003 Hide list after capture failed: " + failure_text(e));
    // The capture's changes that were not put back stay journalled, so a later restore
    // still finds them.
    keep_unrestored_records(std::move(capture));
    return false;
  }
}

}  // namespace orvex_visibility
