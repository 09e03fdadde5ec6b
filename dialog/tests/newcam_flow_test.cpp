// The add-camera helpers without a host: creation settings, the Ctrl test at the click, the
// viewport's move after creation, the tips, and the type menu's icons with their brand marks.
#include "dialog/orvex_newcam.h"
#include "main_fixture.h"

#include "i18n/orvex_i18n.h"
#include "platform/orx_platform.h"
#include "platform/orx_platform_keys.h"
#include "testsupport/test_files.h"
#include "widgets/orvex_widgets.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <string>
#include <vector>

namespace main_test {
namespace {

namespace nc = orvex_newcam;
using orx::Json;

class NewCameraTest : public MainDialogTest {
 protected:
  void SetUp() override {
    MainDialogTest::SetUp();
    previous_sink = orx::platform::set_console_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override {
    orx::platform::set_console_sink(previous_sink);
    orx::platform::set_keyboard_for_tests(nullptr);
    MainDialogTest::TearDown();
  }
  std::size_t logged(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
  orx::platform::ConsoleSink previous_sink;
};

// A keyboard that answers one fixed state for every key, as the system's key query does.
class StateKeyboard : public orx::platform::Keyboard {
 public:
  explicit StateKeyboard(std::uint16_t s) : state(s) {}
  std::uint16_t async_state(int vk) override {
    asked.push_back(vk);
    return state;
  }
  std::uint16_t state;
  std::vector<int> asked;
};

TEST_F(NewCameraTest, CtrlCountsOnlyWhileTheKeyIsDownNow) {
  struct Case {
    std::uint16_t state;
    bool held;
  };
  // 0x8000: down now; 0x0001: pressed since the last query, which does not count.
  for (const Case c : {Case{0x8000, true}, Case{0x8001, true}, Case{0x0001, false}, Case{0, false}}) {
    auto kb = std::make_shared<StateKeyboard>(c.state);
    orx::platform::set_keyboard_for_tests(kb);
    EXPECT_EQ(nc::ctrl_held(), c.held) << c.state;
    EXPECT_EQ(kb->asked, std::vector<int>{17});
  }
  // The key query failing: Qt's modifiers decide (none on the offscreen screen).
  auto failing = std::make_shared<orx::platform::FakeKeyboard>();
  failing->fail = true;
  failing->held = {17};
  orx::platform::set_keyboard_for_tests(failing);
  EXPECT_FALSE(nc::ctrl_held());
}

TEST_F(NewCameraTest, CtrlAtTheClickKeepsTheViewUntilThePlainClickAfterIt) {
  auto kb = std::make_shared<orx::platform::FakeKeyboard>();
  orx::platform::set_keyboard_for_tests(kb);
  d->_all_cameras = {cam(7, "Cam_007")};
  d->_pending_refresh_status = QStringLiteral("Created Cam_007");

  kb->held = {17};
  (void)nc::creation_prefs(*d);
  EXPECT_FALSE(nc::switches_view(*d));
  EXPECT_FALSE(nc::after_created(*d, Handle{7}));  // the viewport stays where it is
  EXPECT_EQ(logged("New camera"), 0u);

  kb->held.clear();
  (void)nc::creation_prefs(*d);
  EXPECT_TRUE(nc::switches_view(*d));
  EXPECT_FALSE(nc::after_created(*d, std::nullopt));
  EXPECT_FALSE(nc::after_created(*d, Handle{8}));  // not listed yet: no switch, no error line
  EXPECT_EQ(logged("New camera"), 0u);
}

TEST_F(NewCameraTest, WithoutAHostTheSavedSettingsOrTheDefaultsMakeTheCamera) {
  d->_cam_setup_prefs.reset();
  EXPECT_EQ(nc::creation_prefs(*d), Json({{"prefix", "Orvex_"}, {"width", 1920}, {"height", 1080}, {"lock_aspect", false}}));

  d->_cam_setup_prefs = Json{{"prefix", "Shot_"}, {"width", 1280}, {"height", 720}, {"lock_aspect", true}, {"note", "kept"}};
  EXPECT_EQ(nc::creation_prefs(*d), *d->_cam_setup_prefs);
  EXPECT_EQ(logged("New camera"), 0u);

  // Without a host there is no renderer to follow: the selector keeps its index.
  EXPECT_EQ(nc::default_type_index(), std::nullopt);
}

TEST_F(NewCameraTest, TipsJoinTheCreateTextAndTheCtrlHintWithOneLineBreak) {
  const QString tip = nc::add_tip(QStringLiteral("CoronaCam"));
  const QString head = orvex_host::fill(orvex_i18n::tq("btn_add_camera_type"), {{"type", QStringLiteral("CoronaCam")}});
  EXPECT_EQ(tip, head + "\n" + orvex_i18n::tq("tt_add_camera_ctrl"));
  EXPECT_TRUE(head.contains(QStringLiteral("CoronaCam")));

  auto* button = w<QWidget>("btn_empty_action");
  if (button == nullptr) GTEST_SKIP() << "the empty-state panel is not built";
  nc::empty_tip(*d, true);
  EXPECT_EQ(button->toolTip(), nc::add_tip(d->_camera_type_display()));
  nc::empty_tip(*d, false);
  EXPECT_EQ(button->toolTip(), QString());
}

TEST_F(NewCameraTest, TypeChangesCountAsTheUsersChoiceUnlessTheRendererMadeThem) {
  auto* combo = w<orvex_widgets::PillGroup>("add_type_combo");
  ASSERT_NE(combo, nullptr);
  d->_newcam_type_auto = true;
  combo->setCurrentIndex(combo->currentIndex() == 2 ? 3 : 2);
  d->_newcam_type_auto = false;
  EXPECT_FALSE(d->_newcam_type_user);
  combo->setCurrentIndex(0);
  EXPECT_TRUE(d->_newcam_type_user);
}

// ---- the type menu's icons -------------------------------------------------------------

class TypeIconsTest : public NewCameraTest {
 protected:
  void SetUp() override {
    NewCameraTest::SetUp();
    orvex_data::set_icon_root(QString::fromStdString(orx_test::source_path("icons")));
  }
  void TearDown() override {
    orvex_data::set_icon_root(QString());
    NewCameraTest::TearDown();
  }
};

// Share of the pixels painted in about `rgb`.
double coverage(const QIcon& icon, QRgb rgb) {
  const QImage img = icon.pixmap(QSize(28, 28), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
  int hits = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QRgb p = img.pixel(x, y);
      hits += qAlpha(p) > 200 && std::abs(qRed(p) - qRed(rgb)) < 16 && std::abs(qGreen(p) - qGreen(rgb)) < 16 &&
              std::abs(qBlue(p) - qBlue(rgb)) < 16;
    }
  return double(hits) / (img.width() * img.height());
}

TEST_F(TypeIconsTest, CheckableEntriesTakeTheTypeIconsInOrderAndOthersArePassedOver) {
  QMenu menu;
  std::vector<QAction*> types;
  for (int i = 0; i < 5; ++i) {
    if (i == 2) {
      menu.addSeparator();
      menu.addAction(QStringLiteral("plain"));
    }
    QAction* a = menu.addAction(QString::number(i));
    a->setCheckable(true);
    types.push_back(a);
  }
  EXPECT_EQ(nc::type_icons(&menu), &menu);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(types[i]->icon().isNull()) << i;
  EXPECT_TRUE(types[4]->icon().isNull());  // no fifth type
  for (QAction* a : menu.actions()) {
    if (!a->isCheckable()) {
      EXPECT_TRUE(a->icon().isNull());
    }
  }
  EXPECT_EQ(logged("Camera type icons not set"), 0u);
}

TEST_F(TypeIconsTest, BrandMarksAreRecolouredDrawnAtTwiceTheirSideAndCached) {
  for (const char* brand : {"corona", "vray"}) {
    const QIcon red = nc::brand_icon(brand, "#ff0000");
    ASSERT_FALSE(red.isNull()) << brand;
    EXPECT_EQ(red.availableSizes().value(0), QSize(28, 28));
    EXPECT_GT(coverage(red, qRgb(255, 0, 0)), 0.02) << brand;
    EXPECT_EQ(coverage(red, qRgb(0, 0, 0)), 0.0) << brand;
    // Colour texts are keys as written: the same colour in capitals is a second drawing.
    EXPECT_EQ(nc::brand_icon(brand, "#ff0000").cacheKey(), red.cacheKey());
    EXPECT_NE(nc::brand_icon(brand, "#FF0000").cacheKey(), red.cacheKey());
  }
  // A scaled side below one pixel draws at one logical pixel.
  EXPECT_EQ(nc::brand_icon("corona", "#00ff00", 0).availableSizes().value(0), QSize(2, 2));
}

TEST_F(TypeIconsTest, AMissingOrForeignColouredMarkIsRememberedAsItIs) {
  orx_test::TempDir root;
  std::filesystem::create_directories(root.path() + "/lucide/brand");
  orvex_data::set_icon_root(QString::fromStdString(root.path()));
  // Missing: a null icon, no error line, and the file is not looked for again.
  EXPECT_TRUE(nc::brand_icon("nomark", "#ff0000").isNull());
  const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4">)"
                          R"(<rect width="4" height="4" fill="#000"/></svg>)";
  orx_test::write_all(root.path() + "/lucide/brand/nomark.svg", svg);
  EXPECT_TRUE(nc::brand_icon("nomark", "#ff0000").isNull());
  // A drawing whose colour is not written as the six-digit black keeps its own colour.
  orx_test::write_all(root.path() + "/lucide/brand/short.svg", svg);
  const QIcon kept = nc::brand_icon("short", "#ff0000");
  ASSERT_FALSE(kept.isNull());
  EXPECT_GT(coverage(kept, qRgb(0, 0, 0)), 0.9);
  // Not a drawing at all: null, silently.
  orx_test::write_all(root.path() + "/lucide/brand/broken.svg", "not svg");
  EXPECT_TRUE(nc::brand_icon("broken", "#ff0000").isNull());
  EXPECT_EQ(logged("Brand icon"), 0u);
}

}  // namespace
}  // namespace main_test
