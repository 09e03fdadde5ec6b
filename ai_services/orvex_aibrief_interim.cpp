// INTERIM: see orvex_aibrief_interim.h. These bodies follow the owning module's behaviour
// and go when it lands.
#include "ai_services/orvex_aibrief_interim.h"

#include "ai_services/orvex_aibrief.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <map>

namespace orvex_aiproject {
namespace {

// The one-line form of a stored value: its text form, white space runs made one blank.
std::string one_line(const Json& v) {
  if (!orx::truthy(v)) return {};
  return orx::collapse_space(v.is_string() ? v.get<std::string>() : orx::text_of(v));
}

std::string text_at(const Json& record, const char* key) {
  const Json v = orx::get(record, key);
  return v.is_string() ? v.get<std::string>() : std::string();
}

template <std::size_t N>
bool one_of(const std::string& v, const std::array<std::string_view, N>& values) {
  return std::find(values.begin(), values.end(), v) != values.end();
}

}  // namespace

Json _space_of(const Json& data, std::string_view ai_id) {
  const Json cam = orx::get(orx::get(data, "cameras"), std::string(ai_id));
  const Json space = orx::get(orx::get(data, "spaces"), text_at(cam, "room"));
  return space.is_object() ? space : Json::object();
}

std::string context_mode(const Json& data, std::string_view ai_id) {
  std::string mode = text_at(_space_of(data, ai_id), "context_mode");
  if (mode.empty()) mode = text_at(orx::get(data, "settings"), "context_mode");
  if (mode.empty()) mode = CONTEXT_DEFAULT;
  return one_of(mode, CONTEXT_MODES) ? mode : std::string(CONTEXT_DEFAULT);
}

std::string project_context(const Json& data) {
  return orx::cp_left(one_line(orx::get(orx::get(data, "settings"), "context_text")), CONTEXT_MAX);
}

std::string space_context(const Json& data, std::string_view ai_id) {
  const std::string t = orx::cp_left(one_line(orx::get(_space_of(data, ai_id), "context")), CONTEXT_MAX);
  return t.empty() ? project_context(data) : t;
}

bool context_is_old(const Json& space) {
  return text_at(space, "context_by") == "ai" && orx::cp_len(one_line(orx::get(space, "context"))) > CONTEXT_KIND_MAX;
}

std::string space_context_kind(const Json& data, std::string_view ai_id) {
  return context_is_old(_space_of(data, ai_id)) ? project_context(data) : space_context(data, ai_id);
}

std::string context_style(const Json& data, std::string_view ai_id) {
  const std::string s = text_at(_space_of(data, ai_id), "context_style");
  return one_of(s, CONTEXT_STYLES) ? s : std::string();
}

std::string massing_mode(const Json& data, std::string_view ai_id) {
  const std::string m = text_at(_space_of(data, ai_id), "massing");
  return one_of(m, MASSING_MODES) ? m : std::string(MASSING_DEFAULT);
}

bool summary_fresh(const Json& data) {
  const Json brief = orx::get(data, "brief");
  const Json summary = orx::get(brief, "summary");
  if (text_at(summary, "en").empty() && text_at(summary, "vi").empty()) return false;
  auto stamp = [&](const char* key) {
    const Json v = orx::get(brief, key);
    return orx::truthy(v) ? orx::py_int(v).value_or(0) : 0;
  };
  return stamp("summary_at") >= stamp("inputs_at");
}

namespace {

std::u32string u32(std::string_view s) { return orvex_aibrief::to_u32(s); }
std::string utf8(std::u32string_view s) { return orvex_aibrief::from_u32(s); }

const std::vector<std::string>* label_words(std::string_view key) {
  static const std::map<std::string, std::vector<std::string>, std::less<>> kLabels{
      {"style", {"phong cách", "style"}},
      {"avoid", {"cần tránh", "tránh", "avoid"}},
      {"building", {"công trình"}},
      {"materials", {"vật liệu chủ đạo", "vật liệu chính", "main materials"}},
  };
  auto it = kLabels.find(key);
  return it == kLabels.end() ? nullptr : &it->second;
}

std::string cut_label(const std::string& piece, const std::vector<std::string>& words) {
  const std::string folded = orx::py_casefold(piece);
  const std::u32string p = u32(piece);
  for (const auto& w : words) {
    const std::size_t n = u32(w).size();
    if (folded.rfind(w, 0) != 0 || p.size() <= n) continue;
    const QChar after = QChar(static_cast<char16_t>(p[n] <= 0xFFFF ? p[n] : 0xFFFD));
    if (after.isLetterOrNumber()) continue;
    std::size_t k = n;
    while (k < p.size() && (p[k] == U' ' || p[k] == U':' || p[k] == U'\u2013' || p[k] == U'\u2014' || p[k] == U'-')) ++k;
    if (k < p.size()) return utf8(p.substr(k));
  }
  return piece;
}

}  // namespace

std::string strip_label_echo(const Json& value, std::string_view key) {
  const std::string t = one_line(value);
  const auto* words = label_words(key);
  if (t.empty() || !words) return t;
  const std::string cut = cut_label(t, *words);
  if (key != "avoid") return cut;
  static const QRegularExpression kSep(QStringLiteral("(\\s*[,;]\\s*)"), QRegularExpression::UseUnicodePropertiesOption);
  const QString q = QString::fromStdString(cut);
  std::string out;
  qsizetype pos = 0;
  bool first = true;
  auto it = kSep.globalMatch(q);
  auto item = [&](const QString& s) {
    out += first ? s.toStdString() : cut_label(s.toStdString(), *words);
    first = false;
  };
  while (it.hasNext()) {
    auto m = it.next();
    item(q.mid(pos, m.capturedStart() - pos));
    out += m.captured(0).toStdString();
    pos = m.capturedEnd();
  }
  item(q.mid(pos));
  return out;
}

bool _is_exterior(const Json& data, std::string_view ai_id) { return view_kind(data, ai_id) != "interior"; }

std::string room_kind(const Json&) {
  throw orx::RuntimeError("room kinds are not available on this branch");
}

Json spaces(const Json&, const Json&) {
  throw orx::RuntimeError("the displayed image sets are not available on this branch");
}

std::string view_kind(const Json&, std::string_view) {
  throw orx::RuntimeError("the view kind of a camera is not available on this branch");
}

Json resolve_desc(const Json&, std::string_view, std::string_view, std::string_view, std::string_view, bool) {
  throw orx::RuntimeError("the description resolver is not available on this branch");
}

}  // namespace orvex_aiproject
