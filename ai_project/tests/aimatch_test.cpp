#include "ai_project/orvex_aimatch.h"

#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <random>

namespace {

using namespace orvex_aimatch;
namespace fs = std::filesystem;

const std::array<Triple, 3> kIdentity{Triple{1, 0, 0}, Triple{0, 1, 0}, Triple{0, 0, 1}};

Bytes bgra(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
  return b;
}

// The transform as the wide-lane design forms it: three 24-bit table entries per lane, the
// lifted offset in the red entry, the byte chosen by the lane's top byte.
Bytes lane_reference(const Bytes& data, const std::array<Triple, 3>& m, const Triple& c) {
  Bytes out = data;
  const int offsets[3] = {2, 1, 0};
  for (std::size_t o = 0; o < 3; ++o) {
    std::array<std::array<Table, 3>, 3> t;
    for (std::size_t i = 0; i < 3; ++i) {
      const long long extra = i == 0 ? static_cast<long long>(std::nearbyint(256.0 * (c[o] + 1024.0))) + 128 : 0;
      t[i] = _tables(m[o][i], extra);
    }
    for (std::size_t p = 0; p < data.size() / 4; ++p) {
      unsigned long sum = 0;
      for (std::size_t i = 0; i < 3; ++i) {
        const std::uint8_t v = data[4 * p + static_cast<std::size_t>(offsets[i])];
        sum += t[i][0][v] | (t[i][1][v] << 8) | (static_cast<unsigned long>(t[i][2][v]) << 16);
      }
      const std::uint8_t top = (sum >> 16) & 0xFF, value = (sum >> 8) & 0xFF;
      out[4 * p + static_cast<std::size_t>(offsets[o])] = static_cast<std::uint8_t>((value & EQ_[top]) | GT_[top]);
    }
  }
  return out;
}

void expect_triple(const Triple& got, const Triple& want, double tol = 1e-9) {
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << "channel " << i;
}

TEST(ColourStats, EmptyAndOneGreyColour) {
  const ColourStats empty = stats_bgra({});
  expect_triple(empty.mean, {0.0, 128.0, 128.0});
  expect_triple(empty.std, {0.0, 0.0, 0.0});

  Bytes grey;
  for (int i = 0; i < 1000; ++i) grey.insert(grey.end(), {77, 77, 77, 255});
  const ColourStats s = stats_bgra(grey);
  expect_triple(s.mean, {77.0, 128.0, 128.0}, 1e-6);
  for (double d : s.std) EXPECT_LT(d, 0.001);  // a variance a hair below zero reads as 0
}

TEST(ColourStats, RulesFromStatistics) {
  struct Case {
    ColourStats src, key;
    Rules want;
  };
  const Case cases[] = {
      // no spread in the source: only the means move, 85 % of the way
      {{{100.0, 128.0, 128.0}, {0.0, 0.0, 0.0}},
       {{150.0, 120.0, 140.0}, {20.0, 5.0, 5.0}},
       {{{1.0, 42.5}, {1.0, -6.8}, {1.0, 10.2}}}},
      // the gains 4.0 and 0.0 are clamped to 2.0 and 0.5 before the strength softens them
      {{{100.0, 128.0, 128.0}, {10.0, 10.0, 10.0}},
       {{150.0, 120.0, 140.0}, {40.0, 0.0, 10.0}},
       {{{1.85, -42.5}, {0.575, 47.6}, {1.0, 10.2}}}},
  };
  for (const Case& c : cases) {
    const Rules got = channel_rules(c.src, c.key);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(got[i].gain, c.want[i].gain, 1e-9);
      EXPECT_NEAR(got[i].offset, c.want[i].offset, 1e-9);
    }
  }
}

TEST(ColourTransform, NeutralRulesKeepEveryByte) {
  const Transform t = rgb_affine(Rules{});
  for (std::size_t o = 0; o < 3; ++o) expect_triple(t.matrix[o], kIdentity[o], 1e-6);
  expect_triple(t.const_, {0.0, 0.0, 0.0}, 1e-6);
  Bytes all;
  for (int v = 0; v < 256; ++v) {
    const Bytes px = bgra({v, 255 - v, (v * 7) % 256, v});
    all.insert(all.end(), px.begin(), px.end());
  }
  EXPECT_EQ(apply_bgra(all, t.matrix, t.const_), all);
}

TEST(ColourTransform, ClampsAndRoundsHalvesUp) {
  EXPECT_EQ(apply_bgra(bgra({10, 20, 30, 255}), kIdentity, {300.0, -300.0, 0.0}), bgra({10, 0, 255, 255}));
  const Triple halves{0.5, -0.5, 254.5};
  EXPECT_EQ(apply_bgra(bgra({0, 0, 0, 9}), kIdentity, halves), bgra({255, 0, 1, 9}));
  EXPECT_EQ(pixel(kIdentity, halves, 0, 0, 0), (std::array<int, 3>{1, 0, 255}));
  EXPECT_EQ(pixel(kIdentity, {255.6, -0.6, 0.0}, 0, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_TRUE(apply_bgra({}, kIdentity, {0, 0, 0}).empty());
}

TEST(ColourTransform, BulkFormMatchesLanesExactlyAndPixelWithinOneStep) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coef(-1.5, 2.0), off(-900.0, 900.0);
  std::uniform_int_distribution<int> byte(0, 255);
  Bytes data;
  for (int i = 0; i < 4000; ++i) data.insert(data.end(), {static_cast<std::uint8_t>(byte(rng)), static_cast<std::uint8_t>(byte(rng)),
                                                          static_cast<std::uint8_t>(byte(rng)), 255});
  int differing = 0;
  for (int round = 0; round < 20; ++round) {
    std::array<Triple, 3> m;
    Triple c;
    for (auto& row : m)
      for (double& v : row) v = coef(rng);
    for (double& v : c) v = off(rng);
    const Bytes got = apply_bgra(data, m, c);
    ASSERT_EQ(got, lane_reference(data, m, c)) << "round " << round;
    for (std::size_t p = 0; p < data.size() / 4; ++p) {
      const auto want = pixel(m, c, data[4 * p + 2], data[4 * p + 1], data[4 * p]);
      for (int o = 0; o < 3; ++o) {
        const int diff = std::abs(want[static_cast<std::size_t>(o)] - got[4 * p + static_cast<std::size_t>(2 - o)]);
        ASSERT_LE(diff, 1);
        differing += diff;
      }
    }
  }
  EXPECT_LT(differing, 20 * 4000 * 3 / 50);  // almost every channel agrees
}

TEST(ColourTransform, TransformsBeyondTheLanesStillClampOrAreRefused) {
  // A gain of 1000 lies far outside what 24-bit lanes carry; the bytes are still the clamped ones.
  const std::array<Triple, 3> big{Triple{1000, 0, 0}, Triple{0, -1000, 0}, Triple{0, 0, 1}};
  EXPECT_EQ(apply_bgra(bgra({5, 1, 0, 255, 5, 0, 1, 255}), big, {0, 300000, 0}), bgra({5, 255, 0, 255, 5, 255, 255, 255}));
  const double nan = std::nan("");
  for (const Triple& c : {Triple{nan, 0, 0}, Triple{0, INFINITY, 0}, Triple{0, 0, 1048577.0}})
    EXPECT_THROW(apply_bgra(bgra({1, 2, 3, 4}), kIdentity, c), orx::ValueError);
  EXPECT_THROW(apply_bgra(bgra({1, 2, 3, 4}), {Triple{-INFINITY, 0, 0}, kIdentity[1], kIdentity[2]}, {0, 0, 0}),
               orx::ValueError);
}

class MatchFiles : public ::testing::Test {
 protected:
  orx_test::TempDir dir;
  std::string path(const std::string& name) { return dir.path(name); }
  // A horizontal ramp of `w` x 8 pixels.
  std::string ramp(const std::string& name, int w, int lo, int hi) {
    QImage img(w, 8, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
      const int v = lo + (hi - lo) * x / std::max(1, w - 1);
      for (int y = 0; y < 8; ++y) img.setPixelColor(x, y, QColor(v, v / 2, 255 - v));
    }
    const std::string p = path(name);
    EXPECT_TRUE(img.save(QString::fromStdString(p)));
    return p;
  }
};

TEST_F(MatchFiles, StatisticsAreTakenAtMostStatWidthWide) {
  const std::string narrow = ramp("narrow.png", 200, 0, 255);
  const std::string wide = ramp("wide.png", 4000, 0, 255);
  const ColourStats got_narrow = *file_stats(narrow);
  const ColourStats want_narrow = stats_bgra(_bytes_of(*_load(narrow)));
  expect_triple(got_narrow.mean, want_narrow.mean);
  const QImage reduced = _load(wide)->scaledToWidth(STAT_W, Qt::SmoothTransformation);
  expect_triple(file_stats(wide)->std, stats_bgra(_bytes_of(reduced)).std);
  EXPECT_FALSE(file_stats(path("missing.png")));
  EXPECT_FALSE(file_stats(""));
}

TEST_F(MatchFiles, WritesTheFullSizeMatchWholeOrNothing) {
  const std::string src = ramp("src.png", 900, 20, 120);
  const std::string key = ramp("key.png", 50, 100, 250);
  // Given statistics, the key file is never opened (here it does not exist).
  const ColourStats kstats = *file_stats(key);
  const std::string out = path("out.jpg");
  ASSERT_TRUE(match_file(src, path("no_key.png"), out, STRENGTH, kstats));
  const QImage written(QString::fromStdString(out));
  EXPECT_EQ(written.size(), QSize(900, 8));
  EXPECT_GT(file_stats(out)->mean[0], file_stats(src)->mean[0] + 20);  // moved towards the brighter key

  EXPECT_TRUE(match_file(src, key, path("out2.png")));
  EXPECT_FALSE(match_file(path("missing.png"), key, path("none.png")));
  EXPECT_FALSE(match_file(src, path("missing_key.png"), path("none.png")));
  EXPECT_FALSE(match_file(src, key, path("no_folder/none.png")));
  EXPECT_FALSE(match_file(src, key, path("none.nowriter")));
  // Refused statistics leave nothing behind either.
  ColourStats bad = kstats;
  bad.mean[0] = std::nan("");
  EXPECT_FALSE(match_file(src, key, path("none.png"), STRENGTH, bad));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"key.png", "out.jpg", "out2.png", "src.png"}));
}

}  // namespace
