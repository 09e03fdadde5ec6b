// Schema constants that need storage, the patterns of the record, and the module's load step.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_loader.h"
#include "core/orx_text.h"
#include "foundation/orvex_appdata.h"
#include "foundation/orvex_log.h"
#include "foundation/orvex_runtime.h"

#include <array>
#include <memory>

namespace orvex_aiproject {

const Names<22> RESERVED_{"con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
                          "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

const Names<34> NAME_BREAK_WORDS{
    "của", "với", "và",   "trên",    "qua",     "từ",     "ở",      "chiếu", "đổ",   "rọi",  "xuyên", "tạo",
    "làm", "cho", "khi",  "lúc",     "theo",    "vào",    "nhưng",  "có",    "of",   "with", "and",   "through",
    "from", "on", "in",   "at",      "casting", "falling", "across", "into",  "over", "for"};

const Names<60> NAME_COMPOUNDS{
    "ho phach",    "hoang hon",  "binh minh",  "am ap",      "am cung",    "diu nhe",    "diu dang",
    "ruc ro",      "mat troi",   "ban ngay",   "ban dem",    "buoi sang",  "buoi trua",  "buoi chieu",
    "buoi toi",    "anh sang",   "cua so",     "chang vang", "lung linh",  "huyen ao",   "tu nhien",
    "khuech tan",  "trung tinh", "trong lanh", "nhe nhang",  "mo ao",      "u am",       "vang cam",
    "chieu ta",    "chieu muon", "gio vang",   "hoang kim",  "thien nhien", "lap lanh",  "long lanh",
    "ruc vang",    "nhat nhoa",  "toi gian",   "hien dai",   "co dien",    "sang trong", "tinh te",
    "mem mai",     "mat me",     "sau lang",   "tram am",    "phong ngu",  "phong khach", "nha bep",
    "ve sinh",     "ban cong",   "san vuon",   "ngoai that", "noi that",   "go soi",     "cam thach",
    "op lat",      "trang nha",  "vang am",    "kinh mo"};

namespace detail {

namespace {
// Lower-case hex digits by byte: one look-up per character, since ray sight keys (up to 50,000
// per project, two signatures each) go through here on every clean.
constexpr std::array<bool, 256> HEX_DIGITS = [] {
  std::array<bool, 256> t{};
  for (char c = '0'; c <= '9'; ++c) t[static_cast<unsigned char>(c)] = true;
  for (char c = 'a'; c <= 'f'; ++c) t[static_cast<unsigned char>(c)] = true;
  return t;
}();
bool all_hex(std::string_view s) noexcept {
  for (const char c : s)
    if (!HEX_DIGITS[static_cast<unsigned char>(c)]) return false;
  return true;
}
}  // namespace

bool is_hex(std::string_view s) noexcept { return !s.empty() && all_hex(s); }
bool is_sig(std::string_view s) noexcept { return s.size() >= 8 && s.size() <= 64 && all_hex(s); }
bool is_move_id(std::string_view s) noexcept { return s.size() == 10 && all_hex(s); }
bool is_sig_pair(std::string_view s) noexcept {
  // One pass: hex digits up to the bar, then hex digits to the end, each run 8 to 64 long.
  std::size_t i = 0;
  while (i < s.size() && HEX_DIGITS[static_cast<unsigned char>(s[i])]) ++i;
  if (i < 8 || i > 64 || i == s.size() || s[i] != '|') return false;
  const std::size_t second = s.size() - i - 1;
  return second >= 8 && second <= 64 && all_hex(s.substr(i + 1));
}
bool is_variant_id(std::string_view s) noexcept {
  if (s.empty() || s.size() > 16) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}
bool is_bad_name_char(char32_t c) noexcept {
  switch (c) {
    case U'<': case U'>': case U':': case U'"': case U'/': case U'\\': case U'|': case U'?': case U'*':
      return true;
    default:
      return c <= 0x1F;
  }
}

}  // namespace detail

bool TextPattern::operator()(const Json& v) const noexcept {
  return v.is_string() && fullmatch(*v.get_ptr<const Json::string_t*>());
}

bool CharPattern::search(std::string_view s) const noexcept {
  for (std::size_t i = 0; i < s.size();)
    if (matches(orx::next_cp(s, i))) return true;
  return false;
}

const Json& field(const Json& record, std::string_view key) {
  static const Json* const null_value = new Json();
  if (!record.is_object()) return *null_value;
  const auto& members = *record.get_ptr<const Json::object_t*>();
  const auto it = members.find(key);
  return it == members.end() ? *null_value : it->second;
}

Json* member_of(Json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  auto& members = *record.get_ptr<Json::object_t*>();
  const auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
}

Json record_with_room(std::size_t n) {
  Json r = Json::object();
  r.get_ptr<Json::object_t*>()->reserve(n);
  return r;
}

bool is_reserved_name(std::string_view name) {
  if (name.size() > 8) return false;  // no device name is longer, whatever its case
  return one_of(orx::py_lower(name), RESERVED_);
}

// ---- load step ------------------------------------------------------------------------

namespace {

struct State {
  bool has_max = false;
};

State* load_state() {
  // The foundation's names first: the runtime proxy and its flag, the log, and the
  // per-camera prompt helpers (constants and functions of orvex_appdata, bound at link time).
  auto s = std::make_unique<State>();
  s->has_max = orvex_runtime::HAS_MAX();
  orvex_log::load();
  static_assert(std::string_view(orvex_appdata::AI_PROMPT_KEY) == "ai_prompt");
  static_assert(std::string_view(orvex_appdata::PROMPT_COPIED) == "duplicated");
  // Then the tables. The constants, patterns and fixed tables of this module are built at
  // compile time. Tables made from other tables are built here, each right after its
  // sources and in this order: the room patterns from the room words, the element patterns
  // from the material elements, the syllable set from the name bases and qualifiers, the
  // floor-kind patterns from the floor kinds.
  return s.release();
}

State& st() { return orx::loader::state<State>("orvex_aiproject", &load_state); }

}  // namespace

void load() { st(); }
bool HAS_MAX() { return st().has_max; }

}  // namespace orvex_aiproject
