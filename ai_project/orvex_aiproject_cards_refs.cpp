// Reference name cards (a reference image's description, or a short material or light name
// read from its file name) and the floor kinds a materials text speaks of.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <unordered_set>

namespace orvex_aiproject {

const std::array<NameRow, 36> NAME_BASES{{
    {"go soi", "gỗ sồi", "oak wood"},          {"go oc cho", "gỗ óc chó", "walnut wood"},
    {"go teak", "gỗ teak", "teak wood"},       {"go tan bi", "gỗ tần bì", "ash wood"},
    {"san go", "sàn gỗ", "wood floor"},        {"van go", "ván gỗ", "wood planks"},
    {"go", "gỗ", "wood"},                      {"da marble", "đá marble", "marble"},
    {"da granite", "đá granite", "granite"},   {"da cam thach", "đá cẩm thạch", "marble"},
    {"da terrazzo", "đá terrazzo", "terrazzo"}, {"marble", "đá marble", "marble"},
    {"granite", "đá granite", "granite"},      {"terrazzo", "terrazzo", "terrazzo"},
    {"kim loai", "kim loại", "metal"},         {"thep", "thép", "steel"},
    {"inox", "inox", "stainless steel"},       {"dong thau", "đồng thau", "brass"},
    {"nhom", "nhôm", "aluminium"},             {"tham len", "thảm len", "wool carpet"},
    {"tham", "thảm", "carpet"},                {"vai linen", "vải linen", "linen fabric"},
    {"vai", "vải", "fabric"},                  {"ni", "nỉ", "felt"},
    {"be tong mai", "bê tông mài", "polished concrete"}, {"be tong", "bê tông", "concrete"},
    {"gach men", "gạch men", "ceramic tiles"}, {"gach", "gạch", "tiles"},
    {"tuong son", "tường sơn", "painted wall"}, {"may", "mây", "rattan"},
    {"tre", "tre", "bamboo"},                  {"nang chieu", "nắng chiều", "afternoon sun"},
    {"nang sang", "nắng sáng", "morning sun"}, {"hoang hon", "hoàng hôn", "sunset"},
    {"buoi toi", "buổi tối", "evening"},       {"ban dem", "ban đêm", "night"},
}};

const std::array<NameRow, 21> NAME_QUALIFIERS{{
    {"huong tay", "hướng Tây", "from the west"}, {"huong dong", "hướng Đông", "from the east"},
    {"huong nam", "hướng Nam", "from the south"}, {"huong bac", "hướng Bắc", "from the north"},
    {"xam nhat", "xám nhạt", "pale grey"},       {"xam khoi", "xám khói", "smoke grey"},
    {"sang", "sáng", "light"},                   {"toi", "tối", "dark"},
    {"trang", "trắng", "white"},                 {"den", "đen", "black"},
    {"xam", "xám", "grey"},                      {"nhat", "nhạt", "pale"},
    {"be", "be", "beige"},                       {"nau", "nâu", "brown"},
    {"vang", "vàng", "golden"},                  {"mo", "mờ", "matte"},
    {"bong", "bóng", "glossy"},                  {"am", "ấm", "warm"},
    {"mai", "mài", "polished"},                  {"xuoc", "xước", "brushed"},
    {"tu nhien", "tự nhiên", "natural"},
}};

const Names<5> FLOOR_KIND_NAMES{"carpet", "wood", "stone", "tile", "concrete"};

namespace {

using detail::text_at;

const std::unordered_set<std::string>& vi_syllables() {
  static const std::unordered_set<std::string> set = [] {
    std::unordered_set<std::string> s{"phong", "khach", "ngu", "bep", "tran", "rem", "cua", "kinh", "op",  "san",
                                      "tuong", "len",   "son", "chieu", "huong", "anh", "nha", "pho", "hien", "dai"};
    auto add = [&](const auto& table) {
      for (const NameRow& row : table)
        for (const std::string& w : detail::split_re(std::string(row.key), QRegularExpression(" "))) s.insert(w);
    };
    add(NAME_BASES);
    add(NAME_QUALIFIERS);
    return s;
  }();
  return set;
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (QChar c : QString::fromStdString(s))
    if (!c.isDigit()) return false;
  return true;
}

const std::vector<std::pair<std::string, QRegularExpression>>& floor_patterns() {
  static const std::vector<std::pair<std::string, QRegularExpression>> p = [] {
    const char* rows[] = {"thảm|carpet(?:s|ed)?|rugs?",
                          "gỗ|ván|sồi|óc chó|parquet|wood(?:en)?|oak|walnut|timber|planks?|floorboards?",
                          "đá|marble|granite|terrazzo|travertine|stone", "gạch|tiles?|ceramic|porcelain",
                          "bê tông|xi măng|concrete|cement|screed"};
    std::vector<std::pair<std::string, QRegularExpression>> out;
    for (std::size_t i = 0; i < FLOOR_KIND_NAMES.size(); ++i)
      out.emplace_back(FLOOR_KIND_NAMES[i],
                       detail::unicode_re(QString("(?<!\\w)(?:%1)(?!\\w)").arg(QString::fromUtf8(rows[i])), true));
    return out;
  }();
  return p;
}

}  // namespace

Json _ref_cards(const Json& data, std::string_view group, std::string_view lang, std::string_view ai_id) {
  Json cards = Json::array();
  const Json& refs = field(data, "refs");
  if (!refs.is_array()) return cards;
  const std::string_view own = ai_id.empty() ? "project" : ai_id;
  for (const Json& ref : refs) {
    if (!(field(ref, "group").is_string() && field(ref, "group").get<std::string>() == group)) continue;
    const Json& scope_value = field(ref, "scope");
    const std::string scope = scope_value.is_null() ? "project" : text_or_empty(scope_value);
    if (scope != "project" && scope != own) continue;
    std::string text = lang == "vi" ? text_at(ref, "text_vi") : "";
    if (text.empty()) text = text_at(ref, "text");
    text = collapse_ws(text);
    const Json file = field(ref, "file").is_null() ? Json("") : field(ref, "file");
    if (!text.empty()) {
      cards.push_back(Json{{"kind", "ref"}, {"file", file}, {"text", text}});
    } else if (std::string name = ref_name_card(file, lang); !name.empty()) {
      cards.push_back(Json{{"kind", "ref"}, {"file", file}, {"text", name}, {"from_name", true}});
    }
  }
  return cards;
}

std::string ref_name_words(const Json& file_name) {
  static const QRegularExpression sep = detail::unicode_re("[\\s_\\-.+()\\[\\]]+");
  static const QRegularExpression word = detail::unicode_re("[^\\W\\d_]{2,}");
  static const QRegularExpression generic =
      detail::unicode_re("^(img|dsc|dscn|pxl|photo|image|screenshot|anh|hinh|untitled|copy)$", true);
  std::string name = file_name_of(text_or_empty(file_name));
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && name.find_first_not_of('.') < dot)
    name.resize(dot);
  std::vector<std::string> pieces, words;
  for (std::string& p : detail::split_re(name, sep))
    if (!p.empty()) pieces.push_back(std::move(p));
  for (const std::string& p : pieces)
    if (word.match(QString::fromStdString(p)).hasMatch()) words.push_back(p);
  if (words.size() < 2 || generic.match(QString::fromStdString(words[0])).hasMatch()) return "";
  std::vector<std::string> kept;
  for (const std::string& p : pieces)
    if (!all_digits(p)) kept.push_back(p);
  return detail::upper_first(detail::join(kept, " "));
}

std::string ref_name_card(const Json& file_name, std::string_view lang) {
  const std::string text = ref_name_words(file_name);
  if (text.empty()) return "";
  std::vector<std::string> words;
  for (std::string& w : detail::split_re(_fold(Json(text)), QRegularExpression(" ")))
    if (!w.empty() && !all_digits(w)) words.push_back(std::move(w));
  const auto [base, n] = _longest(words, NAME_BASES);
  std::vector<std::string> rest(words.begin() + static_cast<std::ptrdiff_t>(n), words.end());
  std::vector<const NameRow*> qualifiers;
  while (base && !rest.empty()) {
    const auto [q, k] = _longest(rest, NAME_QUALIFIERS);
    if (!q) break;
    qualifiers.push_back(q);
    rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(k));
  }
  if (base && rest.empty()) {
    std::vector<std::string> out;
    if (lang == "vi") {
      out.emplace_back(base->vi);
      for (const NameRow* q : qualifiers) out.emplace_back(q->vi);
    } else {
      for (const NameRow* q : qualifiers)
        if (!q->en.starts_with("from ")) out.emplace_back(q->en);
      out.emplace_back(base->en);
      for (const NameRow* q : qualifiers)
        if (q->en.starts_with("from ")) out.emplace_back(q->en);
    }
    return detail::upper_first(detail::join(out, " "));
  }
  if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return text;
  const auto known = std::count_if(words.begin(), words.end(), [](const std::string& w) { return vi_syllables().count(w); });
  if (2 * static_cast<std::size_t>(known) >= words.size()) return "";
  return text;
}

KeySet floor_kinds(const Json& text, bool loose) {
  KeySet kinds;
  for (const MaterialClause& c : material_clauses(text)) {
    if (!(c.elements.count("floor") || (loose && c.elements.empty()))) continue;
    const QString wording = detail::nfc_q(c.text);
    for (const auto& [kind, re] : floor_patterns())
      if (re.match(wording).hasMatch()) kinds.insert(kind);
  }
  return kinds;
}

bool floor_conflict(const Json& card_text, const Json& room_materials) {
  const KeySet room = floor_kinds(room_materials);
  if (room.empty()) return false;
  const KeySet card = floor_kinds(card_text, true);
  if (card.empty()) return false;
  return std::none_of(card.begin(), card.end(), [&](const std::string& k) { return room.count(k) > 0; });
}

}  // namespace orvex_aiproject
