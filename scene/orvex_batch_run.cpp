// The batch render run: validation and set-up, one step per camera, the failure path and the
// finish that puts the scene back on every way out.
#include "scene/orvex_batch_p.h"

#include "core/orx_text.h"
#include "foundation/orvex_core.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_postfx.h"
#include "scene/orvex_renderer_corona.h"

#include <chrono>
#include <cmath>
#include <filesystem>

namespace orvex_batch {

using orvex_runtime::byref;
using orvex_runtime::kw;
using orvex_runtime::rt;

inline constexpr const char* GUARD_ID = "VLM_Orvex_BatchGuard";

namespace {

// Thrown by a stop check to leave the camera loop.
struct StopLoop {};

bool truth(const HostValue& v) {
  if (v.is_bool()) return v.as_bool();
  if (v.is_number()) return v.as_number() != 0;
  return !v.is_none();
}

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

// A value as a literal of the runtime the formats come from: texts quoted, none as None.
std::string literal(const Json& v) {
  if (v.is_string()) return "'" + v.get<std::string>() + "'";
  return orx::text_of(v);
}

Json new_summary(bool test) {
  Json s = {{"total", 0},          {"processed", 0},          {"done", 0},
            {"failed", Json::array()}, {"failed_details", Json::array()}, {"warnings", Json::array()},
            {"warning_details", Json::array()}, {"cancelled", false}, {"outputs", Json::object()},
            {"scene_restore_ok", true}, {"restore_errors", Json::array()}};
  if (test) {
    s["seconds"] = 0.0;
    s["quality"] = "size";
    s["quality_notes"] = Json::array();
  }
  return s;
}

}  // namespace

void Run::set_up(const Json& out_path, const Json& out_format, bool use_subfolder) {
  snap_lay = orvex_visibility::snapshot_layers();
  snap_lay_ready = true;
  snap_env = orvex_environment::snapshot_environment();
  snap_env_ready = true;
  // One undo-off scope for the whole run: nothing the run changes enters the user's history.
  rt.get("theHold").get("Suspend").call();
  undo_ctx = true;
  try {
    rt.call("freeSceneBitmaps");
  } catch (const std::exception&) {
  }
  try {
    const HostValue sme = rt.get("sme");
    if (sme.has("isOpen") && truth(sme.get("isOpen").call())) sme.get("Close").call();
  } catch (const std::exception&) {
  }
  old_quiet = truth(rt.call("GetQuietMode"));
  rt.call("SetQuietMode", true);
  default_size = resolve_default_resolution();

  const Json all = orvex_camera::get_scene_cameras();
  for (const Json& c : all) {
    if (test ? orx::get(c, "handle") == Json(test->handle) : orx::truthy(orx::get(c, "checked", true))) cams.push_back(c);
  }
  if (test && cams.empty()) _record_failure("Camera", "camera_lookup", "Camera not found", "ORX-CAM-001");
  if (!test) unreadable = orvex_camera::last_camera_scan_issues();
  summary["total"] = static_cast<long long>(cams.size() + unreadable.size());
  for (const Json& u : unreadable) {
    const Json err = orx::get(u, "error");
    _record_failure(text(orx::get(u, "camera", "Camera")), "camera_lookup",
                    err.is_string() && !err.get<std::string>().empty() ? err : Json("Camera could not be read"),
                    "ORX-CAM-002");
  }
  if (test) {
    for (const Json& c : cams) output_plan[orx::py_int(orx::get(c, "handle"))] = test->path;
  } else {
    OutputPlan p = _build_batch_output_plan(cams, text(out_path), fmt, use_subfolder);
    output_plan = std::move(p.plan);
    for (const Json& r : p.renames) {
      const std::string t = "Output name collision resolved: " + text(r["from"]) + " -> " + text(r["to"]);
      _record_warning(text(r["camera"]), "output", t, "ORX-OUT-001");
    }
  }

  // Scene guard: the run's own handlers, under one id, kept out of the scene file.
  try {
    guard_id = rt.call("Name", GUARD_ID);
    const HostValue callbacks = rt.get("callbacks");
    callbacks.get("removeScripts").call(kw("id", guard_id));
    auto add = [&](const char* event, void (Run::*handler)() noexcept) {
      // The handlers are noexcept and catch their own errors, as a slot must.
      auto fn = [this, handler](const orvex_runtime::HostArgs&) -> HostValue {
        (this->*handler)();
        return {};
      };
      callbacks.get("addScript").call(rt.call("Name", event), orvex_runtime::HostFunction(fn), kw("id", guard_id),
                                      kw("persistent", false));
    };
    add("filePreSave", &Run::_pristine_for_save);
    add("filePostSave", &Run::_after_save);
    add("filePreOpen", &Run::_scene_leaving);
    add("systemPreNew", &Run::_scene_leaving);
    add("systemPreReset", &Run::_scene_leaving);
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("batch_render_v2: scene guard unavailable: ") + e.what());
    try {
      if (!guard_id.is_none()) rt.get("callbacks").get("removeScripts").call(kw("id", guard_id));
    } catch (const std::exception&) {
    }
    guard_id = {};
  }

  // Render elements whose files the run points at each camera's files.
  try {
    const HostValue ops = rt.get("maxOps");
    if (!ops.is_none()) rem = ops.get("GetCurRenderElementMgr").call();
    if (!rem.is_none() && truth(rem.get("GetElementsActive").call())) {
      const std::int64_t n = rem.get("NumRenderElements").call().as_int();
      for (std::int64_t i = 0; i < n; ++i) {
        const HostValue f = rem.get("GetRenderElementFilename").call(i);
        const std::string fname = f.is_none() ? std::string() : f.text();
        const HostValue el = rem.get("GetRenderElement").call(i);
        if (fname.empty() || el.is_none()) continue;
        bool enabled = true;
        try {
          enabled = truth(el.get("enabled"));
        } catch (const std::exception&) {
        }
        if (enabled) element_names.emplace_back(i, fname);
      }
    }
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("batch_render_v2: Render Elements unavailable: ") + e.what());
  }
  try {
    const HostValue r = rt.get("renderers").get("current");
    for (const auto& [on, name] : {std::pair{"output_splitgbuffer", "output_splitfilename"},
                                   std::pair{"output_saveRawFile", "output_rawFileName"}}) {
      if (!r.has(on) || !truth(r.get(on))) continue;
      const std::string v = r.has(name) ? r.get(name).text() : std::string();
      if (!v.empty() && r.get(name).is_string()) vray_outputs.emplace_back(name, v);
    }
  } catch (const std::exception&) {
    vray_outputs.clear();
  }
  if (test) {
    keep_elements = _vray_lightmix_element(rem);
    if (!keep_elements) element_names.clear();
    vray_outputs.clear();
    try {
      elements_were = keep_elements ? false : (!rem.is_none() && truth(rem.get("GetElementsActive").call()));
    } catch (const std::exception&) {
      elements_were = std::nullopt;
    }
    prepare_draft();
  }

  try {
    bool any_vis = false;
    for (const Json& c : cams) any_vis = any_vis || orx::truthy(orx::get(orx::get(c, "_appdata", Json::object()), "vis_override"));
    if (any_vis && truth(rt.get("rendHidden"))) {
      rt.set("rendHidden", false);
      forced_rendhidden_off = true;
      orvex_log::_dbg("batch_render_v2: rendHidden forced OFF for this batch (vis overrides present)");
    }
  } catch (const std::exception&) {
  }
}

void Run::camera_step(std::size_t i) {
  rendering_handle.reset();
  rendering_fname.clear();
  BatchState& state = BATCH_STATE_();
  if (state.cancel) {
    summary["cancelled"] = true;
    orvex_log::_dbg("batch_render_v2: cancelled by user");
    throw StopLoop{};
  }
  if (scene_gone) throw StopLoop{};
  const Json& cam = cams[i];
  const Json handle_json = orx::get(cam, "handle");
  const std::optional<long long> handle = orx::py_int(handle_json);
  std::string camera_name = orx::get(cam, "name").is_null()
                                ? "Camera_" + (handle_json.is_null() ? std::to_string(i) : text(handle_json))
                                : text(orx::get(cam, "name"));
  const long long count = static_cast<long long>(cams.size());

  auto tail = [&] {
    summary["processed"] = static_cast<long long>(i + 1);
    if (progress_cb) {
      try {
        progress_cb(static_cast<long long>(i + 1), count, camera_name);
      } catch (...) {
      }
    }
    try {
      rt.get("windows").get("processPostedMessages").call();
    } catch (const std::exception&) {
    }
  };

  HostValue node;
  if (handle) node = rt.call("getAnimByHandle", *handle);
  if (node.is_none() || truth(rt.call("isDeleted", node))) {
    _record_failure(camera_name, "camera_lookup", "Camera node is unavailable");
    return tail();
  }
  try {
    const long long restored = orvex_visibility::restore_layers(snap_lay);
    const bool env_ok = orvex_environment::restore_environment(snap_env);
    if (!snap_lay.empty() && restored < static_cast<long long>(snap_lay.size()))
      throw orx::RuntimeError("Pristine layer restore incomplete (" + std::to_string(restored) + "/" +
                              std::to_string(snap_lay.size()) + ")");
    if (snap_env && !env_ok) throw orx::RuntimeError("Pristine environment restore failed");
  } catch (const std::exception& e) {
    const std::string msg = e.what();
    _record_failure(camera_name, "restore", msg,
                    orx::py_lower(msg).find("environment") != std::string::npos ? "ORX-RST-002" : "ORX-RST-001");
    return tail();
  }
  try {
    const Json env_res = orvex_environment::apply_env_override(*handle);
    const Json vis_res = orvex_visibility::apply_vis_override(*handle);
    auto back_to_pristine = [&] {
      try {
        orvex_visibility::restore_layers(snap_lay);
        orvex_environment::restore_environment(snap_env);
      } catch (const std::exception&) {
      }
    };
    if (orx::get(env_res, "status") == "failed") {
      _record_failure(camera_name, "environment", orx::get(env_res, "errors", Json::array()),
                      orx::truthy(orx::get(env_res, "post_failed")) ? "ORX-ENV-003" : "");
      back_to_pristine();
      return tail();
    }
    if (orx::get(vis_res, "status") == "failed") {
      _record_failure(camera_name, "visibility", orx::get(vis_res, "errors", Json::array()));
      back_to_pristine();
      return tail();
    }
    for (const auto& [res, stage] : {std::pair{&env_res, "environment"}, std::pair{&vis_res, "visibility"}})
      for (const Json& w : orx::get(*res, "warnings", Json::array())) _record_warning(camera_name, stage, w);

    auto [w, h] = orvex_camera::get_camera_resolution(*handle);
    if (!orx::truthy(orx::get(cam, "resolution"))) std::tie(w, h) = default_size;
    if (test) std::tie(w, h) = _fit_long_edge(static_cast<double>(w), static_cast<double>(h), static_cast<double>(test->long_edge));

    const std::string fname = output_plan[handle];
    const std::filesystem::path parent = std::filesystem::path(fname).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    const auto before = orvex_errors::output_file_state(fname);
    struct Target {
      std::string label, path;
      orvex_errors::OutputFileStamp before;
    };
    std::vector<Target> targets;
    if (!element_names.empty() || !vray_outputs.empty())
      for (auto& [label, path] : _element_targets(fname)) targets.push_back({label, path, orvex_errors::output_file_state(path)});

    rendering_handle = *handle;
    rendering_fname = fname;
    const auto start = std::chrono::steady_clock::now();
    bool user_cancelled = false;
    if (test && quick) {
      // The quick render puts the render settings back itself; what it could not is a restore
      // failure of the run, also when the render itself failed.
      auto not_back = [&](const std::vector<std::string>& names) {
        if (names.empty()) return;
        std::string joined;
        for (const auto& n : names) joined += (joined.empty() ? "" : ", ") + n;
        summary["scene_restore_ok"] = false;
        summary["restore_errors"].push_back("Render Setup not put back: " + joined);
      };
      try {
        not_back(quick(node, fname, HostValue(w), HostValue(h)));
      } catch (const orvex_renderer_corona::QuickRenderError& e) {
        not_back(e.not_put_back);
        throw;
      }
    } else {
      const HostValue out = rt.call("render", kw("camera", node), kw("outputFile", fname), kw("vfb", false),
                                    kw("outputwidth", w), kw("outputheight", h), byref("cancelled", false));
      if (out.is_array() && out.as_array().size() >= 2) user_cancelled = truth(out.as_array().back());
    }
    if (test) {
      _esc_release();
      const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      summary["seconds"] = std::round(secs * 10.0) / 10.0;
    }
    if (!user_cancelled) {
      try {
        user_cancelled = truth(rt.get("keyboard").get("escPressed"));
      } catch (const std::exception&) {
      }
    }
    if (test && TEST_STOP_().asked) user_cancelled = true;
    if (user_cancelled) {
      state.cancel = true;
      orvex_log::_dbg("batch_render_v2: render cancelled in 3ds Max - stopping the batch");
    }
    for (const Target& t : targets)
      if (!orvex_errors::check_output_file(t.path, t.before).empty())
        _record_warning(camera_name, "output", "Render Element '" + t.label + "' was not written: " + t.path, "ORX-BAT-006");
    const std::string reason = orvex_errors::check_output_file(fname, before);
    if (test && user_cancelled) {
      summary["cancelled"] = true;
      orvex_log::_dbg("test_render: stopped by the user (Esc)");
    } else if (!reason.empty()) {
      _record_failure(camera_name, "output", reason + ": " + fname);
      if (test) {
        const std::string shown = orvex_renderer_base::error_window();
        if (!shown.empty()) {
          summary["renderer_error"] = shown;
          orvex_log::_err("test_render: the renderer shows an error window: " + shown);
        }
      }
    } else {
      summary["done"] = summary["done"].get<long long>() + 1;
      summary["outputs"][text(handle_json)] = fname;
      orvex_log::_dbg("batch_render_v2: [" + std::to_string(i + 1) + "/" + std::to_string(count) + "] " + camera_name +
                      " -> " + fname);
    }
  } catch (const std::exception& e) {
    _record_failure(camera_name, "render", e.what());
  }
  tail();
}

namespace {

// One switch of a test render's quality: the renderer values, then the render elements (only
// when the run itself switched them off).
std::vector<std::string> switch_quality(const HostValue& renderer, const orvex_renderer_base::PropMap& values,
                                        bool elements_were, const HostValue& rem, bool elements_on) {
  std::vector<std::string> failed;
  if (!renderer.is_none() && !values.empty()) failed = orvex_renderer_base::set_props(renderer, values);
  if (elements_were && !rem.is_none()) {
    try {
      rem.get("SetElementsActive").call(elements_on);
    } catch (const std::exception&) {
      failed.push_back("render_elements");
    }
  }
  return failed;
}

}  // namespace

std::vector<std::string> Run::_quality_apply() {
  return switch_quality(quality.renderer, quality.draft, elements_were.value_or(false), rem, false);
}

std::vector<std::string> Run::_quality_put_back() {
  return switch_quality(quality.renderer, quality.before, elements_were.value_or(false), rem, true);
}

void Run::prepare_draft() {
  try {
    const auto adapter = orvex_environment::_adapter(orvex_environment::detect_renderer());
    quick = adapter ? adapter->quick_render() : nullptr;
    const HostValue renderer = rt.get("renderers").get("current");
    if (adapter) {
      const orvex_renderer_base::PropMap before = adapter->snapshot_quality(renderer);
      if (!before.empty()) {
        summary["quality"] = "draft";
        orvex_renderer_base::PropMap draft;
        for (auto& [prop, value] : adapter->draft_quality(before, test->cap)) {
          bool same = false;
          for (const auto& [p, v] : before) same = same || (p == prop && orvex_renderer_base::same_value(v, value));
          if (!same) draft.emplace_back(prop, value);
        }
        quality.renderer = renderer;
        quality.draft = draft;
        for (const auto& [prop, value] : draft)
          for (const auto& [p, v] : before)
            if (p == prop) quality.before.emplace_back(p, v);
        Json notes = Json::array();
        for (const auto& [prop, label] : {std::pair{"system_vfbRegions_enabled", "region"}, std::pair{"gi_primary_type", "gi"}})
          for (const auto& [p, v] : draft)
            if (p == prop) notes.push_back(label);
        summary["quality_notes"] = notes;
      }
    }
  } catch (const std::exception& e) {
    _record_warning("Camera", "quality", std::string("Draft settings unavailable: ") + e.what(), "ORX-REN-001");
  }
  const auto failed = _quality_apply();
  if (!failed.empty()) {
    std::string names;
    for (const auto& n : failed) names += (names.empty() ? "" : ", ") + n;
    _record_warning("Camera", "quality", "Draft setting not applied: " + names, "ORX-REN-001");
  }
  std::string draft_text;
  for (const auto& [p, v] : quality.draft) draft_text += (draft_text.empty() ? "" : ", ") + ("'" + p + "': " + v.text());
  orvex_log::_dbg("test_render: quality=" + text(summary["quality"]) + " draft={" + draft_text + "} elements_off=" +
                  (elements_were.value_or(false) ? "True" : "False"));
}

void Run::after_loop() { summary["processed"] = summary["processed"].get<long long>() + static_cast<long long>(unreadable.size()); }

void Run::failure(const std::exception& e) {
  orvex_log::_err(std::string("batch_render_v2 failed: ") + e.what());
  std::string type = "Exception";
  if (auto* oe = dynamic_cast<const orx::Error*>(&e)) type = oe->type_name();
  orvex_log::_err("Traceback: " + type + ": " + e.what());
  if (dynamic_cast<const orvex_errors::SnapshotError*>(&e))
    _record_failure("Batch", "snapshot", e.what(), "ORX-SNP-001");
  else
    _record_failure("Batch", "batch", e.what());
}

void Run::restore_fatal(const std::string& code, const std::string& text) {
  summary["scene_restore_ok"] = false;
  summary["restore_errors"].push_back(text);
  orvex_errors::IssueArgs args;
  args.camera = "Scene";
  args.stage = "restore";
  args.message = text;
  args.severity = "fatal";
  summary["failed_details"].push_back(orvex_errors::make_issue(code, args));
}

void Run::finish() {
  if (!guard_id.is_none()) {
    try {
      rt.get("callbacks").get("removeScripts").call(kw("id", guard_id));
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: scene guard removal failed: ") + e.what());
    }
  }
  if (scene_gone) {
    snap_lay_ready = snap_env_ready = false;
    orvex_postfx::forget_applied();
    forced_rendhidden_off = false;
    element_names.clear();
    vray_outputs.clear();
    elements_were = std::nullopt;
    summary["cancelled"] = true;
    summary["warnings"].push_back("Batch [scene]: the scene was closed during the batch; stopped");
    orvex_errors::IssueArgs args;
    args.camera = "Batch";
    args.stage = "scene";
    args.message = "The scene was closed during the batch; stopped";
    args.severity = "warning";
    summary["warning_details"].push_back(orvex_errors::make_issue("ORX-BAT-007", args));
  }
  // Every name is put back even when one is refused: one refusal must not leave the others
  // pointing at the last camera's files.
  {
    std::vector<std::string> errors;
    for (const auto& [index, name] : element_names) {
      try {
        rem.get("SetRenderElementFilename").call(index, name);
      } catch (const std::exception& e) {
        errors.push_back(e.what());
      }
    }
    for (const auto& [prop, value] : vray_outputs) {
      try {
        rt.get("renderers").get("current").set(prop, value);
      } catch (const std::exception& e) {
        errors.push_back(e.what());
      }
    }
    if (!errors.empty()) {
      std::string joined;
      for (const auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
      const std::string t = "Render Element file names restore failed: " + joined;
      orvex_log::_err("batch_render_v2: " + t);
      restore_fatal("ORX-RST-006", t);
    }
  }
  if (test && (!quality.renderer.is_none() || elements_were.value_or(false))) {
    std::vector<std::string> left;
    try {
      left = _quality_put_back();
    } catch (const std::exception& e) {
      left = {e.what()};
    }
    if (!left.empty()) {
      std::string names;
      for (const auto& n : left) names += (names.empty() ? "" : ", ") + n;
      const std::string t = "Render settings restore failed: " + names;
      orvex_log::_err("test_render: " + t);
      restore_fatal("ORX-RST-007", t);
    }
  }
  if (std::exchange(undo_ctx, false)) {
    try {
      rt.get("theHold").get("Resume").call();
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: undo context close failed: ") + e.what());
      restore_fatal("ORX-BAT-004", std::string("Undo context close failed: ") + e.what());
    }
  }
  if (snap_lay_ready) {
    try {
      const long long n = orvex_visibility::restore_layers(snap_lay);
      if (!snap_lay.empty() && n < static_cast<long long>(snap_lay.size()))
        restore_fatal("ORX-RST-001", "Layer restore incomplete (" + std::to_string(n) + "/" + std::to_string(snap_lay.size()) + ")");
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: restore_layers failed: ") + e.what());
      restore_fatal("ORX-RST-001", std::string("Layer restore failed: ") + e.what());
    }
  }
  if (snap_env_ready) {
    try {
      if (snap_env && !orvex_environment::restore_environment(snap_env)) restore_fatal("ORX-RST-002", "Environment restore failed");
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: restore_environment failed: ") + e.what());
      restore_fatal("ORX-RST-002", std::string("Environment restore failed: ") + e.what());
    }
  }
  if (forced_rendhidden_off) {
    try {
      rt.set("rendHidden", true);
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: restore rendHidden failed: ") + e.what());
      restore_fatal("ORX-RST-003", std::string("Render Hidden restore failed: ") + e.what());
    }
  }
  if (old_quiet) {
    try {
      rt.call("SetQuietMode", *old_quiet);
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: restore quietMode failed: ") + e.what());
      restore_fatal("ORX-RST-005", std::string("Quiet mode restore failed: ") + e.what());
    }
  }
  if (!summary["scene_restore_ok"].get<bool>()) {
    std::string joined;
    for (const Json& t : summary["restore_errors"]) joined += (joined.empty() ? "" : "; ") + t.get<std::string>();
    orvex_log::_err("batch_render_v2: final scene restore incomplete: " + joined);
  }
}

Json _render_cameras(const Json& out_path, const Json& out_format, bool use_subfolder, ProgressFn progress_cb,
                     std::optional<TestRenderRequest> test) {
  orvex_core::load();
  Run run;
  run.summary = new_summary(test.has_value());
  run.test = std::move(test);
  run.progress_cb = std::move(progress_cb);
  if (!orvex_runtime::HAS_MAX()) {
    orvex_log::_dbg("Mock batch_render_v2 to " + text(out_path) + " fmt " + text(out_format));
    return run.summary;
  }
  BatchState& state = BATCH_STATE_();
  if (state.running) {
    orvex_log::_err("batch_render_v2: already running - ignored");
    return run.summary;
  }
  auto invalid = [&](const char* code, const std::string& message) {
    orvex_log::_err("batch_render_v2 aborted: " + message);
    run.summary["failed"].push_back("Batch");
    orvex_errors::IssueArgs args;
    args.camera = "Batch";
    args.stage = "validation";
    args.message = message;
    run.summary["failed_details"].push_back(orvex_errors::make_issue(code, args));
    return run.summary;
  };
  if (!orx::truthy(out_path) || orx::py_strip(text(out_path)).empty()) return invalid("ORX-BAT-001", "Output path is empty");
  run.fmt = _normalize_batch_format(out_format);
  if (run.fmt.empty()) return invalid("ORX-BAT-002", "Unsupported output format: " + literal(out_format));

  state.running = true;
  state.cancel = false;
  _esc_run(true);
  {
    // The finish runs on every way out of this block, so `running` never stays true after the
    // run, and before the result leaves, so what the finish records is part of it.
    struct Finish {
      Run& run;
      BatchState& state;
      ~Finish() {
        try {
          run.finish();
        } catch (const std::exception& e) {
          orvex_log::_err(std::string("batch_render_v2: finish failed: ") + e.what());
        } catch (...) {
        }
        state.running = false;
        state.cancel = false;
        _esc_run(false);
      }
    } finish{run, state};
    try {
      run.set_up(out_path, out_format, use_subfolder);
      try {
        for (std::size_t i = 0; i < run.cams.size(); ++i) run.camera_step(i);
      } catch (const StopLoop&) {  // a stop check left the loop
      }
      run.after_loop();
    } catch (const std::exception& e) {
      run.failure(e);
    }
  }
  return std::move(run.summary);
}

Json batch_render_v2(const Json& out_path, const Json& out_format, bool use_subfolder, ProgressFn progress_cb) {
  return _render_cameras(out_path, out_format, use_subfolder, std::move(progress_cb));
}

Json test_render(std::int64_t handle, const std::string& out_file, long long long_edge, double cap_seconds) {
  TestStop& stop = TEST_STOP_();
  stop.asked = false;
  TestRenderRequest req{handle, out_file, long_edge, cap_seconds};
  const std::string folder = std::filesystem::path(out_file).parent_path().string();
  Json result;
  try {
    result = _render_cameras(folder, "png", false, {}, req);
  } catch (...) {
    _esc_release();
    stop.esc_sent = false;
    stop.asked = false;
    throw;
  }
  _esc_release();
  stop.esc_sent = false;
  stop.asked = false;
  return result;
}

}  // namespace orvex_batch
