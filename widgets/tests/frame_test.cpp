// Module frame: constants, class declarations and signals, the names taken from the design
// module, the drag-data hand-off and the flow layout the pill groups stand in.
#include "widgets/tests/widgets_fixture.h"

#include "core/orx_text.h"

#include <QMetaMethod>
#include <QMimeData>

namespace W = orvex_widgets;

namespace {

QStringList signal_types(const QMetaObject& mo, const char* name) {
  for (int i = mo.methodOffset(); i < mo.methodCount(); ++i) {
    const QMetaMethod m = mo.method(i);
    if (m.methodType() == QMetaMethod::Signal && m.name() == name) {
      QStringList types;
      for (const QByteArray& t : m.parameterTypes()) types << QString::fromLatin1(t);
      return types;
    }
  }
  return {QStringLiteral("<no such signal>")};
}

}  // namespace

TEST(Frame, constants_hold_their_values) {
  EXPECT_EQ(W::GUIDE_KEYS.size(), 5u);
  EXPECT_EQ(W::GUIDE_KEYS.front(), "Off");
  EXPECT_EQ(W::GUIDE_KEYS.back(), "Diagonals");
  EXPECT_EQ(orx::cp_len(W::TAG_ANCHOR_MARK), 1u);
  EXPECT_EQ(W::MenuPushButton::ARROW.size(), 144u);
  EXPECT_EQ(W::MenuPushButton::ARROW.front(), ' ');
  EXPECT_EQ(W::LanguageSwitch::SWITCH_WIDTH, 64);
  EXPECT_EQ(W::ResponsivePushButton::ICON_ONLY_MIN_W, 28);
  EXPECT_EQ(W::TagBar::BG_COLOR_.name(), "#5a5a5a");
  EXPECT_EQ(W::TagBar::TEXT_COLOR_.name(), "#dcdcdc");
  EXPECT_EQ(W::CameraCard::GRID_THUMB, QSize(96, 54));
  EXPECT_DOUBLE_EQ(W::HideItemRow::DETAIL_SHARE, 0.45);
  EXPECT_EQ(W::HideItemRow::MARKS_[3].second, "warning");
  EXPECT_STREQ(W::CAMERA_MIME, "application/x-orvex-camera");
}

TEST(Frame, signals_carry_their_argument_types) {
  struct Case {
    const QMetaObject* mo;
    const char* signal;
    QStringList types;
  };
  const Case cases[] = {
      {&W::HideItemRow::staticMetaObject, "removeRequested", {"QString", "int"}},
      {&W::CameraCard::staticMetaObject, "actionRequested", {"QString", "orx::Json"}},
      {&W::CameraCard::staticMetaObject, "checkToggled", {"orx::Json", "bool"}},
      {&W::CameraCard::staticMetaObject, "contextRequested", {"QContextMenuEvent*", "orx::Json"}},
      {&W::GroupHeader::staticMetaObject, "batchToggled", {"QString", "bool"}},
      {&W::PillGroup::staticMetaObject, "currentIndexChanged", {"int"}},
      {&W::LanguageSwitch::staticMetaObject, "currentIndexChanged", {"int"}},
      {&W::HeroPreviewBox::staticMetaObject, "imageChanged", {"bool"}},
      {&W::ColumnHandle::staticMetaObject, "dragged", {"int"}},
      {&W::LinkLine::staticMetaObject, "clicked", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(signal_types(*c.mo, c.signal), c.types) << c.signal;
}

TEST(Frame, toggle_switch_offset_is_a_real_property) {
  W::ToggleSwitch sw;
  ASSERT_TRUE(sw.setProperty("offset", 0.25));
  EXPECT_EQ(sw.property("offset").metaType().id(), QMetaType::Double);
  EXPECT_DOUBLE_EQ(sw._get_offset(), 0.25);
}

TEST(Frame, px_is_the_design_module_function_and_load_leaves_state_empty) {
  EXPECT_EQ(&W::px, &orvex_data::px);
  W::load();
  EXPECT_EQ(W::APP_ICON_(), nullptr);
  EXPECT_TRUE(W::GROUP_DROP_().empty());
}

TEST(Frame, drag_data_and_drop_hand_off) {
  EXPECT_EQ(W::camera_mime_handle(nullptr), std::nullopt);
  QMimeData mime;
  EXPECT_EQ(W::camera_mime_handle(&mime), std::nullopt);
  mime.setData(W::CAMERA_MIME, "4711");
  EXPECT_EQ(W::camera_mime_handle(&mime), 4711);
  mime.setData(W::CAMERA_MIME, "47x");
  EXPECT_EQ(W::camera_mime_handle(&mime), std::nullopt);

  W::note_group_drop(QString());
  W::note_set_drop(QStringLiteral("s1"));
  EXPECT_EQ(W::take_group_drop(), QStringLiteral(""));
  EXPECT_EQ(W::take_group_drop(), std::nullopt);
  EXPECT_EQ(W::take_set_drop(), QStringLiteral("s1"));
  EXPECT_TRUE(W::GROUP_DROP_().empty());
}

class FlowLayoutTest : public ScaleFixture {};

TEST_F(FlowLayoutTest, wraps_rows_and_reports_height_for_width) {
  QWidget host;
  auto* flow = new W::FlowLayout(&host, 2, 4, false);
  std::vector<QWidget*> items;
  for (int i = 0; i < 3; ++i) {
    auto* w = new QWidget();
    w->setFixedSize(50, 20);
    flow->addWidget(w);
    items.push_back(w);
  }
  // 3 x 50 + 2 x 4 spacing + margins 2 + 2 = 162 fits one row.
  EXPECT_EQ(flow->heightForWidth(162), 2 + 20 + 2);
  // One pixel less: the third item wraps.
  EXPECT_EQ(flow->heightForWidth(161), 2 + 20 + 4 + 20 + 2);
  EXPECT_EQ(flow->minimumSize(), QSize(54, 24));
  flow->setGeometry(QRect(0, 0, 120, 100));
  EXPECT_EQ(items[2]->geometry(), QRect(2, 26, 50, 20));
  items[1]->hide();
  EXPECT_EQ(flow->heightForWidth(120), 24);
  flow->removeWidget(items[0]);
  EXPECT_EQ(flow->count(), 2);
  EXPECT_EQ(flow->itemAt(5), nullptr);
  EXPECT_EQ(flow->takeAt(-1), nullptr);
}

TEST_F(FlowLayoutTest, empty_layout_has_invalid_minimum_and_zero_height) {
  W::FlowLayout flow;
  EXPECT_EQ(flow.heightForWidth(100), 0);
  EXPECT_EQ(flow.minimumSize(), QSize(-1, -1));
  // Without rows there is no spacing to count: the height is the two margins.
  W::FlowLayout framed(nullptr, 2, 4, false);
  EXPECT_EQ(framed.heightForWidth(100), 2 + 2);
  EXPECT_EQ(framed.minimumSize(), QSize(3, 3));
}

TEST_F(FlowLayoutTest, justify_spreads_spare_width_except_on_the_last_row) {
  QWidget host;
  auto* flow = new W::FlowLayout(&host, 0, 0, true);
  std::vector<QWidget*> items;
  for (int w : {30, 30, 30, 50}) {
    auto* x = new QWidget();
    x->setFixedHeight(10);
    x->setMinimumWidth(w);
    x->setMaximumWidth(1000);
    flow->addWidget(x);
    items.push_back(x);
  }
  flow->setGeometry(QRect(0, 0, 100, 100));  // row 1: 90 used, 10 spare over three items
  EXPECT_EQ(items[0]->width(), 33);
  EXPECT_EQ(items[1]->x(), 33);
  EXPECT_EQ(items[2]->x(), 66);
  EXPECT_EQ(items[3]->width(), 50);  // last row keeps its width
}
