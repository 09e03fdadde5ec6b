// Elided, icon and meta labels: eliding with the whole text as tooltip, the colour taken from
// the own style sheet, alignment, icon indents and hints, and the tail of the meta label.
#include "widgets/tests/widgets_fixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace W = orvex_widgets;

namespace {

W::MetaTail tail(bool anchor, const QString& state, const QString& color = QString(), bool first = false,
                 const QString& icon = QString()) {
  W::MetaTail t;
  t.anchor = anchor;
  t.state = state;
  t.color = color;
  t.first = first;
  t.icon = icon;
  return t;
}

class LabelTest : public ScaleFixture {};

const QString LONG = QStringLiteral("Camera_Interior_Livingroom_Wide_01 · 35 mm · 1920×1080");

// Column range [first, last] of pixels that differ from the corner (background) pixel.
std::pair<int, int> ink_columns(QWidget& w) {
  const QImage img = w.grab().toImage();
  const QRgb bg = img.pixel(0, 0);
  int first = -1, last = -1;
  for (int x = 0; x < img.width(); ++x)
    for (int y = 0; y < img.height(); ++y)
      if (img.pixel(x, y) != bg) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(LabelTest, PaintsATextSetThroughThePlainLabel) {
  W::ElidedLabel_ label(QStringLiteral("old"));
  label.resize(300, 20);
  static_cast<QLabel&>(label).setText(QStringLiteral("3 cameras chosen"));
  label.grab();
  EXPECT_EQ(label._elide_cache, QStringLiteral("3 cameras chosen"));
  EXPECT_EQ(label.toolTip(), QStringLiteral("3 cameras chosen"));
}

TEST_F(LabelTest, ElidesToItsWidthAndKeepsTheWholeTextAsTooltip) {
  W::ElidedLabel_ label(LONG);
  EXPECT_EQ(label.toolTip(), LONG);
  EXPECT_EQ(label.minimumWidth(), 40);
  EXPECT_EQ(label.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

  label.resize(label.fontMetrics().horizontalAdvance(LONG) + 10, 20);
  label.grab();
  EXPECT_EQ(label._elide_cache, LONG);

  label.resize(90, 20);
  label.grab();
  EXPECT_TRUE(label._elide_cache.endsWith(QChar(0x2026))) << label._elide_cache.toStdString();
  EXPECT_LT(label._elide_cache.size(), LONG.size());
  EXPECT_EQ(label.toolTip(), LONG);

  label.resize(2000, 20);
  label.grab();
  EXPECT_EQ(label._elide_cache, LONG);

  label.setToolTip(QStringLiteral("owner's tip"));
  label.setText(QStringLiteral("B"));
  EXPECT_EQ(label.toolTip(), QStringLiteral("B"));
  EXPECT_EQ(label.text(), QStringLiteral("B"));
  EXPECT_FALSE(label._elide_cache_key.has_value());
}

TEST_F(LabelTest, TextColourIsTheFirstColorEntryOfTheOwnSheet) {
  struct Case {
    const char* sheet;
    std::optional<QColor> fg;
  };
  const Case cases[] = {
      {"color: #ffa500; font-size: 8pt;", QColor("#ffa500")},
      {"background-color:#202020; color:#ffffff;", QColor("#202020")},  // no word boundary
      {"color: rgba(1,2,3,4);", std::nullopt},
      {"font-size: 8pt;", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sheet);
    W::ElidedLabel_ label(QStringLiteral("x"));
    label.setStyleSheet(QStringLiteral("color:#123456;"));
    label.setStyleSheet(QString::fromLatin1(c.sheet));  // before the polish: Qt sends no style change
    label.ensurePolished();
    EXPECT_EQ(label._cached_fg, c.fg);
    label.setStyleSheet(QStringLiteral("color:#123456;"));  // polished: every change is seen
    EXPECT_EQ(label._cached_fg, QColor("#123456"));
  }
}

TEST_F(LabelTest, PaintsInTheSheetColourAndAlignsByItsOwnFlag) {
  W::ElidedLabel_ label(QStringLiteral("MMMM"));
  label.setStyleSheet(QStringLiteral("color:#ff0000; background:#000000;"));
  label.resize(200, 24);
  const QImage img = label.grab().toImage();
  bool red = false;
  for (int x = 0; x < 60 && !red; ++x)
    for (int y = 0; y < 24 && !red; ++y) red = qRed(img.pixel(x, y)) > 200 && qGreen(img.pixel(x, y)) < 60;
  EXPECT_TRUE(red);

  EXPECT_LT(ink_columns(label).first, 20);
  label.setAlignment(Qt::AlignRight);  // the label's own alignment plays no part
  EXPECT_LT(ink_columns(label).first, 20);
  label.set_horizontal_align(Qt::AlignRight);
  const auto [first, last] = ink_columns(label);
  EXPECT_GT(first, 100);
  EXPECT_GE(last, 190);
}

TEST_F(LabelTest, IconLabelIndentsForTheLeadingIconAndWidensForTheTrailingOne) {
  W::IconLabel label(QStringLiteral("Running"));
  const QSize plain = label.sizeHint();
  label.set_icon(QStringLiteral("warning"));
  EXPECT_EQ(label.indent(), 16);
  EXPECT_EQ(label.icon_name(), QStringLiteral("warning"));
  label.set_icon();
  EXPECT_EQ(label.indent(), -1);

  label.set_icon(QString(), std::nullopt, QStringLiteral("check"));
  EXPECT_EQ(label.post_icon(), QStringLiteral("check"));
  EXPECT_EQ(label.sizeHint().width(), plain.width() + 16);
  label.setWordWrap(true);
  EXPECT_EQ(label.sizeHint(), static_cast<QLabel&>(label).QLabel::sizeHint());

  W::IconLabel wrapped(QStringLiteral("A longer text that wraps"));
  wrapped.setWordWrap(true);
  wrapped.set_icon(QStringLiteral("warning"), QStringLiteral("#ff0000"));
  EXPECT_EQ(wrapped.alignment(), Qt::AlignLeft | Qt::AlignTop);
  wrapped.set_icon();
  EXPECT_EQ(wrapped.alignment(), Qt::AlignLeft | Qt::AlignTop);  // not undone
}

TEST_F(LabelTest, IconLabelDrawsItsIconsInTheGivenColour) {
  W::IconLabel label(QStringLiteral("ab"));
  label.setStyleSheet(QStringLiteral("background:#000000; color:#000000;"));
  label.set_icon(QStringLiteral("warning"), QStringLiteral("#00ff00"), QStringLiteral("close"));
  label.resize(label.sizeHint().width() + 20, 24);
  const QImage img = label.grab().toImage();
  auto green_in = [&](int x0, int x1) {
    for (int x = x0; x < x1; ++x)
      for (int y = 0; y < img.height(); ++y)
        if (qGreen(img.pixel(x, y)) > 120 && qRed(img.pixel(x, y)) < 80) return true;
    return false;
  };
  EXPECT_TRUE(green_in(0, 12));  // leading icon at the left of the contents
  const int after_text = 16 + label.fontMetrics().horizontalAdvance(QStringLiteral("ab"));
  EXPECT_FALSE(green_in(14, after_text));
  EXPECT_TRUE(green_in(after_text, after_text + 16));  // trailing icon after the text
}

TEST_F(LabelTest, MetaLabelTailDefaultsAndMeasures) {
  W::MetaLabel label(QStringLiteral("35 mm · 16:9"));
  EXPECT_EQ(label.tail_width(), 0);
  EXPECT_EQ(label.sizeHint(), static_cast<W::ElidedLabel_&>(label).ElidedLabel_::sizeHint());
  EXPECT_EQ(label._state_color, QStringLiteral("#ffa500"));

  label.set_tail(tail(false, QString(), QString(), true, QStringLiteral("warning")));
  EXPECT_TRUE(label.tail_icon().isEmpty());
  EXPECT_FALSE(label._state_first);

  label.set_tail(tail(true, QStringLiteral("AI"), QStringLiteral("#00ff00"), false, QStringLiteral("state_ok")));
  EXPECT_EQ(label.tail(), std::make_pair(true, QStringLiteral("AI")));
  const int sep_state = W::_text_width(label.fontMetrics(), QStringLiteral(" \u00b7 AI"));
  EXPECT_EQ(label.tail_width(), 11 + 4 + sep_state + 2 + 11 + 3);
  EXPECT_EQ(label.sizeHint().width(), label.ElidedLabel_::sizeHint().width() + label.tail_width());

  label.set_tail(tail(false, QStringLiteral("AI")));
  EXPECT_EQ(label._state_color, QStringLiteral("#ffa500"));
  EXPECT_EQ(label.display_text(), QStringLiteral("35 mm · 16:9 \u00b7 AI"));
  label.set_tail(tail(false, QStringLiteral("AI"), QString(), true));
  EXPECT_EQ(label.display_text(), QStringLiteral("AI \u00b7 35 mm · 16:9"));
  label.setText(QString());
  EXPECT_EQ(label.display_text(), QStringLiteral("AI"));
  EXPECT_EQ(label.tail(), std::make_pair(false, QStringLiteral("AI")));  // setText keeps the tail
}

TEST_F(LabelTest, MetaLabelPaintsAtEveryWidthInBothLayouts) {
  for (bool first : {false, true}) {
    W::MetaLabel label(LONG);
    label.set_tail(tail(true, QStringLiteral("Drawing"), QString(), first, QStringLiteral("state_drawing")));
    for (int w : {0, 1, 10, 30, 60, 120, 400}) {
      label.resize(w, 20);
      EXPECT_FALSE(label.grab().isNull() && w > 0);
    }
  }
  // Tail last, wide enough: the main text stays whole and the state is painted after it.
  W::MetaLabel label(QStringLiteral("Main"));
  label.setStyleSheet(QStringLiteral("color:#000000; background:#000000;"));
  label.set_tail(tail(false, QStringLiteral("STATE"), QStringLiteral("#ff0000")));
  label.resize(300, 20);
  const QImage img = label.grab().toImage();
  int first_red = -1;
  for (int x = 0; x < img.width() && first_red < 0; ++x)
    for (int y = 0; y < img.height(); ++y)
      if (qRed(img.pixel(x, y)) > 150) {
        first_red = x;
        break;
      }
  EXPECT_GE(first_red, label.fontMetrics().horizontalAdvance(QStringLiteral("Main")));
}

}  // namespace
