// The recipe preview controller: trying a camera's recipe in the scene and putting the scene
// back, the preview controls in their idle, trying and recovery states, the periodic scene and
// save checks, the guard before a change of camera, and the recipe summary line.
#include "dialog/orvex_controllers.h"

#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "scene/orvex_core_scene.h"

#include <mutex>

namespace orvex_controllers {

namespace {

const char* const kSep = "  |  ";

PreviewServices& overrides() {
  static PreviewServices s;
  return s;
}

template <class F>
F pick(const F& override_fn, F fallback) {
  return override_fn ? override_fn : fallback;
}

PreviewServices defaults_with(const PreviewServices& o) {
  PreviewServices s;
  s.apply = pick(o.apply, std::function<Json(Handle)>([](Handle h) { return orvex_core::preview_apply(h); }));
  s.restore = pick(o.restore, std::function<bool()>([] { return orvex_core::preview_restore(); }));
  s.is_active = pick(o.is_active, std::function<bool()>([] { return orvex_core::preview_is_active(); }));
  s.last_restore_result =
      pick(o.last_restore_result, std::function<Json()>([] { return orvex_core::preview_last_restore_result(); }));
  s.active_handle =
      pick(o.active_handle, std::function<MaybeHandle()>([] { return orvex_core::preview_active_handle(); }));
  s.discard_if_scene_changed = pick(o.discard_if_scene_changed, std::function<bool()>([] {
                                      return orvex_core::preview_discard_if_scene_changed();
                                    }));
  s.take_save_notice = pick(o.take_save_notice, std::function<std::optional<std::string>()>([] {
                              return orvex_core::preview_take_save_notice();
                            }));
  s.is_vis_only = pick(o.is_vis_only, std::function<bool()>([] { return orvex_recipe::preview_is_vis_only(); }));
  s.apply_vis_only = pick(o.apply_vis_only,
                          std::function<Json(Handle)>([](Handle h) { return orvex_recipe::preview_apply(h, true); }));
  return s;
}

PreviewServices& current() {
  static PreviewServices s = defaults_with({});
  return s;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

QString cam_fill(const char* key, const std::string& cam) { return tr_fill(key, {{"cam", q(cam)}}); }

QString joined(const std::vector<QString>& parts, const QString& sep) {
  QString out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? sep : QString()) + parts[i];
  return out;
}

}  // namespace

void set_preview_services_for_tests(PreviewServices services) {
  overrides() = std::move(services);
  current() = defaults_with(overrides());
}

const PreviewServices& preview_services() { return current(); }

QString tr_fill(const char* key, std::initializer_list<std::pair<const char*, QString>> fields) {
  return orvex_host::fill(orvex_i18n::tq(key), fields);
}

// ---- Forwards and controls ------------------------------------------------------------------

Json RecipeController::apply(Handle handle) { return preview_services().apply(handle); }
bool RecipeController::restore() { return preview_services().restore(); }
bool RecipeController::is_active() { return preview_services().is_active(); }
Json RecipeController::last_restore_result() { return preview_services().last_restore_result(); }

void RecipeController::_show_active_controls(LegacyWidgetView& host, const QString& label) {
  host.show_preview_state(true, label);
}

void RecipeController::_show_idle_controls(LegacyWidgetView& host) { host.show_preview_state(false); }

std::string RecipeController::_camera_name(LegacyWidgetView& host, MaybeHandle handle) {
  if (handle) {
    if (const auto* card = host._camera_cards.find(*handle)) {
      const std::string name = *card ? text_form(orx::get((*card)->_payload, "name")) : std::string();
      return name.empty() ? "Camera" : name;
    }
    for (const Json& cam : host._all_cameras) {
      if (orvex_host::handle_of(cam) == handle) {
        const std::string name = text_form(orx::get(cam, "name"));
        return name.empty() ? "Camera" : name;
      }
    }
  }
  return host._selected_cam_name.empty() ? "Camera" : host._selected_cam_name;
}

// ---- Restore, periodic checks, guard ---------------------------------------------------------

bool RecipeController::_restore_safely() {
  try {
    return restore();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Preview restore raised: ") + e.what());
    return false;
  }
}

bool RecipeController::check_scene(LegacyWidgetView& host) {
  bool dropped = false;
  try {
    dropped = preview_services().discard_if_scene_changed();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Preview scene check failed: ") + e.what());
    return false;
  }
  if (dropped) {
    _show_idle_controls(host);
    const QString message = orvex_i18n::tq("status_preview_scene_changed");
    host.show_status(message);
    host._pending_refresh_status = message;
  }
  return dropped;
}

std::optional<std::string> RecipeController::check_save_notice(LegacyWidgetView& host) {
  std::optional<std::string> notice;
  try {
    notice = preview_services().take_save_notice();
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("Preview save notice failed: ") + e.what());
    return std::nullopt;
  }
  if (notice == "save_reapply_failed") {
    if (!is_active()) _show_idle_controls(host);
    host.show_status(orvex_i18n::tq("status_preview_save_reapply_failed"));
  } else if (notice == "save_restore_failed") {
    const QString message = orvex_i18n::tq("status_preview_save_restore_failed");
    host.show_status(message);
    host.show_message(QStringLiteral("warning"), orvex_i18n::tq("msg_warning"), message);
  }
  return notice;
}

bool RecipeController::guard_camera_change(LegacyWidgetView& host, MaybeHandle target_handle) {
  if (!is_active()) return true;
  try {
    if (preview_services().is_vis_only()) return true;
  } catch (const std::exception&) {
    // An unanswered mode question counts as a full preview.
  }
  if (preview_services().active_handle() == target_handle) return true;
  return ensure_restored(host);
}

bool RecipeController::ensure_restored(LegacyWidgetView& host) {
  if (!is_active()) return true;
  const bool restored = _restore_safely();
  try {
    if (restored) {
      _show_idle_controls(host);
      host.show_status(orvex_i18n::tq("status_preview_restored"));
    } else {
      const std::string name = _camera_name(host, preview_services().active_handle());
      _show_active_controls(host, cam_fill("preview_state_recovery", name));
      host.show_status(cam_fill("status_preview_apply_restore_failed", name));
    }
  } catch (const std::exception&) {
    // The answer is the restore's, whatever the view did.
  }
  return restored;
}

// ---- Try Recipe and Stop trying -------------------------------------------------------------------

bool RecipeController::handle_apply(LegacyWidgetView& host) {
  orvex_log::_dbg("Preview apply clicked");
  if (!host._selected_cam_handle) {
    host.show_status(orvex_i18n::tq("status_preview_no_cam"));
    return false;
  }
  const Handle handle = *host._selected_cam_handle;
  Json result;
  try {
    result = apply(handle);
  } catch (const std::exception& e) {
    orvex_log::_err("Preview Recipe raised for camera " + std::to_string(handle) + ": " + e.what());
    result = Json::object();
    result["vis"] = Json{{"status", "failed"},
                         {"applied", false},
                         {"errors", Json::array({std::string(e.what())})},
                         {"warnings", Json::array()}};
    result["env"] =
        Json{{"status", "skipped"}, {"applied", false}, {"errors", Json::array()}, {"warnings", Json::array()}};
  }
  const Json op = _OperationResultAdapter::preview(result);
  const Json vis = orx::get(op, "vis", Json::object());
  const Json env = orx::get(op, "env", Json::object());
  const std::string cam = host._selected_cam_name;

  if (!orx::truthy(orx::get(op, "ok"))) {
    std::string detail;
    for (const Json& e : orx::get(op, "errors", Json::array())) {
      if (!detail.empty()) detail += "; ";
      detail += e.is_string() ? e.get<std::string>() : orx::text_of(e);
    }
    const Json code = orx::get(op, "code");
    const std::string code_text = code.is_string() && !code.get<std::string>().empty() ? code.get<std::string>()
                                                                                         : std::string("ORX-ENV-002");
    orvex_log::_err(code_text + " Preview Recipe failed for camera " + std::to_string(handle) + ": " + detail);
    const bool rollback_ok = is_active() ? _restore_safely() : true;
    if (rollback_ok) {
      _show_idle_controls(host);
      host.show_status(cam_fill("status_preview_apply_failed", cam));
    } else {
      _show_active_controls(host, cam_fill("preview_state_recovery", cam));
      host.show_status(cam_fill("status_preview_apply_restore_failed", cam));
    }
    return false;
  }

  std::vector<QString> parts;
  QString label;
  const Json state = orx::get(op, "state");
  if (state == "applied" || state == "warning") {
    parts.push_back(cam_fill("status_preview_on", cam));
    label = cam_fill("preview_state_on", cam);
  } else {
    parts.push_back(cam_fill("status_preview_default", cam));
    label = cam_fill("preview_state_default", cam);
  }
  _show_active_controls(host, label);
  const Json missing = orx::get(vis, "missing");
  const bool has_missing = orx::truthy(missing);
  if (has_missing) {
    const std::size_t n = missing.is_array() || missing.is_object() ? missing.size() : 1;
    parts.push_back(tr_fill("status_vis_layers_missing", {{"n", QString::number(n)}}));
  }
  if (orx::truthy(orx::get(env, "missing_hdri"))) {
    const Json hdri = orx::get(env, "hdri");
    const QString name = hdri.is_null() ? QStringLiteral("?") : q(hdri.is_string() ? hdri.get<std::string>()
                                                                                     : orx::text_of(hdri));
    parts.push_back(tr_fill("status_env_hdri_missing", {{"name", name}}));
  }
  const Json warnings = orx::get(op, "warnings", Json::array());
  if (orx::truthy(warnings) && !has_missing)
    parts.push_back(tr_fill("status_preview_warning", {{"n", QString::number(warnings.size())}}));
  host.show_status(joined(parts, QString::fromLatin1(kSep)));
  return true;
}

bool RecipeController::handle_restore(LegacyWidgetView& host) {
  orvex_log::_dbg("Preview restore clicked");
  if (_restore_safely()) {
    const Json last = last_restore_result();
    const bool scene_changed = orx::get(last, "status") == "scene_changed";
    host.show_status(orvex_i18n::tq(scene_changed ? "status_preview_scene_changed" : "status_preview_restored"));
    _show_idle_controls(host);
    return true;
  }
  host.show_status(orvex_i18n::tq("status_preview_restore_failed"));
  _show_active_controls(host, cam_fill("preview_state_recovery", _camera_name(host, preview_services().active_handle())));
  return false;
}

// ---- Summary and edits ----------------------------------------------------------------------------

void RecipeController::update_summary(LegacyWidgetView& host, const Json& app_data) {
  const Json data = orx::truthy(app_data) ? app_data : Json::object();
  std::vector<QString> parts;
  if (orx::truthy(orx::get(data, "env_override"))) parts.push_back(orvex_i18n::tq("recipe_env_short"));
  if (orx::truthy(orx::get(data, "vis_override"))) {
    const Json hidden = orx::get(data, "hidden_layers");
    long long n = hidden.is_array() ? static_cast<long long>(hidden.size()) : 0;
    if (data.contains("_vis_count")) n = orx::py_int(data["_vis_count"]).value_or(0);
    parts.push_back(tr_fill("recipe_layers_short", {{"n", QString::number(n)}}));
  }
  if (orx::truthy(orx::get(data, "post_override"))) parts.push_back(orvex_i18n::tq("menu_recipe_post"));
  if (parts.empty()) {
    host.show_recipe_summary(orvex_i18n::tq("recipe_summary_default"));
  } else {
    host.show_recipe_summary(tr_fill("recipe_summary_active", {{"items", joined(parts, QStringLiteral(" · "))}}));
  }
}

QString RecipeController::after_edit(LegacyWidgetView& host, MaybeHandle handle, const std::string& key, bool refresh,
                                     bool saved, std::initializer_list<std::pair<const char*, QString>> fields) {
  QString text;
  if (!key.empty() && saved) {
    text = orvex_host::fill(orvex_i18n::tq(key), fields);
    text = orvex_host::fill(text, {{"cam", q(_camera_name(host, handle))}});
  }
  const bool reapply = saved && handle && handle == host._selected_cam_handle && is_active() &&
                       preview_services().active_handle() == handle && !preview_services().is_vis_only();
  if (reapply) {
    const bool ok = handle_apply(host);
    const QString trial = cam_fill(ok ? "status_preview_on" : "status_preview_apply_failed", _camera_name(host, handle));
    text = text.isEmpty() ? trial : text + QString::fromLatin1(kSep) + trial;
  }
  if (refresh) {
    if (!text.isEmpty()) host._pending_refresh_status = text;
    host.refresh_cameras(false);
    return text;
  }
  if (handle) host._update_card_dots(*handle);
  if (!text.isEmpty()) host.show_status(text);
  return text;
}

}  // namespace orvex_controllers
