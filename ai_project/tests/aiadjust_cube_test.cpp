// Cube LUT files: file text to table or refusal, loading with its checks and cache, and the
// look-up of one colour.
#include "ai_project/orvex_aiadjust.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <filesystem>
#include <random>
#include <thread>

namespace {

namespace adj = orvex_aiadjust;

// The rows of an identity table of `size` nodes, red fastest.
std::string identity_rows(int size, const std::string& sep = "\n") {
  std::string out;
  for (int b = 0; b < size; ++b)
    for (int g = 0; g < size; ++g)
      for (int r = 0; r < size; ++r) {
        const auto v = [&](int i) { return std::to_string(static_cast<double>(i) / (size - 1)); };
        out += v(r) + " " + v(g) + " " + v(b) + sep;
      }
  return out;
}

std::string after_first(const std::string& rows) { return rows.substr(rows.find('\n') + 1); }

std::string size2(const std::string& rows = identity_rows(2)) { return "LUT_3D_SIZE 2\n" + rows; }

std::string code_of(const std::string& text) {
  try {
    adj::parse_cube(text);
    return "ok";
  } catch (const adj::LutError& e) {
    return e.what();
  }
}

TEST(AiAdjustCube, TextToTableOrRefusal) {
  const std::string eight_rows = identity_rows(2);
  std::string one_line;
  for (char c : eight_rows) one_line += c == '\n' ? ' ' : c;
  struct Case {
    std::string name;
    std::string text;
    std::string want;  // "ok" or the error's message (code, blank, detail)
  };
  const std::vector<Case> cases = {
      {"lower-case keyword", "lut_3d_size 2\n" + eight_rows, "ok"},
      {"title and comments", "TITLE \"x\"\n# made here\nLUT_3D_SIZE 2 # eight\n\n" + eight_rows, "ok"},
      {"size 16.5 reads 16", "LUT_3D_SIZE 16.5\n" + identity_rows(16), "ok"},
      {"size 17.5 reads 18", "LUT_3D_SIZE 17.5\n" + identity_rows(18), "ok"},
      {"keyword alone", "LUT_3D_SIZE\n" + eight_rows, "table 8 rows for size 0"},
      {"a word after the size", "LUT_3D_SIZE 2 x\n" + eight_rows, "table 8 rows for size 0"},
      {"empty text", "", "table 0 rows for size 0"},
      {"size 1", "LUT_3D_SIZE 1\n0 0 0\n", "table 1 rows for size 1"},
      {"size 66", "LUT_3D_SIZE 66\n" + eight_rows, "table 8 rows for size 66"},
      {"size 65", "LUT_3D_SIZE 65\n" + identity_rows(65), "ok"},
      {"values on one line", size2(one_line), "ok"},
      {"one line with a comment", size2(one_line + " # c"), "table 1 rows for size 2"},
      {"four numbers a row", size2("0 0 0 9\n1 0 0 9\n0 1 0 9\n1 1 0 9\n0 0 1 9\n1 0 1 9\n0 1 1 9\n1 1 1 9\n"), "ok"},
      {"row of two numbers", size2("0 0\n"), "table "},
      {"second word no number", size2("0 x 0\n"), "table "},
      {"row starting with nan", size2("nan 0 0\n" + after_first(eight_rows)), "table 7 rows for size 2"},
      {"nan inside a row", size2("0 nan 0\n" + after_first(eight_rows)), "table "},
      {"inf inside a row", size2("0 inf 0\n" + after_first(eight_rows)), "table "},
      {"1e999 inside a row", size2("0 1e999 0\n" + after_first(eight_rows)), "table "},
      {"domain 0 and 1", "DOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n" + size2(), "ok"},
      {"domain within 1e-6", "DOMAIN_MAX 1 1 1.0000005\n" + size2(), "ok"},
      {"domain fourth value ignored", "DOMAIN_MAX 1 1 1 9\n" + size2(), "ok"},
      {"domain 1.00001", "DOMAIN_MAX 1 1 1.00001\n" + size2(), "domain "},
      {"domain two values", "DOMAIN_MIN 0 0\n" + size2(), "domain "},
      {"domain 2", "DOMAIN_MAX 2 2 2\n" + size2(), "domain "},
      {"domain nan", "DOMAIN_MAX 1 nan 1\n" + size2(), "domain "},
      {"domain inf", "DOMAIN_MIN 0 0 -inf\n" + size2(), "domain "},
      {"domain 1e999", "DOMAIN_MAX 1 1 1e999\n" + size2(), "domain "},
      {"1D anywhere", size2() + "LUT_1D_SIZE 4\n", "kind "},
      {"size after the data", eight_rows + "LUT_3D_SIZE 2\n", "ok"},
      {"CR and CR LF line ends", "LUT_3D_SIZE 2\r\n" + [&] {
         std::string s = eight_rows;
         for (std::size_t i = 0; (i = s.find('\n', i)) != std::string::npos; i += 2) s.replace(i, 1, "\r\n");
         return s;
       }(), "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(code_of(c.text), c.want) << c.name;
}

TEST(AiAdjustCube, ValuesInOrderAndClamped) {
  for (const std::string& text : {size2("1.25 0 -0.1\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"),
                                  size2("1.25 0 -0.1\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1 # line reader\n")}) {
    const adj::CubeTable t = adj::parse_cube(text);
    ASSERT_EQ(t.size, 2);
    EXPECT_EQ(t.r[0], 1.0);
    EXPECT_EQ(t.b[0], 0.0);
    EXPECT_EQ(t.r[1], 1.0);
    EXPECT_EQ(t.g[2], 1.0);
    EXPECT_EQ(t.b[7], 1.0);
  }
}

// A large regular file is read in pieces on several threads: every number lands in its own
// place even when the words of a node run across line ends, and one bad or one extra word
// anywhere still refuses the file.
TEST(AiAdjustCube, LargeFileReadInPieces) {
  const int size = 33;
  const long long values = 3LL * size * size * size;
  auto value = [](long long k) { return static_cast<double>(k % 9973) / 9973.0; };
  std::string words;  // five words a line
  for (long long k = 0; k < values; ++k) words += std::to_string(value(k)) + (k % 5 == 4 ? "\n" : " ");
  const std::string text = "LUT_3D_SIZE 33\n" + words;
  for (int threads : {1, 16}) {
    adj::testing::set_threads(threads);
    const adj::CubeTable t = adj::parse_cube(text);
    long long wrong = 0;
    for (long long k = 0; k < values; ++k) {
      const std::vector<double>& channel = k % 3 == 0 ? t.r : (k % 3 == 1 ? t.g : t.b);
      wrong += channel[static_cast<std::size_t>(k / 3)] != std::stod(std::to_string(value(k)));
    }
    EXPECT_EQ(wrong, 0) << threads;
    std::string bad = text;
    bad.replace(bad.size() - 6, 1, "x");
    EXPECT_EQ(code_of(bad).substr(0, 5), "table") << threads;
    EXPECT_EQ(code_of(text + "0.5\n").substr(0, 5), "table") << threads;
  }
  adj::testing::set_threads(0);
}

class AiAdjustCubeFile : public ::testing::Test {
 protected:
  orx_test::TempDir dir{"orxcube"};
  std::string write(const std::string& name, const std::string& text) {
    const std::string p = dir.path(name);
    orx_test::write_all(p, text);
    return p;
  }
  static std::string code_of_load(const std::string& path) {
    try {
      adj::load_cube(path);
      return "ok";
    } catch (const adj::LutError& e) {
      return e.code();
    }
  }
};

TEST_F(AiAdjustCubeFile, BomCrLfHeaderAndRows) {
  std::string rows = "0 0 0\r\n0.5 0 0\r\n0 0.5 0\r\n1 1 0\r\n0 0 1\r\n1 0 1\r\n0 1 1\r\n1 1 0.25\r\n";
  const std::string p = write("a.cube", "\xEF\xBB\xBFTITLE \"t\"\r\n# hi\r\nLUT_3D_SIZE 2\r\n" + rows);
  const adj::CubePtr t = adj::load_cube(p);
  ASSERT_EQ(t->size, 2);
  EXPECT_EQ(t->r[1], 0.5);
  EXPECT_EQ(t->g[2], 0.5);
  EXPECT_EQ(t->b[7], 0.25);
}

TEST_F(AiAdjustCubeFile, Refusals) {
  const std::string good = size2();
  write("ok.CUBE", good);
  std::filesystem::create_directory(dir.path("folder.cube"));
  write("x.3dl", good);
  struct Case {
    std::string path;
    std::string want;
  };
  const std::vector<Case> cases = {
      {dir.path("ok.CUBE"), "ok"},
      {dir.path("x.3dl"), "ext"},
      {dir.path("missing.txt"), "ext"},
      {"", "ext"},
      {dir.path(".cube"), "ext"},
      {dir.path("noext"), "ext"},
      {dir.path("folder.cube"), "read"},
      {dir.path("missing.cube"), "read"},
  };
  for (const Case& c : cases) EXPECT_EQ(code_of_load(c.path), c.want) << c.path;
}

TEST_F(AiAdjustCubeFile, SizeLimitIsExact) {
  const std::string body = size2();
  std::string text = body + std::string(static_cast<std::size_t>(adj::LUT_FILE_MAX) - body.size(), ' ');
  EXPECT_EQ(code_of_load(write("max.cube", text)), "ok");
  EXPECT_EQ(code_of_load(write("over.cube", text + " ")), "size");
}

// A 24 MiB file of "nan" lines: every line is an ignored keyword, and reading it must not
// take memory beyond a few copies of the file.
TEST_F(AiAdjustCubeFile, NanLinesRefusedWithBoundedMemory) {
  std::string text;
  text.reserve(static_cast<std::size_t>(adj::LUT_FILE_MAX));
  while (text.size() + 4 <= static_cast<std::size_t>(adj::LUT_FILE_MAX)) text += "nan\n";
  const std::string p = write("nan.cube", text);
  text.clear();
  text.shrink_to_fit();
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(code_of_load(p), "table");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
#if !defined(__SANITIZE_ADDRESS__)
  // Under AddressSanitizer the peak counts freed blocks held in its quarantine and the
  // shadow memory, so it says nothing about the reader; the sanitizer checks the accesses.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200L * 1024);  // kilobytes
  EXPECT_LT(after.ru_maxrss, 512L * 1024);
#endif
}

TEST_F(AiAdjustCubeFile, CacheHitsAndMisses) {
  const std::string a = write("a.cube", size2());
  const std::string b = write("b.cube", size2());
  const std::string bad = write("bad.cube", "LUT_1D_SIZE 2\n");
  const long long reads = adj::testing::cube_reads();
  const adj::CubePtr first = adj::load_cube(a);
  EXPECT_EQ(adj::load_cube(a), first);  // same object, no second read
  EXPECT_EQ(adj::testing::cube_reads(), reads + 1);
  EXPECT_THROW(adj::load_cube(bad), adj::LutError);  // a failed load keeps A cached
  EXPECT_EQ(adj::load_cube(a), first);
  EXPECT_EQ(adj::testing::cube_reads(), reads + 2);
  adj::load_cube(b);
  EXPECT_NE(adj::load_cube(a), first);  // A, B, A reads A twice
  EXPECT_EQ(adj::testing::cube_reads(), reads + 4);
  // A rewrite with a new modification time is read again.
  const adj::CubePtr again = adj::load_cube(a);
  std::filesystem::last_write_time(a, std::filesystem::last_write_time(a) + std::chrono::seconds(5));
  EXPECT_NE(adj::load_cube(a), again);
  EXPECT_EQ(adj::testing::cube_reads(), reads + 5);
}

TEST(AiAdjustLutColour, IdentityEdgesAndAlpha) {
  const adj::CubeTable id2 = adj::parse_cube(size2());
  const adj::CubeTable id17 = adj::parse_cube("LUT_3D_SIZE 17\n" + identity_rows(17));
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    const std::uint32_t px = rng();
    EXPECT_EQ(adj::lut_colour(id2, px), px);
    // 17 nodes at a sixth decimal: each byte lands back on itself after rounding.
    EXPECT_EQ(adj::lut_colour(id17, px), px);
  }
  // Red 255 takes the last red node's output exactly; alpha comes back for any table.
  adj::CubeTable t = id2;
  for (double& v : t.r) v = 0.25;
  t.r[7] = 0.5;
  t.r[1] = 0.75;
  EXPECT_EQ(adj::lut_colour(t, 0x12FF0000u), 0x12BF0000u);
  EXPECT_EQ(adj::lut_colour(t, 0xAB000000u) >> 24, 0xABu);
}

}  // namespace
