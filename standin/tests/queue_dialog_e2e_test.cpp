// The render queue on the real main dialog over the demo room: a camera without a render gets
// a draft render made by the dialog's own test render (Corona's frame buffer hidden after it),
// Esc during the draft falls back to the viewport, and a dialog closed and opened again takes
// the session's queue back without ever reaching the closed dialog's hub. The AI hub and the
// prompt panel stand above the folders this test links: recording ones play them, children of
// the dialog so that they go with it.
#include "demo_dialog_fixture.h"

#include "ai_services/orvex_ai.h"
#include "ai_services/orvex_aiqueue_hub.h"
#include "core/orx_error.h"
#include "dialog/orvex_controllers.h"
#include "dialog/orvex_main.h"
#include "platform/orx_settings.h"
#include "plugin/orx_plugin_start.h"
#include "scene/orvex_core_scene.h"
#include "standin/classes.h"
#include "ui_base/orx_modal.h"

#include <QPointer>
#include <QTimer>

#include <filesystem>

namespace standin_test {
namespace {

using orvex_main::OrvexDialog;
using namespace orvex_aiqueue_hub;

std::string id_of(const Json& handle) { return "cam" + handle.dump(); }

// The AI prompt panel as the queue reads it; its jobs are kept, never run.
class RecordingPanel : public QObject, public QueuePanel {
 public:
  RecordingPanel(OrvexDialog* dialog, QueueHub* hub) : QObject(dialog), dialog_(dialog), hub_(hub) {}

  QObject* panel_object() override { return this; }
  bool job_running() override { return job != nullptr; }
  Json job_ctx() override { return ctx; }
  std::optional<std::string> last_error_word() override { return std::nullopt; }
  std::optional<Json> shown_camera() override { return std::nullopt; }
  void _on_generate() override {}
  std::string _cam_id(const Json& handle) override { return id_of(handle); }
  bool _scene_busy() override { return false; }
  QueueHub* _hub() override { return hub_; }
  QueueDialog* host() override { return dialog_; }
  void note_source_fell(const Json& handle, const std::string& why) override { fell.emplace_back(handle, why); }
  std::string render_file_name(const std::string& image) override {
    return std::filesystem::path(image).filename().string();
  }
  std::string _project_context(const Json&, const std::string&) override { return ""; }
  std::string _project_light(const Json&, const std::string&, const std::string&) override { return ""; }
  void set_job_ctx(Json c) override { ctx = std::move(c); }
  void set_job(std::shared_ptr<orvex_ai::PolledJob> j) override { job = std::move(j); }
  void start_poll_timer() override {}
  void set_job_t0(double) override {}

  Json ctx = Json::object();
  std::shared_ptr<orvex_ai::PolledJob> job;
  std::vector<std::pair<Json, std::string>> fell;

 private:
  QPointer<OrvexDialog> dialog_;
  QueueHub* hub_;
};

// The AI hub of one dialog, writing each call into a journal that outlives it. Its renders
// are the dialog's kept test renders.
class RecordingHub : public QObject, public QueueHub {
  QPointer<OrvexDialog> dialog_;
  std::string name_;
  std::vector<std::string>& journal_;

 public:
  RecordingHub(OrvexDialog* dialog, std::string name, std::vector<std::string>& journal)
      : QObject(dialog), dialog_(dialog), name_(std::move(name)), journal_(journal),
        panel(new RecordingPanel(dialog, this)), timer(new QTimer(this)) {
    timer->setInterval(1000);
  }

  QObject* hub_object() override { return this; }
  std::string flow_key() override { return note("flow_key", "demo"); }
  bool has_project() override { return note("has_project", true); }
  Json data() override {
    Json cams = Json::object();
    for (const Json& c : orvex_core::get_scene_cameras()) cams[id_of(c["handle"])] = Json::object();
    return note("data", Json{{"cameras", cams}});
  }
  std::optional<Json> camera_of(const std::string& cam_id) override {
    for (const Json& c : orvex_core::get_scene_cameras())
      if (id_of(c["handle"]) == cam_id) return note("camera_of " + cam_id, std::optional<Json>(c));
    return note("camera_of " + cam_id, std::optional<Json>());
  }
  std::string name_of(const std::string& cam_id) override {
    const std::optional<Json> c = camera_of(cam_id);
    return c ? (*c)["name"].get<std::string>() : "?";
  }
  Json prompt_record(const std::string& cam_id) override { return note("prompt_record " + cam_id, Json::object()); }
  std::vector<std::string> flow_images(const std::string& cam_id) override {
    return note("flow_images " + cam_id, std::vector<std::string>{});
  }
  std::string send_to_flow(const std::string& cam_id, const std::optional<Json>&) override {
    return note("send_to_flow " + cam_id, std::string());
  }
  std::vector<std::string> flow_state(const std::string& cam_id) override {
    return note("flow_state " + cam_id, std::vector<std::string>{});
  }
  std::string flow_job_of(const std::string& cam_id) override { return note("flow_job_of " + cam_id, std::string()); }
  Json send_refused() override { return note("send_refused", Json::object()); }
  Json flow_reasons() override { return note("flow_reasons", Json::object()); }
  QueuePanel* queue_panel() override { return note("queue_panel", static_cast<QueuePanel*>(panel.data())); }
  std::optional<Json> render_source(const std::string& cam_id) override {
    note("render_source " + cam_id, 0);
    if (!dialog_) return std::nullopt;
    const std::optional<Json> c = camera_of(cam_id);
    if (!c) return std::nullopt;
    const std::optional<Json> kept =
        orvex_controllers::ThumbnailController::test_render_entry(*dialog_, (*c)["handle"].get<orvex_host::Handle>());
    if (!kept) return std::nullopt;
    return Json::array({(*kept)["path"], "test", 0.0});
  }
  void notify(const std::string& text, bool sticky) override { notices.emplace_back(note("notify", text), sticky); }
  void update_views() override {
    note("update_views", 0);
    if (on_update_views) on_update_views();
  }
  QTimer* _queue_timer() override { return timer.data(); }

  QPointer<RecordingPanel> panel;
  QPointer<QTimer> timer;
  std::vector<std::pair<std::string, bool>> notices;
  std::function<void()> on_update_views;

 private:
  template <class T>
  T note(const std::string& call, T answer) {
    journal_.push_back(name_ + ": " + call);
    return answer;
  }
};

class QueueDialogE2E : public DemoDialogTest {
 protected:
  void SetUp() override {
    DemoDialogTest::SetUp();
    reset_prompt_services();
    reset_session_for_tests();
    // The sky offer stays the dialog's; the test only counts the offers.
    prompt_services().draft_sky = [this](QueueDialog* host, const Json& cam, bool result) {
      sky_offers.push_back(result);
      return host->draft_sky(cam, result);
    };
    // No key is stored: the user is asked once whether to draw with the plug-in's own prompt.
    answers.add([](QWidget& modal) { orx_modal::click_button(modal, orvex_i18n::tq("ask_yes")); });
    scene().set_render_size(320, 180);
  }
  void TearDown() override {
    DemoDialogTest::TearDown();
    reset_prompt_services();
    reset_session_for_tests();
  }

  OrvexDialog* open() {
    OrvexDialog* d = orvex_main::show_dialog();
    EXPECT_TRUE(wait_for([&] { return d->_camera_cards.size() == orvex_core::get_scene_cameras().size(); }, 10000));
    return d;
  }
  Json camera(const std::string& name) {
    for (const Json& c : orvex_core::get_scene_cameras())
      if (c["name"] == name) return c;
    ADD_FAILURE() << "no camera " << name;
    return Json::object();
  }
  std::size_t frame_buffer_hides() { return sim->scripts().runs("corona frame buffer"); }

  std::vector<bool> sky_offers;
  std::vector<std::string> journal;
  orx_modal::ScopedAnswers answers;
};

TEST_F(QueueDialogE2E, CoronaDraftsACameraWithoutARenderAndHidesTheFrameBuffer) {
  scene().set_renderer("CoronaRenderer");
  OrvexDialog* d = open();
  auto* hub = new RecordingHub(d, "hub", journal);
  RecordingPanel& panel = *hub->panel;
  const std::size_t hides_before = frame_buffer_hides();

  // While the draft renders the dialog is quiet and the queue timer stands still; the frame
  // buffer the render opened is still up when the draft ends.
  struct Seen {
    bool quiet = false, timer_active = true, vfb_at_end = false;
  };
  for (const bool timer_ran : {true, false}) {
    SCOPED_TRACE(timer_ran ? "queue timer running" : "queue timer stopped");
    const Json cam = camera(timer_ran ? "CAM_Living_Wide" : "CAM_Dining");
    Seen seen;
    scene().content().corona.vfb_shown = false;
    scene().queue_during_next_render([&] {
      seen.quiet = d->_test_render_quiet.value_or(false);
      seen.timer_active = hub->timer->isActive();
    });
    hub->on_update_views = [&] { seen.vfb_at_end = scene().content().corona.vfb_shown; };
    if (timer_ran) hub->timer->start();
    else hub->timer->stop();
    panel.job.reset();

    ASSERT_EQ(start_prompt_for(&panel, cam), "");
    const std::string image = panel.ctx["image"].get<std::string>();
    EXPECT_EQ(panel.ctx["source"], "render");
    EXPECT_EQ(panel.ctx["render_file"], std::filesystem::path(image).filename().string());
    EXPECT_TRUE(is_draft(hub, image));
    EXPECT_EQ(_render_path(hub, id_of(cam["handle"])), image);  // kept as the camera's test render
    EXPECT_TRUE(seen.quiet);
    EXPECT_FALSE(seen.timer_active);
    EXPECT_FALSE(d->_test_render_quiet.value_or(false));
    EXPECT_EQ(hub->timer->isActive(), timer_ran);
    EXPECT_TRUE(seen.vfb_at_end);
    EXPECT_FALSE(scene().content().corona.vfb_shown);
    EXPECT_TRUE(panel.fell.empty());
  }
  EXPECT_EQ(frame_buffer_hides() - hides_before, 2u);
  EXPECT_EQ(sky_offers, (std::vector<bool>{true, true}));  // offered after each image, not taken
  ASSERT_EQ(hub->notices.size(), 2u);
  EXPECT_NE(hub->notices[0].first.find("CAM_Living_Wide"), std::string::npos);
  EXPECT_TRUE(hub->notices[0].second);  // sticky
}

TEST_F(QueueDialogE2E, EscDuringTheDraftFallsBackToTheViewportWithoutASkyOffer) {
  scene().set_renderer("CoronaRenderer");
  OrvexDialog* d = open();
  auto* hub = new RecordingHub(d, "hub", journal);
  RecordingPanel& panel = *hub->panel;
  hub->timer->start();
  const Json cam = camera("CAM_Living_Wide");
  scene().queue_during_next_render([&] {
    scene().press_esc(true);
    scene().press_esc(false);
  });

  ASSERT_EQ(start_prompt_for(&panel, cam), "");
  EXPECT_EQ(d->_test_render_reason, "stopped");
  ASSERT_EQ(panel.fell.size(), 1u);
  EXPECT_EQ(panel.fell[0].second, "stopped");
  EXPECT_EQ(panel.ctx["source"], "viewport");
  EXPECT_TRUE(std::filesystem::is_regular_file(panel.ctx["image"].get<std::string>()));
  EXPECT_TRUE(sky_offers.empty());
  EXPECT_TRUE(hub->_draft_paths.empty());
  EXPECT_FALSE(d->_test_render_quiet.value_or(false));
  EXPECT_TRUE(hub->timer->isActive());

  // A draft that the dialog refuses before it renders (its list still loading) is no stop of
  // the user's: the reason of the stopped render before it is not taken for it.
  panel.job.reset();
  panel.fell.clear();
  d->_camera_list_loading = true;
  ASSERT_EQ(start_prompt_for(&panel, camera("CAM_Dining")), "");
  d->_camera_list_loading = false;
  ASSERT_EQ(panel.fell.size(), 1u);
  EXPECT_EQ(panel.fell[0].second, "failed");
  EXPECT_EQ(sky_offers, std::vector<bool>{false});
}

TEST_F(QueueDialogE2E, VRayDraftsWithoutTheFrameBufferAndTheStandardRendererDoesNotDraft) {
  const std::size_t hides_before = frame_buffer_hides();
  scene().set_renderer("V_Ray_6");
  OrvexDialog* d = open();
  auto* hub = new RecordingHub(d, "hub", journal);
  RecordingPanel& panel = *hub->panel;

  ASSERT_EQ(start_prompt_for(&panel, camera("CAM_Living_Wide")), "");
  EXPECT_EQ(panel.ctx["source"], "render");
  EXPECT_TRUE(is_draft(hub, panel.ctx["image"].get<std::string>()));
  EXPECT_EQ(frame_buffer_hides(), hides_before);

  scene().set_renderer(standin::SCANLINE_RENDERER);
  panel.job.reset();
  const Json kitchen = camera("CAM_Dining");
  ASSERT_EQ(start_prompt_for(&panel, kitchen), "");
  EXPECT_EQ(panel.ctx["source"], "viewport");
  EXPECT_FALSE(orvex_controllers::ThumbnailController::test_render_entry(*d, kitchen["handle"].get<orvex_host::Handle>()));
  EXPECT_EQ(hub->_draft_paths.size(), 1u);
  EXPECT_EQ(hub->notices.size(), 1u);  // the V-Ray draft's alone
  EXPECT_EQ(frame_buffer_hides(), hides_before);
}

TEST_F(QueueDialogE2E, AReopenedDialogTakesTheQueueBackWithoutReachingTheClosedOnesHub) {
  scene().set_renderer(standin::SCANLINE_RENDERER);  // viewport prompts: no render in the way
  OrvexDialog* first = open();
  auto* first_hub = new RecordingHub(first, "first", journal);
  const std::shared_ptr<RenderQueue> queue = session_queue(first_hub);
  const std::string a = id_of(camera("CAM_Living_Wide")["handle"]), b = id_of(camera("CAM_Dining")["handle"]);
  queue->add(a);
  queue->add(b);
  queue->tick();
  ASSERT_EQ(queue->state_of(a), "writing");

  // The dialog closes: its hub and panel go with it; the session keeps the queue.
  const QPointer<QObject> first_gone(first_hub);
  EXPECT_TRUE(first->close());
  delete first;
  QApplication::processEvents();
  ASSERT_TRUE(first_gone.isNull());
  const std::size_t closed_at = journal.size();
  try {
    queue->tick();
    FAIL() << "a tick reached a closed dialog's hub";
  } catch (const orx::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "AI hub gone");
  }

  OrvexDialog* second = open();
  auto* second_hub = new RecordingHub(second, "second", journal);
  ASSERT_EQ(adopt(second_hub), queue);
  EXPECT_EQ(&dynamic_cast<HubDriver&>(*queue->driver).hub(), second_hub);
  EXPECT_EQ(queue->state_of(a), "waiting");
  EXPECT_TRUE(queue->paused);
  EXPECT_EQ(queue->pause_why, "reopened");

  queue->resume();
  queue->tick();
  EXPECT_EQ(queue->state_of(a), "writing");
  EXPECT_EQ(second_hub->panel->ctx["cam_id"], a);
  ASSERT_GT(journal.size(), closed_at);
  for (std::size_t i = closed_at; i < journal.size(); ++i) EXPECT_EQ(journal[i].rfind("second: ", 0), 0u) << journal[i];
}

}  // namespace
}  // namespace standin_test
