// The scene check of a preview, and the guard that takes a preview off around a file save and
// puts it back afterwards.
#include "foundation/orvex_log.h"
#include "scene/orvex_core_scene.h"
#include "scene/orvex_recipe_p.h"

namespace orvex_recipe {

using orvex_log::_dbg;
using orvex_log::_err;
using orvex_runtime::HAS_MAX;
using orvex_runtime::HostArgs;
using orvex_runtime::HostFunction;
using orvex_runtime::kw;
using orvex_runtime::rt;

PreviewSave& PREVIEW_SAVE_() {
  static auto* table = new PreviewSave;
  return *table;
}

namespace {

// The host calls the handlers as native functions; nothing they raise reaches the host.
HostFunction handler(void (*fn)()) {
  return [fn](const HostArgs&) -> HostValue {
    try {
      fn();
    } catch (...) {
    }
    return {};
  };
}

}  // namespace

void _save_guard_install() {
  PreviewSave& save = PREVIEW_SAVE_();
  if (!HAS_MAX() || save.installed) return;
  try {
    const HostValue id = rt.call("Name", PREVIEW_SAVE_CALLBACK_ID_);
    const HostValue callbacks = rt.get("callbacks");
    callbacks.get("removeScripts").call(kw("id", id));
    callbacks.get("addScript").call(rt.call("Name", "filePreSave"), handler(&_preview_pre_save), kw("id", id),
                                    kw("persistent", false));
    callbacks.get("addScript").call(rt.call("Name", "filePostSave"), handler(&_preview_post_save), kw("id", id),
                                    kw("persistent", false));
    save.installed = true;
  } catch (const std::exception& e) {
    _err("Preview save guard unavailable: " + detail::failure_text(e));
  }
}

void _save_guard_remove() {
  PreviewSave& save = PREVIEW_SAVE_();
  if (!save.installed) return;
  save.installed = false;
  try {
    rt.get("callbacks").get("removeScripts").call(kw("id", rt.call("Name", PREVIEW_SAVE_CALLBACK_ID_)));
  } catch (const std::exception& e) {
    _err("Preview save guard removal failed: " + detail::failure_text(e));
  }
}

void _preview_pre_save() {
  PreviewSave& save = PREVIEW_SAVE_();
  try {
    if (!PREVIEW_STATE_().active || _preview_scene_changed()) return;
    save.handle = PREVIEW_STATE_().handle;
    save.vis_only = PREVIEW_STATE_().vis_only;
    if (preview_restore()) {
      _dbg("Preview removed for File Save; it is turned on again after saving");
      return;
    }
    save.handle.reset();
    save.notice = "save_restore_failed";
    _err("Preview could not be removed before File Save; the saved file may contain it");
  } catch (const std::exception& e) {
    save.handle.reset();
    save.notice = "save_restore_failed";
    _err("Preview save guard (pre-save) failed: " + detail::failure_text(e));
  }
}

void _preview_post_save() {
  PreviewSave& save = PREVIEW_SAVE_();
  const std::optional<std::int64_t> handle = std::exchange(save.handle, std::nullopt);
  if (!handle) return;
  bool ok = false;
  try {
    const Json r = preview_apply(*handle, save.vis_only);
    const auto status = [&](const char* part) {
      const Json sub = r.is_object() && r.contains(part) && r.at(part).is_object() ? r.at(part) : Json::object();
      return sub.value("status", Json());
    };
    const Json vis = status("vis"), env = status("env");
    ok = PREVIEW_STATE_().active && vis != "failed" && env != "failed";
  } catch (const std::exception& e) {
    _err("Preview save guard (post-save) failed: " + detail::failure_text(e));
  }
  if (ok) return;
  try {
    if (PREVIEW_STATE_().active) (void)preview_restore();
  } catch (const std::exception& e) {
    _err("Preview save guard (post-save) failed: " + detail::failure_text(e));
  }
  save.notice = "save_reapply_failed";
  _err("Preview could not be turned on again after File Save; the saved file is clean");
}

std::optional<std::string> preview_take_save_notice() { return std::exchange(PREVIEW_SAVE_().notice, std::nullopt); }

bool _preview_scene_changed() {
  const PreviewState& p = PREVIEW_STATE_();
  if (!p.active) return false;
  const SceneToken stored = p.scene;
  const SceneToken current = _scene_token();
  if (!stored || !current) return false;
  if (stored->first == current->first) return *stored != *current;
  // The scene watch was started or stopped since the preview began: compare the files.
  std::optional<std::string> now;
  try {
    now = orvex_core::_thumbnail_scene_identity();
  } catch (...) {
  }
  const std::optional<std::string>& path = p.scene_path;
  return path && !path->empty() && now && !now->empty() && *path != *now;
}

bool preview_scene_changed() { return _preview_scene_changed(); }

bool preview_discard_if_scene_changed() {
  if (!_preview_scene_changed()) return false;
  _err("Preview snapshot belongs to a scene that is no longer open; dropped without restoring");
  reset_preview_state();
  Json& last = PREVIEW_LAST_RESTORE_();
  last["status"] = "scene_changed";
  last["restored"] = false;
  last["layers_ok"] = true;
  last["environment_ok"] = true;
  last["errors"] = Json::array();
  return true;
}

}  // namespace orvex_recipe
