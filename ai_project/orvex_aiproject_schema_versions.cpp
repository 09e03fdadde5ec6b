// Image versions of a camera, their colour-matched and upscaled copies, and the cleaners of
// the timeline and edit records that the modules owning them install.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <array>
#include <mutex>
#include <string_view>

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

// The members a version reads, in the order of their names.
enum Member : unsigned char {
  kAt, kBig, kClient, kDesc, kDoubt, kEdit, kFile, kFlow, kLikes, kMaker,
  kMatch, kNote, kPrompt, kRefs, kRender, kSentAt, kSource, kSrc, kV, kMembers
};
constexpr std::string_view kMemberNames[kMembers] = {"at",    "big",   "client", "desc",    "doubt",  "edit", "file",
                                                     "flow",  "likes", "maker",  "match",   "note",   "prompt",
                                                     "refs",  "render", "sent_at", "source", "src",    "v"};

// For each lower-case first letter, the members whose names start with it (first, end).
struct Span {
  unsigned char first = 0, end = 0;
};
constexpr auto kByLetter = [] {
  std::array<Span, 26> t{};
  for (unsigned char i = 0; i < kMembers; ++i) {
    Span& s = t[static_cast<std::size_t>(kMemberNames[i][0] - 'a')];
    if (s.end == 0) s.first = i;
    s.end = static_cast<unsigned char>(i + 1);
  }
  return t;
}();
static_assert([] {
  for (std::size_t i = 1; i < kMembers; ++i)
    if (kMemberNames[i] <= kMemberNames[i - 1]) return false;
  return true;
}());

// The stored members of a version, found in one pass over its record rather than one look-up
// each (a project near the size cap holds thousands of versions).
class Members {
 public:
  explicit Members(const Json& raw) {
    found_.fill(nullptr);
    if (!raw.is_object()) return;
    for (const auto& [key, value] : *raw.get_ptr<const Json::object_t*>()) {
      if (key.empty() || key[0] < 'a' || key[0] > 'z') continue;
      const Span s = kByLetter[static_cast<std::size_t>(key[0] - 'a')];
      for (unsigned char k = s.first; k < s.end; ++k)
        if (key == kMemberNames[k]) {
          found_[k] = &value;
          break;
        }
    }
  }
  const Json& operator[](Member m) const {
    static const Json absent;
    return found_[m] ? *found_[m] : absent;
  }
  // The member itself, to be taken over, in a record handed over to the cleaner (`movable`,
  // the record these members were found in, which is not const then).
  Json* own(Member m, Json* movable) const {
    return movable && found_[m] ? const_cast<Json*>(found_[m]) : nullptr;
  }

 private:
  std::array<const Json*, kMembers> found_;
};

// `movable`, when given, is `raw` itself, whose long texts are taken over when already clean.
std::optional<Json> clean_version(const Json& raw, Json* movable) {
  if (!raw.is_object()) return std::nullopt;
  const Members in(raw);
  const long long v = _int(in[kV], 0, 1, VERSION_MAX);
  const std::string file = image_file(in[kFile]);
  if (v == 0 || file.empty()) return std::nullopt;
  Json refs = Json::array();
  if (const Json& stored = in[kRefs]; stored.is_array()) {
    for (const Json& entry : stored) {
      if (refs.size() >= 10) break;
      if (!entry.is_object()) continue;
      const std::string cam = _hex_id(field(entry, "cam"), CAMERA_ID_LEN);
      const long long rv = _int(field(entry, "v"), 0, 1, VERSION_MAX);
      if (cam.empty() || rv == 0) continue;
      Json r = Json::object();
      orx::append_new(r, "cam", cam);
      orx::append_new(r, "v", rv);
      refs.push_back(std::move(r));
    }
  }
  auto text = [&](Member key, std::size_t limit) {
    Json* own = in.own(key, movable);
    return own ? take_text(std::move(*own), limit) : _text(in[key], limit);
  };
  // Everything is read before the record is built: a handed-over record gives its own storage
  // to the result.
  const Json& stored_maker = in[kMaker];
  const Json& stored_source = in[kSource];
  Json maker = text_one_of(stored_maker, MAKERS) ? stored_maker : Json("manual");
  Json source = text_one_of(stored_source, SOURCES) ? stored_source : Json("");
  std::string src = image_name_of(in[kSrc]);
  std::string prompt = text(kPrompt, PROMPT_MAX);
  std::string note = text(kNote, NOTE_MAX);
  std::string likes = text(kLikes, NOTE_MAX);
  const long long at = _int(in[kAt], 0);
  const long long sent_at = _int(in[kSentAt], 0);
  const bool client = orx::truthy(in[kClient]);
  const bool render = in[kRender] == true;
  const bool doubt = in[kDoubt] == true;
  Json* stored_desc = in.own(kDesc, movable);
  Json desc = stored_desc ? _clean_version_desc(std::move(*stored_desc)) : _clean_version_desc(in[kDesc]);
  // Each of these cleaners gives the empty record for a value that is not a record.
  std::vector<std::pair<const char*, Json>> extra;
  if (const Json& flow = in[kFlow]; flow.is_object())
    if (Json c = clean_timeline(flow); !c.empty()) extra.emplace_back("flow", std::move(c));
  if (const Json& big = in[kBig]; big.is_object())
    if (Json c = _clean_big(big); !c.empty()) extra.emplace_back("big", std::move(c));
  if (const Json& match = in[kMatch]; match.is_object())
    if (Json c = _clean_match(match); !c.empty()) extra.emplace_back("match", std::move(c));
  if (const Json& edit = in[kEdit]; edit.is_object())
    if (Json c = clean_edit(edit); !c.empty()) extra.emplace_back("edit", std::move(c));

  Json out;
  if (movable) {
    out = std::move(*movable);
    out.get_ptr<Json::object_t*>()->clear();  // keeps its storage
  } else {
    out = record_with_room(19);
  }
  // Every key is new to the record being built.
  orx::append_new(out, "v", v);
  orx::append_new(out, "file", file);
  orx::append_new(out, "src", std::move(src));
  orx::append_new(out, "prompt", std::move(prompt));
  orx::append_new(out, "source", std::move(source));
  orx::append_new(out, "maker", std::move(maker));
  orx::append_new(out, "at", at);
  orx::append_new(out, "note", std::move(note));
  orx::append_new(out, "likes", std::move(likes));
  orx::append_new(out, "sent_at", sent_at);
  orx::append_new(out, "client", client);
  orx::append_new(out, "refs", std::move(refs));
  orx::append_new(out, "render", render);
  orx::append_new(out, "desc", std::move(desc));
  if (doubt) orx::append_new(out, "doubt", true);
  for (auto& [key, value] : extra) orx::append_new(out, key, std::move(value));
  return out;
}

}  // namespace

std::optional<Json> _clean_version(const Json& raw) { return clean_version(raw, nullptr); }
std::optional<Json> _clean_version(Json&& raw) { return clean_version(raw, &raw); }

}  // namespace orvex_aiproject
