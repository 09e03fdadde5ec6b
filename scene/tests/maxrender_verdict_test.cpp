// The render watcher's judgement: comparisons and the verdict tables.
#include "scene/orvex_maxrender.h"

#include "core/orx_error.h"

#include <gtest/gtest.h>

namespace {

namespace m = orvex_maxrender;
using orx::Json;

TEST(MaxRenderCompare, CoronaEndedTable) {
  struct Case {
    Json pl, tl, p, e;
    bool want;
  };
  const Case cases[] = {{0, 0, 500, 900, false},   {100, 0, 100, 0, true},     {100, 0, 99.5, 0, false},
                        {0, 600, 3, 600, true},    {0, 600, 3, 599.9, false},  {"100", 0, 100, 0, true},
                        {"100.5", 0, 100, 0, false}, {"x", 0, 100, 0, false},  {nullptr, "", nullptr, nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(m::corona_ended(c.pl, c.tl, c.p, c.e), c.want) << c.pl << " " << c.p;
}

TEST(MaxRenderCompare, ShapeAndTransformTables) {
  EXPECT_TRUE(m::same_shape({16, 9}, {32, 18}));
  EXPECT_FALSE(m::same_shape({16, 9}, {16, 10}));
  EXPECT_FALSE(m::same_shape({100, 0}, {100, 50}));
  EXPECT_FALSE(m::same_shape({100}, {100, 50}));
  EXPECT_TRUE(m::same_shape({"16", "9"}, {1920, 1080}));
  EXPECT_TRUE(m::same_shape({1920, 1080}, {1280, 720}));
  EXPECT_FALSE(m::same_shape({1920, 1080}, {1000, 1000}));

  auto tm = [](double axis, double pos) {
    Json t = Json::array({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
    t[1] = axis;
    t[9] = pos;
    return t;
  };
  EXPECT_TRUE(m::same_transform(tm(0, 0), tm(0.001, 0)));
  EXPECT_FALSE(m::same_transform(tm(0, 0), tm(0.0011, 0)));
  EXPECT_TRUE(m::same_transform(tm(0, 0), tm(0, 0.01)));
  EXPECT_FALSE(m::same_transform(tm(0, 0), tm(0, 0.011)));
  EXPECT_TRUE(m::same_transform(tm(0, 500.0), tm(0, 500.04)));
  EXPECT_FALSE(m::same_transform(Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9}), Json::array({1, 2, 3, 4, 5, 6, 7, 8, 9})));
  Json bad = tm(0, 0);
  bad[3] = "x";
  EXPECT_FALSE(m::same_transform(bad, bad));
}

TEST(MaxRenderVerdict, DecideTable) {
  const Json good = {{"post", true}, {"handle", 7}, {"listed", true}, {"view", "sig"}, {"view_end", "sig"},
                     {"size", {1920, 1080}}, {"frame", {1280, 720}}};
  auto with = [&](Json patch) {
    Json r = good;
    for (auto& [k, v] : patch.items()) r[k] = v;
    return r;
  };
  using P = std::pair<std::string, std::string>;
  EXPECT_EQ(m::decide(nullptr), P("skip", "no_end"));
  EXPECT_EQ(m::decide(Json::object()), P("skip", "no_end"));
  EXPECT_EQ(m::decide(with({{"own", true}, {"post", false}})), P("skip", "own"));
  EXPECT_EQ(m::decide(with({{"interactive", true}})), P("skip", "interactive"));
  EXPECT_EQ(m::decide(with({{"single", false}})), P("skip", "animation"));
  EXPECT_EQ(m::decide(with({{"region", true}})), P("skip", "region"));
  EXPECT_EQ(m::decide(with({{"handle", nullptr}})), P("skip", "no_camera"));
  EXPECT_EQ(m::decide(with({{"listed", false}})), P("skip", "not_listed"));
  EXPECT_EQ(m::decide(with({{"view", nullptr}, {"view_end", nullptr}})), P("skip", "moved"));
  EXPECT_EQ(m::decide(with({{"view", ""}, {"view_end", ""}})), P("skip", "moved"));
  EXPECT_EQ(m::decide(with({{"frame", {1000, 1000}}})), P("skip", "shape"));
  EXPECT_EQ(m::decide(with({{"size", {-1920, -1080}}, {"frame", {-1280, -720}}})), P("skip", "shape"));
  EXPECT_EQ(m::decide(with({{"own", true}, {"ended", true}})), P("skip", "own"));
  Json no_size = good;
  no_size.erase("size");
  EXPECT_EQ(m::decide(no_size), P("skip", "shape"));
  EXPECT_EQ(m::decide(with({{"ended", true}})), P("take", ""));
  EXPECT_EQ(m::decide(with({{"ended", false}})), P("invite", "by_hand"));
  EXPECT_EQ(m::decide(good), P("invite", "unknown"));
}

TEST(MaxRenderVerdict, GrabRefusalTable) {
  const Json done = {{"post", true}, {"handle", 7}};
  EXPECT_EQ(m::grab_refusal(nullptr, 7), "");
  EXPECT_EQ(m::grab_refusal(done, 7), "");
  EXPECT_EQ(m::grab_refusal(done, 8), "other");
  EXPECT_EQ(m::grab_refusal({{"post", true}, {"handle", nullptr}}, 7), "no_camera");
  EXPECT_EQ(m::grab_refusal({{"post", true}, {"handle", 8}, {"own", true}}, 7), "");
}

TEST(MaxRenderTables, FailureTextsAndWorkFileBases) {
  EXPECT_EQ(m::_one_line("Traceback:\n  line 1\nValueError: x"), "Traceback: |   line 1 | ValueError: x");
  EXPECT_EQ(m::_trace(orx::ValueError("bad\nvalue")), "ValueError: bad | value");
  EXPECT_EQ(m::_work_base("/r/Kitchen__h5021.png") + "__new.png", "/r/Kitchen__h5021__new.png");
  EXPECT_EQ(m::_secs_of({{"secs", 41.7}}), 41.7);
  EXPECT_EQ(m::_secs_of(Json::object()), 0.0);
  EXPECT_EQ(m::_name_of_run({{"name", nullptr}}), "");
}

}  // namespace
