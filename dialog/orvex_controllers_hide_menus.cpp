// The hide list's "more" menu (copy to cameras and groups, relink by name, remove missing
// items, clear) and the visibility entries of a camera card's context menu.
#include "dialog/orvex_controllers.h"

#include "core/orx_error.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <algorithm>
#include <set>

namespace orvex_controllers {

namespace vis = orvex_visibility;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

std::string text_field(const Json& record, const char* key) {
  const Json v = orx::get(record, key);
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

std::optional<bool> success(bool v) { return v; }
std::optional<bool> success(const std::optional<bool>& v) { return v; }

// At most the first four names, joined by ", ".
QString first_four(const Json& names) {
  QString out;
  int n = 0;
  for (const Json& name : names) {
    if (n == 4) break;
    out += (n++ ? QStringLiteral(", ") : QString()) + q(name.is_string() ? name.get<std::string>() : orx::text_of(name));
  }
  return out;
}

// The card's copy of the camera's data record, and its hide-list state as the card shows it.
Json card_data(const Json& cam) {
  const Json data = orx::get(cam, "_appdata");
  return orx::truthy(data) ? data : Json::object();
}
bool card_list_on(const Json& cam) { return orx::truthy(orx::get(card_data(cam), "vis_override")); }

}  // namespace

bool VisibilityController::show_more_menu(LegacyWidgetView& host, MaybeHandle handle, bool at_mouse) {
  handle = _target(host, handle);
  if (!handle) return false;
  const Json record = vis::hide_items(*handle);
  const Json items = orx::get(record, "items", Json::array());
  bool relinkable = false;
  for (const Json& item : items)
    relinkable = relinkable || (orx::truthy(orx::get(item, "missing")) && orx::get(item, "kind") == "node");

  std::vector<Json> others;
  for (const Json& cam : orvex_core::get_scene_cameras())
    if (orvex_host::handle_of(cam) != handle) others.push_back(cam);
  std::set<std::string> groups;  // byte order of UTF-8 is code-point order
  for (const Json& cam : others)
    if (std::string g = text_field(cam, "group"); !g.empty()) groups.insert(g);

  std::vector<MenuEntry> copies;
  for (const std::string& group : groups) {
    Json key = Json::array({"copy"});
    for (const Json& cam : others)
      if (text_field(cam, "group") == group) key.push_back(orvex_host::handle_of(cam).value_or(0));
    const QString label =
        tr_fill("vis_menu_copy_group", {{"group", q(group)}, {"n", QString::number(key.size() - 1)}});
    copies.push_back(MenuEntry{key, label, true, std::nullopt});
  }
  if (!groups.empty()) copies.push_back(MenuEntry::separator());
  for (const Json& cam : others) {
    const Json key = Json::array({"copy", orvex_host::handle_of(cam).value_or(0)});
    copies.push_back(MenuEntry{key, q(text_field(cam, "name")), true, std::nullopt});
  }
  const bool has_list = !items.empty() || orx::truthy(orx::get(record, "on"));
  if (!has_list || others.empty()) copies.clear();

  const std::vector<MenuEntry> menu{
      MenuEntry{nullptr, orvex_i18n::tq("vis_menu_copy_to"), true, copies},
      MenuEntry{"relink", orvex_i18n::tq("vis_menu_relink"), relinkable, std::nullopt},
      MenuEntry{"prune", orvex_i18n::tq("vis_menu_prune"), orx::truthy(orx::get(record, "missing")), std::nullopt},
      MenuEntry::separator(),
      MenuEntry{"clear", orvex_i18n::tq("vis_menu_clear"), has_list, std::nullopt},
  };
  const std::optional<Json> key = host.choose_from_menu(menu, at_mouse ? std::string_view() : "btn_vis_more");
  if (!key) return false;
  if (key->is_array() && !key->empty() && (*key)[0] == "copy") {
    std::vector<Handle> targets;
    for (std::size_t i = 1; i < key->size(); ++i)
      if (auto h = orx::py_int((*key)[i])) targets.push_back(*h);
    return copy_to(host, *handle, targets);
  }
  if (*key == "relink") return relink(host, *handle);
  if (*key == "prune") {
    const long long removed = vis::prune_missing(*handle);
    after_change(host, handle, tr_fill("status_vis_pruned", {{"n", QString::number(removed)}}));
    return true;
  }
  if (*key == "clear") return clear(host, *handle);
  return false;
}

bool VisibilityController::copy_to(LegacyWidgetView& host, Handle handle, const std::vector<Handle>& targets) {
  long long count = 0;
  for (Handle target : targets) {
    if (target == handle) continue;
    const bool answer = vis::copy_hide_list(handle, target);
    host.report_save_result(target, success(answer));
    if (!answer) continue;
    ++count;
    // The whole follow-up of an edit, not only the card's marks: a selected or previewed
    // target would otherwise keep showing its old list.
    try {
      after_change(host, target);
    } catch (const std::exception&) {
      // A target's refresh never stops the copy.
    }
  }
  host.show_status(tr_fill("status_vis_copied", {{"n", QString::number(count)}}));
  return count > 0;
}

bool VisibilityController::relink(LegacyWidgetView& host, Handle handle) {
  const Json result = vis::relink_by_name(handle);
  const long long relinked = orx::py_int(orx::get(result, "relinked")).value_or(0);
  QString message = tr_fill("status_vis_relinked", {{"n", QString::number(relinked)}});
  const Json ambiguous = orx::get(result, "ambiguous", Json::array());
  const Json not_found = orx::get(result, "not_found", Json::array());
  if (ambiguous.is_array() && !ambiguous.empty())
    message += tr_fill("vis_relink_ambiguous", {{"names", first_four(ambiguous)}});
  if (not_found.is_array() && !not_found.empty())
    message += tr_fill("vis_relink_not_found", {{"names", first_four(not_found)}});
  after_change(host, handle, message);
  return relinked > 0;
}

bool VisibilityController::clear(LegacyWidgetView& host, Handle handle) {
  const QString name = q(_name(host, handle));
  if (!host.ask_yes_no(orvex_i18n::tq("vis_menu_clear"), tr_fill("vis_ask_clear", {{"cam", name}}))) return false;
  host.report_save_result(handle, success(vis::clear_hide_items(handle)));
  after_change(host, handle, tr_fill("status_vis_cleared", {{"cam", name}}));
  return true;
}

VisibilityController::ContextEntries VisibilityController::context_entries(const Json& cam) {
  const Json data = card_data(cam);
  const bool on = card_list_on(cam);
  const Json hidden = orx::get(data, "hidden_layers");
  const Json count_value = data.contains("_vis_count") ? data["_vis_count"]
                                                       : Json(hidden.is_array() ? hidden.size() : 0);
  const long long count = orx::truthy(count_value) ? orx::py_int(count_value).value_or(0) : 0;
  ContextEntries out;
  out.on = on;
  out.entries.push_back(MenuEntry{"toggle", orvex_i18n::tq("ctx_override_on"), true, std::nullopt});
  out.entries.push_back(MenuEntry::separator());
  if (count != 0)
    out.entries.push_back(
        MenuEntry{nullptr, tr_fill("ctx_vis_info", {{"n", QString::number(count)}}), false, std::nullopt});
  out.entries.push_back(MenuEntry{"hide_sel", orvex_i18n::tq("ctx_vis_hide_sel"), true, std::nullopt});
  out.entries.push_back(MenuEntry{"unhide_sel", orvex_i18n::tq("ctx_vis_unhide_sel"), true, std::nullopt});
  out.entries.push_back(MenuEntry{"edit", orvex_i18n::tq("ctx_vis_edit"), true, std::nullopt});
  out.entries.push_back(MenuEntry::separator());
  out.entries.push_back(MenuEntry{"more", orvex_i18n::tq("ctx_vis_more"), true, std::nullopt});
  out.title = tr_fill("ctx_state", {{"name", orvex_i18n::tq("ctx_vis")},
                                    {"state", orvex_i18n::tq(on ? "ctx_state_on" : "ctx_state_off")}});
  return out;
}

bool VisibilityController::handle_context_action(LegacyWidgetView& host, const Json& cam, const Json& kind) {
  const MaybeHandle handle = orvex_host::handle_of(cam);
  if (!handle) throw orx::KeyError("'handle'");
  if (kind == "toggle") {
    host.report_save_result(handle, vis::set_vis_enabled(*handle, !card_list_on(cam)));
    after_change(host, handle);
    return true;
  }
  if (kind == "hide_sel") return add_selected(host, handle);
  if (kind == "unhide_sel") return remove_selected(host, handle) > 0;
  if (kind == "edit") {
    if (host._on_camera_card_clicked(cam, false)) host.expand_visibility_section();
    return true;
  }
  if (kind == "more") return show_more_menu(host, handle, true);
  return false;
}

}  // namespace orvex_controllers
