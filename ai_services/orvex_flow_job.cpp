// The job file a Render AI or edit job is handed to the bridge in, and the host option
// file through which a few user choices reach the bridge side.
#include "ai_services/orvex_flow.h"

#include "core/orx_error.h"
#include "core/orx_text.h"
#include "foundation/orvex_log.h"
#include "platform/orx_platform_clock.h"

#include <cerrno>
#include <cstdio>

namespace orvex_flow {
namespace {

// The framed frame as the job file keeps it; a frame without its parts is the caller's error.
Json frame_copy(const Json& frame) {
  for (const char* key : {"ratio", "box", "pad"})
    if (!frame.contains(key)) throw orx::KeyError(std::string("'") + key + "'");
  const Json& box = frame["box"];
  const Json& pad = frame["pad"];
  if (!box.is_array() || !pad.is_array()) throw orx::TypeError("frame box and pad must be lists");
  Json out = Json::object();
  out["ratio"] = orx::text_of(frame["ratio"]);
  Json b = Json::array();
  for (const auto& v : box) {
    auto f = orx::py_float(v);
    if (!f || v.is_string()) throw orx::TypeError("frame box holds a value that is no number");
    b.push_back(*f);
  }
  out["box"] = b;
  Json p = Json::array();
  for (const auto& v : pad) {
    auto i = v.is_string() ? std::nullopt : orx::py_int(v);
    if (!i) throw orx::TypeError("frame pad holds a value that is no number");
    p.push_back(*i);
  }
  out["pad"] = p;
  const Json fill = orx::get(frame, "fill");
  if (orx::truthy(fill)) out["fill"] = orx::text_of(fill);
  return out;
}

std::string text_of_entry(const Json& v) {
  if (v.is_null()) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

}  // namespace

std::optional<Json> write_job(const std::string& job_id, const Json& project, const Json& camera, const Json& prompt,
                              const Json& images, const JobArgs& args) {
  std::vector<std::string> variants;
  if (args.variants.is_array()) {
    for (const auto& v : args.variants) {
      if (static_cast<long long>(variants.size()) >= VARIANTS_MAX) break;
      std::string t = text_of_entry(v);
      if (!orx::is_blank(t)) variants.push_back(std::move(t));
    }
  }
  // Conversions that fail reach the caller before anything is written.
  long long count = 0;
  if (!variants.empty()) {
    count = static_cast<long long>(variants.size());
  } else if (!orx::truthy(args.count)) {
    count = COUNT;
  } else {
    auto c = orx::py_int(args.count);
    if (!c) throw orx::ValueError("invalid count for a job: " + orx::text_of(args.count));
    count = *c;
  }
  const bool with_frame = framed(args.frame);
  const Json frame = with_frame ? frame_copy(args.frame) : Json();

  Json rec = Json::object();
  rec["id"] = job_id;
  rec["created"] = args.now.value_or(orx::platform::wall_now());
  rec["engine"] = _engine(args.engine);
  rec["project_key"] = text_form_(project);
  Json cam = Json::object();
  cam["id"] = text_form_(orx::get(camera, "id"));
  cam["name"] = text_form_(orx::get(camera, "name"));
  rec["camera"] = cam;
  rec["prompt"] = variants.empty() ? text_form_(prompt) : variants.front();
  Json paths = Json::array();
  if (images.is_array())
    for (const auto& im : images)
      if (orx::truthy(im)) paths.push_back(abspath_(text_of_entry(im)));
  rec["images"] = paths;
  rec["ratio"] = text_form_(args.ratio);
  rec["count"] = count;
  if (with_frame) rec["frame"] = frame;
  if (!variants.empty()) {
    rec["variants"] = variants;
    if (args.lights.is_array() && !args.lights.empty()) {
      Json lights = Json::array();
      for (const auto& l : args.lights) {
        if (lights.size() >= variants.size()) break;
        lights.push_back(text_of_entry(l));
      }
      rec["lights"] = lights;
    }
  }
  if (args.follow.is_array() && args.follow.size() >= 2) {
    if (auto v = orx::py_int(args.follow[1])) {
      Json f = Json::object();
      f["cam"] = text_of_entry(args.follow[0]);
      f["v"] = *v;
      rec["follow"] = f;
    }
  }
  if (args.own) rec["own"] = true;
  if (args.edit.is_object() && !args.edit.empty()) rec["edit"] = args.edit;

  try {
    if (!job_name_ok(job_id)) throw orx::ValueError("job id is no plain name: " + orx::py_repr(job_id));
    _write_json(_path("jobs", job_id + ".json"), rec);
  } catch (const std::exception& e) {
    _quiet("write_job", e);
    return std::nullopt;
  }
  return rec;
}

std::optional<Json> read_job(const std::string& job_id) {
  if (!job_name_ok(job_id)) return std::nullopt;
  Json rec = _read_json(_path("jobs", job_id + ".json"), nullptr);
  if (!rec.is_object()) return std::nullopt;
  const Json id = orx::get(rec, "id");
  if (!id.is_string() || id.get<std::string>() != job_id) return std::nullopt;
  return rec;
}

// ---- Host options ------------------------------------------------------------------------

Json host_option(const std::string& name, const Json& fallback) {
  const Json data = _read_json(_path(HOST_OPTIONS), nullptr);
  if (!data.is_object()) return fallback;
  auto it = data.find(name);
  return it == data.end() ? fallback : *it;
}

bool set_host_option(const std::string& name, const Json& value) {
  const std::string path = _path(HOST_OPTIONS);
  Json data = Json::object();
  bool damaged = false;
  try {
    auto [bytes, size] = read_tail_(path, READ_JSON_MAX_ + 1);
    if (size > READ_JSON_MAX_) throw orx::ValueError("host options file is larger than " + std::to_string(READ_JSON_MAX_));
    Json read = orx::loads(bytes);
    if (read.is_object())
      data = std::move(read);
    else
      damaged = true;
  } catch (const std::exception& e) {
    _quiet("_read_json", e, true);
    damaged = !orx::is_not_found_error(e);
  }
  try {
    if (damaged) {
      // A damaged file may still hold a choice the user made (bridge_auto off): keep it.
      const std::string aside =
          path + ".bad-" + orx::platform::local_text(orx::platform::wall_now(), "%Y%m%d_%H%M%S");
      if (std::rename(path.c_str(), aside.c_str()) != 0)
        throw orx::OSError(errno, "cannot move the damaged host options aside: '" + path + "'");
      orvex_log::_err("flow: damaged " + std::string(HOST_OPTIONS) + " moved aside as " + aside);
    }
    data[name] = value;
    _write_json(path, data);
  } catch (const std::exception& e) {
    _quiet("set_host_option", e);
    return false;
  }
  return true;
}

}  // namespace orvex_flow
