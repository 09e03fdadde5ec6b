// Output file names: safe stems, the allowed formats, one unique path per camera, planned files
// that already exist, and the size rule of test renders.
#include "scene/orvex_batch.h"

#include "core/orx_text.h"
#include "foundation/orvex_core.h"
#include "platform/orx_platform_disk.h"
#include "scene/orvex_camera.h"

#include <cmath>
#include <filesystem>
#include <unordered_set>

namespace orvex_batch {

namespace {

bool forbidden(char c) {
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
    default: return false;
  }
}

void rstrip_dots_spaces(std::string& s) {
  while (!s.empty() && (s.back() == '.' || s.back() == ' ')) s.pop_back();
}

// The longest prefix of `s` of at most `bytes` bytes that ends on a character boundary.
std::string utf8_prefix(const std::string& s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  std::size_t i = 0, end = 0;
  while (i < s.size()) {
    std::size_t j = i;
    orx::next_cp(s, j);
    if (j > bytes) break;
    end = i = j;
  }
  return s.substr(0, end);
}

std::string name_of(const Json& cam) {
  const Json n = orx::get(cam, "name");
  return n.is_null() ? std::string() : (n.is_string() ? n.get<std::string>() : orx::text_of(n));
}

bool marked(const Json& cam) {
  const Json c = orx::get(cam, "checked", true);
  return orx::truthy(c);
}

PlanKey handle_of(const Json& cam) {
  const Json h = orx::get(cam, "handle");
  if (h.is_null()) return std::nullopt;
  if (auto v = orx::py_int(h)) return *v;
  return std::nullopt;
}

}  // namespace

std::string _sanitize_filename(const Json& name) {
  const std::string text = name.is_string() ? name.get<std::string>() : orx::text_of(name);
  std::string out;
  bool in_run = false;
  for (char c : text) {
    if (forbidden(c)) {
      if (!in_run) out += '_';
      in_run = true;
    } else {
      out += c;
      in_run = false;
    }
  }
  out = orx::py_strip(out);
  rstrip_dots_spaces(out);
  if (out.empty()) return "camera";
  std::string head = out.substr(0, out.find('.'));
  for (char& c : head)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (WINDOWS_RESERVED_.count(head)) out = "_" + out;
  return out;
}

std::string _normalize_batch_format(const Json& out_format) {
  if (!orx::truthy(out_format)) return "";
  std::string f = orx::py_lower(orx::py_strip(out_format.is_string() ? out_format.get<std::string>() : orx::text_of(out_format)));
  const auto first = f.find_first_not_of('.');
  f = first == std::string::npos ? std::string() : f.substr(first);
  return BATCH_FORMATS_.count(f) ? f : "";
}

OutputPlan _build_batch_output_plan(const Json& cams, const std::string& out_path, const std::string& fmt,
                                    bool use_subfolder) {
  OutputPlan out;
  std::unordered_set<std::string> used;
  if (!cams.is_array()) return out;
  for (const Json& cam : cams) {
    const std::string name = name_of(cam);
    const PlanKey handle = handle_of(cam);
    const Json handle_json = orx::get(cam, "handle");
    const std::string sanitized = _sanitize_filename(orx::get(cam, "name").is_null() ? Json("camera") : orx::get(cam, "name"));
    // Room for the longest suffix this plan can add ("__h" + a 64-bit handle + "_" + up to six
    // digits of n) and the extension, so every form of the stem stays a valid file name and
    // cameras of one name share one cut.
    const std::string handle_text = handle_json.is_null() ? std::string() : orx::text_of(handle_json);
    const std::size_t reserve = 3 + 20 + 1 + 6 + 1 + fmt.size();
    std::string base = sanitized;
    if (base.size() + reserve > MAX_FILE_NAME_BYTES) {
      base = utf8_prefix(base, MAX_FILE_NAME_BYTES > reserve ? MAX_FILE_NAME_BYTES - reserve : 1);
      rstrip_dots_spaces(base);
      if (base.empty()) base = "camera";
    }
    std::string stem = base;
    for (long long n = 0;; ++n) {
      if (n == 1) stem = base + "__h" + (handle_json.is_null() ? std::to_string(n) : handle_text);
      else if (n >= 2)
        stem = base + "__h" + (handle_json.is_null() ? std::to_string(n) : handle_text) + "_" + std::to_string(n);
      const std::string folder = use_subfolder ? orx::platform::join_path(out_path, stem) : out_path;
      const std::string path = orx::platform::join_path(folder, stem + "." + fmt);
      const std::string key = orx::py_casefold(orx::platform::norm_path(path));
      if (used.count(key)) continue;
      if (stem != sanitized) out.renames.push_back(Json::object({{"camera", name}, {"from", sanitized}, {"to", stem}}));
      used.insert(key);
      out.plan[handle] = path;
      break;
    }
  }
  return out;
}

Json batch_output_conflicts(const Json& out_path, const Json& out_format, bool use_subfolder, const Json& cameras) {
  Json conflicts = Json::array();
  const std::string fmt = _normalize_batch_format(out_format);
  if (!orx::truthy(out_path)) return conflicts;
  const std::string folder = out_path.is_string() ? out_path.get<std::string>() : orx::text_of(out_path);
  if (orx::py_strip(folder).empty() || fmt.empty()) return conflicts;
  const Json all = cameras.is_null() ? orvex_camera::get_scene_cameras() : cameras;
  Json chosen = Json::array();
  for (const Json& c : all)
    if (marked(c)) chosen.push_back(c);
  const OutputPlan plan = _build_batch_output_plan(chosen, folder, fmt, use_subfolder);
  for (const Json& c : chosen) {
    auto it = plan.plan.find(handle_of(c));
    if (it == plan.plan.end() || it->second.empty()) continue;
    if (std::filesystem::exists(std::filesystem::path(it->second)))
      conflicts.push_back(Json::object({{"camera", name_of(c)}, {"path", it->second}}));
  }
  return conflicts;
}

std::pair<long long, long long> _fit_long_edge(double width, double height, double long_edge) {
  const long long w = std::max<long long>(1, static_cast<long long>(std::trunc(width)));
  const long long h = std::max<long long>(1, static_cast<long long>(std::trunc(height)));
  const double scale = std::min(1.0, long_edge / static_cast<double>(std::max(w, h)));
  // nearbyint rounds an exact half to the even neighbour (the default rounding mode).
  auto side = [&](long long s) {
    return std::max<long long>(2, 2 * static_cast<long long>(std::nearbyint(static_cast<double>(s) * scale / 2.0)));
  };
  return {side(w), side(h)};
}

}  // namespace orvex_batch
