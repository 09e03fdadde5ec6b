// The prompt start of one camera: the source image it settles on (render, draft render or
// viewport), the refusals it answers with, and the job it starts on the panel.
#include "aiqueue_hub_fakes.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <filesystem>
#include <fstream>

namespace {

using namespace aiqueue_hub_test;

// An image with some detail (two halves), or of one colour.
void write_image(const std::string& path, bool detail, QColor colour = QColor(90, 120, 150)) {
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(colour);
  if (detail)
    for (int y = 0; y < 48; ++y)
      for (int x = 32; x < 64; ++x) image.setPixelColor(x, y, QColor(200, 180 - y, 40 + x));
  image.save(QString::fromStdString(path), "PNG");
}

class PromptStart : public ::testing::Test {
 protected:
  FakeHub hub;
  FakePanel& panel = hub.panel;
  FakeDialog& dialog = hub.panel.dialog;
  std::filesystem::path folder;
  std::string renderer = "vray";  // drafts wanted; no frame buffer to hide
  std::string key = "sk-secret-key";
  bool consent = true;
  std::vector<orvex_ai::DescribeRequest> jobs;
  std::vector<std::pair<long long, std::string>> captures;
  bool capture_ok = true, capture_detail = true;
  std::vector<bool> sky_asked;  // the `result` of each sky offer
  bool sky_added = false;
  Json cam = Json{{"handle", 7}, {"name", "Living room"}};

  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tests_ai_services";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("orx_prompt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    DETECT_RENDERER_() = [this] { return renderer; };
    reset_prompt_services();
    PromptServices& s = prompt_services();
    s.load_key = [this](const std::string&) { return key; };
    s.consent_given = [this](const std::string&) { return consent; };
    s.image_path_for = [this](const std::string& n) { return (folder / (n + "_viewport.png")).string(); };
    s.capture_viewport = [this](long long handle, const std::string& path) {
      captures.emplace_back(handle, path);
      if (capture_ok) write_image(path, capture_detail);
      return capture_ok;
    };
    s.draft_sky = [this](QueueDialog*, const Json&, bool result) {
      sky_asked.push_back(result);
      return sky_added;
    };
    s.start_job = [this](const orvex_ai::DescribeRequest& req) -> std::shared_ptr<orvex_ai::PolledJob> {
      jobs.push_back(req);
      return std::make_shared<orvex_ai::LocalJob>(Json::object());
    };
    panel.cam_ids[Json(7).dump()] = "a";
  }
  void TearDown() override {
    reset_prompt_services();
    DETECT_RENDERER_() = nullptr;
    std::filesystem::remove_all(folder);
  }
  std::string image(const std::string& name, bool detail = true, QColor colour = QColor(90, 120, 150)) {
    const std::string path = (folder / name).string();
    write_image(path, detail, colour);
    return path;
  }
  // The camera asks for its own source through its AI record.
  void own_source(const std::string& source) {
    cam["_appdata"] = Json{{"ai_prompt", Json{{"text", "A prompt."}, {"source", source}}}};
  }
  std::string start() { return start_prompt_for(&panel, cam); }
};

TEST_F(PromptStart, RefusalsBeforeAnySourceIsMade) {
  EXPECT_EQ(start_prompt_for(nullptr, cam), "not_project");
  EXPECT_EQ(start_prompt_for(&panel, std::nullopt), "not_project");
  EXPECT_EQ(start_prompt_for(&panel, Json::object()), "not_project");
  EXPECT_EQ(start_prompt_for(&panel, Json{{"handle", 99}}), "not_project");  // not in the project
  panel.running = true;
  EXPECT_EQ(start(), "busy");
  panel.running = false;
  panel.scene_busy = true;
  EXPECT_EQ(start(), "busy");
  EXPECT_TRUE(captures.empty());
  EXPECT_TRUE(dialog.rendered.empty());
}

TEST_F(PromptStart, TheCameraThePanelShowsStartsThroughThePanelsOwnAction) {
  panel.shown = Json{{"handle", 7}, {"name", "Living room"}};
  EXPECT_EQ(start(), "not_started");  // the action stopped at a question
  panel.on_generate = [this] { panel.running = true; };
  EXPECT_EQ(start(), "");
  EXPECT_EQ(start(), "busy");  // its job now runs
  panel.running = false;
  panel.has_generate_for_draw = true;
  EXPECT_EQ(start(), "");
  EXPECT_EQ(panel.generated, (std::vector<std::string>{"own", "own", "draw"}));
  EXPECT_TRUE(captures.empty());
  EXPECT_TRUE(jobs.empty());
}

TEST_F(PromptStart, WithoutAKeyTheUserIsAskedUntilTheySayYes) {
  renderer = "standard";
  key = "";
  dialog.answer = false;
  EXPECT_EQ(start(), "no_key");
  EXPECT_EQ(start(), "no_key");  // asked again
  EXPECT_EQ(dialog.questions.size(), 2u);
  EXPECT_EQ(panel.job, nullptr);
  dialog.answer = true;
  EXPECT_EQ(start(), "");
  EXPECT_TRUE(jobs.empty());  // the plug-in's own prompt, no service call
  ASSERT_NE(panel.job, nullptr);
  EXPECT_TRUE(panel.job->done());
  panel.job.reset();
  key = "sk-secret-key";
  consent = false;  // a key without consent counts as none; the yes holds for the session
  EXPECT_EQ(start(), "");
  EXPECT_EQ(dialog.questions.size(), 3u);
  EXPECT_TRUE(jobs.empty());
}

TEST_F(PromptStart, AViewportPromptCarriesItsContextAndNeverTheKey) {
  renderer = "standard";  // no drafts: the viewport
  panel.room_line = "Open kitchen";
  const std::size_t at = orx_test::read_all(orvex_log::get_log_file()).size();
  EXPECT_EQ(start(), "");
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].first, 7);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].key, "sk-secret-key");
  EXPECT_EQ(jobs[0].source, "viewport");
  EXPECT_EQ(jobs[0].ratio, "4:3");
  EXPECT_EQ(jobs[0].project, "Villa by the sea");
  EXPECT_EQ(jobs[0].room, "Open kitchen");
  EXPECT_EQ(jobs[0].light, "");
  EXPECT_TRUE(jobs[0].models.empty());
  std::vector<std::string> fields;
  for (const auto& [k, v] : panel.ctx.items()) fields.push_back(k);
  EXPECT_EQ(fields, (std::vector<std::string>{"handle", "source", "option", "ratio", "extra", "image", "provider", "lang",
                                              "schema", "cam_id", "b64", "render_file", "render_sig"}));
  EXPECT_EQ(panel.ctx["cam_id"], "a");
  EXPECT_EQ(panel.ctx["image"], captures[0].second);
  EXPECT_EQ(panel.ctx["render_file"], "");
  EXPECT_FALSE(panel.ctx["b64"].get<std::string>().empty());
  EXPECT_EQ(panel.ctx.dump().find("sk-secret-key"), std::string::npos);
  EXPECT_EQ(orx_test::read_all(orvex_log::get_log_file()).substr(at).find("sk-secret"), std::string::npos);
  EXPECT_EQ(panel.timer_starts, 1);
  EXPECT_GT(panel.t0, 0);

  // Claude gets the model chain of the chosen model.
  panel.job.reset();
  prompt_services().current_provider = [] { return std::string("claude"); };
  EXPECT_EQ(start(), "");
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_FALSE(jobs[1].models.empty());
}

TEST_F(PromptStart, ViewportFailures) {
  renderer = "standard";
  const struct {
    const char* what;
    bool capture, detail;
    std::string garbage;
    const char* want;
  } rows[] = {{"capture failed", false, true, "", "capture"},
              {"one colour", true, false, "", "blank_source"},
              {"unreadable", true, true, "not an image", "bad_image"}};
  for (const auto& r : rows) {
    capture_ok = r.capture;
    capture_detail = r.detail;
    if (!r.garbage.empty())
      prompt_services().capture_viewport = [&](long long, const std::string& path) {
        std::ofstream(path, std::ios::binary) << r.garbage;
        return true;
      };
    EXPECT_EQ(start(), r.want) << r.what;
    EXPECT_EQ(panel.job, nullptr) << r.what;
  }
}

TEST_F(PromptStart, ACameraWithoutARenderGetsADraft) {
  const std::string render = image("a_test.png");
  dialog.render = [&](const Json&) { hub.renders["a"] = render; };
  EXPECT_EQ(start(), "");
  EXPECT_EQ(dialog.rendered.size(), 1u);
  EXPECT_EQ(sky_asked, std::vector<bool>{true});
  EXPECT_TRUE(captures.empty());
  EXPECT_EQ(panel.ctx["source"], "render");
  EXPECT_EQ(panel.ctx["image"], render);
  EXPECT_EQ(panel.ctx["render_file"], "rel/a_test.png");
  EXPECT_TRUE(is_draft(&hub, render));
}

TEST_F(PromptStart, ADraftThatGivesNothingFallsBackToTheViewport) {
  const struct {
    const char* what;
    std::string reason;
    bool sky, second_gives;
    std::vector<bool> asked;
    int renders;
    std::string note, source;
  } rows[] = {
      {"stopped with Esc: no sky", "stopped", true, true, {}, 1, "stopped", "viewport"},
      {"no reason", "", false, false, {false}, 1, "failed", "viewport"},
      {"sky added, second draft works", "blank", true, true, {false}, 2, "", "render"},
      {"sky added, second draft fails too", "blank", true, false, {false}, 2, "blank", "viewport"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    dialog.rendered.clear();
    panel.fell.clear();
    panel.job.reset();
    hub.renders.clear();
    sky_asked.clear();
    dialog.reason = r.reason;
    sky_added = r.sky;
    const std::string second = image("second.png");
    dialog.render = [&](const Json&) {
      if (dialog.rendered.size() == 2 && r.second_gives) hub.renders["a"] = second;
    };
    EXPECT_EQ(start(), "");
    EXPECT_EQ(sky_asked, r.asked);
    EXPECT_EQ(static_cast<int>(dialog.rendered.size()), r.renders);
    EXPECT_EQ(panel.ctx["source"], r.source);
    if (r.note.empty())
      EXPECT_TRUE(panel.fell.empty());
    else
      EXPECT_EQ(panel.fell, (std::vector<std::pair<Json, std::string>>{{Json(7), r.note}}));
  }
}

TEST_F(PromptStart, RenderSourcesThatCannotBeUsed) {
  // The user chose a render and it is gone: "gone", no draft.
  own_source("render");
  EXPECT_EQ(start(), "");
  EXPECT_TRUE(dialog.rendered.empty());
  EXPECT_EQ(panel.fell.back().second, "gone");
  EXPECT_EQ(panel.ctx["source"], "viewport");
  // A black render is not used.
  panel.job.reset();
  hub.renders["a"] = image("black.png", false, QColor(0, 0, 0));
  EXPECT_EQ(start(), "");
  EXPECT_FALSE(panel.fell.back().second.empty());
  EXPECT_NE(panel.fell.back().second, "gone");
  EXPECT_EQ(panel.ctx["source"], "viewport");
  // The panel knows why the camera's render is unusable.
  panel.job.reset();
  hub.renders.clear();
  panel.gone_word = "failed";
  EXPECT_EQ(start(), "");
  EXPECT_EQ(panel.fell.back().second, "failed");
  EXPECT_TRUE(dialog.rendered.empty());
}

TEST_F(PromptStart, AViewportOnceIsSpentOnlyWithoutARender) {
  hub.viewport_once = std::set<std::string>{"a"};
  hub.renders["a"] = image("a.png");
  EXPECT_EQ(start(), "");  // has a render: keeps its entry
  EXPECT_EQ(panel.ctx["source"], "render");
  EXPECT_EQ(hub.viewport_once->count("a"), 1u);
  panel.job.reset();
  hub.renders.clear();
  EXPECT_EQ(start(), "");
  EXPECT_EQ(panel.ctx["source"], "viewport");
  EXPECT_TRUE(hub.viewport_once->empty());
  EXPECT_TRUE(panel.fell.empty());
  EXPECT_TRUE(dialog.rendered.empty());
}

}  // namespace
