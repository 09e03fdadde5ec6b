// Image versions of a camera, their colour-matched and upscaled copies, and the cleaners of
// the timeline and edit records that the modules owning them install.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <mutex>

namespace orvex_aiproject {
namespace {

constexpr std::size_t FILE_NAME_MAX = 160;

struct Cleaners {
  std::mutex mu;
  RecordCleaner timeline, edit;
};

Cleaners& cleaners() {
  static Cleaners* c = new Cleaners();
  return *c;
}

Json record_or_empty(const Json& raw) { return raw.is_object() ? raw : Json::object(); }

Json run(RecordCleaner Cleaners::*which, const Json& raw) {
  RecordCleaner fn;
  {
    Cleaners& c = cleaners();
    std::lock_guard lock(c.mu);
    fn = c.*which;
  }
  return fn ? fn(raw) : record_or_empty(raw);
}

}  // namespace

void set_timeline_cleaner(RecordCleaner fn) {
  Cleaners& c = cleaners();
  std::lock_guard lock(c.mu);
  c.timeline = std::move(fn);
}

void set_edit_cleaner(RecordCleaner fn) {
  Cleaners& c = cleaners();
  std::lock_guard lock(c.mu);
  c.edit = std::move(fn);
}

Json clean_timeline(const Json& raw) { return run(&Cleaners::timeline, raw); }
Json clean_edit(const Json& raw) { return run(&Cleaners::edit, raw); }

std::size_t extension_start(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || name.find_first_not_of('.') >= dot) return std::string_view::npos;
  return dot;
}

std::string extension_of(std::string_view name) {
  const std::size_t at = extension_start(name);
  return at == std::string_view::npos ? "" : orx::py_lower(name.substr(at));
}

bool is_image_name(std::string_view name) { return !name.empty() && one_of(extension_of(name), IMAGE_EXTS); }

std::string image_name_of(const Json& value) {
  std::string name = file_name_of(text_or_empty(value));
  return orx::cp_len(name) > FILE_NAME_MAX ? orx::cp_left(name, FILE_NAME_MAX) : name;
}

namespace {
// A valid image file name from a stored text, or "".
std::string image_file(const Json& value) {
  if (!value.is_string()) return "";
  std::string name = image_name_of(value);
  return is_image_name(name) ? name : "";
}
}  // namespace

Json _clean_match(const Json& raw) {
  if (!raw.is_object()) return Json::object();
  const std::string file = image_file(field(raw, "file"));
  const std::string cam = _hex_id(field(raw, "cam"), CAMERA_ID_LEN);
  const long long v = _int(field(raw, "v"), 0, 1, VERSION_MAX);
  if (file.empty() || cam.empty() || v == 0) return Json::object();
  Json m = Json::object();
  m["file"] = file;
  m["cam"] = cam;
  m["v"] = v;
  return m;
}

Json _clean_big(const Json& raw) {
  Json out = Json::object();
  if (!raw.is_object()) return out;
  for (std::string_view size : BIG_SIZES)
    if (std::string name = image_file(field(raw, size)); !name.empty()) out[std::string(size)] = name;
  return out;
}

std::optional<Json> _clean_version(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  const long long v = _int(field(raw, "v"), 0, 1, VERSION_MAX);
  const std::string file = image_file(field(raw, "file"));
  if (v == 0 || file.empty()) return std::nullopt;
  Json refs = Json::array();
  if (const Json& stored = field(raw, "refs"); stored.is_array()) {
    for (const Json& entry : stored) {
      if (refs.size() >= 10) break;
      if (!entry.is_object()) continue;
      const std::string cam = _hex_id(field(entry, "cam"), CAMERA_ID_LEN);
      const long long rv = _int(field(entry, "v"), 0, 1, VERSION_MAX);
      if (cam.empty() || rv == 0) continue;
      Json r = Json::object();
      r["cam"] = cam;
      r["v"] = rv;
      refs.push_back(std::move(r));
    }
  }
  const Json& maker = field(raw, "maker");
  const Json& source = field(raw, "source");
  Json out = record_with_room(19);
  out["v"] = v;
  out["file"] = file;
  out["src"] = image_name_of(field(raw, "src"));
  out["prompt"] = _text(field(raw, "prompt"), PROMPT_MAX);
  out["source"] = text_one_of(source, SOURCES) ? source : Json("");
  out["maker"] = text_one_of(maker, MAKERS) ? maker : Json("manual");
  out["at"] = _int(field(raw, "at"), 0);
  out["note"] = _text(field(raw, "note"), NOTE_MAX);
  out["likes"] = _text(field(raw, "likes"), NOTE_MAX);
  out["sent_at"] = _int(field(raw, "sent_at"), 0);
  out["client"] = orx::truthy(field(raw, "client"));
  out["refs"] = std::move(refs);
  out["render"] = field(raw, "render") == true;
  out["desc"] = _clean_version_desc(field(raw, "desc"));
  if (field(raw, "doubt") == true) out["doubt"] = true;
  // Each of these cleaners gives the empty record for a value that is not a record.
  if (const Json& flow = field(raw, "flow"); flow.is_object())
    if (Json c = clean_timeline(flow); !c.empty()) out["flow"] = std::move(c);
  if (const Json& big = field(raw, "big"); big.is_object())
    if (Json c = _clean_big(big); !c.empty()) out["big"] = std::move(c);
  if (const Json& match = field(raw, "match"); match.is_object())
    if (Json c = _clean_match(match); !c.empty()) out["match"] = std::move(c);
  if (const Json& edit = field(raw, "edit"); edit.is_object())
    if (Json c = clean_edit(edit); !c.empty()) out["edit"] = std::move(c);
  return out;
}

}  // namespace orvex_aiproject
