// View kinds of cameras, light variant sentences, brief values, reference texts and the
// removal of an echoed field label.
#include "ai_project/orvex_aiproject.h"

#include "ai_project/orvex_aiexamples.h"

#include "core/orx_text.h"

#include <QString>
#include <unicode/uchar.h>

namespace orvex_aiproject {

const std::array<std::pair<std::string_view, std::string_view>, 2> LIGHT_RENDER_TEXT{{
    {"en",
     "Treat the render's lighting as final: same time of day, sun direction, shadow positions and lengths, sky, "
     "overall brightness and colour temperature. Only remove noise; add no new stains or surface grain."},
    {"vi",
     "Coi ánh sáng của ảnh render là cuối cùng: giữ nguyên thời điểm trong ngày, hướng nắng, vị trí và độ dài bóng "
     "đổ, bầu trời, độ sáng tổng thể và nhiệt độ màu. Chỉ khử nhiễu, không thêm vết bẩn hay vân mới."},
}};

const std::array<std::pair<std::string_view, std::vector<std::string_view>>, 4> LABEL_ECHO{{
    {"style", {"phong cách", "style"}},
    {"avoid", {"cần tránh", "tránh", "avoid"}},
    {"building", {"công trình"}},
    {"materials", {"vật liệu chủ đạo", "vật liệu chính", "main materials"}},
}};

namespace {

// The precedence of a camera's view-kind hints: the user's choice, the reading's label, its
// measured kind, the text AI's place guess, the name, the reading's lean.
std::pair<std::string, std::string> decide(const std::string& chosen, const std::string& geo, const std::string& place,
                                           const std::string& name, const std::string& label, const std::string& lean) {
  auto kind = [](const std::string& s) { return one_of(s, VIEW_KINDS); };
  if (kind(chosen)) return {chosen, "chosen"};
  if (kind(label)) return {label, "label"};
  if (kind(geo)) return {geo, "geo"};
  if (one_of(place, PLACE_VALUES)) return {place, "ai"};
  if (kind(name)) return {name, "name"};
  if (kind(lean)) return {lean, "lean"};
  return {"interior", "default"};
}

bool is_text(const Json& v, std::string_view s) { return v.is_string() && *v.get_ptr<const Json::string_t*>() == s; }

bool letter_or_digit(char32_t c) {
  const int8_t t = u_charType(static_cast<UChar32>(c));
  return (t >= U_UPPERCASE_LETTER && t <= U_OTHER_LETTER) || (t >= U_DECIMAL_DIGIT_NUMBER && t <= U_OTHER_NUMBER);
}

// One piece without the first label word it begins with. The words are matched on the folded
// text and the cut is made at the matching position of the piece itself: a letter whose
// folded form is longer (İ, ß) never shifts it.
std::u32string cut_label(const std::u32string& piece, const std::vector<std::string_view>& words) {
  // folded[k] is the folded text of the first k characters of the piece
  std::vector<std::string> folded{""};
  for (char32_t c : piece) folded.push_back(folded.back() + orx::py_casefold(utf8_of(std::u32string_view(&c, 1))));
  for (std::string_view w : words) {
    for (std::size_t k = 1; k < folded.size() && folded[k].size() <= w.size(); ++k) {
      if (folded[k] != w) continue;
      if (k >= piece.size() || letter_or_digit(piece[k])) break;
      std::size_t at = k;
      while (at < piece.size() && (piece[at] == U' ' || piece[at] == U':' || piece[at] == U'\u2013' ||
                                   piece[at] == U'\u2014' || piece[at] == U'-'))
        ++at;
      if (at < piece.size()) return piece.substr(at);
      break;
    }
  }
  return piece;
}

const std::vector<std::string_view>* label_words(std::string_view key) {
  for (const auto& [k, words] : LABEL_ECHO)
    if (k == key) return &words;
  return nullptr;
}

std::string nfc(const std::string& s) {
  return QString::fromStdString(s).normalized(QString::NormalizationForm_C).toStdString();
}

}  // namespace

// The stock sentence of a light seed for a view kind; an empty cell borrows the sentence of
// the key that suits that kind of view ("day" unless named here).
std::string direction_sentence(std::string_view key, std::string_view kind, std::string_view lang) {
  const auto& table = lang == "vi" ? DIRECTION_TEXT_VI : DIRECTION_TEXT;
  std::size_t i = 0;
  while (i < VIEW_KINDS.size() && VIEW_KINDS[i] != kind) ++i;
  if (i == VIEW_KINDS.size()) i = 0;
  auto row = [&](std::string_view k) -> const DirectionRow* {
    for (const auto& [name, cells] : table)
      if (name == k) return &cells;
    return nullptr;
  };
  const DirectionRow* cells = row(key);
  if (!cells) return "";
  if (!(*cells)[i].empty()) return std::string((*cells)[i]);
  static constexpr std::array<std::array<std::string_view, 3>, 6> kAlt{{{"sunset", "interior", "golden"},
                                                                       {"lamps", "exterior", "day"},
                                                                       {"lamps", "aerial", "day"},
                                                                       {"rain", "interior", "overcast"},
                                                                       {"rain", "aerial", "overcast"},
                                                                       {"mist", "interior", "morning"}}};
  std::string_view alt = "day";
  for (const auto& a : kAlt)
    if (a[0] == key && a[1] == VIEW_KINDS[i]) alt = a[2];
  return std::string((*row(alt))[i]);
}

// The sun directions offered for a view kind: its defaults, then the further lights that have
// a sentence for that kind.
std::vector<std::string> directions_for(std::string_view kind) {
  if (kind == "exterior") return {"morning", "day", "golden", "sunset", "night", "rain", "mist", "overcast"};
  if (kind == "aerial") return {"morning", "day", "golden", "sunset", "night", "mist", "overcast"};
  return {"day", "morning", "golden", "lamps", "night", "overcast"};
}

std::string strip_label_echo(const Json& value, std::string_view key) {
  const std::string text = collapse_ws(value.is_null() ? "" : text_form(value));
  const auto* words = label_words(key);
  if (text.empty() || !words) return text;
  const std::u32string cut = cut_label(code_points(nfc(text)), *words);
  if (key != "avoid") return utf8_of(cut);
  // The text is collapsed: its only white space is single blanks.
  std::u32string out;
  std::size_t item = 0;
  bool first = true;
  auto add_item = [&](std::size_t end) {
    const std::u32string piece = cut.substr(item, end - item);
    out += first ? piece : cut_label(piece, *words);
    first = false;
  };
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (cut[i] != U',' && cut[i] != U';') continue;
    std::size_t from = i;
    while (from > item && cut[from - 1] == U' ') --from;
    std::size_t to = i + 1;
    while (to < cut.size() && cut[to] == U' ') ++to;
    add_item(from);
    out += cut.substr(from, to - from);
    item = to;
    i = to - 1;
  }
  add_item(cut.size());
  return utf8_of(out);
}

Json view_geo(const Json& data, std::string_view ai_id) {
  const Json& geo = field(field(field(data, "cameras"), ai_id), "geo");
  return geo.is_object() ? geo : Json::object();
}

std::pair<std::string, std::string> view_kind_source(const Json& data, std::string_view ai_id, bool chosen) {
  const Json& cam = field(field(data, "cameras"), ai_id);
  const Json& space = field(field(data, "spaces"), text_or_empty(field(cam, "room")));
  std::string name_kind = orvex_aiexamples::kind_of_name(text_or_empty(field(space, "name")));
  if (name_kind.empty()) name_kind = orvex_aiexamples::kind_of_name(text_or_empty(field(cam, "name")));
  const Json& geo = field(cam, "geo");
  return decide(chosen ? text_or_empty(field(cam, "kind")) : "", text_or_empty(field(geo, "kind")),
                text_or_empty(field(cam, "place")), name_kind, text_or_empty(field(geo, "label")),
                text_or_empty(field(geo, "lean")));
}

std::string view_kind_guess(const Json& data, std::string_view ai_id) { return view_kind_source(data, ai_id, false).first; }
std::string view_kind(const Json& data, std::string_view ai_id) { return view_kind_source(data, ai_id, true).first; }
bool _is_exterior(const Json& data, std::string_view ai_id) { return view_kind(data, ai_id) != "interior"; }

std::string variant_text(const Json& data, const Json& variant, std::string_view lang, std::string_view ai_id) {
  if (!orx::truthy(variant)) return "";
  if (const std::string text = text_or_empty(field(variant, "text")); !text.empty()) return text;
  const Json& seed = field(variant, "seed");
  if (!text_one_of(seed, LIGHT_SEEDS)) return "";
  const bool known = !ai_id.empty() && field(field(data, "cameras"), ai_id).is_object();
  return direction_sentence(seed.get<std::string>(), known ? view_kind(data, ai_id) : "interior", lang);
}

std::string _brief_value(const Json& data, std::string_view key, std::string_view lang) {
  const Json& brief = field(data, "brief");
  if (!orx::truthy(field(brief, "inputs")) && summary_fresh(data)) {
    const Json& summary = field(field(brief, "fields"), key == "building" ? "site" : key);
    std::string text = text_or_empty(field(summary, lang));
    if (text.empty()) text = text_or_empty(field(summary, "en"));
    if (!text.empty()) return strip_label_echo(collapse_ws(text), key);
  }
  return strip_label_echo(collapse_ws(text_or_empty(field(field(brief, "inputs"), key))), key);
}

std::string _ref_fill(const Json& data, std::string_view group, std::string_view lang) {
  const Json& refs = field(data, "refs");
  if (!refs.is_array()) return "";
  for (const Json& ref : refs) {
    const Json& scope = field(ref, "scope");
    if (!is_text(field(ref, "group"), group) || !(scope.is_null() || is_text(scope, "project"))) continue;
    std::string text = lang == "vi" ? text_or_empty(field(ref, "text_vi")) : "";
    if (text.empty()) text = text_or_empty(field(ref, "text"));
    text = collapse_ws(text);
    if (!text.empty()) return text;
  }
  return "";
}

}  // namespace orvex_aiproject
