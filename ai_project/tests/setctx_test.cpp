// A set's surroundings choices: the readers on records held by the caller and the writers on
// the fixture project, which write only when something changes.
#include "sets_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace orvex_aiproject;
using namespace aiproject_test;

const std::string kHexCam = "0123456789abcdef";

Json with_space(const Json& space, const Json& settings = Json::object()) {
  Json d = J(R"({"cameras": {"aaaaaaaaaaaaaaaa": {"room": "11111111"}, "dddddddddddddddd": {"room": ""}}})");
  d["spaces"]["11111111"] = space;
  d["settings"] = settings;
  return d;
}

TEST(SetContextReads, ModesTextsStylesAndMassing) {
  const Json follow = with_space(J(R"({"context_mode": ""})"), J(R"({"context_mode": "keep"})"));
  EXPECT_EQ(context_mode(follow, kCamA), "keep");
  EXPECT_EQ(context_mode(with_space(J(R"({"context_mode": "keep"})"), J(R"({"context_mode": "add"})")), kCamA), "keep");
  EXPECT_EQ(context_mode(Json()), "add");
  EXPECT_EQ(context_mode(follow, kCamD), "keep");  // in no set: the project's mode
  EXPECT_EQ(context_mode(follow, "missing"), "keep");

  const Json texts = with_space(J(R"({"context": ""})"), J(R"({"context_text": "Rice fields"})"));
  EXPECT_EQ(space_context(texts, kCamA), "Rice fields");
  EXPECT_EQ(space_context(with_space(J(R"({"context": ""})")), kCamA), "");

  const std::string s60(60, 'x'), s61(61, 'x'), s300(300, 'x');
  EXPECT_FALSE(context_is_old(J(R"({"context_by": "ai", "context": ")" + s60 + "\"}")));
  EXPECT_TRUE(context_is_old(J(R"({"context_by": "ai", "context": ")" + s61 + "\"}")));
  EXPECT_FALSE(context_is_old(J(R"({"context_by": "user", "context": ")" + s300 + "\"}")));
  EXPECT_FALSE(context_is_old(Json()));
  const Json old = with_space(J(R"({"context_by": "ai", "context": ")" + s61 + "\"}"),
                              J(R"({"context_text": "Town street"})"));
  EXPECT_EQ(space_context_kind(old, kCamA), "Town street");
  EXPECT_EQ(space_context(old, kCamA), s61);

  const Json odd = with_space(J(R"({"context_style": "Garden", "massing": "Keep"})"));
  EXPECT_EQ(context_style(odd, kCamA), "");
  EXPECT_EQ(massing_mode(odd, kCamA), "finish");
  const Json picked = with_space(J(R"({"context_style": "sea", "massing": "keep"})"));
  EXPECT_EQ(context_style(picked, kCamA), "sea");
  EXPECT_EQ(massing_mode(picked, kCamA), "keep");
}

TEST(SetContextReads, AnchorMarksAndSummary) {
  EXPECT_EQ(context_anchor_mark(kHexCam, 2.9), kHexCam + ":2");
  EXPECT_EQ(context_anchor_mark("", 3), "");
  EXPECT_EQ(context_anchor_mark(kHexCam, nullptr), "");
  EXPECT_EQ(context_anchor_mark(kHexCam, -1), "");

  const std::pair<std::string, std::string> anchors[] = {
      {kHexCam + ":3", kHexCam + ":3"},       {"  " + kHexCam + ":12 ", kHexCam + ":12"},
      {"0123456789ABCDEF:3", ""},             {kHexCam + ":0", ""},
      {kHexCam + ":07", ""},                  {kHexCam.substr(1) + ":3", ""},
      {kHexCam + "0:3", ""},                  {"x " + kHexCam + ":3", ""},
      {kHexCam + ":3 mark", ""},              {kHexCam + ":12345678901234", kHexCam + ":12345678901"}};
  for (const auto& [in, want] : anchors) EXPECT_EQ(_context_anchor(in), want) << in;

  const auto brief = [](const char* en, long long at, long long inputs) {
    return Json{{"brief", {{"summary", {{"en", en}, {"vi", ""}}}, {"summary_at", at}, {"inputs_at", inputs}}}};
  };
  EXPECT_FALSE(summary_fresh(brief("", 9, 1)));
  EXPECT_TRUE(summary_fresh(brief("Villa", 5, 5)));
  EXPECT_FALSE(summary_fresh(brief("Villa", 5, 6)));
  EXPECT_FALSE(summary_fresh(Json()));
}

TEST(SetContextWriters, ContextModes) {
  FixtureStore store;
  // A set's own mode: "" makes it follow the project again, and is written.
  ASSERT_EQ(set_context_mode(store.folder(), "keep", kSet1).error, "");
  EXPECT_EQ(store.data()["spaces"][kSet1]["context_mode"], "keep");
  const int writes = store.writes();
  const ProjectResult follow = set_context_mode(store.folder(), "", kSet1);
  ASSERT_TRUE(follow.record);
  EXPECT_EQ((*follow.record)["spaces"][kSet1]["context_mode"], "");
  EXPECT_EQ(store.writes(), writes + 1);

  // Nothing to write: "" for the project, a mode of the wrong case, an unknown set, the same mode.
  const std::pair<std::string, std::string> idle[] = {{"", ""}, {"Add", ""}, {"keep", "99999999"}, {"add", ""},
                                                      {"drop", kSet1}};
  for (const auto& [mode, sid] : idle) {
    const ProjectResult r = set_context_mode(store.folder(), mode, sid);
    EXPECT_TRUE(r.record) << mode << "/" << sid;
    EXPECT_EQ(r.error, "") << mode << "/" << sid;
  }
  EXPECT_EQ(store.writes(), writes + 1);

  ASSERT_EQ(set_context_mode(store.folder(), "keep").error, "");
  EXPECT_EQ(store.data()["settings"]["context_mode"], "keep");
  EXPECT_EQ(store.busy([&] { return set_context_mode(store.folder(), "add").error; }), "busy");
  EXPECT_EQ(store.short_of_space([&] { return set_context_mode(store.folder(), "add").error; }), "space");
  EXPECT_EQ(store.data()["settings"]["context_mode"], "keep");
}

TEST(SetContextWriters, StyleAndMassing) {
  FixtureStore store;
  int writes = store.writes();
  EXPECT_EQ(set_context_style(store.folder(), kSet1, "").error, "");  // nothing to remove
  EXPECT_EQ(set_context_style(store.folder(), kSet1, "forest").error, "");
  EXPECT_EQ(set_massing(store.folder(), kSet1, "Keep").error, "");
  EXPECT_EQ(set_massing(store.folder(), "99999999", "keep").error, "");
  EXPECT_EQ(store.writes(), writes);

  ASSERT_EQ(set_massing(store.folder(), kSet1, "finish").error, "");  // stored though it reads the same
  ASSERT_EQ(set_context_style(store.folder(), kSet1, "dalat").error, "");
  EXPECT_EQ(store.writes(), writes + 2);
  Json space = store.data()["spaces"][kSet1];
  EXPECT_EQ(space["massing"], "finish");
  EXPECT_EQ(space["context_style"], "dalat");

  ASSERT_EQ(set_context_style(store.folder(), kSet1, nullptr).error, "");
  ASSERT_EQ(set_massing(store.folder(), kSet1, "").error, "");
  space = store.data()["spaces"][kSet1];
  EXPECT_FALSE(space.contains("context_style"));
  EXPECT_FALSE(space.contains("massing"));
  EXPECT_EQ(massing_mode(store.data(), kCamA), "finish");
}

TEST(SetContextWriters, SurroundingsText) {
  FixtureStore store;
  const auto stored = [&] {
    const Json s = store.data()["spaces"][kSet1];
    return std::array<std::string, 3>{s["context"], s["context_by"], s["context_anchor"]};
  };
  const Json anchor3 = Json::array({kHexCam, 3});
  struct Case {
    Json text;
    std::string by;
    Json anchor;
    std::array<std::string, 3> want;
  };
  const Case cases[] = {
      {"Rice  fields\n\tand\r\nhills", "ai", anchor3, {"Rice fields and hills", "ai", kHexCam + ":3"}},
      {"Rice fields", "ai", Json::array({kHexCam, 0}), {"Rice fields", "ai", ""}},
      {"Rice fields", "user", anchor3, {"Rice fields", "user", ""}},
      {"Rice fields", "robot", anchor3, {"Rice fields", "", ""}},
      {"", "ai", anchor3, {"", "", ""}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(set_space_context(store.folder(), kSet1, c.text, c.by, c.anchor).error, "") << c.text;
    EXPECT_EQ(stored(), c.want) << c.text;
  }

  std::string long_text;
  for (int i = 0; i < 60; ++i) long_text += "abcdef \t\n ";  // 419 characters once joined
  ASSERT_EQ(set_space_context(store.folder(), kSet1, long_text, "user").error, "");
  const std::string want = _line(long_text, NO_LIMIT).substr(0, 300);
  EXPECT_EQ(stored()[0], want);
  EXPECT_EQ(stored()[0].size(), 300u);

  const int writes = store.writes();
  EXPECT_EQ(set_space_context(store.folder(), kSet1, long_text, "user").error, "");
  EXPECT_EQ(set_space_context(store.folder(), "99999999", "Hills").error, "");
  EXPECT_EQ(store.writes(), writes);
  EXPECT_EQ(store.busy([&] { return set_space_context(store.folder(), kSet1, "Hills").error; }), "busy");
  EXPECT_EQ(stored()[0], want);
}

}  // namespace
