// Lines of the second prompt form, written from a camera's resolved description: the
// project line, the room, materials, lighting and replace lines, the reference lines and
// the anchor kind, and the context lines of interior, exterior and aerial views.
#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>

namespace orvex_aibrief {
namespace {

constexpr auto kCaseless = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

std::string text_of_field(const Json& record, const char* key) {
  const Json v = orx::get(record, key);
  if (!orx::truthy(v)) return {};
  return v.is_string() ? v.get<std::string>() : orx::text_of(v);
}

// The materials parts of a description: (level, text) pairs in order.
std::vector<std::pair<std::string, std::string>> parts_of(const Json& desc) {
  std::vector<std::pair<std::string, std::string>> out;
  const Json parts = orx::get(desc.at("materials"), "parts");
  if (!parts.is_array()) return out;
  for (const auto& p : parts) {
    if (!p.is_array() || p.size() != 2) throw orx::ValueError("a materials part is a (level, text) pair");
    out.emplace_back(p[0].is_string() ? p[0].get<std::string>() : orx::text_of(p[0]),
                     p[1].is_string() ? p[1].get<std::string>() : (p[1].is_null() ? "" : orx::text_of(p[1])));
  }
  return out;
}

std::string first_part(const Json& desc, std::string_view level) {
  for (const auto& [l, t] : parts_of(desc))
    if (l == level) return t;
  return {};
}

std::string trimmed_part(const std::string& text, std::size_t max) {
  return orvex_ai::trim_to_sentence(_clean(text, 4 * max), max);
}

std::string materials_of(const Json& desc, const Json& lang, const std::vector<std::string>& levels, const char* key) {
  std::string out;
  for (const auto& [level, text] : parts_of(desc)) {
    if (std::find(levels.begin(), levels.end(), level) == levels.end()) continue;
    const std::string t = trimmed_part(text, ROOM_PART_MAX);
    if (!t.empty()) out += (out.empty() ? "" : " ") + _sentence(t);
  }
  return out.empty() ? out : word(_lang(lang), key) + out;
}

std::string tidy_tail(const std::string& s) { return rstrip_chars(s, " .;,"); }

}  // namespace

// ---- Project line ---------------------------------------------------------------------------

std::string project_line_v2(const Json& data, const Json& desc, const Json& lang_in, const std::vector<std::string>& keys) {
  const std::string lang = _lang(lang_in);
  std::string line;
  for (const auto& k : keys) {
    std::string text;
    if (k == "materials") {
      text = first_part(desc, "project");
    } else {
      const Json& rec = desc.at(k);
      if (text_of_field(rec, "source") == "project") text = text_of_field(rec, "text");
    }
    const std::size_t max = INPUT_ITEM_MAX(k);
    text = orvex_ai::trim_to_sentence(_clean(text, 4 * max), max);
    if (text.empty()) continue;
    std::string label;
    for (const auto& [key, l] : INPUT_LABELS(lang))
      if (key == k) label = l;
    line += (line.empty() ? "" : " ") + label + ": " + _sentence(text);
  }
  if (!line.empty()) return line;

  if (std::find(keys.begin(), keys.end(), "building") == keys.end()) return {};
  const Json brief = orx::get(data, "brief");
  const Json inputs = orx::get(brief, "inputs");
  bool has_inputs = false;
  if (inputs.is_object())
    for (const auto& v : inputs) has_inputs = has_inputs || orx::truthy(v);
  if (has_inputs || orvex_aiproject::summary_fresh(data)) return {};
  std::string joined;
  for (const auto& l : splitlines(text_of_field(brief, "raw"))) {
    const std::string t = tidy_tail(orx::collapse_space(l));
    if (!t.empty()) joined += (joined.empty() ? "" : ". ") + t;
  }
  if (joined.empty()) return {};
  std::string text = orvex_ai::drop_light_repeats(_clean(joined + ".", SUMMARY_MAX + 60), "", true);
  if (orx::cp_len(text) > SUMMARY_MAX) text = orvex_ai::trim_to_sentence(text, SUMMARY_MAX);
  return text.empty() ? text : word(lang, "project") + text;
}

// ---- Room, materials, lighting and replace lines ------------------------------------------------

std::string room_line(const Json& desc, const Json& lang, const std::vector<std::string>& levels) {
  return materials_of(desc, lang, levels, "room_materials");
}

std::string materials_line(const Json& desc, const Json& lang, const std::vector<std::string>& levels) {
  return materials_of(desc, lang, levels, "materials");
}

std::string lighting_line(const Json& desc, const Json& lang) {
  std::string text = _clean(orx::get(desc.at("light"), "text"), 2 * LIGHT_LINE_MAX);
  if (orx::cp_len(text) > LIGHT_LINE_MAX) text = orvex_ai::trim_to_sentence(text, LIGHT_LINE_MAX);
  return text.empty() ? text : word(_lang(lang), "lighting") + _sentence(text);
}

std::string _join_words(const std::vector<std::string>& items, const Json& lang) {
  std::vector<std::string> kept;
  for (const auto& i : items)
    if (!i.empty()) kept.push_back(i);
  if (kept.empty()) return {};
  std::string out = kept.front();
  for (std::size_t i = 1; i + 1 < kept.size(); ++i) out += ", " + kept[i];
  if (kept.size() > 1) out += word(_lang(lang), "join_last") + kept.back();
  return out;
}

std::string replace_line(const Json& desc, const Json& lang_in) {
  static const QRegularExpression kEn(QStringLiteral(R"(\s+(?:->|into|to)\s+)"), kCaseless);
  static const QRegularExpression kVi(QStringLiteral(R"(\s+(?:đổi\s+)?thành\s+)"), kCaseless);
  static const QRegularExpression kSplit(QStringLiteral(R"(\s*;\s*|(?<=[.!?])\s+)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  const std::string lang = _lang(lang_in);
  const std::string text = trimmed_part(first_part(desc, "camera"), ROOM_PART_MAX);
  if (text.empty()) return {};
  const QRegularExpression& pattern = lang == "vi" ? kVi : kEn;
  const QString to = QString::fromStdString(word(lang, "replace_to"));
  std::string phrases;
  for (QString phrase : QString::fromStdString(text).split(kSplit)) {
    std::string p = phrase.toStdString();
    // Spaces, full stops, semicolons and commas go from both ends.
    std::size_t b = p.find_first_not_of(" .;,");
    p = b == std::string::npos ? std::string() : tidy_tail(p.substr(b));
    if (p.empty()) continue;
    phrase = QString::fromStdString(p);
    auto m = pattern.match(phrase);
    if (m.hasMatch()) phrase.replace(m.capturedStart(), m.capturedLength(), to);
    if (phrase.size() >= 2 && phrase[0].isUpper() && phrase[1].isLower()) phrase[0] = phrase[0].toLower();
    phrases += (phrases.empty() ? "" : "; ") + phrase.toStdString();
  }
  return fill(word(lang, "materials_replace"), {phrases});
}

// ---- Reference lines and anchor kind --------------------------------------------------------------

std::vector<std::string> reference_lines_v2(const Json& data, const Json& desc, const Json& lang) {
  std::vector<std::string> out;
  for (const auto& [group, line] : _reference_groups(data, 5, lang)) {
    if (group == "light") continue;
    if (group == "style" && text_of_field(desc.at("style"), "source") != "reference") continue;
    if (group == "material" && text_of_field(desc.at("materials"), "source") != "reference") continue;
    out.push_back(line);
  }
  return out;
}

std::string anchor_kind(const Json& data, std::string_view cam_id) {
  const Json cameras = orx::get(data, "cameras");
  const std::string set = text_of_field(orx::get(cameras, std::string(cam_id)), "room");
  if (set.empty() || !cameras.is_object()) return "borrowed";
  for (auto it = cameras.begin(); it != cameras.end(); ++it) {
    if (it.key() == cam_id) continue;
    const Json room = orx::get(it.value(), "room");
    if (room.is_string() && room.get<std::string>() == set && orx::truthy(orx::get(it.value(), "anchor"))) return "room";
  }
  return "borrowed";
}

// ---- Context lines -----------------------------------------------------------------------------------

namespace {
std::vector<std::string> non_empty(const std::vector<std::string>& request) {
  std::vector<std::string> out;
  for (const auto& r : request)
    if (!r.empty()) out.push_back(r);
  return out;
}
std::string joined_requests(const std::vector<std::string>& requests) {
  std::string j;
  for (const auto& r : requests) j += (j.empty() ? "" : "; ") + r;
  return tidy_tail(_clean(j, orvex_aiproject::CONTEXT_MAX));
}
std::string join_present(std::initializer_list<std::string> items) {
  std::string out;
  for (const auto& i : items)
    if (!i.empty()) out += (out.empty() ? "" : "; ") + i;
  return out;
}
}  // namespace

std::vector<std::string> _context_lines_ext(const Json& data, std::string_view cam_id, const TextTable& words,
                                            const std::string& empty, const std::vector<std::string>& request) {
  if (empty.empty()) return {};
  const std::string style = orvex_aiproject::context_style(data, cam_id);
  const std::string kind_text =
      !style.empty() ? words.at("style_" + style)
                     : tidy_tail(_clean(orvex_aiproject::space_context_kind(data, cam_id), orvex_aiproject::CONTEXT_MAX));
  const std::string kind = join_present({kind_text, joined_requests(request)});
  return {fill(words.at("ctx_ext"), {empty, kind.empty() ? std::string() : ": " + kind}), words.at("ctx_ext_safe")};
}

std::vector<std::string> _context_lines_of_kind(const Json& data, std::string_view cam_id, std::string_view kind,
                                                const Json& lang_in, const Json& empty_in,
                                                const std::vector<std::string>& request) {
  const std::string lang = _lang(lang_in);
  const TextTable& w = LAYER_WORDS().at(lang);
  const auto requests = non_empty(request);
  if (orvex_aiproject::context_mode(data, cam_id) != "add" && requests.empty()) return {};
  const std::string empty = tidy_tail(_clean(empty_in, orvex_ai::EMPTY_MAX_CHARS));
  if (kind == "exterior") return _context_lines_ext(data, cam_id, w, empty, requests);
  const std::string where = empty.empty() ? std::string() : ": " + empty;
  const std::string context = tidy_tail(_clean(orvex_aiproject::space_context(data, cam_id), orvex_aiproject::CONTEXT_MAX));
  const std::string both = join_present({context, joined_requests(requests)});
  const std::string area = both.empty() ? std::string() : fill(w.at("context_area"), {both});
  if (kind == "aerial") {
    const bool keep = orvex_aiproject::massing_mode(data, cam_id) == "keep";
    return {fill(w.at("ctx_aerial"), {w.at(keep ? "mass_keep" : "mass_finish"), w.at(keep ? "mass_keep_near" : "mass_finish_near"), area}),
            w.at("ctx_aerial_safe")};
  }
  return {fill(w.at("ctx_int"), {where, area}), w.at("ctx_int_safe")};
}

std::vector<std::string> context_lines(const Json& data, std::string_view cam_id, const Json& lang, const Json& empty,
                                       const std::vector<std::string>& request) {
  if (orvex_aiproject::context_mode(data, cam_id) != "add" && non_empty(request).empty()) return {};
  return _context_lines_of_kind(data, cam_id, orvex_aiproject::view_kind(data, cam_id), lang, empty, request);
}

}  // namespace orvex_aibrief
