// Shot titles, meta lines, chips, notes, hints, the drawn aspect and the image signature.
#include "revirazo_ui/tests/revirazo_ui_fixture.h"

#include <cmath>
#include <limits>

namespace R = orvex_revirazo_ui;
using R::Shot;

namespace {

Shot placed(std::string kind = "level") {
  Shot s;
  s.eye = {1000.0, -3000.0, 1600.0};
  s.target = {0.0, 0.0, 700.0};
  s.kind = std::move(kind);
  s.lens_mm = 35.0;
  s.aspect = 16.0 / 9.0;
  s.eye_z_mm = 1600.0;
  return s;
}

}  // namespace

class ShotTexts : public EnglishFixture {};

TEST_F(ShotTexts, titles_in_both_wordings) {
  struct Case {
    std::string key;
    std::optional<std::string> of, alt;
    double lens, eye;
    const char* interior;
    const char* exterior;
  };
  const Case cases[] = {
      {"hero34", {}, {}, 35, 1600, "3/4 view", "Two-facade view"},
      {"frontal", {}, {}, 35, 1600, "Front view", "Front facade"},
      {"detail", {}, {}, 35, 1600, "Close-up", "Close-up"},
      {"alt0", "frontal", "side_left", 35, 1600, "Left side", "Left facade"},
      {"alt1", "hero34", "lens", 50.5, 1600, "3/4 view, 50 mm", "Two-facade view, 50 mm"},
      {"alt2", "hero34", "front_lens", 51.5, 1600, "3/4 view, 52 mm", "Two-facade view, 52 mm"},
      {"alt3", "context", "eye", 35, 0, "Overview, eye 0.0 m", "Overview, eye 0.0 m"},
      {"alt4", "frontal", "front_near", 35, 1600, "Near-front view", "Near-front view"},
      {"alt5", "detail", "portrait", 35, 1600, "Close-up, portrait", "Close-up, portrait"},
      // An alternative without a text shows its key, placeholders and all.
      {"alt6", "detail", "odd", 35, 1600, "sc_alt_odd", "sc_alt_odd"},
  };
  for (const Case& c : cases) {
    Shot s = placed();
    s.of = c.of;
    s.alt = c.alt;
    s.lens_mm = c.lens;
    s.eye_z_mm = c.eye;
    EXPECT_EQ(R::shot_title(c.key, s, "interior"), QString::fromUtf8(c.interior)) << c.key;
    EXPECT_EQ(R::shot_title(c.key, s, "exterior"), QString::fromUtf8(c.exterior)) << c.key;
  }
  orvex_i18n::set_lang("vi");
  EXPECT_EQ(R::shot_title("hero34", placed(), "exterior"), QString::fromUtf8("Góc hai mặt tiền"));
}

TEST_F(ShotTexts, meta_line) {
  Shot s = placed();
  EXPECT_EQ(R::shot_meta(s), QString::fromUtf8("35 mm · 16:9 · eye 1.6 m"));
  s.focus_mm = 3200.0;
  EXPECT_EQ(R::shot_meta(s), QString::fromUtf8("35 mm · 16:9 · focus 3.2 m"));
  Shot air = placed("aerial");
  air.eye_z_mm = 24500.0;
  EXPECT_TRUE(R::shot_meta(air).endsWith(QStringLiteral("24 m high")));
  air.eye_z_mm = 25500.0;
  EXPECT_TRUE(R::shot_meta(air).endsWith(QStringLiteral("26 m high")));
  for (const auto& [aspect, text] : {std::pair{0.805, "4:5"}, {0.812, "16:9"}, {1.25, "16:9"}}) {
    s.aspect = aspect;
    EXPECT_EQ(R::shot_meta(s).section(QString::fromUtf8(" · "), 1, 1), QString::fromLatin1(text)) << aspect;
  }
  // A lens that is not a number is no text: the caller gets the failure.
  s.lens_mm = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(R::shot_meta(s), orx::ValueError);
}

TEST_F(ShotTexts, chips_and_notes) {
  Shot all = placed();
  all.through_wall = true;
  all.clip_mm = 1250.0;
  all.tight = true;
  all.shift = -0.1;
  all.focus_mm = 2400.0;
  all.blocked = std::pair{0.1, 0.25};
  EXPECT_EQ(R::shot_chips(all),
            (QStringList{"Behind wall", "Cropped", "Frame shift", "DOF", "Foreground"}));
  const QStringList notes = R::shot_notes(all);
  ASSERT_EQ(notes.size(), 4);
  EXPECT_TRUE(notes[0].contains(QStringLiteral("clips at 1.25 m")));
  EXPECT_TRUE(notes[1].startsWith(QStringLiteral("Cropped shot")));
  EXPECT_TRUE(notes[2].startsWith(QStringLiteral("The frame moves up, verticals stay straight")));
  EXPECT_TRUE(notes[3].contains(QStringLiteral("(2.40 m)")));

  Shot plain = placed();
  plain.blocked = std::pair{0.9, 0.24};
  plain.through_wall = true;  // no clip distance: the chip, no clip note
  EXPECT_EQ(R::shot_chips(plain), QStringList{"Behind wall"});
  EXPECT_TRUE(R::shot_notes(plain).isEmpty());

  plain.shift = 0.2;
  plain.two_point = false;
  ASSERT_EQ(R::shot_notes(plain).size(), 1);
  EXPECT_TRUE(R::shot_notes(plain)[0].startsWith(QStringLiteral("The frame moves down: the camera tilts down")));

  Shot detail = placed("detail");
  EXPECT_EQ(R::shot_notes(detail).size(), 1);
  EXPECT_TRUE(R::shot_notes(detail)[0].startsWith(QStringLiteral("2-point:")));
  detail.two_point = false;
  EXPECT_TRUE(R::shot_notes(detail).isEmpty());
}

TEST_F(ShotTexts, aspect_and_hints) {
  Shot s = placed();
  s.aspect = 0.8;
  EXPECT_DOUBLE_EQ(R::_shot_aspect(s), 0.8);
  s.error = "no_position";
  EXPECT_DOUBLE_EQ(R::_shot_aspect(s), 16.0 / 9.0);
  // An aspect that would divide by zero (or spread NaN) in the widgets is drawn as 16/9.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Shot b = placed();
    b.aspect = bad;
    EXPECT_DOUBLE_EQ(R::_shot_aspect(b), 16.0 / 9.0) << bad;
  }
  EXPECT_EQ(R::_miss_hint(s), QStringLiteral("Walls, other objects or a small room block this shot."));
  EXPECT_EQ(R::_miss_hint(s, "exterior"),
            QStringLiteral("The terrain or other objects block this shot, or there is no place to stand."));
}

TEST_F(ShotTexts, image_signature) {
  Shot level = placed("level");
  Shot detail = placed("detail");
  EXPECT_EQ(R::image_signature(level).two_point, 0);
  EXPECT_EQ(R::image_signature(detail).two_point, 1);
  EXPECT_NE(R::image_signature(level), R::image_signature(detail));
  detail.two_point = false;
  EXPECT_EQ(R::image_signature(detail).two_point, 2);
  // Unshifted, not a close-up: two-point does not change the picture.
  Shot off = level;
  off.two_point = false;
  EXPECT_EQ(R::image_signature(level), R::image_signature(off));

  Shot a = level, b = level, c = level;
  a.eye.x = 1000.04;
  b.eye.x = 1000.02;
  c.eye.x = 1000.06;
  EXPECT_EQ(R::image_signature(a), R::image_signature(b));
  EXPECT_NE(R::image_signature(a), R::image_signature(c));
  EXPECT_EQ(R::image_signature(a).text(), R::image_signature(b).text());
  EXPECT_NE(R::image_signature(a).text(), R::image_signature(c).text());

  // NaN never equals itself, so the cache keys by text: the same shot finds its picture again.
  Shot nan = level;
  nan.clip_mm = std::numeric_limits<double>::quiet_NaN();
  EXPECT_NE(R::image_signature(nan), R::image_signature(nan));
  EXPECT_EQ(R::image_signature(nan).text(), R::image_signature(nan).text());
}
