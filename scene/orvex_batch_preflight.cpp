// What to tell the user before a batch: problems of the marked cameras and of the output plan.
#include "scene/orvex_batch.h"

#include "core/orx_text.h"
#include "foundation/orvex_core.h"
#include "foundation/orvex_log.h"
#include "scene/orvex_camera.h"
#include "scene/orvex_environment.h"
#include "scene/orvex_renderer_corona.h"
#include "scene/orvex_visibility.h"

#include <algorithm>
#include <set>

namespace orvex_batch {

using orvex_runtime::HostValue;
using orvex_runtime::rt;

namespace {

Json issue(const std::string& camera, const char* type, const std::string& detail, const char* severity, const char* code) {
  return Json::object({{"camera", camera}, {"type", type}, {"detail", detail}, {"severity", severity}, {"code", code}});
}

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : orx::text_of(v); }

std::string joined(const std::vector<std::string>& v, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < v.size() && i < n; ++i) out += (i ? ", " : "") + v[i];
  return out;
}

}  // namespace

Json batch_preflight(const Json& out_path, const Json& out_format, bool use_subfolder) {
  orvex_core::load();
  Json issues = Json::array();
  if (!orvex_runtime::HAS_MAX()) return issues;
  try {
    std::set<std::string> layers;
    for (const auto& l : orvex_visibility::get_all_layers()) layers.insert(l);
    const Json cams = orvex_camera::get_scene_cameras();
    const Json scan = orvex_camera::last_camera_scan_issues();
    if (!scan.empty()) {
      Json names = Json::array();
      for (const Json& s : scan) names.push_back(orx::get(s, "camera", ""));
      issues.push_back(issue(_names_preview(names), "camera_unreadable", std::to_string(scan.size()), "warning", "ORX-CAM-002"));
    }
    std::vector<std::string> hide_cams;
    Json marked = Json::array();
    for (const Json& c : cams) {
      if (!orx::truthy(orx::get(c, "checked", true))) continue;
      marked.push_back(c);
      const std::string name = text(orx::get(c, "name", ""));
      Json data = orx::get(c, "_appdata");
      if (!data.is_object()) data = Json::object();
      if (orx::truthy(orx::get(data, "_appdata_corrupt"))) {
        const std::string code = orx::truthy(orx::get(data, "_appdata_error_code")) ? text(data["_appdata_error_code"]) : "ORX-DAT-001";
        issues.push_back(issue(name, "appdata_corrupt", code, "warning", "ORX-DAT-001"));
      }
      if (orx::truthy(orx::get(data, "env_override"))) {
        if (!orx::truthy(orx::get(data, "env_hdri_path")) && !orx::truthy(orx::get(data, "env_hdri_filename"))) {
          issues.push_back(issue(name, "hdri_not_set", "", "blocking", "ORX-ENV-001"));
        } else if (!orvex_environment::resolve_hdri_path(data)) {
          const std::string p = orx::truthy(orx::get(data, "env_hdri_path")) ? text(data["env_hdri_path"]) : "";
          const auto sep = p.find_last_of("/\\");
          issues.push_back(issue(name, "hdri_missing", sep == std::string::npos ? p : p.substr(sep + 1), "blocking", "ORX-ENV-001"));
        }
      }
      if (orx::truthy(orx::get(data, "vis_override"))) {
        hide_cams.push_back(name);
        std::set<std::string> missing;  // sorted by code point (UTF-8 byte order keeps it)
        try {
          const HostValue node = rt.call("getAnimByHandle", orx::get(c, "handle").get<std::int64_t>());
          if (node.is_none()) throw orx::RuntimeError("no node");
          for (const Json& m : orvex_visibility::missing_names(node, data)) missing.insert(text(m));
        } catch (const std::exception&) {
          missing.clear();
          for (const Json& l : orx::get(data, "hidden_layers", Json::array()))
            if (!layers.count(text(l))) missing.insert(text(l));
        }
        if (!missing.empty())
          issues.push_back(issue(name, "layers_missing", joined({missing.begin(), missing.end()}, 5), "warning", "ORX-VIS-002"));
      }
    }
    if (!hide_cams.empty()) {
      const HostValue hidden = rt.get("rendHidden");
      if (hidden.is_bool() && hidden.as_bool())
        issues.push_back(issue(joined(hide_cams, 3) + (hide_cams.size() > 3 ? "..." : ""), "rendhidden_on",
                               std::to_string(hide_cams.size()), "warning", "ORX-REN-001"));
    }
    if (!out_format.is_null() && _normalize_batch_format(out_format).empty())
      issues.push_back(issue("Batch", "output_format_invalid", orx::truthy(out_format) ? text(out_format) : "", "blocking", "ORX-BAT-002"));
    if (!out_path.is_null() && !orx::py_strip(text(out_path)).empty() && !out_format.is_null()) {
      const std::string fmt = _normalize_batch_format(out_format);
      if (!fmt.empty()) {
        const OutputPlan plan = _build_batch_output_plan(marked, text(out_path), fmt, use_subfolder);
        for (const Json& r : plan.renames)
          issues.push_back(issue(text(r["camera"]), "output_name_collision", text(r["from"]) + " -> " + text(r["to"]),
                                 "warning", "ORX-OUT-001"));
        const Json conflicts = batch_output_conflicts(text(out_path), fmt, use_subfolder, cams);
        if (!conflicts.empty()) {
          Json names = Json::array();
          for (const Json& c : conflicts) names.push_back(c["camera"]);
          issues.push_back(issue(_names_preview(names), "output_exists", std::to_string(conflicts.size()), "warning", "ORX-OUT-002"));
        }
      }
    }
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("batch_preflight failed: ") + e.what());
  }
  try {
    if (orvex_renderer_corona::vfb_regions_on(rt.get("renderers").get("current")))
      issues.push_back(issue("Corona", "corona_region", "", "warning", "ORX-REN-001"));
  } catch (const std::exception& e) {
    orvex_log::_err(std::string("batch_preflight region check failed: ") + e.what());
  }
  return issues;
}

}  // namespace orvex_batch
