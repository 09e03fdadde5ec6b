// The comparison words of a suggestion item ("than before", "so voi", ...) found by a plain
// scan of its folded text, so that cleaning a full suggestion cache runs no pattern for the
// usual item.
#include "ai_project/orvex_aiproject_p.h"

#include <array>
#include <iterator>
#include <string_view>

namespace orvex_aiproject::detail {
namespace {

// Phrases that name a comparison, each a whole phrase between word boundaries, in the order
// of their first letters.
constexpr std::string_view kPhrases[] = {"ban dau",  "compared", "current", "hien tai", "instead of", "luc dau",
                                         "original", "previous", "so voi",  "thay vi",  "truoc do"};
// "than" names one only before one of these words.
constexpr std::string_view kThanWords[] = {"the", "its", "before", "now"};

// For each lower-case letter, the phrases that start with it (first, end); none for a letter
// that starts no phrase and is not the "t" of "than".
struct Span {
  unsigned char first = 0, end = 0;
  bool than = false;
};
constexpr auto kByLetter = [] {
  std::array<Span, 26> t{};
  for (unsigned char i = 0; i < std::size(kPhrases); ++i) {
    Span& s = t[static_cast<std::size_t>(kPhrases[i][0] - 'a')];
    if (s.end == 0) s.first = i;
    s.end = static_cast<unsigned char>(i + 1);
  }
  t['t' - 'a'].than = true;
  return t;
}();
static_assert([] {  // each letter's phrases stand together
  for (std::size_t i = 1; i < std::size(kPhrases); ++i)
    if (kPhrases[i][0] < kPhrases[i - 1][0]) return false;
  return true;
}());

enum class Edge { word, other, unknown };

// What a byte stands for at a word boundary: a letter, digit or underscore is a word
// character. Outside ASCII the Unicode classes decide, and the pattern is asked.
constexpr auto kEdges = [] {
  std::array<Edge, 256> t{};
  for (int b = 0; b < 256; ++b) {
    const bool word = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_';
    t[static_cast<std::size_t>(b)] = b >= 0x80 ? Edge::unknown : word ? Edge::word : Edge::other;
  }
  return t;
}();

inline Edge edge_at(std::string_view s, std::size_t i) {
  return i >= s.size() ? Edge::other : kEdges[static_cast<unsigned char>(s[i])];
}

// The byte before `i` stands for the character before it: a byte of a longer sequence is
// never ASCII.
inline Edge edge_before(std::string_view s, std::size_t i) { return i == 0 ? Edge::other : edge_at(s, i - 1); }

}  // namespace

std::optional<bool> names_comparison(std::string_view folded) {
  bool unsure = false;
  // One pass from word start to word start (a run of ASCII word characters is passed by
  // whole); every phrase starts with a lower-case letter and ends with one.
  const std::size_t n = folded.size();
  for (std::size_t at = 0; at < n;) {
    const char first = folded[at];
    if (kEdges[static_cast<unsigned char>(first)] != Edge::word) {
      ++at;
      continue;
    }
    const Span* span = first >= 'a' && first <= 'z' ? &kByLetter[static_cast<std::size_t>(first - 'a')] : nullptr;
    if (span && (span->end != 0 || span->than)) {  // the byte before is no word character
      const Edge before = edge_before(folded, at);
      const auto whole = [&](std::size_t len) {
        const Edge after = edge_at(folded, at + len);
        if (after == Edge::word) return false;
        if (before == Edge::unknown || after == Edge::unknown) {
          unsure = true;
          return false;
        }
        return true;
      };
      for (std::size_t k = span->first; k < span->end; ++k)
        if (folded.compare(at, kPhrases[k].size(), kPhrases[k]) == 0 && whole(kPhrases[k].size())) return true;
      if (span->than && folded.compare(at, 5, "than ") == 0)
        for (std::string_view word : kThanWords)
          if (folded.compare(at + 5, word.size(), word) == 0 && whole(5 + word.size())) return true;
    }
    do ++at;
    while (at < n && kEdges[static_cast<unsigned char>(folded[at])] == Edge::word);
  }
  if (unsure) return std::nullopt;
  return false;
}

}  // namespace orvex_aiproject::detail
