// The camera list's full rebuild styles each card in the chunk step that makes it, so the last
// step, which shows the card area kept hidden while the list loads, does not style every card
// at once.
#include "dialog/testsupport/fake_host.h"

#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;

TEST(ListSpeed, CardsAreStyledInTheStepThatMakesThem) {
  orvex_i18n::set_lang("en");
  QTemporaryDir tmp;
  FakeClock clock;
  FakeHost host;
  std::vector<Json> scene;
  for (Handle h = 101; h <= 107; ++h)
    scene.push_back({{"handle", h}, {"name", "Cam " + std::to_string(h)}, {"class", "Physical"}, {"aspect", "1.78"}});
  CameraListServices list;
  list.scene_cameras = [&] { return Json(scene); };
  list.active_camera = [] { return std::optional<Handle>(); };
  list.displayed_camera = [] { return std::optional<Handle>(); };
  set_camera_list_services_for_tests(list);
  host.temp_dir = tmp.path().toStdString() + "/VLM_Orvex";
  ThumbnailController::initialize(host);
  host.add_timers();
  host.hero.emplace();

  CameraListController::refresh(host, true);
  ASSERT_TRUE(host._camera_list_loading);
  ASSERT_EQ(host._camera_cards.size(), 5u);
  for (const auto& [h, card] : host._camera_cards) {
    EXPECT_FALSE(card->isVisible()) << h;
    EXPECT_TRUE(card->testAttribute(Qt::WA_WState_Polished)) << h;
  }
  clock.advance(10);
  EXPECT_FALSE(host._camera_list_loading);
  EXPECT_EQ(host._camera_cards.size(), 7u);
  set_camera_list_services_for_tests({});
}

}  // namespace
