// The scrubber of support material: web addresses, file paths (drive, network and POSIX
// absolute or home-relative) and given names are replaced by placeholders; the name of a
// code file stays after its path placeholder, so a trace still says which script failed.
#include "ai_services/orvex_flow.h"

#include "core/orx_text.h"

#include <QRegularExpression>
#include <QString>

namespace orvex_flow {
namespace {

// White space as Python's str.isspace() sees it (PCRE's own \s lacks U+001C..U+001F).
#define ORX_WS "\\t\\n\\x0B\\f\\r\\x1C-\\x1F \\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}"

constexpr auto kOpts = QRegularExpression::UseUnicodePropertiesOption;

// Compiled once, on first use, and only read afterwards (QRegularExpression is reentrant).
struct Patterns {
  QRegularExpression url{QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://[^" ORX_WS "\"'<>|]+"), kOpts};
  QRegularExpression win_path{
      QStringLiteral("(?:[A-Za-z]:|\\\\\\\\[^\\\\/" ORX_WS "\"<>|]+)(?:[\\\\/]+[^\\\\/:*?\"<>|\\r\\n]*)+"), kOpts};
  // An absolute or "~/" path standing on its own (after a blank, a quote, a bracket, "=",
  // ",", ";", ":" or at the start); its segments end at white space and the characters
  // that end a drive path.
  QRegularExpression posix_path{QStringLiteral("(?<![^" ORX_WS "\"'(\\[=,;:])(?:~(?=/)|(?=/[^/" ORX_WS
                                               "\"'<>|:*?]))(?:/+[^/" ORX_WS "\"'<>|:*?]+)+/?"),
                                kOpts};
  QRegularExpression code_file{
      QRegularExpression::anchoredPattern(QString::fromLatin1(CODE_FILE_RE_)),
      kOpts | QRegularExpression::CaseInsensitiveOption};
};
const Patterns& patterns() {
  static const Patterns p;
  return p;
}

QString q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

bool code_file_name(std::string_view name) { return patterns().code_file.match(q(name)).hasMatch(); }

namespace {

// The last piece of a path (split at runs of "\" and "/") when it names a code file.
QString code_file_of(QString matched) {
  while (!matched.isEmpty()) {
    const char32_t c = matched.back().unicode();
    if (!orx::py_isspace(c)) break;
    matched.chop(1);
  }
  const qsizetype cut = std::max(matched.lastIndexOf(u'\\'), matched.lastIndexOf(u'/'));
  const QString last = cut < 0 ? matched : matched.mid(cut + 1);
  return !last.isEmpty() && patterns().code_file.match(last).hasMatch() ? last : QString();
}

template <class Replace>
QString replace_all(const QString& text, const QRegularExpression& re, Replace&& replace) {
  QString out;
  qsizetype pos = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    auto m = it.next();
    out += QStringView(text).mid(pos, m.capturedStart() - pos);
    out += replace(m.captured(0));
    pos = m.capturedEnd();
  }
  if (pos == 0) return text;
  out += QStringView(text).mid(pos);
  return out;
}

}  // namespace

std::vector<std::string_view> split_lines_(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0, i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (c == '\r')
      len = (i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
    else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E)
      len = 1;
    else if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x85)
      len = 2;
    else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
             (static_cast<unsigned char>(s[i + 2]) == 0xA8 || static_cast<unsigned char>(s[i + 2]) == 0xA9))
      len = 3;
    if (len == 0) {
      ++i;
      continue;
    }
    lines.push_back(s.substr(start, i - start));
    i += len;
    start = i;
  }
  if (start < s.size()) lines.push_back(s.substr(start));
  return lines;
}

std::string _no_path(std::string_view match) {
  const QString last = code_file_of(q(match));
  return last.isEmpty() ? std::string("<path>") : "<path>\\" + last.toStdString();
}

std::string scrub(std::string_view text, const std::vector<std::string>& names) {
  const auto& p = patterns();
  QString t = q(text);
  if (t.contains(QStringLiteral("://")))
    t = replace_all(t, p.url, [](const QString&) { return QStringLiteral("<url>"); });
  if (t.contains(u':') || t.contains(QStringLiteral("\\\\")))
    t = replace_all(t, p.win_path, [](const QString& m) {
      const QString last = code_file_of(m);
      return last.isEmpty() ? QStringLiteral("<path>") : QStringLiteral("<path>\\") + last;
    });
  if (t.contains(u'/'))
    t = replace_all(t, p.posix_path, [](const QString& m) {
      const QString last = code_file_of(m);
      return last.isEmpty() ? QStringLiteral("<path>") : QStringLiteral("<path>/") + last;
    });
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = orx::py_strip(names[i]);
    if (orx::cp_len(name) < 2) continue;  // its position is still used up
    const QString qn = q(name);
    if (!t.contains(qn, Qt::CaseInsensitive)) continue;
    const QRegularExpression re(
        QStringLiteral("(?<![A-Za-z0-9_])") + QRegularExpression::escape(qn) + QStringLiteral("(?![A-Za-z0-9_])"),
        kOpts | QRegularExpression::CaseInsensitiveOption);
    t.replace(re, QStringLiteral("<name%1>").arg(i + 1));
  }
  return t.toStdString();
}

Json _scrub_value(const Json& value, const std::vector<std::string>& names) {
  if (value.is_string()) return scrub(value.get_ref<const std::string&>(), names);
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& v : value) out.push_back(_scrub_value(v, names));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = _scrub_value(it.value(), names);
    return out;
  }
  return value;
}

std::string scrub_events(std::string_view text, const std::vector<std::string>& names) {
  const std::string valid = orx::is_valid_utf8(text) ? std::string() : orx::valid_utf8(text);
  const std::string_view src = valid.empty() ? text : std::string_view(valid);
  orx::DumpOpts opts;
  opts.ensure_ascii = false;
  std::string out;
  for (std::string_view line : split_lines_(src)) {
    if (orx::is_blank(line)) continue;
    try {
      out += orx::dumps(_scrub_value(orx::loads(line), names), opts);
    } catch (const std::exception&) {
      out += scrub(line, names);  // not JSON (a last line cut while written): scrubbed as text
    }
    out += '\n';
  }
  return out;
}

}  // namespace orvex_flow
