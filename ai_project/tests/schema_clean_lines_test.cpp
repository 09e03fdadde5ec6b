// The suggestion items' text passes against what they replace. The one-pass line cleaner of
// stored texts against the chain of whole-text passes (line breaks normalised, trailing blanks
// dropped, the window cut, then white space collapsed), byte for byte; the scan for
// comparison words against the comparison pattern. Each on a table of awkward texts and on
// random ones. A cleaned suggestion item cleans to itself.
#include "ai_project/orvex_aiproject_p.h"
#include "core/orx_json.h"
#include "core/orx_text.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace orvex_aiproject;
using detail::one_line_text;

// The chain as the cleaners ran it, one whole-text pass at a time.
std::string chained(const Json& v, std::size_t window) {
  if (v.is_null()) return "";
  const std::string t = v.is_string() ? v.get<std::string>() : orx::text_of(v);
  std::string lf;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r') {
      lf += '\n';
      if (i + 1 < t.size() && t[i + 1] == '\n') ++i;
    } else {
      lf += t[i];
    }
  }
  const std::string kept = orx::cp_left(orx::py_rstrip(lf), window);
  return orx::collapse_space(kept);
}

void expect_same(const Json& v, std::size_t window) {
  const std::string want = chained(v, window);
  EXPECT_EQ(one_line_text(v, window), want) << orx::py_repr(v.is_string() ? v.get<std::string>() : orx::dumps(v))
                                            << " window " << window;
  EXPECT_EQ(collapse_ws(_text(v, window)), want);  // the record's own primitives agree
}

TEST(OneLineText, MatchesTheChainOnAwkwardTexts) {
  const std::vector<std::string> texts = {
      "",
      "   ",
      "Ánh sáng chiều, gỗ sồi ấm",
      "  Phòng ngủ:\tđèn vàng  \r\n\r\n",
      "a\r\nb\rc\n\rd",
      "\r\n\r\n\r\n",
      "lead\xC2\xA0nbsp\xE3\x80\x80ideographic\xE2\x80\xA8line\xE2\x80\xA9para",
      "thin\xE2\x80\x89space\xE2\x80\xAFnarrow\xE2\x81\x9Fmath\xE1\x9A\x80ogham\xC2\x85next",
      "info\x1C" "sep\x1F" "unit\x0B" "vt\x0C" "ff",
      "ctrl\x01kept\x7F too\x1B",
      "zero\xE2\x80\x8Bwidth is no blank",
      "bad \x80 byte \xE2\x80 cut \xC0\xAF overlong \xED\xA0\x80 surrogate \xF4\x90\x80\x80 high",
      "tail cut \xE2\x80",
      "\xE2\x80\x80\xE2\x80\x8A",
      "one  two   three",
      "ends with blank ",
      " starts with blank",
      std::string(330, 'x'),
      std::string(329, 'x') + "\r\n" + "y",
      std::string(328, 'x') + " \r\n" + "y",
      "emoji \xF0\x9F\x98\x80 and \xF0\x9F\x8F\xA0 house",
  };
  for (const std::string& t : texts)
    for (std::size_t window : {std::size_t{0}, std::size_t{1}, std::size_t{5}, std::size_t{9}, std::size_t{16},
                               std::size_t{120}, std::size_t{329}, std::size_t{330}, std::size_t{331}, NO_LIMIT})
      expect_same(Json(t), window);
}

TEST(OneLineText, ValuesThatAreNotTexts) {
  for (const Json& v : {Json(), Json(false), Json(true), Json(0), Json(12), Json(1.5), Json::array({"a  b", 1}),
                        Json{{"k", "v\r\nw"}}})
    for (std::size_t window : {std::size_t{0}, std::size_t{3}, std::size_t{40}})
      expect_same(v, window);
  EXPECT_EQ(one_line_text(Json(), 10), "");
  EXPECT_EQ(one_line_text(Json(false), 10), "False");
}

TEST(OneLineText, MatchesTheChainOnRandomTexts) {
  // Pieces chosen so that runs of every kind of blank meet words, cuts and broken bytes.
  static const std::vector<std::string> pieces = {
      "a", "Z", "ế", "ồ", "đ", "\xE2\x80\x9C", "\xF0\x9F\x98\x80", " ", "  ", "\t", "\r", "\n", "\r\n",
      "\xC2\xA0", "\xE3\x80\x80", "\xE2\x80\xA8", "\xE2\x80\x8A", "\xC2\x85", "\x1C", "\x1F", "\x0B",
      "\x01", "\x7F", "\x80", "\xBF", "\xC2", "\xE2\x80", "\xE3", "\xF0\x9F", "\xFF", "\xED\xA0\x80", ",", "."};
  std::mt19937 rng(23);
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    const int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) t += pieces[rng() % pieces.size()];
    const std::size_t window = rng() % 4 == 0 ? NO_LIMIT : rng() % 45;
    const Json v(t);
    ASSERT_EQ(one_line_text(v, window), chained(v, window)) << orx::py_repr(t) << " window " << window;
    ASSERT_EQ(collapse_ws(t), orx::collapse_space(t)) << orx::py_repr(t);
    if (window != NO_LIMIT) {  // a flat text: the line of twice the window, cut, no blank at the end
      ASSERT_EQ(_flat(v, window), orx::py_rstrip(orx::cp_left(chained(v, 2 * window), window))) << orx::py_repr(t);
      // A handed-over text is taken as it stands only when cleaning would keep it so.
      const auto flat = [&](const Json& x) { return _flat(x, window); };
      ASSERT_EQ(take_collapsed(Json(t), window, flat), _flat(v, window)) << orx::py_repr(t);
    }
  }
}

// The comparison pattern of the suggestion items, as they match it on a folded text.
bool pattern_names_comparison(const std::string& folded) {
  static const QRegularExpression compare = detail::unicode_re(
      "\\bso voi\\b|\\bban dau\\b|\\bhien tai\\b|\\bthay vi\\b|\\btruoc do\\b|\\bluc dau\\b|\\bcompared\\b|"
      "\\binstead of\\b|\\bthan (the|its|before|now)\\b|\\boriginal\\b|\\bprevious\\b|\\bcurrent\\b");
  return compare.match(QString::fromStdString(folded)).hasMatch();
}

TEST(ComparisonWords, TheScanAgreesWithThePattern) {
  const struct {
    std::string folded;
    std::optional<bool> want;
  } rows[] = {
      {"warm oak floor, lighter than before", true},
      {"than before", true},
      {"than beforehand", false},
      {"rather than the lamp", true},
      {"than theory", false},
      {"thanks the lamp", false},
      {"than  the", false},           // two blanks: not the phrase
      {"so voi phong khach", true},
      {"so voice", false},
      {"currently warm", false},
      {"the current look", true},
      {"current_look", false},        // the underscore is a word character
      {"look2current", false},
      {"1original", false},
      {"(original)", true},
      {"instead of oak", true},
      {"insteadof oak", false},
      {"", false},
      {"than now.", true},
      {"x than its", true},
      {"Ã¸previous", std::nullopt},   // ø before the phrase: a letter, which the pattern knows
      {"previousä¸­", std::nullopt},
      {"previousâ a", std::nullopt},
      {"Ã¸previous but current", true},  // another whole phrase decides
  };
  for (const auto& row : rows) {
    EXPECT_EQ(detail::names_comparison(row.folded), row.want) << row.folded;
    if (row.want) {
      EXPECT_EQ(*row.want, pattern_names_comparison(row.folded)) << row.folded;
    }
  }
}

TEST(ComparisonWords, RandomTextsAgreeWithThePattern) {
  static const std::vector<std::string> pieces = {
      "than", "the", "its", "before", "now", "so", "voi", "ban", "dau", "hien", "tai", "thay", "vi", "truoc", "do",
      "luc", "current", "original", "previous", "compared", "instead", "of", " ", " ", " ", "s", "ly", "2", "_",
      ",", ".", "-", "Ã¸", "ä¸­", "â", "Ì", ""};
  std::mt19937 rng(31);
  int decided = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    const int n = static_cast<int>(rng() % 12);
    for (int k = 0; k < n; ++k) t += pieces[rng() % pieces.size()];
    const std::optional<bool> scan = detail::names_comparison(t);
    if (!scan) continue;
    ++decided;
    ASSERT_EQ(*scan, pattern_names_comparison(t)) << orx::py_repr(t);
  }
  EXPECT_GT(decided, 10000);  // the pattern is left the texts with characters outside ASCII at a phrase
}

// Clauses that compare with the present state dropped, every step through the patterns.
std::string strip_comparison_by_patterns(const std::string& text) {
  static const QRegularExpression split = detail::unicode_re("\\s*[,;]\\s*");
  const std::string line = collapse_ws(text);
  if (!pattern_names_comparison(detail::fold_text_whole(line))) return line;
  std::vector<std::string> parts, kept;
  for (const std::string& p : detail::split_re(line, split)) {
    std::string t = orx::py_strip(p);
    if (t.empty()) continue;
    if (!pattern_names_comparison(detail::fold_text_whole(t))) kept.push_back(t);
    parts.push_back(std::move(t));
  }
  if (kept.empty() || kept.size() == parts.size()) return line;
  std::string out = detail::rstrip_chars(detail::join(kept, ", "), " .");
  if (line.ends_with('.')) out += '.';
  return out;
}

TEST(ComparisonWords, ClausesDroppedAsThePatternsDropThem) {
  static const std::vector<std::string> pieces = {
      "warm oak", "Gỗ sồi", "ánh sáng", "lighter than before", "So với", "ban đầu", "CURRENT", "thanks", " ", "  ",
      ",", ";", " , ", "\xE1\xA0\x8E", "\xC2\xA0", "\x80", "\xE2\x80", ".", "\t", "ø", "the"};
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    std::string t;
    const int n = static_cast<int>(rng() % 10);
    for (int k = 0; k < n; ++k) t += pieces[rng() % pieces.size()];
    ASSERT_EQ(strip_comparison(Json(t)), strip_comparison_by_patterns(t)) << orx::py_repr(t);
  }
}

std::string utf8_of_cp(char32_t c) {
  std::string out;
  orx::append_utf8(out, c);
  return out;
}

// The one-pass fold against the whole-text steps: every code point of the planes in use
// between words, separators and blanks, and random mixtures with marks, separators, every
// kind of blank and bytes that are not UTF-8.
TEST(FoldText, OnePassMatchesTheWholeTextSteps) {
  const auto same = [](const std::string& t) {
    std::string into = "left over";
    detail::fold_text_into(t, into);
    ASSERT_EQ(into, detail::fold_text_whole(t)) << orx::py_repr(t);
    ASSERT_EQ(fold_text(t), into) << orx::py_repr(t);
    if (orx::is_valid_utf8(t)) {
      detail::fold_text_into(t, into, true);
      ASSERT_EQ(into, detail::fold_text_whole(t)) << orx::py_repr(t);
    }
  };
  for (char32_t c = 1; c < 0x20000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string cp = utf8_of_cp(c);
    same(cp);
    same("Ab " + cp + " c");
    same("x-" + cp + "\u0301.y");
  }
  static const std::vector<std::string> pieces = {
      "a", "Z", "ế", "Đ", "đ", "ß", "ﬃ", "İ", "Σ", "한", "\u0301", "\u0345", "e\u0323\u0302", "ＡＢ",
      "\u037E", "\u2000", "\u212A", "\u0390", "\u1F82", "_", "-", ".", "#", "(", ")", "/", ",", ";", " ", "  ", "\t", "\r\n",
      "\x1C", "\xC2\xA0", "\xE3\x80\x80", "\xE1\xA0\x8E", "\x80", "\xE2\x80", "\xFF", "\xED\xA0\x80"};
  std::mt19937 rng(11);
  for (int round = 0; round < 20000; ++round) {
    std::string t;
    const int n = static_cast<int>(rng() % 14);
    for (int k = 0; k < n; ++k) t += pieces[rng() % pieces.size()];
    same(t);
  }
  EXPECT_EQ(fold_text("  Gỗ_SỒI--(ấm)/Đèn  "), "go soi am den");
  EXPECT_EQ(fold_text("a \u0301 b"), "a b");  // a lone mark goes and the blanks around it meet
}

TEST(SuggestionItem, CleansToItself) {
  const Json rows[] = {
      // The cut of the reason lands just past a blank.
      Json{{"text", "warm light"}, {"why", std::string(139, 'w') + " tail"}},
      Json{{"text", "  Sàn gỗ sồi,\r\n lighter than before.\r\n"}, {"label", "Gỗ\tsồi  ấm"}, {"why", "vì\r\nấm áp  "}},
      Json{{"text", std::string(200, 'a') + " b"}, {"label", std::string(36, 'l') + " word more"},
           {"why", "a\xC2\xA0" "b" + std::string(300, ' ') + "c"}},
  };
  for (const Json& raw : rows) {
    const std::optional<Json> once = _clean_suggest_item(raw);
    ASSERT_TRUE(once) << raw.dump();
    EXPECT_EQ(_clean_suggest_item(*once), once) << raw.dump();
    const std::string why = (*once)["why"].get<std::string>();
    EXPECT_TRUE(why.empty() || why.back() != ' ') << raw.dump();
  }
}

}  // namespace
