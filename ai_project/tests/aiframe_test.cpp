#include "ai_project/orvex_aiframe.h"

#include "core/orx_error.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace orvex_aiframe;
namespace fs = std::filesystem;

class AiFrame : public ::testing::Test {
 protected:
  orx_test::TempDir dir;
  std::string image(const std::string& name, int w, int h, const QColor& fill = Qt::darkCyan) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return save(name, img);
  }
  std::string save(const std::string& name, const QImage& img) {
    const std::string p = dir.path(name);
    EXPECT_TRUE(img.save(QString::fromStdString(p)));
    return p;
  }
  static QSize size_of(const std::string& p) { return QImage(QString::fromStdString(p)).size(); }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// The frame of a 1000 x 700 source in a 1050 x 700 canvas.
Json side_frame(bool grey) {
  Json f = Json{{"ratio", "3:2"}, {"box", Json::array({25.0 / 1050, 0.0, 1025.0 / 1050, 1.0})}, {"pad", Json::array({1050, 700})}};
  if (grey) f["fill"] = "grey";
  return f;
}

TEST_F(AiFrame, PadsTheSourceIntoItsCanvas) {
  QImage src(1000, 700, QImage::Format_RGB32);
  src.fill(QColor(0, 200, 0));
  QPainter p(&src);
  p.fillRect(0, 0, 14, 700, QColor(255, 0, 0));   // the first 14 columns feed the left band
  p.fillRect(986, 0, 14, 700, QColor(0, 0, 255));  // the last 14 the right one
  p.end();
  const std::string path = save("src.png", src);

  const std::string grey = pad_image(path, side_frame(true), dir.path("pads/grey.png"));
  ASSERT_EQ(grey, dir.path("pads/grey.png"));
  const QImage g(QString::fromStdString(grey));
  EXPECT_EQ(g.size(), QSize(1050, 700));
  for (int x : {0, 24, 1025, 1049}) EXPECT_EQ(g.pixelColor(x, 350), QColor(128, 128, 128)) << x;
  EXPECT_EQ(g.pixelColor(25, 350), QColor(255, 0, 0));  // the source, unscaled
  EXPECT_EQ(g.pixelColor(500, 10), QColor(0, 200, 0));
  EXPECT_EQ(g.pixelColor(1024, 350), QColor(0, 0, 255));

  const QImage e(QString::fromStdString(pad_image(path, side_frame(false), dir.path("edge.png"))));
  EXPECT_GT(e.pixelColor(5, 350).red(), 200);  // a soft stretch of the source's own edges
  EXPECT_GT(e.pixelColor(1040, 350).blue(), 200);
  EXPECT_EQ(e.pixelColor(500, 0), QColor(0, 200, 0));  // y is 0: no top band
}

TEST_F(AiFrame, PadWritesNothingForUnframedOrMissingInput) {
  const std::string src = image("src.png", 60, 40);
  const Json full = Json{{"box", Json::array({0, 0, 1, 1})}, {"pad", Json::array({60, 40})}};
  for (const Json& frame : {full, Json::object(), Json(nullptr)}) EXPECT_EQ(pad_image(src, frame, dir.path("out.png")), "");
  EXPECT_EQ(pad_image(dir.path("missing.png"), side_frame(true), dir.path("out.png")), "");
  EXPECT_EQ(pad_image(src, side_frame(true), dir.path("src.png/in_a_file.png")), "");  // no folder can be made
  Json bad = side_frame(true);
  bad["pad"] = Json::array({1050});
  EXPECT_THROW(pad_image(src, bad, dir.path("out.png")), orx::Error);
  bad = side_frame(true);
  bad["box"] = Json::array({0.1, 0.0, 0.9});
  EXPECT_THROW(pad_image(src, bad, dir.path("out.png")), orx::Error);
  EXPECT_EQ(names(), std::vector<std::string>{"src.png"});
}

TEST(FramedPath, NamesTheCopyBesideTheImage) {
  const std::pair<const char*, const char*> cases[] = {
      {"/o/01.png", "/o/01_orxframe.png"},
      {"/o/shot.final.jpg", "/o/shot.final_orxframe.png"},
      {"/o/.hidden", "/o/.hidden_orxframe.png"},
      {"/o.d/noext", "/o.d/noext_orxframe.png"},
      {"..a.b", "..a_orxframe.png"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(framed_path(in), want) << in;
}

TEST_F(AiFrame, CropsTheBoxBackToTheSourceAspect) {
  struct Case {
    int w, h;
    QSize want;
  };
  for (const Case& c : {Case{1536, 1024, {1462, 1023}}, Case{1248, 832, {1188, 832}}}) {
    const std::string returned = image("ret_" + std::to_string(c.w) + ".png", c.w, c.h);
    const std::string copy = crop_image(returned, side_frame(true));
    EXPECT_EQ(copy, framed_path(returned));
    EXPECT_EQ(size_of(copy), c.want);
  }
  // A temp left by a killed write is not the copy; a whole copy is reused even without its image.
  const std::string ret = image("r.png", 1536, 1024);
  orx_test::write_all(framed_path(ret) + ".tmp99.0", "\x89PNG truncated");
  EXPECT_EQ(size_of(crop_image(ret, side_frame(true))), QSize(1462, 1023));
  fs::remove(ret);
  EXPECT_EQ(crop_image(ret, side_frame(true)), framed_path(ret));
  EXPECT_EQ(crop_image(dir.path("never.png"), side_frame(true)), "");
}

TEST_F(AiFrame, ShapesOnlyNearMisses) {
  const std::string near = image("near.png", 1184, 864);
  const std::string copy = shape_image(near, 4.0 / 3.0);
  EXPECT_EQ(copy, framed_path(near));
  EXPECT_EQ(size_of(copy), QSize(1184, 888));
  EXPECT_EQ(shape_image(near, "1.3333333"), copy);  // reused

  const std::string far = image("far.png", 1184, 864);
  const std::string square = image("square.png", 1024, 1024);
  EXPECT_EQ(shape_image(far, 16.0 / 9.0), far);
  EXPECT_EQ(shape_image(square, 1.0), square);
  for (const Json& r : {Json(nullptr), Json("abc"), Json(0), Json(-1.5), Json("nan"), Json("inf"), Json(NAN), Json(INFINITY)})
    EXPECT_EQ(shape_image(far, r), far) << r.dump();
  EXPECT_EQ(shape_image(dir.path("missing.png"), 1.5), dir.path("missing.png"));
  EXPECT_FALSE(fs::exists(framed_path(far)));
}

TEST_F(AiFrame, SourceRatioFromTheImageElseTheRatioText) {
  EXPECT_DOUBLE_EQ(*source_ratio(Json{{"images", Json::array({image("a.png", 300, 200)})}, {"ratio", "1:1"}}), 1.5);
  EXPECT_DOUBLE_EQ(*source_ratio(Json{{"ratio", "16:9"}}), 16.0 / 9.0);
  EXPECT_DOUBLE_EQ(*source_ratio(Json{{"images", Json::array({dir.path("none.png")})}, {"ratio", "4:3"}}), 4.0 / 3.0);
  for (const char* r : {"16:9:1", "16", "a:b", "0:9", "", "inf:1", "nan:2", "1e308:1e-308"})
    EXPECT_FALSE(source_ratio(Json{{"ratio", r}})) << r;
  EXPECT_FALSE(source_ratio(Json(nullptr)));
}

// ---- exposure ----

ExposureStats stats(double median, double spread, double std, double clip, double black, double dark, double same) {
  return ExposureStats{median, spread, std, clip, black, dark, same};
}

TEST(ExposureVerdict, RulesInOrder) {
  const std::pair<ExposureStats, const char*> cases[] = {
      {stats(0.5, 0.5, 0.0099, 0, 0, 0, 0.5), "blank"},
      {stats(0.5, 0.5, 0.01, 0, 0, 0, 0.97), "flat"},  // not blank
      {stats(0.5, 0.5, 0.3, 0, 0, 0, 0.98), "blank"},
      {stats(0.12, 0.5, 0.3, 0, 0, 0, 0), "dark"},
      {stats(0.5, 0.5, 0.3, 0, 0.06, 0.45, 0), "dark"},
      {stats(0.5, 0.5, 0.3, 0, 0.05, 0.9, 0), ""},
      {stats(0.85, 0.5, 0.3, 0, 0, 0, 0), "bright"},
      {stats(0.5, 0.5, 0.3, 0.2, 0, 0, 0), "bright"},
      {stats(0.5, 0.5, 0.3, 0.15, 0, 0, 0), ""},
      {stats(0.5, 0.2, 0.1, 0, 0, 0, 0), "flat"},
      {stats(0.5, 0.25, 0.08, 0, 0, 0, 0), ""},
  };
  for (const auto& [s, want] : cases) EXPECT_EQ(exposure_verdict(s), want) << s.median << " " << s.std;
  EXPECT_EQ(exposure_verdict(std::nullopt), "");
  EXPECT_EQ(unusable_state("", std::nullopt), "");
  EXPECT_EQ(unusable_state("blank", std::nullopt), "blank");
}

TEST(ExposureVerdict, StatisticsOfSamples) {
  const ExposureStats s = *exposure_stats({0.4, 0.1, 0.3, 0.2});
  EXPECT_DOUBLE_EQ(s.median, 0.3);
  EXPECT_DOUBLE_EQ(s.spread, 0.4 - 0.1);
  EXPECT_FALSE(exposure_stats({}));
  // Black shares around BLACK_SHARE: the rest bright enough that the image is no blank.
  const std::pair<int, const char*> shares[] = {{950, "black"}, {900, "black"}, {899, ""}};
  for (const auto& [black, want] : shares) {
    std::vector<double> lumas(static_cast<std::size_t>(black), 0.0);
    lumas.resize(1000, 0.9);
    const auto st = exposure_stats(lumas);
    EXPECT_EQ(exposure_verdict(st), "dark");
    EXPECT_EQ(unusable_state(exposure_verdict(st), st), want) << black;
  }
}

TEST_F(AiFrame, ChecksOfImageFiles) {
  const std::string black = image("black.png", 1920, 1080, Qt::black);
  const ExposureCheck c = source_check(black);
  EXPECT_EQ(c.state, "blank");
  EXPECT_EQ(c.stats->median, 0.0);
  EXPECT_EQ(unusable(black), "blank");
  EXPECT_TRUE(is_blank(black));
  EXPECT_TRUE(is_blank(image("grey.png", 640, 480, QColor(128, 128, 128))));
  EXPECT_TRUE(is_blank(image("one.png", 1, 1, Qt::white)));

  QImage mostly(256, 256, QImage::Format_RGB32);  // 1300 varied pixels of 65536: still one colour
  mostly.fill(Qt::black);
  for (int i = 0; i < 1300; ++i) mostly.setPixelColor(i % 256, i / 256, QColor((i * 37) % 256, 255, (i * 11) % 256));
  const ExposureCheck m = source_check(save("mostly.png", mostly));
  EXPECT_EQ(m.state, "blank");
  EXPECT_GE(m.stats->std, 0.01);

  QImage ramp(400, 300, QImage::Format_ARGB32);
  for (int x = 0; x < 400; ++x)
    for (int y = 0; y < 300; ++y) ramp.setPixelColor(x, y, QColor(x * 255 / 399, y * 255 / 299, 90, 40));
  const ExposureCheck r = source_check(save("ramp.png", ramp));  // alpha dropped, colours kept
  EXPECT_EQ(r.state, "");
  EXPECT_EQ(unusable(dir.path("ramp.png")), "");

  const Json rec = stats_record(r.stats, r.state);
  EXPECT_EQ(rec.size(), 7u);
  EXPECT_FALSE(rec.contains("dark"));
  EXPECT_DOUBLE_EQ(rec["median"].get<double>(), std::round(r.stats->median * 1000) / 1000);
  EXPECT_EQ(stats_record(std::nullopt, "dark"), Json::object());

  const std::size_t held = checks_held();
  const ExposureCheck missing = source_check(dir.path("missing.png"));
  EXPECT_EQ(missing.state, "");
  EXPECT_FALSE(missing.stats);
  EXPECT_FALSE(is_blank(dir.path("missing.png")));
  orx_test::write_all(dir.path("junk.png"), "not an image");
  EXPECT_FALSE(source_check(dir.path("junk.png")).stats);
  EXPECT_EQ(checks_held(), held);  // failures are not kept
}

TEST_F(AiFrame, ChecksAreCachedPerFileVersion) {
  // BMP files: the size depends on the dimensions only, so new content can keep the old size.
  const std::string p = image("v.bmp", 64, 64, Qt::black);
  struct stat st {};
  ASSERT_EQ(::stat(p.c_str(), &st), 0);
  EXPECT_EQ(source_exposure(p), "blank");
  QImage bright(64, 64, QImage::Format_RGB32);
  bright.fill(Qt::white);
  for (int x = 0; x < 64; ++x) bright.setPixelColor(x, x / 2, Qt::black);
  save("v.bmp", bright);
  ASSERT_EQ(fs::file_size(p), static_cast<std::uintmax_t>(st.st_size));
  struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  EXPECT_EQ(source_exposure(p), "blank");  // same version: not decoded again
  times[1].tv_sec += 5;
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  EXPECT_EQ(source_exposure(p), "bright");  // another version: checked afresh

  // The cache is emptied wholesale once it holds more than 64 entries.
  int n = 0;
  while (checks_held() <= 64) source_check(image("f" + std::to_string(n++) + ".png", 4, 4, Qt::black));
  EXPECT_EQ(checks_held(), 65u);
  source_check(image("last.png", 4, 4, Qt::black));
  EXPECT_EQ(checks_held(), 1u);
}

// A PNG header announcing 30000 x 30000 pixels, with no pixel data worth decoding.
std::string huge_png() {
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int sh = 24; sh >= 0; sh -= 8) s.push_back(static_cast<char>((v >> sh) & 0xFF));
  };
  auto crc = [](const std::string& data) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::string body = "IHDR";
  be32(body, 30000);
  be32(body, 30000);
  body += std::string("\x08\x02\x00\x00\x00", 5);
  std::string png = "\x89PNG\r\n\x1a\n";
  be32(png, 13);
  png += body;
  be32(png, crc(body));
  const std::string idat = "IDAT" + std::string("\x78\x9c\x63\x60", 4);  // a stream cut short
  be32(png, 4);
  png += idat;
  be32(png, crc(idat));
  return png;
}

TEST_F(AiFrame, OversizedImagesAreRefusedBeforeDecoding) {
  orx_test::write_all(dir.path("huge.png"), huge_png());
  EXPECT_EQ(image_size(dir.path("huge.png")), QSize(30000, 30000));
  EXPECT_TRUE(read_image(dir.path("huge.png")).isNull());
  const ExposureCheck c = source_check(dir.path("huge.png"));
  EXPECT_EQ(c.state, "");
  EXPECT_FALSE(c.stats);
  EXPECT_EQ(crop_image(dir.path("huge.png"), side_frame(true)), "");
  // An 8K frame is well inside the limit.
  EXPECT_FALSE(read_image(image("8k.png", 7680, 4320, Qt::black)).isNull());
}

}  // namespace
