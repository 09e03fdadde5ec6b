// execute(text): every text recorded; fixed texts answered by their handlers; others raise.
#include "standin/tests/fixture.h"

namespace standin_test {
namespace {

class Execute : public StandinTest {};

TEST_F(Execute, TextsAreRecordedAndAnsweredByTheirMarkers) {
  auto& scripts = sim->scripts();
  scripts.remove("corona statistic");  // the stand-in's own answer; this test brings its own
  scripts.on_text("orxGeoTouched = #(); orxGeoTouchedAll = false", [](const standin::ScriptCall&) -> HostValue {
    rt.set("orxGeoTouched", HostArray{});
    return true;
  }, "S5");
  scripts.on_regex(R"(^CoronaRenderer\.CoronaFp\.getStatistic (\d+)$)", [](const standin::ScriptCall& c) -> HostValue {
    return std::stod(c.match[1].str()) * 10.0;
  }, "S9");

  EXPECT_EQ(rt.execute("orxGeoTouched = #(); orxGeoTouchedAll = false"), HostValue(true));
  EXPECT_EQ(rt.execute("CoronaRenderer.CoronaFp.getStatistic 5"), HostValue(50.0));
  EXPECT_EQ(rt.call("EXECUTE", "CoronaRenderer.CoronaFp.getStatistic 0"), HostValue(0.0));
  try {
    rt.execute("CoronaRenderer.CoronaFp.getStatistic 5 -- with a tail");
    ADD_FAILURE() << "an unknown text must raise";
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find("getStatistic 5"), std::string::npos) << e.what();
  }
  EXPECT_THROW(rt.execute(" orxGeoTouched = #(); orxGeoTouchedAll = false"), HostError) << "exact texts are exact";
  EXPECT_EQ(scripts.log().size(), 5u) << "every text is recorded, answered or not";
  EXPECT_EQ(scripts.log()[1], "CoronaRenderer.CoronaFp.getStatistic 5");
  EXPECT_EQ(scripts.runs("S9"), 2u);
  EXPECT_EQ(scripts.runs("S5"), 1u);

  EXPECT_EQ(scripts.remove("S9"), 1u);
  EXPECT_THROW(rt.execute("CoronaRenderer.CoronaFp.getStatistic 5"), HostError);
}

TEST_F(Execute, AHandlerMayChangeTheHandlersAndRunTextsWhileItRuns) {
  auto& scripts = sim->scripts();
  scripts.on_text("inner", [](const standin::ScriptCall&) -> HostValue { return 7; });
  const std::string reply = "a reply longer than a short string";
  // A one-shot handler: it removes itself, adds others and runs another text before it answers.
  scripts.on_text("once", [&scripts, reply](const standin::ScriptCall&) -> HostValue {
    scripts.remove("one-shot");
    for (int i = 0; i < 64; ++i)
      scripts.on_text("fn" + std::to_string(i), [](const standin::ScriptCall&) -> HostValue { return {}; });
    const HostValue inner = rt.execute("inner");
    return reply + " " + inner.text();
  }, "one-shot");
  EXPECT_EQ(rt.execute("once"), HostValue("a reply longer than a short string 7"));
  EXPECT_THROW(rt.execute("once"), HostError) << "it removed itself";
  EXPECT_EQ(scripts.log(), (std::vector<std::string>{"once", "inner", "once"}));
}

TEST_F(Execute, HandlerFailuresReachTheCaller) {
  sim->scripts().on_text("boom", [](const standin::ScriptCall&) -> HostValue {
    throw HostError("-- Runtime error: boom");
  });
  EXPECT_THROW(rt.execute("boom"), HostError);
}

TEST_F(Execute, QuickRenderIsTheHostsOwnCommand) {
  listen({"preRender", "postRender"});
  rt.set("rendSaveFile", true);
  rt.set("rendOutputFilename", path("quick.png"));
  rt.execute("max quick render");
  EXPECT_EQ(events, (std::vector<std::string>{"preRender", "postRender"}));
  EXPECT_TRUE(std::filesystem::exists(path("quick.png")));
}

TEST_F(Execute, ScriptTextCallbacksRunThroughExecute) {
  int bumps = 0;
  sim->scripts().on_text("orxGeoEvents += 1", [&](const standin::ScriptCall&) -> HostValue {
    ++bumps;
    return {};
  });
  rt.get("callbacks").get("addScript").call(HostName{"unitsChange"}, "orxGeoEvents += 1", kw("id", HostName{"orxGeoWatch"}));
  rt.get("units").set("SystemType", HostName{"meters"});
  EXPECT_EQ(bumps, 1);
  EXPECT_EQ(rt.get("units").get("decodeValue").call("1mm"), HostValue(0.001));
}

}  // namespace
}  // namespace standin_test
