// The stand-in around the user's renders: what preRender names, Corona's render type and
// statistics, the frame-window dump scripts and the V-Ray raw file beside an output.
#include "fixture.h"

#include <QImage>

namespace {

using namespace standin_test;

const char* GENERIC = "(local b = getLastRenderedImage(); if b == undefined then false else (b.filename = \"%s\"; "
                      "save b; close b; true))";
const char* CORONA = "(local b = CoronaRenderer.CoronaFp.getVfbContent 0 true false; if b == undefined then false "
                     "else (b.filename = \"%s\"; save b; close b; true))";

std::string with_path(const char* script, const std::string& p) {
  std::string s = script;
  return s.replace(s.find("%s"), 2, p);
}

TEST_F(StandinTest, PreRenderNamesTheCameraOfTheRenderedViewUnlessSwitchedOff) {
  auto cam = scene().create_node("Physical", "Cam");
  scene().set_viewport_camera(scene().content().views.active, cam);
  std::vector<HostValue> seen;
  rt.get("callbacks").get("addScript").call(HostName{"preRender"}, HostFunction([&](const HostArgs&) {
    seen.push_back(rt.get("callbacks").get("notificationParam").call());
    return HostValue();
  }), kw("id", HostName{"t"}));
  sim->user_render();
  sim->user_render({.camera_in_notice = false});
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen[0].as_array().size(), 1u);
  EXPECT_EQ(seen[0].as_array()[0].as_node()->handle(), cam->handle);
  EXPECT_TRUE(seen[1].as_array().empty());
}

TEST_F(StandinTest, CoronaQueriesAnswerTheirSettingsAndRaiseWithoutCorona) {
  scene().content().corona.statistics[0] = 12.0;
  EXPECT_EQ(rt.execute("CoronaRenderer.CoronaFp.getStatistic 0"), HostValue(12.0));
  EXPECT_EQ(rt.execute("CoronaRenderer.CoronaFp.getStatistic 5"), HostValue(0.0));
  EXPECT_EQ(rt.execute("CoronaRenderer.CoronaFp.getRenderType()"), HostValue(0));
  scene().set_available(standin::Family::Corona, false);
  for (const char* text : {"CoronaRenderer.CoronaFp.getStatistic 0", "CoronaRenderer.CoronaFp.getRenderType()"})
    EXPECT_THROW(rt.execute(text), HostError) << text;
  EXPECT_THROW(rt.execute(with_path(CORONA, path("c.bmp"))), HostError);
}

TEST_F(StandinTest, FrameWindowDumpSavesTheLastRenderAsBmpAtTheUnescapedPath) {
  EXPECT_EQ(rt.execute(with_path(GENERIC, path("none.bmp"))), HostValue(false)) << "no render yet";
  EXPECT_FALSE(std::filesystem::exists(path("none.bmp")));
  sim->user_render();
  const std::string literal = path("a\\\\b.bmp");  // as the script carries a\b.bmp
  EXPECT_EQ(rt.execute(with_path(GENERIC, literal)), HostValue(true));
  EXPECT_EQ(rt.execute(with_path(CORONA, path("c.bmp"))), HostValue(true));
  for (const char* name : {"a\\b.bmp", "c.bmp"}) {
    const std::string bytes = orx_test::read_all(path(name));
    EXPECT_EQ(bytes.substr(0, 2), "BM") << name;
    EXPECT_EQ(QImage(QString::fromStdString(path(name))).size(), QSize(640, 480));
  }
}

TEST_F(StandinTest, VRayWritesItsRawFileBesideTheOutputWhenAsked) {
  scene().set_renderer("V_Ray_6");
  auto r = rt.get("renderers").get("current");
  r.set("output_rawFileName", path("shot_raw.exr"));
  rt.call("render", kw("outputFile", path("shot.png")));
  EXPECT_FALSE(std::filesystem::exists(path("shot_raw.exr"))) << "raw output off";
  r.set("output_saveRawFile", true);
  rt.call("render", kw("outputFile", path("shot.png")));
  EXPECT_TRUE(std::filesystem::exists(path("shot_raw.exr")));
  EXPECT_TRUE(std::filesystem::exists(path("shot.png")));
}

}  // namespace
