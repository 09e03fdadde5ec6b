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

namespace {

// `movable`, when given, is `raw` itself, whose long texts are taken over when already clean.
std::optional<Json> clean_version(const Json& raw, Json* movable) {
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
  auto text = [&](const char* key, std::size_t limit) {
    Json* own = movable ? member_of(*movable, key) : nullptr;
    return own ? take_text(std::move(*own), limit) : _text(field(raw, key), limit);
  };
  // Everything is read before the record is built: a handed-over record gives its own storage
  // to the result.
  const Json& stored_maker = field(raw, "maker");
  const Json& stored_source = field(raw, "source");
  Json maker = text_one_of(stored_maker, MAKERS) ? stored_maker : Json("manual");
  Json source = text_one_of(stored_source, SOURCES) ? stored_source : Json("");
  std::string src = image_name_of(field(raw, "src"));
  std::string prompt = text("prompt", PROMPT_MAX);
  std::string note = text("note", NOTE_MAX);
  std::string likes = text("likes", NOTE_MAX);
  const long long at = _int(field(raw, "at"), 0);
  const long long sent_at = _int(field(raw, "sent_at"), 0);
  const bool client = orx::truthy(field(raw, "client"));
  const bool render = field(raw, "render") == true;
  const bool doubt = field(raw, "doubt") == true;
  Json* stored_desc = movable ? member_of(*movable, "desc") : nullptr;
  Json desc = stored_desc ? _clean_version_desc(std::move(*stored_desc)) : _clean_version_desc(field(raw, "desc"));
  // Each of these cleaners gives the empty record for a value that is not a record.
  std::vector<std::pair<const char*, Json>> extra;
  if (const Json& flow = field(raw, "flow"); flow.is_object())
    if (Json c = clean_timeline(flow); !c.empty()) extra.emplace_back("flow", std::move(c));
  if (const Json& big = field(raw, "big"); big.is_object())
    if (Json c = _clean_big(big); !c.empty()) extra.emplace_back("big", std::move(c));
  if (const Json& match = field(raw, "match"); match.is_object())
    if (Json c = _clean_match(match); !c.empty()) extra.emplace_back("match", std::move(c));
  if (const Json& edit = field(raw, "edit"); edit.is_object())
    if (Json c = clean_edit(edit); !c.empty()) extra.emplace_back("edit", std::move(c));

  Json out;
  if (movable) {
    out = std::move(*movable);
    out.get_ptr<Json::object_t*>()->clear();  // keeps its storage
  } else {
    out = record_with_room(19);
  }
  out["v"] = v;
  out["file"] = file;
  out["src"] = std::move(src);
  out["prompt"] = std::move(prompt);
  out["source"] = std::move(source);
  out["maker"] = std::move(maker);
  out["at"] = at;
  out["note"] = std::move(note);
  out["likes"] = std::move(likes);
  out["sent_at"] = sent_at;
  out["client"] = client;
  out["refs"] = std::move(refs);
  out["render"] = render;
  out["desc"] = std::move(desc);
  if (doubt) out["doubt"] = true;
  for (auto& [key, value] : extra) out[key] = std::move(value);
  return out;
}

}  // namespace

std::optional<Json> _clean_version(const Json& raw) { return clean_version(raw, nullptr); }
std::optional<Json> _clean_version(Json&& raw) { return clean_version(raw, &raw); }

}  // namespace orvex_aiproject
