// The sky offer against the stand-in: the scene reading and decision, adding, watching and
// removing the sky on both renderers, and the question with the footer's remove button.
#include "dialog/orvex_sky.h"
#include "foundation/orvex_log.h"
#include "gui_fixture.h"
#include "platform/orx_platform_folders.h"
#include "standin/renderer_faults.h"
#include "ui_base/orx_modal.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <functional>

namespace standin_test {
namespace {

namespace sky = orvex_sky;
using orx_modal::ScopedAnswers;

class SkyTest : public GuiStandinTest {
 protected:
  void SetUp() override {
    GuiStandinTest::SetUp();
    sky::_reset_state();
    use("CoronaRenderer");
  }
  void TearDown() override {
    sky::_reset_state();
    orx::platform::set_os_profile_for_tests(std::nullopt);
    GuiStandinTest::TearDown();
  }
  void use(const char* renderer) { scene().set_renderer(renderer); }
  HostValue prop(const char* name) { return rt.get("renderers").get("current").get(name); }
  HostValue slot() { return rt.get("environmentMap"); }
  std::string log_text() { return orx_test::read_all(orvex_log::get_log_file()); }
};

TEST_F(SkyTest, SceneStateAndDecisionOnBothRenderers) {
  struct Case {
    const char* what;
    const char* renderer;
    std::function<void(Scene&)> setup;
    long long lights;
    bool env, background, own, offer;
  } cases[] = {
      {"corona, empty scene", "CoronaRenderer", [](Scene&) {}, 0, false, false, false, true},
      {"vray, empty scene", "V_Ray_6", [](Scene&) {}, 0, false, false, false, true},
      {"a light on", "CoronaRenderer", [](Scene& s) { s.create_node("Omnilight"); }, 1, false, false, false, false},
      {"a light off", "CoronaRenderer",
       [](Scene& s) { s.create_node("Omnilight")->props.set("on", false); }, 0, false, false, false, true},
      {"a light without on or enabled counts as on", "V_Ray_6",
       [](Scene& s) { s.create_node("Omnilight")->props.erase("on"); }, 1, false, false, false, false},
      {"enabled decides without on", "V_Ray_6",
       [](Scene& s) { s.create_node("VRaySun")->props.set("enabled", false); }, 0, false, false, false, true},
      {"a target light counts once", "CoronaRenderer", [](Scene& s) { s.create_node("Targetspot"); }, 1,
       false, false, false, false},
      {"map without the use flag", "CoronaRenderer",
       [](Scene& s) {
         rt.set("environmentMap", rt.get("Bitmaptexture").call());
         rt.set("useEnvironmentMap", false);
       },
       0, false, false, false, true},
      {"use flag without a map", "CoronaRenderer", [](Scene&) { rt.set("useEnvironmentMap", true); }, 0, false,
       false, false, true},
      {"map in use", "V_Ray_6",
       [](Scene&) {
         rt.set("environmentMap", rt.get("Bitmaptexture").call());
         rt.set("useEnvironmentMap", true);
       },
       0, true, false, false, false},
      {"background 5,5,5 is dark", "CoronaRenderer",
       [](Scene& s) { s.content().env.background = {5, 5, 5, 255}; }, 0, false, false, false, true},
      {"background 0,0,6 is lit", "CoronaRenderer",
       [](Scene& s) { s.content().env.background = {0, 0, 6, 255}; }, 0, false, true, false, false},
      {"background 5.5 is lit", "V_Ray_6", [](Scene& s) { s.content().env.background = {5.5, 0, 0, 255}; },
       0, false, true, false, false},
      {"corona bg_source 1", "CoronaRenderer", [](Scene&) { rt.get("renderers").get("current").set("bg_source", 1); },
       0, false, false, true, false},
      {"corona reflect override", "CoronaRenderer",
       [](Scene&) { rt.get("renderers").get("current").set("bg_overrideReflect", true); }, 0, false, false, true,
       false},
      {"vray gi environment", "V_Ray_6",
       [](Scene&) { rt.get("renderers").get("current").set("environment_gi_on", true); }, 0, false, false, true,
       false},
  };
  for (auto& c : cases) {
    sim = standin::install_fresh();
    use(c.renderer);
    c.setup(scene());
    const auto s = sky::scene_state();
    EXPECT_EQ(s.lights, c.lights) << c.what;
    EXPECT_EQ(s.env_map, c.env) << c.what;
    EXPECT_EQ(s.background, c.background) << c.what;
    EXPECT_EQ(s.own_env, c.own) << c.what;
    EXPECT_EQ(sky::can_offer(s.renderer, s.lights, s.env_map, s.background, s.own_env), c.offer) << c.what;
  }
}

TEST_F(SkyTest, OtherRenderersAndFailedReadingsNeverOffer) {
  use("Default_Scanline_Renderer");
  scene().create_node("Omnilight");
  auto s = sky::scene_state();
  EXPECT_EQ(s.renderer, "standard");
  EXPECT_EQ(s.lights, 0);  // nothing read
  EXPECT_FALSE(sky::can_offer(s.renderer, s.lights, s.env_map, s.background, s.own_env));
  use("CoronaRenderer");
  sim->runtime().define("backgroundColor", []() -> HostValue { throw orvex_runtime::HostError("no colour\nhere"); });
  s = sky::scene_state();
  EXPECT_EQ(s.lights, 1);
  EXPECT_FALSE(sky::can_offer(s.renderer, s.lights, s.env_map, s.background, s.own_env));
  EXPECT_NE(log_text().find("Sky: scene not read: RuntimeError: no colour | here"), std::string::npos);
}

TEST(SkyRules, UnusableKind) {
  EXPECT_EQ(sky::unusable_kind("blank", "black"), "blank");
  EXPECT_EQ(sky::unusable_kind("", "black"), "black");
  EXPECT_EQ(sky::unusable_kind("error", "black"), "");
  EXPECT_EQ(sky::unusable_kind("", ""), "");
}

TEST_F(SkyTest, FileKeyFollowsTheOsProfile) {
  EXPECT_EQ(sky::file_key(), "");  // never saved
  scene().file_path = "C:/Projects/Room/";
  scene().file_name = "Room.MAX";
  EXPECT_EQ(sky::file_key(), "C:/Projects/Room/Room.MAX");
  orx::platform::set_os_profile_for_tests(orx::platform::OsProfile::windows);
  const std::string a = sky::file_key();
  scene().file_path = "c:\\projects\\room";
  scene().file_name = "room.max";
  EXPECT_EQ(sky::file_key(), a);
  EXPECT_EQ(a, "c:\\projects\\room\\room.max");
}

TEST_F(SkyTest, CoronaSkyAddsAndComesOutExactly) {
  orvex_log::DEBUG_VERBOSE = true;
  const HostValue renderer = rt.get("renderers").get("current");
  ASSERT_EQ(sky::add(), "Corona Sky");
  orvex_log::DEBUG_VERBOSE = false;
  const auto st = sky::added();
  ASSERT_TRUE(st);
  ASSERT_EQ(st->old_props.size(), 2u);
  EXPECT_EQ(st->old_props[0].first, "autoAdjust_on");
  EXPECT_EQ(st->old_props[0].second, HostValue(false));
  EXPECT_EQ(rt.call("classOf", slot()).text(), "CoronaSky");
  EXPECT_TRUE(rt.get("useEnvironmentMap").as_bool());
  EXPECT_TRUE(prop("autoAdjust_on").as_bool() && prop("autoAdjust_expOn").as_bool());
  EXPECT_NE(log_text().find("Sky: Corona Sky added (autoAdjust_expOn, autoAdjust_on)"), std::string::npos);
  EXPECT_TRUE(sky::exposure_watch().empty());
  EXPECT_EQ(scene().undo_labels().back(), "Orvex: Corona Sky");
  rt.set("useEnvironmentMap", false);  // the flag is not part of "in place"
  EXPECT_EQ(sky::remove(), "ok");
  EXPECT_TRUE(slot().is_none());
  EXPECT_TRUE(rt.get("useEnvironmentMap").as_bool());  // as it was before the add
  EXPECT_FALSE(prop("autoAdjust_on").as_bool() || prop("autoAdjust_expOn").as_bool());
  EXPECT_EQ(scene().undo_labels().back(), "Orvex: Remove the added sky");
  EXPECT_EQ(sky::remove(), "");
  EXPECT_TRUE(renderer == rt.get("renderers").get("current"));
}

TEST_F(SkyTest, HostUndoTakesTheWholeAddBack) {
  const HostValue before = rt.get("Bitmaptexture").call();
  rt.set("environmentMap", before);
  rt.set("useEnvironmentMap", false);
  ASSERT_EQ(sky::add(), "Corona Sky");
  ASSERT_TRUE(scene().undo());
  EXPECT_TRUE(slot() == before);
  EXPECT_FALSE(rt.get("useEnvironmentMap").as_bool());
  EXPECT_FALSE(prop("autoAdjust_on").as_bool());
  EXPECT_FALSE(sky::added());
  EXPECT_EQ(sky::remove(), "changed");
}

TEST_F(SkyTest, VRayWithoutCompensationStillAdds) {
  use("V_Ray_6");
  standin::drop_renderer_property(*sim, "camera_autoExposure_compensation");
  orvex_log::DEBUG_VERBOSE = true;
  ASSERT_EQ(sky::add(), "V-Ray Sky");
  orvex_log::DEBUG_VERBOSE = false;
  const auto st = sky::added();
  ASSERT_TRUE(st);
  ASSERT_EQ(st->old_props.size(), 1u);
  EXPECT_EQ(st->old_props[0].first, "camera_autoExposure");
  EXPECT_NE(log_text().find("Sky: camera_autoExposure_compensation not set (not in this renderer version)"),
            std::string::npos);
  use("V_Ray_6");  // the user switches renderer (a new renderer object)
  EXPECT_TRUE(sky::exposure_watch().empty());
  EXPECT_EQ(sky::remove(), "ok");
  EXPECT_TRUE(slot().is_none());
  EXPECT_FALSE(prop("camera_autoExposure").as_bool());  // nothing written into the new renderer
}

TEST_F(SkyTest, VRayCompensationIsSetAndPutBack) {
  use("V_Ray_6");
  ASSERT_EQ(sky::add("vray"), "V-Ray Sky");
  EXPECT_EQ(prop("camera_autoExposure_compensation").as_number(), -1.5);
  EXPECT_EQ(sky::remove(), "ok");
  EXPECT_EQ(prop("camera_autoExposure_compensation").as_number(), 0.0);
}

TEST_F(SkyTest, AMissingOrRefusedRequiredPropertyAddsNothing) {
  for (const bool refuse : {false, true}) {
    sim = standin::install_fresh();
    use("CoronaRenderer");
    const HostValue before = rt.get("Bitmaptexture").call();
    rt.set("environmentMap", before);
    rt.set("useEnvironmentMap", false);
    if (refuse) standin::refuse_renderer_write(*sim, "autoAdjust_expOn");
    else standin::drop_renderer_property(*sim, "autoAdjust_on");
    EXPECT_EQ(sky::add(), "") << refuse;
    EXPECT_TRUE(slot() == before);
    EXPECT_FALSE(rt.get("useEnvironmentMap").as_bool());
    if (refuse) {
      EXPECT_FALSE(prop("autoAdjust_on").as_bool());  // put back
    }
    EXPECT_FALSE(sky::added());
    EXPECT_NE(log_text().find("Sky: not added: "), std::string::npos);
  }
}

TEST_F(SkyTest, AReplacedMapOrASavedAsSceneIsNoLongerTheAddedSky) {
  ASSERT_EQ(sky::add(), "Corona Sky");
  rt.set("environmentMap", rt.get("Bitmaptexture").call());
  EXPECT_FALSE(sky::added());
  EXPECT_TRUE(sky::exposure_watch().empty());
  EXPECT_EQ(sky::remove(), "changed");
  EXPECT_EQ(sky::remove(), "");
  rt.set("environmentMap", HostValue());
  ASSERT_EQ(sky::add(), "Corona Sky");
  scene().save(path("other.max"));
  EXPECT_FALSE(sky::added());
  EXPECT_EQ(sky::remove(), "");
}

TEST_F(SkyTest, ExposureWatchReportsAndLeavesItOff) {
  ASSERT_EQ(sky::add(), "Corona Sky");
  rt.get("renderers").get("current").set("autoAdjust_on", false);
  EXPECT_EQ(sky::exposure_watch(), std::vector<std::string>{"autoAdjust_on"});
  EXPECT_FALSE(prop("autoAdjust_on").as_bool());
  EXPECT_NE(log_text().find("Sky: the auto exposure added with the sky is off before this render: autoAdjust_on"),
            std::string::npos);
}

TEST_F(SkyTest, WithoutTheHostNothingHappens) {
  standin::uninstall_all();
  EXPECT_EQ(sky::add("corona"), "");
  EXPECT_EQ(sky::remove(), "");
  EXPECT_FALSE(sky::added());
  EXPECT_TRUE(sky::exposure_watch().empty());
  EXPECT_EQ(sky::file_key(), "");
  EXPECT_EQ(sky::scene_state().renderer, "standard");
}

// ---- The question and the remove button ----

class SkyOfferTest : public SkyTest {
 protected:
  void SetUp() override {
    SkyTest::SetUp();
    button = sky::remove_button(*dialog);
    dialog->footer_status->addWidget(button);
    dialog->ui["btn_sky_remove"] = button;
  }
  QString status() { return dialog->opt<QLabel>("status_lbl")->text(); }
  QPushButton* button = nullptr;
};

TEST_F(SkyOfferTest, NoQuestionWhereNoSkyMayBeOffered) {
  scene().create_node("Omnilight");
  ScopedAnswers answers;
  EXPECT_EQ(sky::offer(*dialog), "");
  EXPECT_EQ(answers.taken() + answers.unanswered(), 0);
  EXPECT_TRUE(button->isHidden());
}

TEST_F(SkyOfferTest, AcceptedOfferAddsShowsTheButtonAndRemovesAgain) {
  QString text, info, add_class;
  std::size_t asking = 0;
  ScopedAnswers answers({[&](QWidget& m) {
    auto& box = static_cast<QMessageBox&>(m);
    text = box.text();
    info = box.informativeText();
    asking = dialog->_orx_asking.size();
    add_class = box.defaultButton()->property("class").toString();
    box.defaultButton()->click();
  }});
  EXPECT_EQ(sky::offer(*dialog), "added");
  EXPECT_EQ(text, "The scene has no light, so the render came out one colour. Add a sky (Corona Sky) and test render again?");
  EXPECT_FALSE(info.contains("\n\n"));
  EXPECT_EQ(asking, 1u);
  EXPECT_EQ(add_class, "primary");
  EXPECT_EQ(status(), "Corona Sky added to the Environment slot, auto exposure on (the file is not saved).");
  EXPECT_FALSE(button->isHidden());
  EXPECT_EQ(sky::offer(*dialog), "");  // the sky is still in place
  button->click();
  EXPECT_EQ(status(), "The added sky is removed: the Environment slot and the auto exposure are as before.");
  EXPECT_TRUE(button->isHidden());
  EXPECT_TRUE(slot().is_none());
}

TEST_F(SkyOfferTest, DeclinesHoldPerFileUntilTheModuleReloads) {
  for (auto answer : {orx_modal::Answer([](QWidget& m) { orx_modal::click_button(m, "No"); }),
                      orx_modal::Answer([](QWidget& m) { static_cast<QMessageBox&>(m).escapeButton()->click(); }),
                      orx_modal::Answer([](QWidget& m) { m.close(); })}) {
    sky::_reset_state();
    ScopedAnswers answers({answer});
    EXPECT_EQ(sky::offer(*dialog), "no");
    EXPECT_EQ(sky::offer(*dialog), "");  // no second question
    EXPECT_EQ(answers.unanswered(), 0);
    EXPECT_TRUE(slot().is_none());
  }
  scene().save(path("room.max"));  // another file is asked again
  ScopedAnswers again({[](QWidget& m) { orx_modal::click_button(m, "No"); }});
  EXPECT_EQ(sky::offer(*dialog), "no");
  EXPECT_EQ(again.taken(), 1);
}

TEST_F(SkyOfferTest, AFailedAddIsReportedAndAskedAgainLater) {
  standin::drop_renderer_property(*sim, "autoAdjust_on");
  ScopedAnswers answers({[](QWidget& m) { orx_modal::click_button(m, "Add and render again"); },
                         [](QWidget& m) { orx_modal::click_button(m, "No"); }});
  EXPECT_EQ(sky::offer(*dialog), "no");
  EXPECT_EQ(status(), "The sky could not be added; the scene is as it was.");
  EXPECT_EQ(sky::offer(*dialog), "no");
  EXPECT_EQ(answers.taken(), 2);
}

TEST_F(SkyOfferTest, DrawOfferAddsItsNoteAndAlwaysRestoresTheMarker) {
  QString info;
  ScopedAnswers answers({[&](QWidget& m) {
    info = static_cast<QMessageBox&>(m).informativeText();
    orx_modal::click_button(m, "No");
  }});
  EXPECT_EQ(sky::offer_for_draw(*dialog), "no");
  EXPECT_TRUE(info.endsWith("\n\nWith \u201cNo\u201d this draw uses the viewport image."));
  EXPECT_TRUE(sky::FOR_DRAW_().empty());
  // A failing offer (this dialog has no status line) still takes its marker off.
  dialog_test::TestViewDialog bare({"status_lbl"});
  sky::_reset_state();
  standin::drop_renderer_property(*sim, "autoAdjust_on");
  answers.add([](QWidget& m) { orx_modal::click_button(m, "Add and render again"); });
  EXPECT_THROW(sky::offer_for_draw(bare), orx::RuntimeError);
  EXPECT_TRUE(sky::FOR_DRAW_().empty());
}

TEST_F(SkyOfferTest, ADialogClosedDuringTheQuestionGetsTheCancelAnswer) {
  ScopedAnswers answers({[&](QWidget&) { dialog.reset(); }});
  auto* raw = dialog.get();
  EXPECT_EQ(sky::offer(*raw), "no");
  EXPECT_TRUE(sky::DECLINED_().empty());  // the user did not decline
  EXPECT_TRUE(slot().is_none());
}

TEST_F(SkyOfferTest, RemoveAfterTheMapChangedAndSyncAfterALanguageSwitch) {
  ASSERT_EQ(sky::add(), "Corona Sky");
  rt.set("environmentMap", rt.get("Bitmaptexture").call());
  EXPECT_EQ(sky::remove_clicked(*dialog), "changed");
  EXPECT_EQ(status(), "The Environment slot changed since the sky was added: the plugin leaves it alone.");
  EXPECT_EQ(sky::remove_clicked(*dialog), "");
  EXPECT_EQ(status(), "The plugin added no sky to this file.");
  button->setToolTip("kept");
  sky::sync(*dialog);
  EXPECT_EQ(button->toolTip(), "kept");  // the text matched: the tooltip is not set again
  orvex_i18n::set_lang("vi");
  sky::sync(*dialog);
  EXPECT_EQ(button->text(), orvex_i18n::tq("sky_remove"));
  EXPECT_EQ(button->toolTip(), orvex_i18n::tq("tt_sky_remove"));
  EXPECT_NE(button->text(), "Remove the added sky");
  delete button;
  sky::sync(*dialog);  // a destroyed button is ignored
}

}  // namespace
}  // namespace standin_test
