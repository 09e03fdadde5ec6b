// Text helpers shared by the description-language and image-set files.
#include "ai_project/orvex_aiproject_p.h"

#include "core/orx_text.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace orvex_aiproject::detail {

QRegularExpression unicode_re(const QString& pattern, bool ci, bool dotall) {
  QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
  if (ci) o |= QRegularExpression::CaseInsensitiveOption;
  if (dotall) o |= QRegularExpression::DotMatchesEverythingOption;
  QRegularExpression re(pattern, o);
  re.optimize();
  return re;
}

QString nfc_q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).normalized(QString::NormalizationForm_C);
}

std::string nfc(std::string_view s) { return nfc_q(s).toStdString(); }

std::string strip_chars(std::string_view s, std::string_view chars) {
  std::size_t b = 0, e = s.size();
  while (b < e && chars.find(s[b]) != std::string_view::npos) ++b;
  while (e > b && chars.find(s[e - 1]) != std::string_view::npos) --e;
  return std::string(s.substr(b, e - b));
}

std::string rstrip_chars(std::string_view s, std::string_view chars) {
  std::size_t e = s.size();
  while (e > 0 && chars.find(s[e - 1]) != std::string_view::npos) --e;
  return std::string(s.substr(0, e));
}

std::string upper_first(const std::string& s) {
  if (s.empty()) return s;
  std::size_t i = 0;
  orx::next_cp(s, i);
  icu::UnicodeString head = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(i)));
  head.toUpper(icu::Locale::getRoot());
  std::string out;
  head.toUTF8String(out);
  return out + s.substr(i);
}

std::vector<std::string> split_re(const std::string& s, const QRegularExpression& re) {
  std::vector<std::string> out;
  for (const QString& piece : QString::fromStdString(s).split(re)) out.push_back(piece.toStdString());
  return out;
}

std::string casefold(std::string_view s) { return orx::py_casefold(s); }

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

}  // namespace orvex_aiproject::detail
