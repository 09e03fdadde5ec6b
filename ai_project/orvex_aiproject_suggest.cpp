// Suggestion cards: one item of an answer cleaned into {text, label, why}.
#include "ai_project/orvex_aiproject.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace orvex_aiproject {

namespace {

// The one-line form of a stored value: its text form, white space runs made one blank.
std::string one_line(const Json& v) {
  if (!orx::truthy(v)) return {};
  return orx::collapse_space(v.is_string() ? v.get<std::string>() : orx::text_of(v));
}

// A stored text that may hold several lines: CR LF and CR as LF, white space gone from the end.
std::string multi_line(const Json& v, std::size_t limit) {
  if (v.is_null()) return {};
  std::string t = v.is_string() ? v.get<std::string>() : orx::text_of(v);
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      out += '\n';
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      out += t[i];
    }
  }
  return orx::cp_left(orx::py_rstrip(out), limit);
}

std::string strip_comparison(const std::string& line) {
  static const QRegularExpression kCompare(
      QStringLiteral("\\bso voi\\b|\\bban dau\\b|\\bhien tai\\b|\\bthay vi\\b|\\btruoc do\\b|\\bluc dau\\b|"
                     "\\bcompared\\b|\\binstead of\\b|\\bthan (the|its|before|now)\\b|\\boriginal\\b|"
                     "\\bprevious\\b|\\bcurrent\\b"),
      QRegularExpression::UseUnicodePropertiesOption);
  static const QRegularExpression kSplit(QStringLiteral("\\s*[,;]\\s*"), QRegularExpression::UseUnicodePropertiesOption);
  std::vector<std::string> parts, kept;
  for (const QString& p : QString::fromStdString(line).split(kSplit)) {
    const std::string t = orx::py_strip(p.toStdString());
    if (t.empty()) continue;
    parts.push_back(t);
    if (!kCompare.match(QString::fromStdString(_fold(Json(t)))).hasMatch()) kept.push_back(t);
  }
  if (kept.empty() || kept.size() == parts.size()) return line;
  std::string out;
  for (const auto& k : kept) out += (out.empty() ? "" : ", ") + k;
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  if (!line.empty() && line.back() == '.') out += '.';
  return out;
}

std::string cut_words(const std::string& text, std::size_t limit) {
  const std::string t = one_line(Json(text));
  if (orx::cp_len(t) <= limit) return t;
  std::string head = orx::cp_left(t, std::max<std::size_t>(1, limit - 1));
  const auto sp = head.rfind(' ');
  if (sp != std::string::npos) head.resize(sp);
  while (!head.empty() && std::string_view(" ,;:.").find(head.back()) != std::string_view::npos) head.pop_back();
  return head + "\u2026";
}

}  // namespace

std::optional<Json> _clean_suggest_item(const Json& raw) {
  if (!raw.is_object()) return std::nullopt;
  std::string text = strip_comparison(one_line(Json(multi_line(orx::get(raw, "text"), 3 * SUGGEST_TEXT_MAX))));
  if (orx::cp_len(text) > SUGGEST_TEXT_MAX) {
    std::string head = orx::cp_left(text, SUGGEST_TEXT_MAX + 1);
    const auto sp = head.rfind(' ');
    head = sp != std::string::npos ? head.substr(0, sp) : orx::cp_left(text, SUGGEST_TEXT_MAX);
    while (!head.empty() && std::string_view(" ,;:").find(head.back()) != std::string_view::npos) head.pop_back();
    text = head;
  }
  if (text.empty()) return std::nullopt;
  Json item = Json::object();
  item["text"] = text;
  item["label"] = cut_words(multi_line(orx::get(raw, "label"), 120), LIGHT_NAME_MAX);
  item["why"] = orx::cp_left(one_line(Json(multi_line(orx::get(raw, "why"), 2 * SUGGEST_WHY_MAX))), SUGGEST_WHY_MAX);
  return item;
}

}  // namespace orvex_aiproject
