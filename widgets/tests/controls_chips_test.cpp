// Recipe chips from a camera record, and the tag bar's chips with its "..." ending.
#include "widgets/tests/widgets_fixture.h"

#include "widgets/tests/preview_recording_device.h"

#include "core/orx_json.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

namespace W = orvex_widgets;
using orx::Json;

namespace {

class ChipsTest : public EnglishFixture {
 protected:
  W::RecipeDots dots;
};

TEST_F(ChipsTest, EmptyRecordHidesEverything) {
  dots.update_from_appdata(Json::object());
  EXPECT_TRUE(dots._visible_items.isEmpty());
  EXPECT_TRUE(dots.isHidden());
  EXPECT_TRUE(dots.toolTip().isEmpty());
  EXPECT_FALSE(dots.has_note());
  for (const char* key : {"env", "vis", "post", "lm", "nope"}) EXPECT_TRUE(dots.chip_text(QString::fromLatin1(key)).isEmpty());
  EXPECT_EQ(dots._chips.size(), 3u);  // no LightMix chip while the feature is off
}

TEST_F(ChipsTest, EnvironmentChip) {
  struct Case {
    Json record;
    QString text, tooltip;
    bool warning;
  };
  const std::vector<Case> cases = {
      {Json{{"_env_missing", true}}, "HDRI MISSING", "Environment: HDRI not found", true},
      {Json{{"env_override", true}}, "ENV", "Environment: \u2014, 0°", false},
      {Json{{"env_override", true}, {"env_hdri_path", "D:\\maps\\sky.exr"}, {"env_rotation", 89.9}}, "ENV",
       "Environment: sky.exr, 89°", false},
      {Json{{"env_override", true}, {"env_hdri_path", "/m/a/b.hdr"}, {"env_rotation", -10.5}}, "ENV",
       "Environment: b.hdr, -10°", false},
      {Json{{"env_override", true}, {"env_rotation", "oops"}}, "ENV", "Environment: \u2014, 0°", false},
      // A file name that holds a field name is shown as it is, not filled again.
      {Json{{"env_override", true}, {"env_hdri_path", "C:/hdri/sky_{rot}.exr"}, {"env_rotation", 45}}, "ENV",
       "Environment: sky_{rot}.exr, 45°", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tooltip.toStdString());
    dots.update_from_appdata(c.record);
    EXPECT_EQ(dots.chip_text(QStringLiteral("env")), c.text);
    EXPECT_EQ(dots.toolTip(), c.tooltip);
    EXPECT_EQ(dots._visible_items, QStringList{QStringLiteral("env")});
    EXPECT_EQ(dots._chips[0].second->styleSheet().contains(QLatin1String("#ffb74d")), c.warning);
  }
}

TEST_F(ChipsTest, VisibilityChipCountsAndNamesMissingItems) {
  const Json seven = Json::array({"a", "b", "c", "d", "e", "f", "g"});
  dots.update_from_appdata(Json{{"_vis_missing", seven}, {"_vis_count", 7}});
  EXPECT_EQ(dots.chip_text(QStringLiteral("vis")), QStringLiteral("HIDE 7 !"));
  EXPECT_EQ(dots.toolTip(), QStringLiteral("Visibility: missing from the scene: a, b, c, d, e"));
  EXPECT_TRUE(dots._chips[1].second->styleSheet().contains(QLatin1String("#ffb74d")));

  dots.update_from_appdata(Json{{"vis_override", true}, {"hidden_layers", Json::array({"x", "y", "z"})}});
  EXPECT_EQ(dots.chip_text(QStringLiteral("vis")), QStringLiteral("HIDE 3"));
  EXPECT_EQ(dots.toolTip(), QStringLiteral("Hides 3 item(s) while used"));
  EXPECT_TRUE(dots._chips[1].second->styleSheet().contains(QLatin1String("#42A5F5")));

  dots.update_from_appdata(Json{{"vis_override", true}, {"_vis_count", 0}, {"hidden_layers", Json::array({"x"})}});
  EXPECT_EQ(dots.chip_text(QStringLiteral("vis")), QStringLiteral("HIDE 0"));
  dots.update_from_appdata(Json::object());
  EXPECT_TRUE(dots.chip_text(QStringLiteral("vis")).isEmpty());
}

TEST_F(ChipsTest, PostNameJoinsTheNonEmptyParts) {
  struct Case {
    Json a, b;
    QString name;
  };
  const std::vector<Case> cases = {{"", "Warm", "Warm"}, {"Day", "Warm", "Day + Warm"}, {"", nullptr, "\u2014"}};
  for (const Case& c : cases) {
    dots.update_from_appdata(Json{{"post_override", true}, {"post_name", c.a}, {"post_lm_name", c.b}});
    EXPECT_EQ(dots.toolTip(), QStringLiteral("Post: ") + c.name);
    EXPECT_EQ(dots.chip_text(QStringLiteral("post")), QStringLiteral("POST"));
  }
  dots.update_from_appdata(Json{{"lm_override", true}});  // LightMix off: nothing
  EXPECT_TRUE(dots._visible_items.isEmpty());
}

TEST_F(ChipsTest, NotePreviewAndRowTooltipOrder) {
  dots.update_from_appdata(Json{{"note", " \n\t \r\n "}});
  EXPECT_FALSE(dots.has_note());
  dots.update_from_appdata(Json{{"note", "one\r\ntwo\rthree"}});
  EXPECT_TRUE(dots.has_note());
  EXPECT_EQ(dots._visible_items, QStringList{QStringLiteral("note")});
  EXPECT_EQ(dots.toolTip(), QStringLiteral("Note:\none\ntwo\nthree"));
  EXPECT_TRUE(dots.isVisibleTo(nullptr) || !dots.isHidden());
  dots.update_from_appdata(Json{{"note", "1\n2\n3\n4"}});
  EXPECT_EQ(dots.toolTip(), QStringLiteral("Note:\n1\n2\n3\n\u2026"));

  dots.update_from_appdata(Json{{"env_override", true}, {"post_override", true}, {"post_name", "P"}, {"note", "n"}});
  EXPECT_EQ(dots._visible_items,
            (QStringList{QStringLiteral("env"), QStringLiteral("post"), QStringLiteral("note")}));
  EXPECT_EQ(dots.toolTip(), QStringLiteral("Environment: \u2014, 0°\nPost: P\nNote:\nn"));
  dots.set_mode(QStringLiteral("grid"));
  EXPECT_EQ(dots._mode, QStringLiteral("grid"));
  EXPECT_EQ(dots.chip_text(QStringLiteral("env")), QStringLiteral("ENV"));
}

TEST_F(ChipsTest, AChipHiddenThroughALanguageSwitchComesBackInTheNewLanguage) {
  const Json post{{"post_override", true}, {"post_name", "P"}};
  dots.update_from_appdata(post);
  EXPECT_EQ(dots.chip_text(QStringLiteral("post")), QStringLiteral("POST"));
  dots.update_from_appdata(Json::object());
  orvex_i18n::set_lang("vi");
  dots.update_from_appdata(Json::object());
  dots.update_from_appdata(post);
  EXPECT_EQ(dots.chip_text(QStringLiteral("post")), QStringLiteral("H\u1eacU K\u1ef2"));
  EXPECT_EQ(dots.toolTip(), QStringLiteral("H\u1eadu k\u1ef3: P"));
}

TEST_F(ChipsTest, TheNoteIconFollowsTheDensity) {
  dots.update_from_appdata(Json{{"note", "n"}});
  const QPixmap at_one = dots._note_chip->pixmap();
  dots.update_from_appdata(Json{{"note", "m"}});
  EXPECT_EQ(dots._note_chip->pixmap().cacheKey(), at_one.cacheKey());  // drawn once per size
  scale(1.5);
  dots.update_from_appdata(Json{{"note", "m"}});
  EXPECT_EQ(dots._note_chip->pixmap().deviceIndependentSize(), QSizeF(18, 18));
}

// ---- Tag bar ----

class TagBarTest : public ScaleFixture {};

QStringList painted_texts(QWidget& w) {
  orx_test::RecordingDevice device(w.width(), w.height());
  w.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return device.engine().texts;
}

TEST_F(TagBarTest, TooltipListsEveryTagAndTheStripEndsInAnEllipsisChip) {
  W::TagBar bar;
  EXPECT_EQ(bar.height(), 24);
  EXPECT_DOUBLE_EQ(bar.font().pointSizeF(), 8.0);
  bar.setTags({});
  EXPECT_TRUE(bar.toolTip().isEmpty());
  bar.resize(400, 24);
  EXPECT_TRUE(painted_texts(bar).isEmpty());

  const QStringList tags{QStringLiteral("35mm"), QStringLiteral("16:9"), QStringLiteral("Physical camera"),
                         QStringLiteral("Corona")};
  bar.setTags(tags);
  EXPECT_EQ(bar.toolTip(), tags.join(QStringLiteral(" | ")));
  EXPECT_EQ(painted_texts(bar), tags);

  const int w0 = bar._tag_widths[0], w1 = bar._tag_widths[1];
  // Crowded: the third tag does not fit, the "..." chip does.
  bar.resize(w0 + 4 + w1 + 4 + bar._dots_w, 24);
  EXPECT_EQ(painted_texts(bar), (QStringList{tags[0], tags[1], QStringLiteral("...")}));
  // No room for the "..." chip either: the strip just ends.
  bar.resize(w0 + 4 + w1 + 4 + bar._dots_w - 1, 24);
  EXPECT_EQ(painted_texts(bar), (QStringList{tags[0], tags[1]}));
  // A chip ending exactly at the right edge is painted.
  bar.resize(w0, 24);
  EXPECT_EQ(painted_texts(bar), QStringList{tags[0]});
  // A first tag wider than the bar: only the "..." chip.
  bar.resize(bar._dots_w, 24);
  EXPECT_EQ(painted_texts(bar), QStringList{QStringLiteral("...")});
  bar.resize(bar._dots_w - 1, 24);
  EXPECT_TRUE(painted_texts(bar).isEmpty());
}

TEST_F(TagBarTest, WidthsFollowTheFont) {
  W::TagBar bar;
  bar.setTags({QStringLiteral("Corona")});
  const int before = bar._tag_widths[0];
  QFont bold = bar.font();  // the sheet fixes the size only
  bold.setBold(true);
  bold.setLetterSpacing(QFont::AbsoluteSpacing, 3);
  bar.setFont(bold);
  EXPECT_GT(bar._tag_widths[0], before);
  EXPECT_EQ(bar._tag_widths[0], W::_text_width(QFontMetrics(bar.font()), QStringLiteral("Corona")) + 12);
}

}  // namespace
