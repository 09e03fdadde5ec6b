// The collapsible section: toggling by header, keys, summary and call; what it reports.
#include "widgets/tests/widgets_fixture.h"

#include "i18n/orvex_i18n.h"

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace W = orvex_widgets;

class SectionTest : public ScaleFixture {
 protected:
  void SetUp() override {
    ScaleFixture::SetUp();
    lang_ = orvex_i18n::get_lang();
    orvex_i18n::set_lang("en");
  }
  void TearDown() override {
    orvex_i18n::set_lang(lang_);
    ScaleFixture::TearDown();
  }
  std::string lang_;
};

TEST_F(SectionTest, builds_closed_with_its_header) {
  W::CollapsibleSection s(QStringLiteral("Frame & aspect"));
  EXPECT_FALSE(s.is_expanded());
  EXPECT_FALSE(s._header->isChecked());
  EXPECT_TRUE(s._body->isHidden());
  EXPECT_EQ(s._header->text(), "FRAME && ASPECT");
  EXPECT_EQ(s._header->accessibleName(), "Frame & aspect");
  EXPECT_EQ(s._header->accessibleDescription(), "Frame & aspect; Collapsed");
  EXPECT_EQ(s._header_row->objectName(), "OrxSectionHeader");
  EXPECT_EQ(s._summary_lbl->objectName(), "OrxSectionSummary");
  EXPECT_EQ(s._body_lay->contentsMargins(), QMargins(12, 2, 12, 10));
  EXPECT_FALSE(s._header->icon().isNull());
  EXPECT_TRUE(s._header->styleSheet().contains(QStringLiteral("color:#4db6ac")));
}

TEST_F(SectionTest, header_click_keys_summary_and_call_toggle) {
  W::CollapsibleSection s(QStringLiteral("Align"), true);
  s.body_layout()->addWidget(new QWidget());
  EXPECT_TRUE(s.is_expanded());
  EXPECT_FALSE(s._body->isHidden());
  QSignalSpy header_clicks(s._header, &QAbstractButton::clicked);

  QTest::mouseClick(s._header, Qt::LeftButton);
  EXPECT_FALSE(s.is_expanded());
  EXPECT_TRUE(s._body->isHidden());
  EXPECT_EQ(header_clicks.count(), 1);

  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    const bool before = s.is_expanded();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(s._header, &press);
    EXPECT_NE(s.is_expanded(), before);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(s._header, &release);
    EXPECT_NE(s.is_expanded(), before);  // the release does nothing
    EXPECT_FALSE(release.isAccepted());
  }
  const bool now = s.is_expanded();
  for (Qt::KeyboardModifiers mods : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier,
                                     Qt::KeypadModifier}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, mods);
    QApplication::sendEvent(s._header, &press);
    EXPECT_FALSE(press.isAccepted());
  }
  EXPECT_EQ(s.is_expanded(), now);

  header_clicks.clear();
  QTest::mouseClick(s._summary_lbl, Qt::RightButton);
  EXPECT_NE(s.is_expanded(), now);
  QTest::mouseDClick(s._summary_lbl, Qt::LeftButton);  // press, release, double click, release
  EXPECT_NE(s.is_expanded(), now);
  s.toggle();
  EXPECT_EQ(s.is_expanded(), now);
  EXPECT_EQ(header_clicks.count(), 0);

  s.set_expanded(true);
  s.set_expanded(true);
  EXPECT_TRUE(s._header->isChecked());
  EXPECT_FALSE(s._body->isHidden());
  EXPECT_EQ(s._header->accessibleDescription(), "Align; Expanded");
}

TEST_F(SectionTest, summary_reported_in_description_and_tooltip) {
  W::CollapsibleSection s(QStringLiteral("Environment"));
  s.set_summary(QStringLiteral("HDRI on · 1.5"));
  EXPECT_EQ(s._summary_lbl->text(), "HDRI on · 1.5");
  EXPECT_EQ(s._summary_lbl->toolTip(), "HDRI on · 1.5");
  EXPECT_EQ(s._header->accessibleDescription(), "Environment; Collapsed; HDRI on · 1.5");
  s.set_summary(QString());
  EXPECT_EQ(s._header->accessibleDescription(), "Environment; Collapsed");
  EXPECT_EQ(s._summary_lbl->toolTip(), "");

  orvex_i18n::set_lang("vi");
  s.set_title(QString());
  EXPECT_EQ(s._header->accessibleDescription(), QString::fromUtf8("; Đang thu gọn"));
}
