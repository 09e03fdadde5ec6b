// The hide-list controller: a camera's hide list as panel rows and card marks, its edits from
// the switch, the viewport selection, a row's remove button and the layer menu and picker, and
// the one follow-up step every edit ends in.
#include "dialog/orvex_controllers.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <algorithm>
#include <set>

namespace orvex_controllers {

namespace vis = orvex_visibility;

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }
QString num(long long n) { return QString::number(n); }

std::string field(const Json& item, const char* key) {
  const Json v = orx::get(item, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// A service's success value as the save report takes it: none for null, else its truth.
std::optional<bool> success(const Json& v) {
  if (v.is_null()) return std::nullopt;
  return orx::truthy(v);
}

long long count_of(const Json& v) { return orx::py_int(v).value_or(0); }

const Json& items_of(const Json& record) {
  static const Json none = Json::array();
  const auto it = record.is_object() ? record.find("items") : record.end();
  return record.is_object() && it != record.end() && it->is_array() ? *it : none;
}

}  // namespace

std::string VisibilityController::_name(LegacyWidgetView& host, MaybeHandle handle) {
  return RecipeController::_camera_name(host, handle);
}

QString VisibilityController::_detail(const Json& item) {
  if (orx::truthy(orx::get(item, "missing"))) return orvex_i18n::tq("vis_kind_missing");
  if (orx::get(item, "kind") == "layer") {
    const long long lights = count_of(orx::get(item, "lights"));
    if (lights != 0) return tr_fill("vis_kind_layer_lights", {{"n", num(lights)}});
    return orvex_i18n::tq("vis_kind_layer");
  }
  if (const std::string via = field(item, "via_layer"); !via.empty())
    return tr_fill("vis_kind_via_layer", {{"layer", q(via)}});
  if (orx::truthy(orx::get(item, "light"))) return orvex_i18n::tq("vis_kind_light");
  if (const std::string layer = field(item, "layer"); !layer.empty())
    return tr_fill("vis_kind_node_layer", {{"layer", q(layer)}});
  return orvex_i18n::tq("vis_kind_node");
}

Json VisibilityController::decorate(Handle handle, const Json& data) {
  Json out = orx::truthy(data) && data.is_object() ? data : Json::object();
  try {
    const Json record = vis::hide_items(handle);
    const Json& items = items_of(record);
    out["_vis_count"] = items.size();
    Json missing = Json::array();
    for (const Json& item : items)
      if (orx::truthy(orx::get(item, "missing"))) missing.push_back(orx::get(item, "stored"));
    if (orx::truthy(orx::get(out, "vis_override")) && !missing.empty()) {
      out["_vis_missing"] = missing;
    } else {
      out.erase("_vis_missing");
    }
  } catch (const std::exception& e) {
    orvex_log::_err("Hide list summary failed for " + std::to_string(handle) + ": " + e.what());
  }
  return out;
}

void VisibilityController::refresh(LegacyWidgetView& host, MaybeHandle handle) {
  if (!handle) handle = host._selected_cam_handle;
  const Json record = handle ? vis::hide_items(*handle) : Json{{"on", false}, {"items", Json::array()}, {"missing", 0}};
  std::vector<orvex_host::HideRow> rows;
  for (const Json& item : items_of(record))
    rows.push_back({item, _detail(item), tr_fill("tt_vis_remove", {{"name", q(field(item, "name"))}})});
  host.show_hide_list(handle, rows, orx::truthy(orx::get(record, "on")), handle.has_value());
}

void VisibilityController::after_change(LegacyWidgetView& host, MaybeHandle handle, const QString& message) {
  try {
    if (handle) host._update_card_dots(*handle);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Hide list card refresh failed: ") + e.what());
  }
  if (handle && handle == host._selected_cam_handle) {
    refresh(host, handle);
    try {
      ThumbnailController::recapture_when_idle(host, handle);
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("Hide list thumbnail refresh failed: ") + e.what());
    }
  }
  const PreviewServices& preview = preview_services();
  if (handle && preview.is_active() && preview.active_handle() == handle) {
    if (preview.is_vis_only()) {
      const Json record = vis::hide_items(*handle);
      const Json& items = items_of(record);
      if (orx::truthy(orx::get(record, "on")) && !items.empty()) {
        preview.apply_vis_only(*handle);
        _show_viewport_state(host, *handle, static_cast<long long>(items.size()) - count_of(orx::get(record, "missing")),
                             false);
      } else {
        RecipeController::ensure_restored(host);
      }
    } else {
      preview.apply(*handle);
    }
  }
  if (!message.isEmpty()) host.show_status(message);
}

MaybeHandle VisibilityController::_target(LegacyWidgetView& host, MaybeHandle handle) {
  if (!handle) handle = host._selected_cam_handle;
  if (!handle) host.show_status(orvex_i18n::tq("status_preview_no_cam"));
  return handle;
}

bool VisibilityController::toggle(LegacyWidgetView& host, bool checked) {
  const MaybeHandle handle = host._selected_cam_handle;
  if (!handle) return false;
  host.report_save_result(handle, vis::set_vis_enabled(*handle, checked));
  after_change(host, handle);
  return true;
}

bool VisibilityController::add_selected(LegacyWidgetView& host, MaybeHandle handle) {
  handle = _target(host, handle);
  if (!handle) return false;
  const std::vector<orvex_runtime::HostValue> nodes = vis::selected_nodes();
  if (nodes.empty()) {
    host.show_status(orvex_i18n::tq("status_vis_none_selected"));
    return false;
  }
  const Json result = vis::add_hide_nodes(*handle, nodes);
  host.report_save_result(handle, success(orx::get(result, "ok")));
  const long long added = count_of(orx::get(result, "added"));
  QString message = tr_fill("status_vis_added", {{"n", num(added)}, {"cam", q(_name(host, handle))}});
  Json others = Json::array();
  for (const Json& cam : orvex_core::get_scene_cameras())
    if (orvex_host::handle_of(cam) != handle) others.push_back(cam);
  const Json hiding = vis::cameras_hiding(nodes, others);
  if (hiding.is_object() && !hiding.empty()) {
    std::vector<std::string> names;
    for (auto it = hiding.begin(); it != hiding.end(); ++it) names.push_back(it.key());
    std::sort(names.begin(), names.end());  // UTF-8 byte order is code-point order
    QString cams;
    for (std::size_t i = 0; i < names.size() && i < 4; ++i) cams += (i ? QStringLiteral(", ") : QString()) + q(names[i]);
    message += tr_fill("status_vis_also", {{"cams", cams}});
  }
  after_change(host, handle, message);
  return added != 0;
}

long long VisibilityController::remove_selected(LegacyWidgetView& host, MaybeHandle handle) {
  handle = _target(host, handle);
  if (!handle) return 0;
  const long long removed = vis::remove_hide_nodes(*handle, vis::selected_nodes());
  after_change(host, handle, tr_fill("status_vis_removed", {{"n", num(removed)}, {"cam", q(_name(host, handle))}}));
  return removed;
}

bool VisibilityController::remove_row(LegacyWidgetView& host, MaybeHandle handle, const QString& kind, int index) {
  if (!handle) return false;
  // The row was built from an earlier reading (a modal loop or a host undo may have run since):
  // remove only while the row at (kind, index) still holds the name the panel showed.
  std::optional<std::string> shown;
  for (const auto& row : host._vis_rows)
    if (row && row->kind == kind && row->index == index) shown = field(row->item, "stored");
  std::optional<std::string> now;
  for (const Json& item : items_of(vis::hide_items(*handle)))
    if (q(field(item, "kind")) == kind && count_of(orx::get(item, "index")) == index) now = field(item, "stored");
  if (!shown || shown != now) {
    refresh(host, handle);
    return false;
  }
  const std::optional<bool> result = vis::remove_hide_items(*handle, {{kind.toStdString(), index}});
  host.report_save_result(handle, result);
  const bool done = result.value_or(false);
  after_change(host, handle, tr_fill("status_vis_removed", {{"n", num(done ? 1 : 0)}, {"cam", q(_name(host, handle))}}));
  return done;
}

bool VisibilityController::show_layer_menu(LegacyWidgetView& host) {
  const MaybeHandle handle = _target(host);
  if (!handle) return false;
  const bool has_selection = !vis::selected_nodes().empty();
  const std::optional<Json> key = host.choose_from_menu(
      {MenuEntry{"pick", orvex_i18n::tq("vis_menu_pick_layers"), true, std::nullopt},
       MenuEntry{"selection", orvex_i18n::tq("vis_menu_sel_layers"), has_selection, std::nullopt}},
      "btn_vis_add_layer");
  if (key == Json("pick")) return pick_layers(host, *handle);
  if (key == Json("selection")) {
    const Json result = vis::add_hide_layers(*handle, vis::selection_layer_names());
    host.report_save_result(handle, success(orx::get(result, "ok")));
    after_change(host, handle,
                 tr_fill("status_vis_added", {{"n", num(count_of(orx::get(result, "added")))},
                                              {"cam", q(_name(host, handle))}}));
    return true;
  }
  return false;
}

namespace {

// The present layer items of a camera's list: (index, name), in item order.
std::vector<std::pair<long long, std::string>> present_layers(Handle handle) {
  std::vector<std::pair<long long, std::string>> out;
  for (const Json& item : items_of(vis::hide_items(handle)))
    if (orx::get(item, "kind") == "layer" && !orx::truthy(orx::get(item, "missing")))
      out.emplace_back(count_of(orx::get(item, "index")), field(item, "name"));
  return out;
}

}  // namespace

bool VisibilityController::pick_layers(LegacyWidgetView& host, Handle handle) {
  QStringList names;
  QHash<QString, int> depths;
  std::vector<std::string> tree_order;
  for (const auto& [name, depth] : vis::layer_tree()) {
    names << q(name);
    depths.insert(q(name), depth);
    tree_order.push_back(name);
  }
  std::set<std::string> offered;
  QStringList ticked;
  for (const auto& [index, name] : present_layers(handle)) {
    offered.insert(name);
    ticked << q(name);
  }
  const std::optional<QStringList> picked = host.pick_hide_layers(names, ticked, q(_name(host, handle)), depths);
  if (!picked) return false;
  std::set<std::string> chosen;
  for (const QString& name : *picked) chosen.insert(name.toStdString());

  // The picker ran a modal loop: read the list again and drop by the rows it holds now, and
  // only the layers the user saw ticked and unticked.
  const auto current = present_layers(handle);
  std::vector<std::pair<std::string, long long>> drop;
  std::set<std::string> current_names;
  for (const auto& [index, name] : current) {
    current_names.insert(name);
    if (offered.count(name) && !chosen.count(name)) drop.emplace_back("layer", index);
  }
  std::optional<bool> result = true;
  if (!drop.empty()) result = vis::remove_hide_items(handle, drop);
  std::vector<std::string> add;
  for (const std::string& name : tree_order)
    if (chosen.count(name) && !current_names.count(name)) add.push_back(name);
  if (!add.empty() && result == true) result = success(orx::get(vis::add_hide_layers(handle, add), "ok"));
  host.report_save_result(handle, result);
  after_change(host, handle,
               tr_fill("status_vis_layers_set", {{"cam", q(_name(host, handle))}, {"n", num(static_cast<long long>(chosen.size()))}}));
  return result.value_or(false);
}

long long VisibilityController::select_in_scene(LegacyWidgetView& host) {
  const MaybeHandle handle = _target(host);
  if (!handle) return 0;
  const long long n = vis::select_hidden_nodes(*handle);
  host.show_status(tr_fill("status_vis_selected", {{"n", num(n)}}));
  return n;
}

}  // namespace orvex_controllers
