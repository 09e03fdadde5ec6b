// The recipe preview: one camera's hide list and environment put into the open scene, moved
// from camera to camera, and the scene put back as it was before the first camera.
#include "core/orx_loader.h"
#include "foundation/orvex_core.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_postfx.h"
#include "scene/orvex_recipe_p.h"

namespace orvex_recipe {

using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;

namespace {

void make_idle(Json& r) {
  r = Json::object();
  r["status"] = "idle";
  r["restored"] = false;
  r["layers_ok"] = true;
  r["environment_ok"] = true;
  r["errors"] = Json::array();
}

PreviewState& preview_table() {
  static auto* table = new PreviewState;
  return *table;
}

Json& last_restore_table() {
  static auto* table = [] {
    auto* t = new Json;
    make_idle(*t);
    return t;
  }();
  return *table;
}

Json skipped_vis() {
  return {{"status", "skipped"}, {"applied", false}, {"hidden", 0},
          {"missing", Json::array()}, {"warnings", Json::array()}, {"errors", Json::array()}};
}

Json skipped_env() {
  return {{"status", "skipped"}, {"applied", false}, {"missing_hdri", false}, {"hdri", ""},
          {"warnings", Json::array()}, {"errors", Json::array()}, {"texmap", Json::object()}};
}

std::optional<bool> on_state(const orvex_visibility::LayerSnapshot& snap, const std::string& name) {
  std::optional<bool> on;
  for (const auto& [n, v] : snap)
    if (n == name) on = v;  // a later layer of the same name wins, as in the snapshot
  return on;
}

struct Loaded {};

Loaded* load_module() {
  // The facade resets the preview as it loads (see the hook below); loading it first keeps one
  // order whichever of the two is used first.
  orvex_core::load();
  reset_preview_state();
  return new Loaded;
}

// Every load of the facade starts with no preview recorded.
[[maybe_unused]] const bool facade_hook_set = (orvex_core::set_preview_reset_hook(&reset_preview_state), true);

}  // namespace

void load() { (void)orx::loader::state<Loaded>("orvex_recipe", &load_module); }

PreviewState& PREVIEW_STATE_() { return preview_table(); }

Json& PREVIEW_LAST_RESTORE_() { return last_restore_table(); }

orvex_visibility::LayerSnapshot _touched_snapshot() {
  const PreviewState& p = preview_table();
  if (!p.layers || p.layers->empty()) return {};
  if (!p.touched) return *p.layers;
  orvex_visibility::LayerSnapshot out;
  for (const auto& entry : *p.layers)
    if (p.touched->count(entry.first)) out.push_back(entry);
  return out;
}

void _note_touched() {
  PreviewState& p = preview_table();
  if (!p.touched) p.touched.emplace();
  try {
    for (const std::string& name : orvex_visibility::vis_changed_layer_names()) p.touched->insert(name);
  } catch (...) {
  }
  try {
    const orvex_visibility::LayerSnapshot now = orvex_core::snapshot_layers();
    const orvex_visibility::LayerSnapshot before = p.layers ? *p.layers : orvex_visibility::LayerSnapshot{};
    for (const auto& entry : now) {
      const std::optional<bool> was = on_state(before, entry.first), is = on_state(now, entry.first);
      if (was && is && *was != *is) p.touched->insert(entry.first);
    }
  } catch (...) {
  }
}

Json preview_apply(std::int64_t handle, bool vis_only) {
  load();
  if (!HAS_MAX()) {
    _dbg("Mock preview_apply for handle " + std::to_string(handle));
    return {{"vis", skipped_vis()}, {"env", skipped_env()}};
  }
  (void)preview_discard_if_scene_changed();
  PreviewState& p = preview_table();
  if (!p.active) {
    orvex_visibility::LayerSnapshot layers = orvex_core::snapshot_layers();
    orvex_environment::EnvSnapshot env = orvex_core::snapshot_environment();
    p.layers = std::move(layers);
    p.env = std::move(env);
    p.scene = _scene_token();
    try {
      p.scene_path = orvex_core::_thumbnail_scene_identity();
    } catch (...) {
      p.scene_path.reset();
    }
    p.active = true;
    p.touched.emplace();
    p.env_touched = false;
    _save_guard_install();
  } else if (p.layers) {
    orvex_core::restore_layers(_touched_snapshot());
  }
  p.handle = handle;
  p.vis_only = vis_only;

  Json vis = orvex_core::apply_vis_override(handle);
  _note_touched();
  if (!orx::truthy(orx::get(vis, "applied")) && p.layers && !p.layers->empty())
    orvex_core::restore_layers(_touched_snapshot());

  Json env;
  if (vis_only) {
    env = skipped_env();
    if (p.env_touched && p.env) {
      orvex_core::restore_environment(p.env);
      p.env_touched = false;
    }
  } else {
    if (p.env_touched && p.env) orvex_core::restore_environment(p.env);
    p.env_touched = true;
    env = orvex_core::apply_env_override(handle);
    if (orx::get(env, "status") == "failed" && p.env) orvex_core::restore_environment(p.env);
  }
  return {{"vis", std::move(vis)}, {"env", std::move(env)}};
}

bool preview_restore() {
  load();
  if (preview_discard_if_scene_changed()) return true;
  PreviewState& p = preview_table();
  Json& last = last_restore_table();
  if (!p.active) {
    make_idle(last);
    return false;
  }
  std::vector<std::string> errors;
  const std::optional<orvex_visibility::LayerSnapshot> layers =
      p.layers ? std::optional(_touched_snapshot()) : std::nullopt;
  const std::optional<orvex_environment::EnvSnapshot> env = p.env_touched ? p.env : std::nullopt;
  long long restored = 0;
  bool layers_ok = true;
  try {
    restored = orvex_core::restore_layers(layers ? *layers : orvex_visibility::LayerSnapshot{});
    if (layers && !layers->empty()) layers_ok = restored >= static_cast<long long>(layers->size());
  } catch (const std::exception& e) {
    layers_ok = false;
    errors.push_back("Layer restore failed: " + detail::failure_text(e));
  }
  const auto begins = [&](std::string_view prefix) {
    for (const auto& e : errors)
      if (e.rfind(prefix, 0) == 0) return true;
    return false;
  };
  if (!layers_ok && !begins("Layer restore"))
    errors.push_back("Layer restore incomplete (" + std::to_string(restored) + "/" +
                     std::to_string(layers ? layers->size() : 0) + ")");
  bool env_ok = true;
  if (env) {
    try {
      env_ok = orvex_core::restore_environment(env);
    } catch (const std::exception& e) {
      env_ok = false;
      errors.push_back("Environment restore failed: " + detail::failure_text(e));
    }
  }
  if (!env_ok && !begins("Environment restore")) errors.push_back("Environment restore failed");

  const bool ok = layers_ok && env_ok;
  last["status"] = ok ? "restored" : "partial";
  last["restored"] = ok;
  last["layers_ok"] = layers_ok;
  last["environment_ok"] = env_ok;
  last["errors"] = errors;
  if (ok) {
    p.active = false;
    p.handle.reset();
    p.layers.reset();
    p.env.reset();
    p.scene.reset();
    p.touched.reset();
    p.vis_only = false;
    p.env_touched = false;
    if (!PREVIEW_SAVE_().handle) _save_guard_remove();
    return true;
  }
  std::string joined;
  for (const auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
  _err("preview_restore incomplete: " + joined);
  return false;
}

void preview_abandon() {
  if (preview_table().active)
    _err("Preview abandoned on close: snapshot dropped, the scene keeps the Preview state");
  reset_preview_state();
}

void reset_preview_state() {
  try {
    orvex_postfx::forget_applied();
  } catch (...) {
  }
  PreviewState& p = preview_table();
  p.active = false;
  p.handle.reset();
  p.layers.reset();
  p.env.reset();
  p.lm = nullptr;
  p.scene.reset();
  p.scene_path.reset();
  p.touched.reset();
  p.vis_only = false;
  p.env_touched = false;
  try {
    orvex_visibility::drop_vis_changes();
  } catch (...) {
  }
  PREVIEW_SAVE_().handle.reset();
  _save_guard_remove();
  make_idle(last_restore_table());
}

bool preview_is_active() { return preview_table().active; }

std::optional<std::int64_t> preview_active_handle() {
  const PreviewState& p = preview_table();
  return p.active ? p.handle : std::nullopt;
}

bool preview_is_vis_only() {
  const PreviewState& p = preview_table();
  return p.active && p.vis_only;
}

Json preview_last_restore_result() { return last_restore_table(); }

}  // namespace orvex_recipe
