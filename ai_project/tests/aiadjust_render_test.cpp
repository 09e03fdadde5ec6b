// Adjusted images: reading, proxies, tone tables, grey, saturation, the LUT blend and the
// save with its status words, including a save that fails or is killed before it finishes.
#include "ai_project/orvex_aiadjust.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

namespace adj = orvex_aiadjust;
namespace fs = std::filesystem;
using orx::Json;

QImage filled(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

QRgb at(const QImage& img, int x = 0, int y = 0) { return img.pixel(x, y) & 0xFFFFFFu; }

// A PNG of width x height one-bit pixels, all black, compressed to a few hundred KB: its
// header asks for far more memory than any image the engine accepts.
std::string huge_png(int width, int height) {
  auto chunk = [](std::string& out, const char* type, const std::string& data) {
    auto be = [&](std::uint32_t v) {
      for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
    };
    be(static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    be(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  };
  std::string ihdr;
  for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xFF);
  ihdr += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, no filter choice, no interlace
  z_stream z{};
  deflateInit(&z, 9);
  const std::string row(static_cast<std::size_t>(1 + (width + 7) / 8), '\0');
  std::string idat;
  char buf[1 << 16];
  for (int y = 0; y <= height; ++y) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.data()));
    z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
      idat.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

TEST(AiAdjustImage, LoadAndProxy) {
  orx_test::TempDir dir("orxadj");
  EXPECT_TRUE(adj::load("").isNull());
  orx_test::write_all(dir.path("text.png"), "not an image");
  EXPECT_TRUE(adj::load(QString::fromStdString(dir.path("text.png"))).isNull());
  QImage alpha(4, 3, QImage::Format_ARGB32);
  alpha.fill(qRgba(10, 20, 30, 128));
  ASSERT_TRUE(alpha.save(QString::fromStdString(dir.path("a.png"))));
  const QImage loaded = adj::load(QString::fromStdString(dir.path("a.png")));
  EXPECT_EQ(loaded.format(), QImage::Format_RGB32);
  EXPECT_EQ(loaded.size(), QSize(4, 3));

  // Far beyond the reader's allocation limit: no image, and no attempt to allocate it.
  orx_test::write_all(dir.path("huge.png"), huge_png(30000, 30000));
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_TRUE(adj::load(QString::fromStdString(dir.path("huge.png"))).isNull());
  EXPECT_EQ(adj::save(QString::fromStdString(dir.path("huge.png")), QString::fromStdString(dir.path("o.png")),
                      Json{{"brightness", 10}}),
            "source");
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 300L * 1024);

  const struct {
    QSize in, out;
  } sizes[] = {{{1280, 720}, {1280, 720}}, {{2560, 1440}, {1280, 720}}, {{1440, 2560}, {720, 1280}}, {{100, 100}, {100, 100}}};
  for (const auto& s : sizes) {
    const QImage src = filled(s.in.width(), s.in.height(), 0xFF336699u);
    QImage p = adj::proxy(src);
    EXPECT_EQ(p.size(), s.out);
    p.setPixel(0, 0, 0xFF000000u);
    EXPECT_EQ(src.pixel(0, 0), 0xFF336699u);  // never the caller's image
  }
}

TEST(AiAdjustImage, TablesGreyAndSaturation) {
  const QImage red = filled(3, 2, qRgb(200, 100, 100));
  // Identity tables, also when made anew, give an equal copy.
  EXPECT_EQ(adj::apply_tables(red, {adj::IDENTITY, adj::IDENTITY, adj::IDENTITY}), red);
  adj::Tables t{adj::IDENTITY, adj::IDENTITY, adj::IDENTITY};
  t[0][200] = 7;
  t[2][100] = 9;
  EXPECT_EQ(adj::apply_tables(red, t).pixel(1, 1), qRgb(7, 100, 9));

  for (int v : {0, 1, 77, 128, 255}) EXPECT_EQ(at(adj::_grey(filled(2, 2, qRgb(v, v, v)))), qRgb(v, v, v) & 0xFFFFFFu);
  // The grey image equals the three share planes drawn onto black with saturating adds.
  QImage many(512, 512, QImage::Format_RGB32);
  std::mt19937 rng(3);
  for (int y = 0; y < many.height(); ++y)
    for (int x = 0; x < many.width(); ++x) many.setPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFFu));
  QImage drawn = many.copy();
  drawn.fill(0xFF000000u);
  const int offsets[3] = {2, 1, 0};
  for (int c = 0; c < 3; ++c) {
    QImage plane(many.width(), many.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < many.height(); ++y)
      for (int x = 0; x < many.width(); ++x)
        plane.scanLine(y)[x] = adj::GREY_SHARES[static_cast<std::size_t>(c)][many.constScanLine(y)[x * 4 + offsets[c]]];
    adj::_paint(drawn, plane, 1.0, true);
  }
  EXPECT_EQ(adj::_grey(many), drawn);
  EXPECT_EQ(at(adj::_grey(red)), qRgb(134, 134, 134) & 0xFFFFFFu);

  const struct {
    double factor;
    QRgb want;
  } cases[] = {{1.0, qRgb(200, 100, 100)},  {1.0000005, qRgb(200, 100, 100)}, {0.0, qRgb(134, 134, 134)},
               {2.0, qRgb(255, 66, 66)},    {3.0, qRgb(255, 66, 66)},         {-1.0, qRgb(134, 134, 134)}};
  for (const auto& c : cases) EXPECT_EQ(at(adj::saturate(red, c.factor)), c.want & 0xFFFFFFu) << c.factor;
  EXPECT_EQ(red.pixel(0, 0), qRgb(200, 100, 100));  // the input stays as it was
}

QImage random_image(int w, int h, QImage::Format format, unsigned seed) {
  QImage img(w, h, format);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = rng() | (format == QImage::Format_RGB32 ? 0xFF000000u : 0u);
  }
  return img;
}

// The compositions drawn once over whole images, as a single painter would: what the images
// split into bands of rows over several threads must give byte for byte.
void whole_paint(QImage& dest, const QImage& source, double amount, bool plus = false) {
  QPainter p(&dest);
  if (plus) p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.setOpacity(amount);
  p.drawImage(0, 0, source);
}

QImage whole_saturate(const QImage& image, double f) {
  QImage out = image.convertToFormat(QImage::Format_RGB32);
  const QImage grey = adj::_grey(image);
  if (f < 1.0) {
    whole_paint(out, grey, 1.0 - f);
    return out;
  }
  auto part = [](const QImage& img, double a) {
    QImage black(img.size(), QImage::Format_RGB32);
    black.fill(0xFF000000u);
    whole_paint(black, img, a);
    return black;
  };
  QImage over = out.copy(), under = grey.copy();
  over.invertPixels();
  whole_paint(over, grey, 1.0, true);
  over.invertPixels();
  under.invertPixels();
  whole_paint(under, image, 1.0, true);
  under.invertPixels();
  whole_paint(out, part(over, f - 1.0), 1.0, true);
  out.invertPixels();
  whole_paint(out, part(under, f - 1.0), 1.0, true);
  out.invertPixels();
  return out;
}

TEST(AiAdjustImage, BandsEqualWholeImageCompositions) {
  // Sizes that split into several bands, one with a short last band; a source with alpha.
  const QImage a = random_image(700, 300, QImage::Format_RGB32, 1), b = random_image(700, 300, QImage::Format_RGB32, 2);
  const QImage odd = random_image(333, 517, QImage::Format_RGB32, 3), argb = random_image(640, 400, QImage::Format_ARGB32, 4);
  const Json tone = {{"brightness", 25}, {"contrast", 30}, {"highlights", -20}, {"shadows", 35}, {"temperature", 40}};
  for (int threads : {1, 16}) {
    adj::testing::set_threads(threads);
    for (double f : {0.0, 0.5, 1.5, 2.0}) {
      EXPECT_EQ(adj::saturate(a, f), whole_saturate(a, f)) << threads << " threads, factor " << f;
      EXPECT_EQ(adj::saturate(odd, f), whole_saturate(odd, f)) << threads << " threads, factor " << f;
      EXPECT_EQ(adj::saturate(argb, f), whole_saturate(argb, f)) << threads << " threads, factor " << f;
    }
    for (int amount : {1, 30, 99}) {
      QImage want = a.copy();
      whole_paint(want, argb, amount / 100.0);
      EXPECT_EQ(adj::mix(a, argb, amount), want) << amount;
      want = odd.copy();
      whole_paint(want, b, amount / 100.0);
      EXPECT_EQ(adj::mix(odd, b, amount), want) << amount;
    }
    for (bool plus : {false, true}) {
      QImage got = b.copy(), want = b.copy();
      adj::_paint(got, odd, 0.6, plus);
      whole_paint(want, odd, 0.6, plus);
      EXPECT_EQ(got, want) << plus;
    }
    for (int sat : {-50, 0, 50}) {
      Json p = tone;
      p["saturation"] = sat;
      EXPECT_EQ(adj::after_lut(a, p), whole_saturate(adj::apply_tables(a, adj::tables(p)), adj::saturation(p))) << sat;
    }
  }
  adj::testing::set_threads(0);
}

TEST(AiAdjustImage, MixAndLut) {
  const QImage black = filled(2, 2, qRgb(0, 0, 0));
  const QImage done = filled(2, 2, qRgb(200, 100, 50));
  EXPECT_EQ(adj::mix(black, done, 0), black);
  for (const Json& full : {Json(100), Json(150), Json("abc")}) EXPECT_EQ(adj::mix(black, done, full), done) << full.dump();
  const QRgb half = adj::mix(black, done, 50).pixel(1, 1);
  EXPECT_NEAR(qRed(half), 100, 1);
  EXPECT_NEAR(qBlue(half), 25, 1);

  adj::CubeTable inv;  // inverts every channel
  inv.size = 2;
  for (int b = 0; b < 2; ++b)
    for (int g = 0; g < 2; ++g)
      for (int r = 0; r < 2; ++r) {
        inv.r.push_back(1.0 - r);
        inv.g.push_back(1.0 - g);
        inv.b.push_back(1.0 - b);
      }
  EXPECT_EQ(adj::apply_lut(done, nullptr), done);
  EXPECT_EQ(adj::apply_lut(done, &inv, 0), done);
  EXPECT_EQ(at(adj::apply_lut(done, &inv)), qRgb(55, 155, 205) & 0xFFFFFFu);

  // The saved path equals the preview's steps at full precision: LUT blend, tables, saturation.
  const QImage src = filled(5, 4, qRgb(180, 90, 40));
  const Json params = {{"brightness", 20}, {"saturation", 40}, {"lut", "inv.cube"}, {"lut_amount", 60}};
  const QImage preview = adj::after_lut(adj::mix(src, adj::apply_lut(src, &inv, 100), 60), params);
  EXPECT_EQ(adj::render(src, params, &inv), preview);
  // Not a record: an unchanged copy. A LUT named without a table: the rest still applies.
  EXPECT_EQ(adj::render(src, Json(5)), src);
  EXPECT_EQ(at(adj::render(filled(1, 1, qRgb(200, 100, 100)), Json{{"saturation", -100}, {"lut", "x.cube"}})),
            qRgb(134, 134, 134) & 0xFFFFFFu);
}

class AiAdjustSave : public ::testing::Test {
 protected:
  orx_test::TempDir dir{"orxsave"};
  QString src;
  void SetUp() override {
    src = QString::fromStdString(dir.path("src.png"));
    ASSERT_TRUE(filled(40, 30, qRgb(120, 80, 60)).save(src));
    orx_test::write_all(dir.path("warm.cube"), "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n");
    orx_test::write_all(dir.path("bad.cube"), "LUT_1D_SIZE 2\n");
  }
  void TearDown() override { adj::testing::set_before_rename(nullptr); }
  QString out(const std::string& name) const { return QString::fromStdString(dir.path(name)); }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir.path())) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(AiAdjustSave, StatusWords) {
  const Json bright = {{"brightness", 30}};
  const struct {
    QString source, target;
    Json params;
    std::string want;
  } cases[] = {
      {out("missing.png"), out("a.jpg"), Json::object(), "same"},
      {out("missing.png"), out("a.jpg"), Json{{"lut", "x.cube"}, {"lut_amount", 0}}, "same"},
      {out("missing.png"), out("a.jpg"), bright, "source"},
      {src, out("a.jpg"), Json{{"lut", dir.path("bad.cube")}}, "lut"},
      {src, out("a.jpg"), Json{{"lut", dir.path("gone.cube")}}, "lut"},
      {src, out("nofolder/a.jpg"), bright, "write"},
      {src, out("noext"), bright, "write"},
      {src, out("a.unknownformat"), bright, "write"},
      {src, out("a.png"), Json{{"lut", dir.path("warm.cube")}, {"contrast", 10}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(adj::save(c.source, c.target, c.params), c.want) << c.target.toStdString();
  EXPECT_FALSE(fs::exists(dir.path("a.jpg")));
  EXPECT_FALSE(fs::exists(dir.path("noext")));
}

TEST_F(AiAdjustSave, JpegAtQuality95AndPngByExtension) {
  const Json params = {{"saturation", 50}};
  ASSERT_EQ(adj::save(src, out("v.JPG"), params), "");
  ASSERT_EQ(adj::save(src, out("v.png"), params), "");
  const QImage done = adj::render(adj::load(src), params);
  QByteArray want;
  QBuffer buf(&want);
  buf.open(QIODevice::WriteOnly);
  QImageWriter w(&buf, "jpeg");
  w.setQuality(95);
  ASSERT_TRUE(w.write(done));
  EXPECT_EQ(QByteArray::fromStdString(orx_test::read_all(dir.path("v.JPG"))), want);
  EXPECT_EQ(adj::load(out("v.png")), done);
  EXPECT_EQ(names(), (std::vector<std::string>{"bad.cube", "src.png", "v.JPG", "v.png", "warm.cube"}));
}

TEST_F(AiAdjustSave, FailedWriteKeepsTheOldTargetAndNoTemp) {
  orx_test::write_all(dir.path("keep.jpg"), "old bytes");
  adj::testing::set_before_rename([](const QString&) { throw std::runtime_error("disk gone"); });
  EXPECT_EQ(adj::save(src, out("keep.jpg"), Json{{"contrast", 20}}), "write");
  EXPECT_EQ(orx_test::read_all(dir.path("keep.jpg")), "old bytes");
  EXPECT_EQ(names(), (std::vector<std::string>{"bad.cube", "keep.jpg", "src.png", "warm.cube"}));
}

TEST_F(AiAdjustSave, KilledSaveLeavesTheOldTargetWhole) {
  orx_test::write_all(dir.path("keep.jpg"), "old bytes");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    adj::testing::set_threads(1);
    adj::testing::set_before_rename([](const QString&) { ::raise(SIGKILL); });
    adj::save(src, out("keep.jpg"), Json{{"contrast", 20}});
    ::_exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(orx_test::read_all(dir.path("keep.jpg")), "old bytes");
}

}  // namespace
