#include "dialog/testsupport/fake_host.h"

#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using T = orvex_controllers::ThumbnailController;

// A selected camera 5 whose test-render key the test chooses, and a render file on disk.
struct TestRenders : ::testing::Test {
  QTemporaryDir tmp;
  FakeHost host;
  HeroRecord& big = host.hero.emplace();
  std::optional<std::string> key = "k1";
  std::string file;

  void SetUp() override {
    orvex_i18n::set_lang("en");
    host._thumbnail_cache_root = tmp.path().toStdString();
    host._selected_cam_handle = 5;
    file = tmp.path().toStdString() + "/render_5.png";
    std::ofstream(file) << "png";
    ThumbnailServices services;
    services.test_render_key = [this](Handle) { return key; };
    set_thumbnail_services_for_tests(services);
  }
  void TearDown() override { set_thumbnail_services_for_tests({}); }
  std::string label_of(const std::string& shown) { return shown.substr(shown.find(" | ") + 3); }
};

TEST_F(TestRenders, NotedRenderIsShownWithTimeAndDuration) {
  T::note_test_render(host, 5, file, 65);
  ASSERT_EQ(big.renders.size(), 1u);
  const std::string label = label_of(big.renders[0]);
  EXPECT_EQ(label.rfind("Test render · ", 0), 0u) << label;
  EXPECT_EQ(label.substr(label.size() - 4), "1:05") << label;
  const Json entry = host._test_renders->at(5);
  EXPECT_EQ(entry["key"], "k1");
  EXPECT_EQ(entry.contains("by"), false);

  T::note_test_render(host, 5, file, 12, "max");
  EXPECT_EQ(label_of(big.renders.back()).rfind("3ds Max render · ", 0), 0u);
  EXPECT_EQ(host._test_renders->at(5)["by"], "max");
}

TEST_F(TestRenders, StaleEntriesAreDroppedOrHeld) {
  T::note_test_render(host, 5, file, 3);
  key = std::nullopt;  // the key cannot be worked out now: neither shown nor dropped
  EXPECT_FALSE(T::show_test_render(host, 5));
  EXPECT_EQ(big.renders.back(), "clear");
  EXPECT_TRUE(host._test_renders->contains(5));

  key = "k2";  // the camera changed
  EXPECT_FALSE(T::show_test_render(host, 5));
  EXPECT_FALSE(host._test_renders->contains(5));

  key = "k1";
  T::note_test_render(host, 5, file, 3);
  std::filesystem::remove(file);
  EXPECT_EQ(T::test_render_entry(host, 5), std::nullopt);
  EXPECT_FALSE(host._test_renders->contains(5));
}

TEST_F(TestRenders, OnlyTheSelectedCameraTouchesThePreview) {
  host._test_renders = std::map<Handle, Json>{{6, {{"path", file}, {"key", "k1"}}}};
  EXPECT_FALSE(T::show_test_render(host, 6));
  EXPECT_TRUE(big.renders.empty());
  T::drop_test_render(host, 6);
  EXPECT_FALSE(host._test_renders->contains(6));
  EXPECT_TRUE(big.renders.empty());
  EXPECT_EQ(T::_test_render_folder(host), tmp.path().toStdString() + "/test_render");
}

TEST_F(TestRenders, HeroBadgeFollowsStaleUpdatingAndImage) {
  T::mark_hero(host, 6);  // not selected: nothing, no test render either
  EXPECT_TRUE(big.states.empty());
  EXPECT_TRUE(big.renders.empty());
  T::mark_hero(host, 5, true);
  T::mark_stale(host, 5);
  T::mark_hero(host, 5);
  big.image = false;
  T::mark_hero(host, 5, true);
  EXPECT_EQ(big.states, (std::vector<QString>{"updating", "stale", QString()}));
  EXPECT_EQ(big.renders, (std::vector<std::string>{"clear", "clear", "clear"}));
}

}  // namespace
