// The renderer adapters' host-free logic: tolerant values, draft settings for test renders,
// Corona's partial-region test and the environment texmap cache key.
#include "scene/orvex_environment.h"
#include "scene/orvex_renderer_corona.h"
#include "scene/orvex_renderer_vray.h"

#include "platform/orx_platform_desktop.h"
#include "platform/orx_platform_folders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <regex>

namespace {

namespace base = orvex_renderer_base;
namespace corona = orvex_renderer_corona;
namespace vray = orvex_renderer_vray;
using orvex_runtime::HostArray;
using orvex_runtime::HostValue;

TEST(RendererBase, AsNumberAndSameValue) {
  EXPECT_EQ(base::as_number("2.5"), 2.5);
  EXPECT_EQ(base::as_number(" 3 "), 3.0);
  EXPECT_EQ(base::as_number(true), 1.0);
  EXPECT_EQ(base::as_number("word"), 0.0);
  EXPECT_EQ(base::as_number(HostValue(), 7), 7.0);
  EXPECT_EQ(base::as_number(HostArray{1}, 7), 7.0);

  struct Case {
    HostValue a, b;
    bool same;
  };
  const Case cases[] = {
      {100, 100.009, true},  {100, 100.02, false},       {0, 0.0001, true},
      {0, 0.00011, false},   {1000.05, 1000, true},      {10000, 10001.00005, true},
      {10001.00005, 10000, false},  // the tolerance follows the second value
      {"abc", "abc", true},  {"abc", "ABC", false},      {HostValue(), HostValue(), true},
      {1, "1.0", true},      {std::nan(""), std::nan(""), false}, {"x", 1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(base::same_value(c.a, c.b), c.same) << c.a.text() << " vs " << c.b.text();
}

TEST(RendererBase, ErrorWindowReadsThisProcesssVisibleErrorTitles) {
  namespace pf = orx::platform;
  EXPECT_EQ(base::error_window(), "");  // no such desktop here
  auto desk = std::make_shared<pf::FakeDesktop>();
  pf::set_desktop_for_tests(desk);
  const std::uint32_t me = pf::current_pid();
  desk->windows = {{me + 1, true, "Error Message from elsewhere"},
                   {me, false, "Error Message hidden"},
                   {me, true, "Render Setup"},
                   {me, true, "Corona  Error Message\t"},
                   {me, true, "Error Message second"}};
  EXPECT_EQ(base::error_window(), "Corona Error Message");
  desk->windows = {{me, true, std::string(290, 'x') + "Error Message"}};  // cut after 299 characters
  EXPECT_EQ(base::error_window(), "");
  desk->windows = {{me, true, std::string(286, 'x') + "Error Message"}};
  EXPECT_EQ(base::error_window(), std::string(286, 'x') + "Error Message");
  EXPECT_EQ(pf::cut_window_title(std::string(298, 'x') + "\xF0\x9F\x98\x80"), std::string(298, 'x'));  // no half character
  desk->fail_enumerate = true;
  EXPECT_EQ(base::error_window(), "");
  pf::set_desktop_for_tests(nullptr);
}

TEST(CoronaAdapter, DraftQualityTable) {
  auto draft = [](const char* key, HostValue v, HostValue cap = 90) {
    const auto d = corona::draft_quality({{key, v}}, cap);
    return d.empty() ? HostValue("absent") : d.front().second;
  };
  for (auto [in, out] : {std::pair{2.0, 5.0}, {8.0, 8.0}, {5.0, 5.0}})
    EXPECT_EQ(draft("adaptivity_targetError", in).as_number(), out);
  for (auto [in, out] : {std::pair<HostValue, long long>{0, 24}, {10, 10}, {24, 24}, {25, 24}, {10.7, 10}, {-3, 24}, {"x", 24}}) {
    const HostValue got = draft("progressive_passLimit", in);
    EXPECT_TRUE(got.is_int()) << in.text();
    EXPECT_EQ(got.as_int(), out) << in.text();
  }
  struct Time {
    HostValue cap, now;
    long long want;
  };
  for (const Time& t : {Time{90, 0, 90000}, {90, 60000, 60000}, {90, 90000, 90000}, {90, 120000, 90000}, {1.5, 0, 1500},
                        {0.0004, 0, 0}, {0.0004, 500, 0}, {"30", 0, 30000}})
    EXPECT_EQ(draft("progressive_timeLimit", t.now, t.cap).as_int(), t.want) << t.cap.text() << " " << t.now.text();
  EXPECT_THROW(draft("progressive_timeLimit", 0, "soon"), orx::ValueError);
  EXPECT_TRUE(corona::draft_quality({}, "soon").empty());
  EXPECT_TRUE(draft("lights_useAdaptiveSolver", false).as_bool());

  const HostValue regions = HostArray{HostArray{0, 0, 800, 600}, HostArray{120, 40, 300, 200}};
  const auto on = corona::draft_quality({{corona::REGION_PROP, true}, {corona::REGION_LIST, regions}}, 90);
  ASSERT_EQ(on.size(), 1u);
  EXPECT_EQ(on[0].first, corona::REGION_PROP);
  EXPECT_FALSE(on[0].second.as_bool());
  EXPECT_TRUE(corona::draft_quality({{corona::REGION_PROP, false}, {corona::REGION_LIST, regions}}, 90).empty());
  EXPECT_TRUE(corona::draft_quality({{corona::REGION_PROP, true}}, 90).empty());
}

// The host prints a region list with brackets: [[0, 0, 800, 600], [120, 40, 300, 200]].
std::string printed(const HostValue& v) {
  if (!v.is_array()) return v.is_string() ? "\"" + v.as_string() + "\"" : v.text();
  std::string out = "[";
  for (std::size_t i = 0; i < v.as_array().size(); ++i) out += (i ? ", " : "") + printed(v.as_array()[i]);
  return out + "]";
}

// The partial-region rule as written: the pattern over the printed form.
bool by_pattern(const std::string& text) {
  static const std::regex re(R"(\[\s*(-?\d+)\s*,\s*(-?\d+)\s*,)");
  std::vector<std::pair<std::string, std::string>> corners;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    corners.emplace_back(std::to_string(std::stoll((*it)[1])), std::to_string(std::stoll((*it)[2])));
  if (corners.size() < 2) return false;
  for (std::size_t i = 1; i < corners.size(); ++i)
    if (corners[i] != std::pair<std::string, std::string>{"0", "0"} && corners[i] != corners[0]) return true;
  return false;
}

TEST(CoronaAdapter, PartialRegionTable) {
  using A = HostArray;
  struct Case {
    HostValue regions;
    bool partial;
  };
  const Case cases[] = {
      {HostValue(), false},
      {"", false},
      {"no brackets", false},
      {A{A{0, 0, 800, 600}}, false},
      {A{A{0, 0, 800, 600}, A{0, 0, 400, 300}}, false},
      {A{A{10, 10, 5, 5}, A{10, 10, 6, 6}}, false},
      {A{A{10, 10, 5, 5}, A{0, 0, 1, 1}, A{10, 10, 6, 6}}, false},
      {A{A{0, 0, 800, 600}, A{5, 5, 9, 9}}, true},
      {A{A{-5, 0, 1, 1}, A{0, 0, 1, 1}}, false},
      {A{A{0, 0, 1, 1}, A{5, 5}, A{0, 0, 2, 2}}, false},  // two members: no corner
      {A{A{0, 0, 800, 600}, A{120, 40, 300, 200}}, true},
      {"[[0, 0, 800, 600], [120, 40, 300, 200]]", true},
      {A{A{0.0, 0.0, 1, 1}, A{5.0, 5.0, 1, 1}}, false},  // reals print with a point: no corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(corona::has_partial_region(c.regions), c.partial) << printed(c.regions);
    EXPECT_EQ(by_pattern(c.regions.is_string() ? c.regions.as_string() : printed(c.regions)), c.partial) << printed(c.regions);
  }
}

// Random nested lists: walking the array answers as the pattern over its printed form.
TEST(CoronaAdapter, PartialRegionWalkAgreesWithThePatternOnThePrintedForm) {
  std::mt19937 rng(1414);
  std::function<HostValue(int)> make = [&](int depth) -> HostValue {
    HostArray a;
    const int n = static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) {
      switch (rng() % (depth > 2 ? 4 : 6)) {
        case 0: a.emplace_back(static_cast<int>(rng() % 3) - 1); break;
        case 1: a.emplace_back(static_cast<int>(rng() % 12)); break;
        case 2: a.emplace_back(0.5 * static_cast<int>(rng() % 4)); break;
        case 3: a.emplace_back(rng() % 2 ? "[1, 2, 3]" : "x"); break;
        default: a.push_back(make(depth + 1));
      }
    }
    return a;
  };
  for (int i = 0; i < 3000; ++i) {
    const HostValue v = make(0);
    ASSERT_EQ(corona::has_partial_region(v), by_pattern(printed(v))) << printed(v);
  }
  const std::string long_text(1 << 20, '[');
  EXPECT_FALSE(corona::has_partial_region(long_text));
}

TEST(VRayAdapter, DraftQualityTable) {
  auto cpu = [](HostValue sampler, HostValue noise, HostValue time) {
    return vray::PropMap{{"imageSampler_type", sampler}, {"progressive_noise_threshold", noise},
                         {"progressive_max_render_time", time}};
  };
  struct Case {
    vray::PropMap current;
    double noise, time;
  };
  const Case cases[] = {
      {cpu(1, 0.005, 10), 0.1, 1.0},  // not progressive: old values ignored
      {cpu(3, 0.005, 0.5), 0.1, 0.5}, {cpu(3, 0.2, 2), 0.2, 1.0}, {cpu(3, 0.2, 0), 0.2, 1.0},
      {cpu("3", 0.2, 0.5), 0.2, 0.5}, {cpu(3.9, 0.2, 0.5), 0.2, 0.5},
  };
  for (const Case& c : cases) {
    const auto d = vray::draft_quality(c.current, 60);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(base::find_prop(d, "imageSampler_type")->as_int(), 3);
    EXPECT_DOUBLE_EQ(base::find_prop(d, "progressive_noise_threshold")->as_number(), c.noise);
    EXPECT_DOUBLE_EQ(base::find_prop(d, "progressive_max_render_time")->as_number(), c.time);
  }

  auto gi = [](vray::PropMap extra) {
    vray::PropMap cur{{"imageSampler_type", 3}};
    cur.insert(cur.end(), extra.begin(), extra.end());
    const auto draft = vray::draft_quality(cur, 60);
    const HostValue* g = base::find_prop(draft, "gi_primary_type");
    return g ? g->as_int() : -1;
  };
  EXPECT_EQ(gi({{"gi_primary_type", 0}, {"adv_irradmap_mode", 0}}), 2);
  EXPECT_EQ(gi({{"gi_primary_type", 0}, {"adv_irradmap_mode", 1}}), -1);
  EXPECT_EQ(gi({{"gi_primary_type", 2}, {"adv_irradmap_mode", 0}}), -1);
  EXPECT_EQ(gi({{"gi_primary_type", 0}}), -1);

  const auto outputs = vray::draft_quality({{"imageSampler_type", 3}, {"output_splitgbuffer", true},
                                            {"lightcache_autoSave", true}}, 60);
  EXPECT_FALSE(base::find_prop(outputs, "output_splitgbuffer")->as_bool());
  EXPECT_FALSE(base::find_prop(outputs, "lightcache_autoSave")->as_bool());

  const auto gpu = vray::draft_quality({{"sampler_type", 0}, {"aa_threshold", 0.01}, {"max_render_time", 5},
                                        {"output_splitgbuffer", true}},
                                       "120");
  ASSERT_EQ(gpu.size(), 3u);
  EXPECT_EQ(base::find_prop(gpu, "sampler_type")->as_int(), 1);
  EXPECT_DOUBLE_EQ(base::find_prop(gpu, "aa_threshold")->as_number(), 0.1);
  EXPECT_DOUBLE_EQ(base::find_prop(gpu, "max_render_time")->as_number(), 2.0);
  EXPECT_TRUE(vray::draft_quality({}, 60).empty());
}

TEST(Environment, TexmapCacheKeyFollowsTheSystemsPathRules) {
  namespace env = orvex_environment;
  namespace pf = orx::platform;
  EXPECT_EQ(env::_texmap_key("vray", "/hdri/Sky.hdr", 90, 1), env::_texmap_key("vray", "/hdri/Sky.hdr", 90.00001, 1.0));
  EXPECT_EQ(env::_texmap_key("vray", "a", HostValue(), HostValue()), env::_texmap_key("vray", "a", 0, 0));
  EXPECT_NE(env::_texmap_key("vray", "a", 90, 1), env::_texmap_key("corona", "a", 90, 1));
  EXPECT_NE(env::_texmap_key("vray", "a", 90, 1), env::_texmap_key("vray", "a", 90.001, 1));
  pf::set_os_profile_for_tests(pf::OsProfile::posix);
  EXPECT_NE(env::_texmap_key("vray", "/hdri/Sky.hdr", 0, 1), env::_texmap_key("vray", "/hdri/sky.hdr", 0, 1));
  pf::set_os_profile_for_tests(pf::OsProfile::windows);
  EXPECT_EQ(env::_texmap_key("vray", "D:/HDRI/Sky.hdr", 0, 1), env::_texmap_key("vray", "d:\\hdri\\sky.hdr", 0, 1));
  pf::set_os_profile_for_tests(std::nullopt);
  EXPECT_THROW(env::_texmap_key("vray", "a", "ninety", 1), orx::ValueError);
}

TEST(Environment, WithoutTheHost) {
  namespace env = orvex_environment;
  EXPECT_EQ(env::detect_renderer(), "standard");
  const auto snap = env::snapshot_environment();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0].first, "renderer");
  EXPECT_EQ(snap[0].second.as_string(), "standard");
  EXPECT_FALSE(env::restore_environment(snap));
  EXPECT_EQ(env::_adapter("standard"), nullptr);
  EXPECT_EQ(env::_adapter("Corona"), nullptr);
  EXPECT_FALSE(env::_adapter("vray")->quick_render());
  EXPECT_TRUE(env::_adapter("corona")->quick_render());
  EXPECT_FALSE(env::resolve_hdri_path({{"env_hdri_filename", "sky.hdr"}}));
  const orx::Json r = env::apply_env_override(42);
  EXPECT_EQ(r, orx::Json({{"status", "skipped"}, {"applied", false}, {"missing_hdri", false}, {"hdri", ""},
                          {"warnings", orx::Json::array()}, {"errors", orx::Json::array()}, {"texmap", orx::Json::object()}}));
}

}  // namespace
