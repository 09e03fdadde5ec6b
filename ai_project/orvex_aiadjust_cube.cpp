// Cube LUT files: the quick pass over regular files, the strict line reader, the keyword
// lines, the one-entry load cache and the look-up of one colour.
#include "ai_project/orvex_aiadjust.h"
#include "ai_project/orvex_aiadjust_p.h"

#include "core/orx_text.h"

#include <QChar>
#include <QString>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex_aiadjust {
namespace {

std::atomic<long long> g_reads{0};

// Python's white space for the byte at `i` of `s`; `len` gets the bytes it takes.
bool space_at(std::string_view s, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    len = 1;
    return c == ' ' || (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x1f);
  }
  std::size_t j = i;
  const char32_t cp = orx::next_cp(s, j);
  len = j - i;
  return orx::py_isspace(cp);
}

std::string_view strip_view(std::string_view s) {
  std::size_t b = 0, len = 0;
  while (b < s.size() && space_at(s, b, len)) b += len;
  std::size_t e = s.size();
  while (e > b) {
    // Step back to the start of the last character.
    std::size_t k = e - 1;
    while (k > b && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) --k;
    if (!space_at(s, k, len) || k + len != e) break;
    e = k;
  }
  return s.substr(b, e - b);
}

bool ascii_space(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x1f); }

// Whether the character at `i` is white space; `len` gets its bytes. ASCII without decoding.
bool space_here(std::string_view s, std::size_t i, std::size_t& len) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    len = 1;
    return ascii_space(c);
  }
  return space_at(s, i, len);
}

// Calls fn(word) for every white-space-separated word; stops when fn answers false.
template <class Fn>
bool for_words(std::string_view s, Fn&& fn) {
  std::size_t i = 0, len = 0;
  while (i < s.size()) {
    while (i < s.size() && space_here(s, i, len)) i += len;
    if (i >= s.size()) break;
    const std::size_t start = i;
    while (i < s.size() && !space_here(s, i, len)) i += len;
    if (!fn(s.substr(start, i - start))) return false;
  }
  return true;
}

// A word as a finite real number: decimal with an optional sign and exponent. Infinity and
// not-a-number words, and values beyond the double range, are no number.
std::optional<double> real_of(std::string_view w) {
  if (w.size() > 1 && w[0] == '+' && w[1] != '+' && w[1] != '-') w.remove_prefix(1);
  double v = 0.0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  if (end != w.data() + w.size() || w.empty()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    v = std::strtod(std::string(w).c_str(), nullptr);  // underflow reads as 0 or a denormal
    if (!std::isfinite(v)) return std::nullopt;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

// The text with every CR made a line feed; `store` holds the copy when one is needed.
std::string_view normalised(std::string_view text, std::string& store) {
  if (text.find('\r') == std::string_view::npos) return text;
  store.assign(text);
  std::replace(store.begin(), store.end(), '\r', '\n');
  return store;
}

// The line without its comment, trimmed.
std::string_view content_of(std::string_view line) {
  if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
  return strip_view(line);
}

bool keyword_line(std::string_view line) {
  const auto c = static_cast<unsigned char>(line[0]);
  if (c < 0x80) return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  std::size_t i = 0;
  return QChar::isLetter(orx::next_cp(line, i));
}

std::string upper_word(std::string_view w) {
  const bool ascii = std::all_of(w.begin(), w.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return QString::fromUtf8(w.data(), static_cast<qsizetype>(w.size())).toUpper().toStdString();
  std::string out(w);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

long long nodes(int size) { return static_cast<long long>(size) * size * size; }
constexpr long long MAX_NODES = 65LL * 65 * 65;

CubeTable made(int size, std::vector<double> r, std::vector<double> g, std::vector<double> b) {
  CubeTable t;
  t.size = size;
  t.r = _unit(std::move(r));
  t.g = _unit(std::move(g));
  t.b = _unit(std::move(b));
  return t;
}

struct Stamp {
  long long mtime_ns = 0;
  long long size = 0;
  bool operator==(const Stamp&) const = default;
};

struct Cache {
  std::mutex mu;
  std::string path;
  Stamp stamp;
  CubePtr table;
};
Cache& cache() {
  static auto* c = new Cache;
  return *c;
}

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The data words of a regular file, read as numbers on the kernel threads: the text is cut
// into pieces at line ends (a word never spans a line end), each piece counts its words, and
// then each converts them straight into its place in the three channels. False unless there
// are exactly three numbers per node and every word is one; the count comes first, so a file
// with too many words costs no memory for them.
bool quick_numbers(std::string_view rest, long long want, std::vector<double> (&ch)[3]) {
  constexpr std::size_t PIECE_MIN = 1 << 18;
  const std::size_t pieces =
      std::clamp<std::size_t>(rest.size() / PIECE_MIN, 1, static_cast<std::size_t>(detail::kernel_threads()));
  std::vector<std::size_t> cut(pieces + 1, rest.size());
  cut[0] = 0;
  for (std::size_t i = 1; i < pieces; ++i) {
    const std::size_t line_end = rest.find('\n', std::max(cut[i - 1], i * (rest.size() / pieces)));
    cut[i] = line_end == std::string_view::npos ? rest.size() : line_end + 1;
  }
  auto piece = [&](std::size_t i) { return rest.substr(cut[i], cut[i + 1] - cut[i]); };
  std::vector<long long> first(pieces + 1, 0);  // index of each piece's first word
  detail::parallel_for(static_cast<long long>(pieces), 1, [&](long long b, long long e) {
    for (auto i = static_cast<std::size_t>(b); i < static_cast<std::size_t>(e); ++i) {
      long long words = 0;  // counted here: neighbouring entries share a cache line
      for_words(piece(i), [&](std::string_view) {
        ++words;
        return true;
      });
      first[i + 1] = words;
    }
  });
  for (std::size_t i = 0; i < pieces; ++i) first[i + 1] += first[i];
  if (first[pieces] != 3 * want) return false;
  for (auto& v : ch) v.resize(static_cast<std::size_t>(want));
  std::atomic<bool> all_numbers{true};
  detail::parallel_for(static_cast<long long>(pieces), 1, [&](long long b, long long e) {
    for (auto i = static_cast<std::size_t>(b); i < static_cast<std::size_t>(e); ++i) {
      long long k = first[i];
      const bool ok = for_words(piece(i), [&](std::string_view w) {
        const std::optional<double> v = real_of(w);
        if (!v) return false;
        ch[k % 3][static_cast<std::size_t>(k / 3)] = *v;
        ++k;
        return true;
      });
      if (!ok) all_numbers.store(false);
    }
  });
  return all_numbers.load();
}

}  // namespace

std::vector<double> _unit(std::vector<double> values) {
  if (values.empty()) return values;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  if (*lo >= 0.0 && *hi <= 1.0) return values;
  for (double& v : values) v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
  return values;
}

int _keyword(std::string_view line, int size) {
  std::vector<std::string_view> words;
  for_words(line, [&](std::string_view w) {
    words.push_back(w);
    return true;
  });
  if (words.empty()) return size;
  const std::string key = upper_word(words.front());
  if (key == "LUT_1D_SIZE") throw LutError("kind");
  if (key == "LUT_3D_SIZE") {
    const std::string last(words.back());
    return static_cast<int>(_int(Json(last), 0, 1000000, 0));
  }
  if (key == "DOMAIN_MIN" || key == "DOMAIN_MAX") {
    const double expected = key == "DOMAIN_MIN" ? 0.0 : 1.0;
    if (words.size() < 4) throw LutError("domain");
    for (std::size_t i = 1; i <= 3; ++i) {
      const std::optional<double> v = real_of(words[i]);
      if (!v || std::fabs(*v - expected) > 0.000001) throw LutError("domain");
    }
  }
  return size;
}

CubeTable _parse_lines(std::string_view text) {
  std::string store;
  const std::string_view t = normalised(text, store);
  int size = 0;
  long long rows = 0;
  std::vector<double> r, g, b;
  std::size_t p = 0;
  while (p <= t.size()) {
    std::size_t e = t.find('\n', p);
    if (e == std::string::npos) e = t.size();
    const std::string_view line = content_of(t.substr(p, e - p));
    p = e + 1;
    if (line.empty()) continue;
    if (keyword_line(line)) {
      size = _keyword(line, size);
      continue;
    }
    std::array<double, 3> row{};
    int got = 0;
    bool bad = false;
    for_words(line, [&](std::string_view w) {
      const std::optional<double> v = real_of(w);
      if (!v) {
        bad = true;
        return false;
      }
      row[static_cast<std::size_t>(got++)] = *v;
      return got < 3;
    });
    if (bad || got < 3) throw LutError("table");
    // Rows beyond the largest table are counted, not kept: the count is all the error needs.
    if (++rows <= MAX_NODES) {
      r.push_back(row[0]);
      g.push_back(row[1]);
      b.push_back(row[2]);
    }
  }
  if (size < LUT_SIZES[0] || size > LUT_SIZES[1] || rows != nodes(size))
    throw LutError("table", std::to_string(rows) + " rows for size " + std::to_string(size));
  return made(size, std::move(r), std::move(g), std::move(b));
}

CubeTable parse_cube(std::string_view text) {
  std::string store;
  const std::string_view t = normalised(text, store);
  int size = 0;
  std::size_t p = 0;
  while (p < t.size()) {
    std::size_t e = t.find('\n', p);
    if (e == std::string::npos) e = t.size();
    const std::string_view line = content_of(t.substr(p, e - p));
    if (!line.empty() && !keyword_line(line)) break;  // the first data line
    if (!line.empty()) size = _keyword(line, size);
    p = e + 1;
  }
  const std::string_view rest = p < t.size() ? t.substr(p) : std::string_view();
  const bool plain = std::none_of(rest.begin(), rest.end(), [](char c) { return c == '#' || c == 'n' || c == 'N'; });
  if (size >= LUT_SIZES[0] && size <= LUT_SIZES[1] && plain) {
    std::vector<double> ch[3];
    if (quick_numbers(rest, nodes(size), ch)) return made(size, std::move(ch[0]), std::move(ch[1]), std::move(ch[2]));
  }
  return _parse_lines(text);
}

CubePtr load_cube(const std::string& path) {
  if (!detail::lut_extension(path, false)) throw LutError("ext");
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat st {};
  if (f.fd < 0 || ::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) throw LutError("read");
  if (st.st_size > LUT_FILE_MAX) throw LutError("size");
  const Stamp stamp{static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
                    static_cast<long long>(st.st_size)};
  Cache& c = cache();
  {
    std::lock_guard lock(c.mu);
    if (c.table && c.path == path && c.stamp == stamp) return c.table;
  }
  // Read at most one byte past the limit: the file may have grown since it was measured.
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(std::min<long long>(st.st_size, LUT_FILE_MAX) + 1));
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (have > static_cast<std::size_t>(LUT_FILE_MAX)) break;
      bytes.resize(std::min<std::size_t>(bytes.size() * 2, static_cast<std::size_t>(LUT_FILE_MAX) + 1));
    }
    const ssize_t n = ::read(f.fd, bytes.data() + have, bytes.size() - have);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw LutError("read");
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  if (have > static_cast<std::size_t>(LUT_FILE_MAX)) throw LutError("size");
  bytes.resize(have);
  ++g_reads;
  std::string_view view(bytes);
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  std::string repaired;  // only for text that is not valid UTF-8
  const bool ascii = std::none_of(view.begin(), view.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (!ascii && !orx::is_valid_utf8(view)) view = repaired = orx::valid_utf8(view);
  auto table = std::make_shared<const CubeTable>(parse_cube(view));
  std::lock_guard lock(c.mu);
  c.path = path;
  c.stamp = stamp;
  c.table = table;
  return table;
}

std::uint32_t lut_colour(const CubeTable& table, std::uint32_t px) {
  const int s = table.size, top = s - 1;
  int idx[3];
  double d[3];
  const int shifts[3] = {16, 8, 0};  // red, green, blue inputs
  for (int k = 0; k < 3; ++k) {
    const int c = static_cast<int>((px >> shifts[k]) & 0xFFu);
    const double f = static_cast<double>(c * top) / 255.0;
    idx[k] = std::min(static_cast<int>(f), top - 1);
    d[k] = f - idx[k];
  }
  const std::size_t q = static_cast<std::size_t>(idx[0] + s * (idx[1] + s * idx[2]));
  const std::size_t sg = static_cast<std::size_t>(s), sb = static_cast<std::size_t>(s) * static_cast<std::size_t>(s);
  std::uint32_t out = px & 0xFF000000u;
  const std::vector<double>* channels[3] = {&table.r, &table.g, &table.b};
  for (int k = 0; k < 3; ++k) {
    const std::vector<double>& v = *channels[k];
    auto along_red = [&](std::size_t p) { return v[p] + (v[p + 1] - v[p]) * d[0]; };
    const double c00 = along_red(q), c10 = along_red(q + sg), c01 = along_red(q + sb), c11 = along_red(q + sb + sg);
    const double c0 = c00 + (c10 - c00) * d[1];
    const double c1 = c01 + (c11 - c01) * d[1];
    const double c = c0 + (c1 - c0) * d[2];
    out |= static_cast<std::uint32_t>(static_cast<int>(c * 255.0 + 0.5)) << shifts[k];
  }
  return out;
}

long long testing::cube_reads() { return g_reads.load(); }

}  // namespace orvex_aiadjust
