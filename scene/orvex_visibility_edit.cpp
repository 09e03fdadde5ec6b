// Adding and removing hide-list entries.
#include "foundation/orvex_appdata.h"
#include "scene/orvex_visibility_p.h"

#include <set>

namespace orvex_visibility {

using namespace detail;
using orvex_runtime::HAS_MAX;

bool _save_layers(const HostValue& cam, const std::vector<std::string>& names, const std::vector<std::string>& ids,
                  bool override_on) {
  Json patch = Json::object();
  patch["vis_override"] = override_on;
  patch["hidden_layers"] = Json::array();
  for (const auto& n : names) patch["hidden_layers"].push_back(n);
  patch["hide_layer_ids"] = Json::array();
  for (const auto& id : ids) patch["hide_layer_ids"].push_back(id);
  return orvex_appdata::_set_app_data(cam, patch);
}

Json add_hide_layers(std::int64_t handle, const std::vector<std::string>& names) {
  if (!HAS_MAX()) return {{"ok", nullptr}, {"added", 0}};
  const HostValue cam = _node(handle);
  if (cam.is_none()) return {{"ok", false}, {"added", 0}};
  const Json data = orvex_appdata::_get_app_data(cam);
  std::set<std::string> have;
  std::vector<std::string> stored, ids;
  for (const ResolvedLayer& row : _resolve_layers(data)) {
    have.insert(row.layer.is_none() ? row.name : text_or_empty(row.layer.get("name")));
    stored.push_back(row.name);
    ids.push_back(row.lid);
  }
  std::vector<std::string> fresh;
  const long long room = std::max<long long>(HIDE_ITEMS_MAX - static_cast<long long>(stored.size()), 0);
  for (const std::string& n : names) {
    if (static_cast<long long>(fresh.size()) >= room) break;
    if (have.insert(n).second) fresh.push_back(n);
  }
  bool override_on = orx::truthy(orx::get(data, "vis_override"));
  if (!fresh.empty()) {
    const std::vector<std::string> fresh_ids = layer_ids_for(fresh);
    stored.insert(stored.end(), fresh.begin(), fresh.end());
    ids.insert(ids.end(), fresh_ids.begin(), fresh_ids.end());
    override_on = true;
  }
  const bool ok = _save_layers(cam, stored, ids, override_on);
  return {{"ok", ok}, {"added", ok ? static_cast<long long>(fresh.size()) : 0}};
}

Json add_hide_nodes(std::int64_t handle, const std::vector<HostValue>& nodes) {
  if (!HAS_MAX()) return {{"ok", nullptr}, {"added", 0}, {"skipped", 0}};
  const HostValue cam = _node(handle);
  if (cam.is_none()) return {{"ok", false}, {"added", 0}, {"skipped", 0}};
  std::set<std::int64_t> own{_anim_handle(cam)};
  try {
    const HostValue target = cam.get("target");
    if (!target.is_none()) own.insert(_anim_handle(target));
  } catch (const std::exception&) {
  }
  // A list that could not be read is not rewritten: the write would drop every stored entry.
  std::optional<HideRefs> read = read_refs_checked(cam);
  if (!read) return {{"ok", false}, {"added", 0}, {"skipped", static_cast<long long>(nodes.size())}};
  HideRefs pairs = std::move(*read);
  std::set<std::int64_t> have;
  for (const HideRef& r : pairs)
    if (!r.node.is_none()) have.insert(_anim_handle(r.node));
  long long added = 0, skipped = 0;
  for (const HostValue& n : nodes) {
    try {
      const std::int64_t key = _anim_handle(n);
      if (own.count(key) || have.count(key) || is_deleted(n) || pairs.size() >= static_cast<std::size_t>(HIDE_ITEMS_MAX)) {
        ++skipped;
        continue;
      }
      pairs.push_back({n, name_of(n)});
      have.insert(key);
      ++added;
    } catch (const std::exception&) {
      ++skipped;
    }
  }
  bool ok = true;
  if (added > 0) {
    ok = _write_refs(cam, pairs);
    if (ok && !orx::truthy(orx::get(orvex_appdata::_get_app_data(cam), "vis_override")))
      ok = orvex_appdata::_set_app_data(cam, Json{{"vis_override", true}});
  }
  return {{"ok", ok}, {"added", ok ? added : 0}, {"skipped", skipped}};
}

std::optional<bool> remove_hide_items(std::int64_t handle, const std::vector<std::pair<std::string, long long>>& keys) {
  if (!HAS_MAX()) return std::nullopt;
  const HostValue cam = _node(handle);
  if (cam.is_none()) return false;
  std::set<long long> drop_layers, drop_nodes;
  for (const auto& [kind, index] : keys) {
    if (kind == "layer") drop_layers.insert(index);
    else if (kind == "node") drop_nodes.insert(index);
  }
  bool ok = true;
  if (!drop_layers.empty()) {
    const Json data = orvex_appdata::_get_app_data(cam);
    std::vector<std::string> names, ids;
    long long i = 0;
    for (const ResolvedLayer& row : _resolve_layers(data)) {
      if (!drop_layers.count(i++)) {
        names.push_back(row.name);
        ids.push_back(row.lid);
      }
    }
    ok = _save_layers(cam, names, ids, orx::truthy(orx::get(data, "vis_override")));
  }
  if (!drop_nodes.empty() && ok) {
    std::optional<HideRefs> refs = read_refs_checked(cam);
    if (!refs) return false;
    HideRefs kept;
    for (std::size_t i = 0; i < refs->size(); ++i)
      if (!drop_nodes.count(static_cast<long long>(i))) kept.push_back((*refs)[i]);
    ok = _write_refs(cam, kept);
  }
  return ok;
}

long long remove_hide_nodes(std::int64_t handle, const std::vector<HostValue>& nodes) {
  if (!HAS_MAX()) return 0;
  const HostValue cam = _node(handle);
  if (cam.is_none()) return 0;
  std::set<std::int64_t> drop;
  for (const HostValue& n : nodes) drop.insert(_anim_handle(n));
  std::optional<HideRefs> refs = read_refs_checked(cam);
  if (!refs) return 0;
  HideRefs kept;
  for (const HideRef& r : *refs)
    if (r.node.is_none() || !drop.count(_anim_handle(r.node))) kept.push_back(r);
  const long long removed = static_cast<long long>(refs->size() - kept.size());
  if (removed > 0 && !_write_refs(cam, kept)) return 0;
  return removed;
}

}  // namespace orvex_visibility
