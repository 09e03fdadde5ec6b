// The layout base: the feature switches, the three small layout classes and the shared
// builders (filter chip style, quiet scroll bars, strip buttons, row labels), at UI scale 1
// and 2.
#include "layout_fixture.h"

#include "widgets/orvex_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace layout_test {
namespace {

using namespace orvex_layout;
using orvex_data::px;

TEST(LayoutFeatures, HubNeverOnWithoutPromptAndMissingFlagsReadOff) {
  struct Case {
    std::optional<bool> prompt, hub;
    bool want_prompt, want_hub;
  };
  for (const Case& c : {Case{std::nullopt, std::nullopt, true, true}, Case{false, true, false, false},
                        Case{true, false, true, false}, Case{false, false, false, false}}) {
    orvex_layout::testing::set_features(c.prompt, c.hub);
    EXPECT_EQ(ai_prompt_enabled(), c.want_prompt);
    EXPECT_EQ(ai_hub_enabled(), c.want_hub);
  }
  orvex_layout::testing::set_features(std::nullopt, std::nullopt);
}

TEST(LayoutSmallClasses, NoMinWidthLabelShrinksToItsLayoutButKeepsItsHeight) {
  QWidget box;
  auto* row = new QHBoxLayout(&box);
  row->setContentsMargins(0, 0, 0, 0);
  const QString text = QStringLiteral("v1.2.3 a version text much longer than the box");
  auto* label = new NoMinWidthLabel_(text);
  row->addWidget(label);
  QLabel plain(text);
  EXPECT_EQ(label->minimumSizeHint(), QSize(0, plain.minimumSizeHint().height()));
  box.resize(40, 30);
  box.show();
  QApplication::processEvents();
  EXPECT_LE(label->width(), 40);
}

TEST(LayoutSmallClasses, WrapRowHeightFollowsItsWrappedChips) {
  WrapRow_ row;
  auto* flow = new orvex_widgets::FlowLayout(&row, 0, 3, false);
  for (int i = 0; i < 4; ++i) {
    auto* chip = new QLabel(QStringLiteral("chip"));
    chip->setFixedSize(50, 20);
    flow->addWidget(chip);
  }
  row.resize(0, 20);  // not laid out yet
  EXPECT_EQ(row.sizeHint(), row.HeightFitFrame::sizeHint());
  row.resize(120, 20);  // two chips a row
  EXPECT_EQ(row.sizeHint().height(), flow->heightForWidth(120));
  EXPECT_GE(row.sizeHint().height(), 2 * 20 + px(3));
}

// Counts the resize events a widget receives after the hook.
struct ResizeSeen : QObject {
  int n = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) ++n;
    return false;
  }
};

TEST(LayoutSmallClasses, ResizeHookCallsOncePerResizeAndLetsTheEventThrough) {
  auto owner = std::make_unique<QObject>();
  auto widget = std::make_unique<QWidget>();
  int calls = 0;
  QPointer<ResizeHook_> hook = new ResizeHook_(widget.get(), owner.get(), [&] { ++calls; });
  ResizeSeen after;
  widget->installEventFilter(&after);  // installed later, so it filters first: the hook runs after it
  widget->show();                      // the first resize when shown counts too
  QApplication::processEvents();
  widget->resize(300, 200);
  QApplication::processEvents();
  EXPECT_EQ(calls, after.n);
  EXPECT_GE(calls, 2);
  QResizeEvent resize(QSize(10, 10), QSize(300, 200));
  EXPECT_FALSE(hook->eventFilter(widget.get(), &resize));
  EXPECT_EQ(calls, after.n + 1);

  // Once the owner of the callback is gone, a resize reaches nothing that died with it.
  owner.reset();
  const int before = calls;
  widget->resize(320, 200);
  QApplication::processEvents();
  EXPECT_EQ(calls, before);
  widget.reset();
  EXPECT_TRUE(hook.isNull());  // went with its widget
}

class LayoutBuildersTest : public LayoutTest {};

TEST_F(LayoutBuildersTest, FilterChipStyleFollowsTheDensityAtScaleOneAndTwo) {
  struct Case {
    double scale;
    const char* density;
    int radius, margin, hit;
  };
  for (const Case& c : {Case{1, "compact", 11, 3, 28}, Case{1, "comfortable", 12, 2, 28},
                        Case{2, "compact", 22, 6, 56}, Case{2, "comfortable", 24, 4, 56}}) {
    SCOPED_TRACE(std::string(c.density) + " at scale " + std::to_string(c.scale));
    orvex_data::set_ui_scale_for_tests(c.scale);
    build(c.density);
    for (const char* chip : {"btn_filter_all", "btn_filter_recipe", "btn_group_filter", "btn_live", "btn_filter_redo"}) {
      QWidget* b = w(chip);
      const QString sheet = b->styleSheet();
      EXPECT_TRUE(sheet.contains(QStringLiteral("border-radius:%1px").arg(c.radius))) << chip;
      EXPECT_TRUE(sheet.contains(QStringLiteral("margin:%1px 0px;").arg(c.margin))) << chip;
      EXPECT_TRUE(sheet.contains(QStringLiteral("[orxIconOnly=\"true\"] { padding:0px; }"))) << chip;
      EXPECT_EQ(b->minimumHeight(), c.hit);
      EXPECT_EQ(b->maximumHeight(), c.hit);
    }
  }
}

TEST_F(LayoutBuildersTest, FilterChipStyleWithoutTheListPaneDoesNothing) {
  d = std::make_unique<LayoutHost>(false);
  d->_style_filter_chips();
  EXPECT_TRUE(d->take_calls().empty());  // no chip row to refit
}

TEST_F(LayoutBuildersTest, QuietScrollBarTurnsActiveAsContentGrows) {
  d = std::make_unique<LayoutHost>(false);
  QScrollArea area;
  auto* content = new QWidget;
  content->setMinimumHeight(20);
  area.setWidget(content);
  area.setWidgetResizable(true);
  area.resize(200, 100);
  d->_quiet_scrollbar(&area);
  area.show();
  QApplication::processEvents();
  QScrollBar* bar = area.verticalScrollBar();
  EXPECT_TRUE(bar->property("orxIdle").toBool());
  content->setMinimumHeight(600);  // past the viewport: the range grows, nobody calls the sync
  QApplication::processEvents();
  EXPECT_FALSE(bar->property("orxIdle").toBool());
}

TEST_F(LayoutBuildersTest, StripButtonAndBatchBoxSheetsScaleTheirSizesButNotTheirHairlines) {
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    orvex_data::set_ui_scale_for_tests(scale);
    build();
    const int s = int(scale);
    std::unique_ptr<QToolButton> primary(d->_make_strip_button(QStringLiteral("view"), QStringLiteral("View"), true));
    std::unique_ptr<QToolButton> plain(d->_make_strip_button(QStringLiteral("zoom"), QStringLiteral("Zoom")));
    EXPECT_EQ(primary->minimumWidth(), 68 * s);
    EXPECT_EQ(primary->minimumHeight(), 40 * s);
    EXPECT_EQ(primary->iconSize(), QSize(15 * s, 15 * s));
    EXPECT_EQ(primary->property("orxStripIcon").toString(), QStringLiteral("view"));
    const QString p = primary->styleSheet(), n = plain->styleSheet();
    EXPECT_TRUE(p.contains(QStringLiteral("border-radius:%1px; padding:%2px %2px").arg(6 * s).arg(2 * s)));
    EXPECT_TRUE(p.contains(QStringLiteral("background:#2f4544; color:#80cbc4; border:1px solid #4db6ac")));
    EXPECT_TRUE(p.contains(QStringLiteral("font-weight:bold")));
    EXPECT_TRUE(n.contains(QStringLiteral("background:#3c3c3c; color:#e0e0e0; border:1px solid #555555")));
    EXPECT_TRUE(n.contains(QStringLiteral("font-weight:normal")));
    EXPECT_TRUE(n.contains(QStringLiteral(":disabled { color:#808080; border-color:#5a5a5a; }")));

    auto* box = w<QCheckBox>("chk_batch_all");
    EXPECT_EQ(box->minimumSize(), QSize(20 * s, 20 * s));
    EXPECT_EQ(box->maximumSize(), QSize(20 * s, 20 * s));
    const QString b = box->styleSheet();
    EXPECT_TRUE(b.contains(QStringLiteral("width: %1px; height: %1px; border-radius: %2px; border: 1px solid #858585")
                               .arg(14 * s)
                               .arg(3 * s)));
    EXPECT_TRUE(b.contains(QStringLiteral("QCheckBox:focus { border:1px solid #80cbc4; border-radius:%1px; }").arg(3 * s)));
  }
}

TEST_F(LayoutBuildersTest, RowLabelWrapsInsideItsFixedWidth) {
  build();
  std::unique_ptr<QLabel> label(d->_row_label(QStringLiteral("A rather long row label that wraps")));
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->minimumWidth(), 84);
  EXPECT_EQ(label->maximumWidth(), 84);
}

}  // namespace
}  // namespace layout_test
