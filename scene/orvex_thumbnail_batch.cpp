// The quick export: viewport captures of the marked cameras into the batch's output plan.
#include "scene/orvex_thumbnail.h"

#include "core/orx_text.h"
#include "foundation/orvex_core.h"
#include "foundation/orvex_errors.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_batch.h"
#include "scene/orvex_camera.h"

#include <filesystem>

namespace orvex_thumbnail {

using orvex_runtime::HostValue;
using orvex_runtime::rt;
using orx::Json;

std::function<bool()>& ESC_STOP_ENTRY_() {
  static auto* entry = new std::function<bool()>(&_esc_stop);
  return *entry;
}

namespace {

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

Json issue(const std::string& code, const std::string& camera, const std::string& stage, const std::string& msg,
           const char* severity = "error") {
  orvex_errors::IssueArgs a;
  a.camera = camera;
  a.stage = stage;
  a.message = msg;
  a.severity = severity;
  return orvex_errors::make_issue(code, a);
}

void add_failed(Json& r, const std::string& name) {
  if (std::find(r["failed"].begin(), r["failed"].end(), Json(name)) == r["failed"].end()) r["failed"].push_back(name);
}

std::string joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += (out.empty() ? "" : "; ") + s;
  return out;
}

}  // namespace

Json batch_capture(const Json& out_path, const Json& out_format, bool use_subfolder, BatchCaptureFns fns) {
  Json r = {{"total", 0},          {"processed", 0},          {"done", 0},
            {"failed", Json::array()}, {"failed_details", Json::array()}, {"warnings", Json::array()},
            {"warning_details", Json::array()}, {"outputs", Json::object()}, {"scene_restore_ok", true},
            {"restore_errors", Json::array()}};
  if (!orvex_runtime::HAS_MAX()) {
    orvex_log::_dbg("Mock batch capture to " + text(out_path) + " format " + text(out_format) + " subfolder " +
                    (use_subfolder ? "True" : "False"));
    return r;
  }
  orvex_core::load();
  const bool scene_source = !fns.get_cameras_fn;
  if (!fns.get_cameras_fn) fns.get_cameras_fn = [] { return orvex_camera::get_scene_cameras(); };
  if (!fns.output_plan_fn)
    fns.output_plan_fn = [](const Json& c, const std::string& p, const std::string& f, bool s) {
      auto plan = orvex_batch::_build_batch_output_plan(c, p, f, s);
      return std::make_pair(std::move(plan.plan), std::move(plan.renames));
    };
  if (!fns.normalize_format_fn) fns.normalize_format_fn = [](const Json& f) { return orvex_batch::_normalize_batch_format(f); };
  if (!fns.capture_fn) fns.capture_fn = [](std::int64_t h, const std::string& p) { return capture_camera_viewport(h, p); };

  if (orx::py_strip(out_path.is_null() ? "" : text(out_path)).empty()) {
    orvex_log::_err("Batch capture aborted: output path is empty");
    r["failed"].push_back("Batch");
    r["failed_details"].push_back(issue("ORX-CAP-001", "Batch", "validation", "Output path is empty"));
    return r;
  }
  const std::string fmt = fns.normalize_format_fn(out_format);
  if (fmt.empty()) {
    const std::string shown = out_format.is_string() ? "'" + out_format.get<std::string>() + "'" : text(out_format);
    orvex_log::_err("Batch capture aborted: unsupported output format " + shown);
    r["failed"].push_back("Batch");
    r["failed_details"].push_back(issue("ORX-CAP-001", "Batch", "validation", "Unsupported output format: " + shown));
    return r;
  }
  Json scan = Json::array();
  try {
    Json cams = Json::array();
    for (const Json& c : fns.get_cameras_fn())
      if (orx::truthy(orx::get(c, "checked", true))) cams.push_back(c);
    if (scene_source) scan = orvex_camera::last_camera_scan_issues();
    r["total"] = static_cast<long long>(cams.size() + scan.size());
    for (const Json& s : scan) {
      const std::string name = text(orx::get(s, "camera", "Camera"));
      const Json err = orx::get(s, "error");
      r["failed"].push_back(name);
      r["failed_details"].push_back(issue("ORX-CAM-002", name, "camera_lookup",
                                          orx::truthy(err) ? text(err) : "Camera could not be read"));
    }
    if (cams.empty()) {
      r["processed"] = static_cast<long long>(scan.size());
      orvex_log::_dbg("No cameras found for batch capture.");
      return r;
    }
    auto [plan, renames] = fns.output_plan_fn(cams, text(out_path), fmt, use_subfolder);
    for (const Json& rn : renames) {
      const std::string m = "Output name collision resolved: " + text(rn["from"]) + " -> " + text(rn["to"]);
      r["warnings"].push_back(text(rn["camera"]) + " [output]: " + m);
      r["warning_details"].push_back(issue("ORX-OUT-001", text(rn["camera"]), "output", m, "warning"));
    }
    const long long count = static_cast<long long>(cams.size());
    for (long long p = 1; p <= count; ++p) {
      const Json& cam = cams[static_cast<std::size_t>(p - 1)];
      const Json hj = orx::get(cam, "handle");
      const std::string name = orx::get(cam, "name").is_null() ? text(hj) : text(orx::get(cam, "name"));
      bool stop = false;
      try {
        const auto handle = orx::py_int(hj);
        const HostValue node = handle ? rt.call("getAnimByHandle", *handle) : HostValue();
        if (node.is_none() || rt.call("isDeleted", node) == HostValue(true)) {
          add_failed(r, name);
          r["failed_details"].push_back(issue("ORX-CAM-001", name, "camera_lookup", "Camera node is unavailable"));
        } else {
          const std::string out_file = plan[handle];
          const auto parent = std::filesystem::path(out_file).parent_path();
          if (!parent.empty()) std::filesystem::create_directories(parent);
          _reset_capture_result();
          const bool ok = !fns.capture_fn(*handle, out_file).empty();
          const CaptureResult cap = capture_last_result();
          if (!cap.viewport_restore_ok) {
            add_failed(r, name);
            r["scene_restore_ok"] = false;
            const std::string m = cap.errors.empty() ? "Viewport restore failed" : joined(cap.errors);
            r["restore_errors"].push_back(m);
            r["failed_details"].push_back(issue("ORX-RST-004", name, "restore", m, "fatal"));
            stop = true;
          } else if (ok) {
            r["done"] = r["done"].get<long long>() + 1;
            r["outputs"][text(hj)] = out_file;
          } else {
            add_failed(r, name);
            const std::string m = joined(cap.errors);
            r["failed_details"].push_back(issue("ORX-CAP-002", name, "capture", m.empty() ? "Viewport capture returned no image" : m));
          }
        }
      } catch (const std::exception& e) {
        add_failed(r, name);
        r["failed_details"].push_back(issue("ORX-CAP-002", name, "capture", e.what()));
        stop = true;
        orvex_log::_err("ORX-CAP-002 Failed to capture camera " + name + ": " + e.what());
      }
      r["processed"] = p;
      if (fns.progress_cb) {
        try {
          fns.progress_cb(p, count, name);
        } catch (...) {
        }
      }
      if (stop) break;
      if (p < count) {
        const auto& esc = ESC_STOP_ENTRY_();
        if (esc && esc()) {
          r["cancelled"] = true;
          orvex_log::_dbg("Batch capture stopped with Esc after " + std::to_string(p) + "/" + std::to_string(count) + " cameras");
          break;
        }
      }
    }
    r["processed"] = r["processed"].get<long long>() + static_cast<long long>(scan.size());
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("ORX-CAP-002 Failed to batch capture: ") + e.what());
    r["failed"].push_back("Batch");
    r["failed_details"].push_back(issue("ORX-CAP-002", "Batch", "capture", e.what()));
  }
  return r;
}

}  // namespace orvex_thumbnail
