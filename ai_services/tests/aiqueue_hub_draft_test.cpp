// Draft renders: when they are wanted, the render itself with the queue and the dialog put
// back, which files count as drafts, and hiding Corona's frame buffer afterwards.
#include "ai_project/orvex_aiproject.h"
#include "aiqueue_hub_fakes.h"
#include "core/orx_error.h"
#include "foundation/orvex_log.h"
#include "foundation/tests/fake_host.h"
#include "testsupport/test_files.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace aiqueue_hub_test;
using orvex_runtime::HostArgs;
using orvex_runtime::HostFunction;
using orvex_runtime::HostValue;

// What the plug-in log gained since it held `from` bytes.
std::size_t log_size() { return orx_test::read_all(orvex_log::get_log_file()).size(); }
std::string log_since(std::size_t from) {
  const std::string log = orx_test::read_all(orvex_log::get_log_file());
  return from < log.size() ? log.substr(from) : "";
}

class Drafts : public ::testing::Test {
 protected:
  std::string renderer = "corona";
  std::vector<std::string> scripts;  // what the host ran
  std::filesystem::path folder;

  // Queue timers and the painting before a render need an application object.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tests_ai_services";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
  void SetUp() override {
    DETECT_RENDERER_() = [this] { return renderer; };
    auto host = std::make_shared<orx_test::FakeRuntime>();
    host->globals["execute"] = HostFunction([this](const HostArgs& a) -> HostValue {
      scripts.push_back(a.positional.at(0).text());
      return true;
    });
    orx_test::start_host(host);
    folder = std::filesystem::temp_directory_path() / ("orx_drafts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    DETECT_RENDERER_() = nullptr;
    orx_test::stop_host();
    orvex_aiproject::pref_put(DRAFT_PREF, true);
    std::filesystem::remove_all(folder);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

TEST_F(Drafts, WantedForCoronaAndVRayUnlessThePreferenceIsOff) {
  const struct {
    const char* renderer;
    bool want;
  } rows[] = {{"corona", true}, {"Corona", true}, {"VRAY", true}, {"standard", false}, {"", false}};
  for (const auto& r : rows) {
    renderer = r.renderer;
    EXPECT_EQ(draft_wanted(), r.want) << r.renderer;
  }
  ASSERT_TRUE(orvex_aiproject::pref_put(DRAFT_PREF, false));
  for (const char* word : {"corona", "vray"}) {
    renderer = word;
    EXPECT_FALSE(draft_wanted()) << word;
  }
  DETECT_RENDERER_() = []() -> std::string { throw orx::RuntimeError("no renderer"); };
  ASSERT_TRUE(orvex_aiproject::pref_put(DRAFT_PREF, true));
  EXPECT_FALSE(draft_wanted());
}

TEST_F(Drafts, ARenderKeepsTheQueueAndTheDialogAsTheyWere) {
  FakeHub hub;
  hub.timer = std::make_unique<QTimer>();
  hub.timer->start(60000);
  FakeDialog& dialog = hub.panel.dialog;
  const std::string image = write("a_test.png", "png");
  dialog.render = [&](const Json&) { hub.renders["a"] = image; };
  const Json cam{{"handle", 17}, {"name", "Cam a"}};
  const std::size_t at = log_size();

  EXPECT_EQ(_draft_render(&hub.panel, cam, &hub, "a"), image);
  EXPECT_EQ(dialog.quiet_seen_in_render, std::vector<bool>{true});
  EXPECT_FALSE(dialog.quiet);
  EXPECT_TRUE(hub.timer->isActive());
  ASSERT_EQ(hub.notices.size(), 1u);  // only the start shows a notice
  EXPECT_NE(hub.notices[0].first.find("Cam a"), std::string::npos) << hub.notices[0].first;
  EXPECT_TRUE(hub.notices[0].second);
  EXPECT_EQ(hub.view_updates, 2);
  EXPECT_TRUE(is_draft(&hub, image));
  EXPECT_EQ(scripts, std::vector<std::string>{"CoronaRenderer.CoronaFp.showVfb false"});
  EXPECT_EQ(log_since(at).find("ERROR"), std::string::npos) << log_since(at);

  // A timer that was not running stays stopped; a failing render is logged on one line and
  // answers "" with everything put back.
  hub.timer->stop();
  dialog.render = [](const Json&) { throw orx::RuntimeError("render failed\nEsc"); };
  const std::size_t before = log_size();
  EXPECT_EQ(_draft_render(&hub.panel, cam, &hub, "a"), "");
  EXPECT_NE(log_since(before).find("ERROR: AI queue: draft render failed: RuntimeError: render failed | Esc"),
            std::string::npos)
      << log_since(before);
  EXPECT_FALSE(dialog.quiet);
  EXPECT_FALSE(hub.timer->isActive());
  EXPECT_EQ(scripts.size(), 1u);  // no frame buffer to hide
}

TEST_F(Drafts, WithoutAHubOrATestRenderAction) {
  FakeHub hub;
  FakeDialog& dialog = hub.panel.dialog;
  dialog.render = [&](const Json&) { hub.renders["a"] = write("a.png", "x"); };
  // No hub: the camera still renders, but nothing is looked up or marked.
  EXPECT_EQ(_draft_render(&hub.panel, Json{{"handle", 1}}, nullptr, "a"), "");
  EXPECT_EQ(dialog.rendered.size(), 1u);
  EXPECT_TRUE(hub._draft_paths.empty());
  // No test render action: nothing at all happens.
  dialog.has_render = false;
  hub.timer = std::make_unique<QTimer>();
  hub.timer->start(60000);
  EXPECT_EQ(_draft_render(&hub.panel, Json{{"handle", 1}}, &hub, "a"), "");
  EXPECT_TRUE(hub.notices.empty());
  EXPECT_TRUE(hub.timer->isActive());
  EXPECT_EQ(dialog.rendered.size(), 1u);
  EXPECT_THROW(_draft_render(nullptr, Json::object(), &hub, "a"), orx::RuntimeError);
}

TEST_F(Drafts, ADialogClosedDuringTheRenderIsNotTouchedAgain) {
  FakeHub hub;
  hub.timer = std::make_unique<QTimer>();
  hub.timer->start(60000);
  FakeDialog& dialog = hub.panel.dialog;
  dialog.render = [&](const Json&) {
    hub.renders["a"] = write("a.png", "x");
    dialog.object.reset();  // the dialog closes
    hub.object.reset();     // and its hub with it
    hub.timer.reset();
  };
  EXPECT_EQ(_draft_render(&hub.panel, Json{{"handle", 1}}, &hub, "a"), "");
  EXPECT_TRUE(dialog.quiet);  // never reset on a closed dialog
  EXPECT_EQ(hub.view_updates, 1);
  EXPECT_TRUE(hub._draft_paths.empty());
}

TEST_F(Drafts, AFileRewrittenIsNoLongerADraft) {
  FakeHub hub;
  const std::string path = write("r.png", "one");
  mark_draft(&hub, path);
  EXPECT_TRUE(is_draft(&hub, path));
  EXPECT_TRUE(is_draft(&hub, (folder / "." / "r.png").string()));  // the same file by another name
  EXPECT_FALSE(is_draft(nullptr, path));
  // Rewritten at once (within the same second): the size or the fine time tells it apart.
  write("r.png", "second");
  EXPECT_FALSE(is_draft(&hub, path));
  std::filesystem::remove(path);
  EXPECT_FALSE(_draft_key(path).has_value());
  mark_draft(&hub, path);  // a missing file is no draft
  EXPECT_EQ(hub._draft_paths.size(), 1u);
  EXPECT_FALSE(is_draft(&hub, path));
}

TEST_F(Drafts, RenderPathAndDraftingNeverFail) {
  FakeHub hub;
  hub.renders["a"] = "/renders/a.png";
  EXPECT_EQ(_render_path(&hub, "a"), "/renders/a.png");
  EXPECT_EQ(_render_path(&hub, "b"), "");
  EXPECT_EQ(_render_path(nullptr, "a"), "");
  hub.render_throws = true;
  EXPECT_EQ(_render_path(&hub, "a"), "");
  _drafting(nullptr, "a", true);
  struct NoNotices : FakeHub {
    void notify(const std::string&, bool) override { throw orx::RuntimeError("no\nnotices"); }
  } broken;
  const std::size_t at = log_size();
  _drafting(&broken, "a", true);
  EXPECT_NE(log_since(at).find("ERROR: AI queue: draft state not shown: RuntimeError: no | notices"), std::string::npos);
}

TEST_F(Drafts, FrameBufferHiddenOnlyForCorona) {
  for (const char* word : {"vray", "standard"}) {
    renderer = word;
    EXPECT_FALSE(close_vfb()) << word;
  }
  EXPECT_TRUE(scripts.empty());
  renderer = "corona";
  orx_test::start_host(nullptr);  // the host is gone
  const std::size_t at = log_size();
  EXPECT_FALSE(close_vfb());
  EXPECT_NE(log_since(at).find("ERROR: AI queue: Corona VFB not hidden: "), std::string::npos);
}

}  // namespace
