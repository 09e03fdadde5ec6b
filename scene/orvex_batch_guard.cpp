// The run's scene guard (what the host calls around a save, a reset, a new scene or an open
// while the run goes on) and the render element and V-Ray output files of each camera.
#include "scene/orvex_batch_p.h"

#include "foundation/orvex_log.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_renderer_corona.h"
#include "scene/orvex_visibility.h"

#include <filesystem>

namespace orvex_batch {

using orvex_runtime::rt;

std::string Run::_save_target() {
  try {
    return rt.get("callbacks").get("notificationParam").call().text();
  } catch (const std::exception&) {
    return "?";
  }
}

void Run::_pristine_for_save() noexcept {
  try {
    // Each put-back has its own guard: one that fails must not leave the others in the saved
    // file, and the file saved with run state in it is reported, never silent.
    if (test) {
      try {
        // The quick render's own settings (size, output file) go back for the save too.
        auto left = quick ? orvex_renderer_corona::_quick_render_for_save() : std::vector<std::string>{};
        for (auto& n : _quality_put_back()) left.push_back(std::move(n));
        if (!left.empty()) {
          std::string names;
          for (const auto& n : left) names += (names.empty() ? "" : ", ") + n;
          _record_warning("Scene", "save", "File saved with test render settings: " + names);
        }
      } catch (const std::exception& e) {
        orvex_log::_err(std::string("test_render: pre-save put-back failed: ") + e.what());
      }
    }
    std::vector<std::string> failed;
    auto step = [&](const char* what, auto&& fn) {
      try {
        fn();
      } catch (const std::exception& e) {
        orvex_log::_err(std::string("batch_render_v2: pre-save restore failed: ") + e.what());
        failed.push_back(what);
      }
    };
    step("layers", [&] { orvex_visibility::restore_layers(snap_lay); });
    step("environment", [&] {
      if (!orvex_environment::restore_environment(snap_env)) throw orx::RuntimeError("environment not put back");
    });
    if (forced_rendhidden_off) step("Render Hidden", [&] { rt.set("rendHidden", true); });
    for (const auto& [index, name] : element_names)
      step("render element file names", [&] { rem.get("SetRenderElementFilename").call(index, name); });
    for (const auto& [prop, value] : vray_outputs)
      step("V-Ray outputs", [&] { rt.get("renderers").get("current").set(prop, value); });
    if (!failed.empty())
      _record_warning("Scene", "save", "File saved with the camera Recipe still applied", "ORX-RST-002");
    orvex_log::_dbg("batch_render_v2: file save during the batch (" + _save_target() + ") - saved without Recipe");
  } catch (...) {
  }
}

void Run::_after_save() noexcept {
  try {
    if (test) {
      try {
        _quality_apply();
        if (quick) orvex_renderer_corona::_quick_render_after_save();
      } catch (const std::exception& e) {
        orvex_log::_err(std::string("test_render: post-save draft re-apply failed: ") + e.what());
      }
    }
    if (!rendering_handle) return;
    try {
      const std::int64_t h = *rendering_handle;
      orvex_environment::apply_env_override(h);
      orvex_visibility::apply_vis_override(h);
      if (forced_rendhidden_off) rt.set("rendHidden", false);
      if (!rendering_fname.empty() && (!element_names.empty() || !vray_outputs.empty())) _element_targets(rendering_fname);
      orvex_log::_dbg("batch_render_v2: camera state put back after a save (" + _save_target() + ")");
    } catch (const std::exception& e) {
      orvex_log::_err(std::string("batch_render_v2: post-save re-apply failed: ") + e.what());
    }
  } catch (...) {
  }
}

void Run::_scene_leaving() noexcept {
  scene_gone = true;
  BATCH_STATE_().cancel = true;
}

namespace {

// The extension of the file name part, with its dot; empty when there is none.
std::string ext_of(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == (slash == std::string::npos ? 0 : slash + 1))
    return "";
  return path.substr(dot);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Run::_element_targets(const std::string& fname) {
  const std::string ext_main = ext_of(fname);
  const std::string base = fname.substr(0, fname.size() - ext_main.size());
  std::vector<std::pair<std::string, std::string>> out;
  if (test) {
    for (const auto& [index, name] : element_names) rem.get("SetRenderElementFilename").call(index, "");
    return out;
  }
  for (const auto& [index, name] : element_names) {
    std::string ext = ext_of(name);
    if (ext.empty()) ext = ext_main;
    std::string label;
    try {
      label = rem.get("GetRenderElement").call(index).get("elementName").text();
    } catch (const std::exception&) {
      label = "element" + std::to_string(index);
    }
    const std::string file = base + "_" + _sanitize_filename(label) + ext;
    rem.get("SetRenderElementFilename").call(index, file);
    out.emplace_back(label, file);
  }
  for (const auto& [prop, value] : vray_outputs) {
    std::string ext = ext_of(value);
    if (ext.empty()) ext = ext_main;
    const bool raw = prop == "output_rawFileName";
    const std::string file = raw ? base + "_raw" + ext : base + ext;
    rt.get("renderers").get("current").set(prop, file);
    if (raw) out.emplace_back("V-Ray raw", file);
  }
  return out;
}

bool _vray_lightmix_element(const HostValue& rem) {
  try {
    if (rem.is_none()) return false;
    const HostValue active = rem.get("GetElementsActive").call();
    if (!(active.is_bool() && active.as_bool())) return false;
    if (orvex_environment::detect_renderer() != "vray") return false;
    const std::int64_t n = rem.get("NumRenderElements").call().as_int();
    for (std::int64_t i = 0; i < n; ++i) {
      const HostValue e = rem.get("GetRenderElement").call(i);
      if (e.is_none()) continue;
      std::string cls = rt.call("classOf", e).text();
      for (char& c : cls) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (cls.find("lightmix") != std::string::npos) return true;
    }
    return false;
  } catch (const std::exception& e) {
    orvex_log::_dbg(std::string("test_render: LightMix element check failed: ") + e.what());
    return false;
  }
}

}  // namespace orvex_batch
