// The test-render row's estimates and checks without a host: minutes, words, the pick and plan
// of cameras, the measured seconds and the AI prompt panel's answers.
#include "layout_fixture.h"

#include "dialog/orvex_testrow.h"
#include "dialog/testsupport/test_view_dialog.h"

#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

namespace tr = orvex_testrow;
using orx::Json;

TEST(TestRowMinutes, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Json n, seconds;
    double cap, first;
    long long want;
  } cases[] = {
      {0, Json::array(), 90, 90, 0},
      {-3, Json::array(), 90, 90, 0},
      {nullptr, Json::array(), 90, 90, 0},
      {false, Json::array(), 90, 90, 0},
      {1, {10}, 90, 90, 1},                                    // at least one minute
      {2.9, {60}, 90, 90, 2},                                  // a fraction is cut
      {5, Json::array(), 90, 90, 8},                           // 7.5 min rounded up
      {5, Json::array(), 90, 135, 12},                         // the V-Ray first guess
      {3, {30, "no number", nullptr, -4, 0, 90}, 90, 90, 3},   // only 30 and 90 count
      {3, {30, nan, 90}, 90, 90, 3},                           // NaN is no time
      {2, {400}, 240, 90, 8},
      {2, {400}, 90, 90, 3},
      {7, {90}, 90, 90, 11},                                   // the mean equal to the cap
      {2, {"45"}, 90, 90, 2},                                  // a number as text reads as one
      {nullptr, {60}, 90, 90, 0},
      {std::numeric_limits<long long>::max(), {240}, 240, 90, std::numeric_limits<long long>::max()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tr::minutes(c.n, c.seconds, c.cap, c.first), c.want) << c.n.dump() << " " << c.seconds.dump();
  EXPECT_EQ(tr::minutes(5, nullptr), 8);  // no list at all counts as an empty one
}

TEST(TestRowMinutes, MeasuredAndFirstGuesses) {
  EXPECT_FALSE(tr::measured(Json::array()));
  EXPECT_FALSE(tr::measured(nullptr));
  EXPECT_FALSE(tr::measured({0, -1, "x", nullptr}));
  EXPECT_TRUE(tr::measured({"x", 0.5}));
  EXPECT_EQ(tr::first_seconds("vray"), 135);
  EXPECT_EQ(tr::first_seconds("VRay"), 135);
  EXPECT_EQ(tr::first_seconds("corona"), 90);
  EXPECT_EQ(tr::first_seconds(""), 90);
}

class TestRowWords : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { orvex_i18n::set_lang(GetParam()); }
  void TearDown() override { orvex_i18n::set_lang("en"); }
};

TEST_P(TestRowWords, ByCountTickedAndGuess) {
  using orvex_i18n::tq;
  auto [none_text, fresh] = tr::words(0, 0, 3, true);
  EXPECT_EQ(none_text, tq("btn_test_all_none"));
  EXPECT_EQ(fresh, tq("tt_test_all_fresh"));
  EXPECT_EQ(tr::words(0, 0, 0, false).second, tq("tt_batch_none"));
  auto [text, tip] = tr::words(4, 6, 4, true);
  EXPECT_EQ(text, orvex_host::fill(tq("btn_test_all_count"), {{"n", "4"}}));
  EXPECT_EQ(tip, orvex_host::fill(tq("tt_test_all_count"), {{"n", "4"}, {"min", "6"}}) + " " + tq("tt_test_all_guess"));
  EXPECT_EQ(tr::words(4, 6, 4, false).second, orvex_host::fill(tq("tt_test_all_count"), {{"n", "4"}, {"min", "6"}}));
}
INSTANTIATE_TEST_SUITE_P(Languages, TestRowWords, ::testing::Values("en", "vi"));

TEST(TestRowWords, EnglishTexts) {
  orvex_i18n::set_lang("en");
  EXPECT_EQ(tr::words(4, 6, 4).first, "Test render 4 cameras");
  EXPECT_EQ(tr::words(0, 0, 0).first, "Test render");
}

TEST(TestRowPick, TickedWithoutRenderInOrder) {
  const std::vector<Json> cams = {{{"handle", 1}, {"checked", false}},
                                  {{"handle", 2}},
                                  {{"handle", 3}, {"checked", true}},
                                  {{"handle", 4}, {"checked", true}}};
  std::vector<long long> asked;
  const auto out = tr::pick(cams, [&](const Json& c) {
    asked.push_back(c["handle"].get<long long>());
    return c["handle"] == 3;
  });
  EXPECT_EQ(asked, (std::vector<long long>{2, 3, 4}));  // an unticked camera is never asked about
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["handle"], 2);
  EXPECT_EQ(out[1]["handle"], 4);
}

// The AI prompt panel with the two answers the row asks of it.
class FakePanel : public orvex_layout::AiPromptPanelLink, public tr::RenderSourceOf, public tr::RenderResultNote {
 public:
  using AiPromptPanelLink::AiPromptPanelLink;
  orvex_widgets::CollapsibleSection* build_section() override { return nullptr; }
  std::pair<std::string, std::string> render_source_of(const Json& cam) override {
    if (fail) throw orx::RuntimeError("panel\nbroken");
    return orx::get(cam, "handle") == 7 ? std::pair<std::string, std::string>{"/x/7.png", "test"}
                                        : std::pair<std::string, std::string>{"", ""};
  }
  void note_render_result(std::optional<tr::Handle> handle, const std::string& reason) override {
    notes.emplace_back(handle, reason);
  }
  bool fail = false;
  std::vector<std::pair<std::optional<tr::Handle>, std::string>> notes;
};

class TestRowHost : public layout_test::LayoutTest {
 protected:
  void SetUp() override {
    LayoutTest::SetUp();
    build();
  }
  // A test render entry as the thumbnail controller notes it.
  static Json entry(const Json& seconds, const char* when = "10:00") {
    return {{"path", "/x.png"}, {"key", "k"}, {"when", when}, {"seconds", seconds}};
  }
};

TEST_F(TestRowHost, SessionSecondsLeaveOutKeptForeignAndSetAsideRenders) {
  EXPECT_EQ(tr::session_seconds(*d), Json::array());  // no test renders noted yet
  Json kept = entry(40);
  kept["kept"] = true;
  Json foreign = entry(50);
  foreign["by"] = "host";
  d->_test_renders = std::map<tr::Handle, Json>{{1, entry(30)}, {2, kept}, {3, foreign}, {4, entry("x")}, {5, "junk"}};
  EXPECT_EQ(tr::session_seconds(*d), Json({30, "x"}));
  EXPECT_EQ(tr::estimate(*d, 5), std::make_pair(3LL, false));  // 5 x 30 s
  // Only kept and foreign renders: still a first guess (no host: the standard renderer, 90 s).
  d->_test_renders = std::map<tr::Handle, Json>{{2, kept}, {3, foreign}};
  EXPECT_EQ(tr::estimate(*d, 5), std::make_pair(8LL, true));
  // Measured 30 s and 50 s: 5 x 40 s; one of 600 s is capped at 240 s.
  d->_test_renders = std::map<tr::Handle, Json>{{1, entry(30)}, {2, entry(50)}};
  EXPECT_EQ(tr::estimate(*d, 5), std::make_pair(4LL, false));
  d->_test_renders = std::map<tr::Handle, Json>{{1, entry(600)}};
  EXPECT_EQ(tr::estimate(*d, 5), std::make_pair(20LL, false));
  // Set aside by a renderer change: a first guess again, until the camera renders anew.
  d->_test_row_old = std::vector<Json>{Json::array({1, "10:00", 600.0})};
  EXPECT_EQ(tr::estimate(*d, 5), std::make_pair(8LL, true));
  (*d->_test_renders)[1] = entry(60, "10:05");
  EXPECT_EQ(tr::estimate(*d, 5), std::make_pair(5LL, false));
}

TEST_F(TestRowHost, HasRenderAsksThePanelFirstAndFallsBackWithoutIt) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("batch.png").toStdString();
  QFile(QString::fromStdString(file)).open(QIODevice::WriteOnly);
  d->_batch_renders = std::map<tr::Handle, Json>{{7, {{"path", file}, {"key", ""}}}, {8, {{"path", file}}}};
  // Without a panel and without a host no camera has a key: a batch render never matches,
  // even when its own key is empty too.
  EXPECT_FALSE(tr::has_render(*d, {{"handle", 7}}));
  EXPECT_FALSE(tr::has_render(*d, {{"handle", 8}}));
  EXPECT_FALSE(tr::has_render(*d, nullptr));

  auto* panel = new FakePanel(d.get());
  d->ai_prompt = panel;
  EXPECT_TRUE(tr::has_render(*d, {{"handle", 7}}));
  EXPECT_FALSE(tr::has_render(*d, {{"handle", 8}}));  // the panel's answer is final
  panel->fail = true;                                 // a failing panel: the fallback steps
  EXPECT_FALSE(tr::has_render(*d, {{"handle", 7}}));

  // The plan: ticked cameras the panel has no render for.
  panel->fail = false;
  d->_all_cameras = {{{"handle", 7}}, {{"handle", 8}, {"checked", false}}, {{"handle", 9}, {"checked", true}}};
  const auto [cams, ticked] = tr::plan(*d);
  ASSERT_EQ(cams.size(), 1u);
  EXPECT_EQ(cams[0]["handle"], 9);
  EXPECT_EQ(ticked, 2);

  // The AI tab hears every outcome word unchanged, for the camera or the selected one.
  d->_test_render_reason = "stopped";
  tr::tell_ai(*d, {{"handle", 9}});
  d->_selected_cam_handle = 4;
  d->_test_render_reason.reset();
  tr::tell_ai(*d, Json::object());
  EXPECT_EQ(panel->notes, (std::vector<std::pair<std::optional<tr::Handle>, std::string>>{{9, "stopped"}, {4, ""}}));
}

TEST_F(TestRowHost, StateChecks) {
  EXPECT_FALSE(tr::running(*d));
  d->_test_row = std::make_shared<Json>(Json::object());
  EXPECT_FALSE(tr::running(*d));
  (*d->_test_row)["on"] = true;
  EXPECT_TRUE(tr::running(*d));
  EXPECT_FALSE(tr::_locked(*d));
  d->_camera_list_loading = true;
  EXPECT_TRUE(tr::_locked(*d));
  EXPECT_EQ(tr::plan(*d), std::make_pair(std::vector<Json>{}, 0LL));
  // Without a thumbnail controller there is no noted render to check.
  EXPECT_EQ(tr::image_problem(*d, {{"handle", 1}}), "");
  // The sky may help after a blank outcome, whatever the result; never after other words.
  d->_test_render_reason = "blank";
  EXPECT_EQ(tr::sky_helps(*d, nullptr, false), "blank");
  for (const char* word : {"stopped", "renderer", "failed", ""}) {
    d->_test_render_reason = word;
    EXPECT_EQ(tr::sky_helps(*d, nullptr, true), "") << word;
  }
}

TEST(TestRowSummary, DoneStoppedAndBadCameras) {
  orvex_i18n::set_lang("en");
  EXPECT_EQ(tr::summary({{"good", 1}, {"total", 3}, {"bad", Json::array({Json::array({"B", "blank"}), Json::array({"C", "black"})})}}).toStdString(),
            "Test renders done: 1 of 3 cameras · 2 camera(s) gave no usable image: B, C");
  EXPECT_EQ(tr::summary({{"stop", true}, {"good", 1}, {"total", 4}}).toStdString(),
            "Test renders stopped: 1 of 4 cameras done, they keep their images");
  Json five = Json::array();
  for (const char* n : {"A", "B", "C", "D", ""}) five.push_back(Json::array({n, "failed"}));
  EXPECT_EQ(tr::summary({{"total", 5}, {"bad", five}}).toStdString(),
            "Test renders done: 0 of 5 cameras · 5 camera(s) gave no usable image: A, B, C…");
  EXPECT_EQ(tr::summary(Json::object()).toStdString(), "Test renders done: 0 of 0 cameras");
}

}  // namespace
