// Hide-list maintenance (switch, clear, prune, relink by name) and copying between cameras.
#include "core/orx_error.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_visibility_p.h"

#include <set>

namespace orvex_visibility {

using namespace detail;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::rt;

std::optional<bool> set_vis_enabled(std::int64_t handle, bool on) {
  if (!HAS_MAX()) return std::nullopt;
  const HostValue cam = _node(handle);
  if (cam.is_none()) return false;
  return orvex_appdata::_set_app_data(cam, Json{{"vis_override", on}});
}

std::optional<bool> clear_hide_items(std::int64_t handle) {
  if (!HAS_MAX()) return std::nullopt;
  const HostValue cam = _node(handle);
  if (cam.is_none()) return false;
  bool ok = _save_layers(cam, {}, {}, false);
  // A list that could not be read is not known to be empty: the clear is not done.
  const std::optional<HideRefs> refs = read_refs_checked(cam);
  if (!refs) return false;
  if (!refs->empty() && !_write_refs(cam, {})) ok = false;
  return ok;
}

long long prune_missing(std::int64_t handle) {
  const HostValue cam = _node(handle);
  if (cam.is_none()) return 0;
  bool complete = true;
  const std::vector<ResolvedLayer> layers = _resolve_layers(orvex_appdata::_get_app_data(cam), nullptr, &complete);
  // After a layer walk that stopped early, an unmatched entry may only be unread: prune nothing.
  if (!complete) return 0;
  std::vector<std::pair<std::string, long long>> keys;
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].layer.is_none()) keys.emplace_back("layer", static_cast<long long>(i));
  const HideRefs refs = _read_refs(cam);
  for (std::size_t i = 0; i < refs.size(); ++i)
    if (refs[i].node.is_none()) keys.emplace_back("node", static_cast<long long>(i));
  if (keys.empty()) return 0;
  const auto ok = remove_hide_items(handle, keys);
  return ok.value_or(false) ? static_cast<long long>(keys.size()) : 0;
}

Json relink_by_name(std::int64_t handle) {
  Json result = {{"relinked", 0}, {"ambiguous", Json::array()}, {"not_found", Json::array()}};
  const HostValue cam = _node(handle);
  if (cam.is_none()) return result;
  const std::optional<HideRefs> read = read_refs_checked(cam);
  if (!read) return result;
  bool any_missing = false;
  for (const HideRef& r : *read) any_missing = any_missing || r.node.is_none();
  if (!any_missing) return result;
  std::map<std::string, std::vector<HostValue>> by_name;
  try {
    for (const HostValue& obj : items_of(rt.get("objects"))) by_name[name_of(obj)].push_back(obj);
  } catch (const std::exception& e) {
    _err("relink_by_name: scene objects unavailable: " + failure_text(e));
    return result;
  }
  const std::int64_t cam_key = _anim_handle(cam);
  std::set<std::int64_t> used;
  for (const HideRef& r : *read)
    if (!r.node.is_none()) used.insert(_anim_handle(r.node));
  HideRefs next;
  long long relinked = 0;
  for (const HideRef& r : *read) {
    if (!r.node.is_none()) {
      next.push_back(r);
      continue;
    }
    std::vector<HostValue> candidates;
    if (auto it = by_name.find(r.name); it != by_name.end())
      for (const HostValue& obj : it->second) {
        const std::int64_t key = _anim_handle(obj);
        if (!used.count(key) && key != cam_key) candidates.push_back(obj);
      }
    if (candidates.size() == 1) {
      next.push_back({candidates.front(), r.name});
      used.insert(_anim_handle(candidates.front()));
      ++relinked;
    } else {
      result[candidates.empty() ? "not_found" : "ambiguous"].push_back(r.name);
      next.push_back(r);
    }
  }
  if (relinked > 0 && !_write_refs(cam, next)) relinked = 0;
  result["relinked"] = relinked;
  return result;
}

namespace {

// Steps 2 to 4 of the object-list copy, from the source's list as read.
bool copy_refs(const HideRefs& from, const HostValue& dst) {
  const std::int64_t dst_key = _anim_handle(dst);
  HideRefs list;
  for (const HideRef& r : from)
    if (r.node.is_none() || _anim_handle(r.node) != dst_key) list.push_back(r);
  if (list.empty()) {
    const std::optional<HideRefs> existing = read_refs_checked(dst);
    if (existing && existing->empty()) return true;
  }
  return _write_refs(dst, list);
}

}  // namespace

bool copy_hide_refs(std::int64_t src_handle, std::int64_t dst_handle) {
  const HostValue src = _node(src_handle);
  if (src.is_none()) return false;
  const HostValue dst = _node(dst_handle);
  if (dst.is_none()) return false;
  // A source list that cannot be read is not copied as empty: that would wipe the destination's.
  const std::optional<HideRefs> from = read_refs_checked(src);
  return from && copy_refs(*from, dst);
}

bool copy_hide_list(std::int64_t src_handle, std::int64_t dst_handle) {
  const HostValue src = _node(src_handle);
  if (src.is_none()) return false;
  const HostValue dst = _node(dst_handle);
  if (dst.is_none()) return false;
  const std::optional<HideRefs> from = read_refs_checked(src);
  if (!from) return false;
  const Json data = orvex_appdata::_get_app_data(src);
  Json patch = Json::object();
  patch["vis_override"] = orx::truthy(orx::get(data, "vis_override"));
  patch["hidden_layers"] = Json::array();
  for (const auto& n : stored_layer_names(data)) patch["hidden_layers"].push_back(n);
  patch["hide_layer_ids"] = Json::array();
  for (const auto& id : stored_layer_ids(data)) patch["hide_layer_ids"].push_back(id);
  if (!orvex_appdata::_set_app_data(dst, patch)) return false;
  return copy_refs(*from, dst);
}

}  // namespace orvex_visibility
