// The comparison words of a suggestion item ("than before", "so voi", ...) found by a plain
// scan of its folded text, so that cleaning a full suggestion cache runs no pattern for the
// usual item.
#include "ai_project/orvex_aiproject_p.h"

#include <array>
#include <string_view>

namespace orvex_aiproject::detail {
namespace {

// Phrases that name a comparison, each a whole phrase between word boundaries.
constexpr std::string_view kPhrases[] = {"so voi",   "ban dau",    "hien tai", "thay vi",  "truoc do", "luc dau",
                                         "compared", "instead of", "original", "previous", "current"};
// "than" names one only before one of these words.
constexpr std::string_view kThanWords[] = {"the", "its", "before", "now"};

// Whether a phrase (or "than") starts with `c`: the scan passes every other byte by.
constexpr bool starts_phrase(char c) {
  switch (c) {
    case 'b': case 'c': case 'h': case 'i': case 'l': case 'o': case 'p': case 's': case 't':
      return true;
    default:
      return false;
  }
}
static_assert([] {
  for (std::string_view phrase : kPhrases)
    if (!starts_phrase(phrase[0])) return false;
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
    if (starts_phrase(first)) {  // the byte before is no word character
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
      for (std::string_view phrase : kPhrases)
        if (phrase[0] == first && folded.compare(at, phrase.size(), phrase) == 0 && whole(phrase.size())) return true;
      if (first == 't' && folded.compare(at, 5, "than ") == 0)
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
