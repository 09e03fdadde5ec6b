// Small text helpers shared by the description-language and image-set files of the AI
// project module; not part of its interface.
#pragma once

#include "ai_project/orvex_aiproject.h"

#include <QRegularExpression>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvex_aiproject::detail {

// A ray sight key: two signatures joined by "|", checked in one pass.
bool is_sig_pair(std::string_view s) noexcept;

// The one-line form of the first `window` characters of a stored text, the way a text of
// several lines is kept and then made one line: null gives ""; CR LF counts as one character;
// white-space runs become single blanks, none at the ends. One pass; a text already in that
// form comes back as it stands.
std::string one_line_text(const Json& value, std::size_t window);
// Whether a folded text (fold_text) names a comparison: "so voi", "ban dau", "hien tai",
// "thay vi", "truoc do", "luc dau", "compared", "instead of", "original", "previous",
// "current" or "than" before "the", "its", "before" or "now", each as whole words. No value
// when that turns on a character outside ASCII next to a phrase: the comparison pattern then
// decides.
std::optional<bool> names_comparison(std::string_view folded);
// Patterns compiled with Unicode classes; `ci` ignores letter case.
QRegularExpression unicode_re(const QString& pattern, bool ci = false, bool dotall = false);
// A text as Qt sees it, in composed form: Vietnamese typed with combining marks matches the
// precomposed literals of the patterns.
QString nfc_q(std::string_view s);
std::string nfc(std::string_view s);
// `s` without the ASCII characters of `chars` at both ends (or only at the end).
std::string strip_chars(std::string_view s, std::string_view chars);
std::string rstrip_chars(std::string_view s, std::string_view chars);
// The first character in upper case (full Unicode mapping), the rest as written.
std::string upper_first(const std::string& s);
// Pieces of `s` split by `re`, as UTF-8.
std::vector<std::string> split_re(const std::string& s, const QRegularExpression& re);
// The text of a record member, "" when it is missing, empty or false.
inline std::string text_at(const Json& record, std::string_view key) { return text_or_empty(field(record, key)); }
// The camera record `ai_id` of `data` (a null value when missing).
inline const Json& camera_at(const Json& data, std::string_view ai_id) { return field(field(data, "cameras"), ai_id); }
// Full Unicode case folding of one-line text.
std::string casefold(std::string_view s);
// `s` with its marks taken off (decomposed, combining marks dropped) and "đ"/"Đ" as "d"/"D";
// with `fold` first case-folded.
std::string without_marks(std::string_view s, bool fold);
// The same worked out on the whole text at once (the reference the fast form must match).
std::string without_marks_whole(std::string_view s, bool fold);
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// fold_text into `out` (its storage kept for the next text; `valid`: the caller knows `s`
// is valid UTF-8), and the same worked out one whole-text step after the other (the
// reference the one-pass form must match).
void fold_text_into(std::string_view s, std::string& out, bool valid = false);
std::string fold_text_whole(std::string_view s);
// strip_comparison of a text already in one-line form (one_line_text, collapse_ws).
std::string strip_comparison_line(std::string line);
// The compiled material-noun pattern, and the pattern of one building element (or none).
const QRegularExpression& material_nouns_re();
const QRegularExpression* element_re(std::string_view name);

}  // namespace orvex_aiproject::detail
