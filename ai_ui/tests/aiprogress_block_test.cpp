// The render progress block on a fake panel and a recording hub: what each situation shows
// (line, buttons, stop and sign-in state, clock), and what each action does.
#include "ai_ui/orvex_aiprogress_ui.h"
#include "ai_ui/tests/fake_progress.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"
#include "platform/orx_platform_clock.h"
#include "testsupport/test_files.h"
#include "widgets/orvex_widgets.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <map>

namespace {

namespace ui = orvex_aiprogress_ui;
using progress_test::FakeProgressHub;
using orx::Json;

Json J(const std::string& t) { return orx::loads(t); }

class FakeHost : public ui::ProgressHost {
 public:
  int roles = 0;
  std::map<std::int64_t, orvex_widgets::CameraCard*> cards;
  std::vector<Json> picked;
  int _apply_button_role(QPushButton* b, const std::string&, const std::optional<QString>&) override {
    ++roles;
    b->setFixedHeight(28);
    return 28;
  }
  orvex_widgets::CameraCard* _camera_card(std::int64_t h) override {
    auto it = cards.find(h);
    return it == cards.end() ? nullptr : it->second;
  }
  void _on_camera_card_picked(const Json& cam) override { picked.push_back(cam); }
};

// A panel with the block: its camera, its AI id, a hub or none, and counters of what the
// block asked of it.
class FakeProgressPanel : public QWidget, public ui::RenderProgressMixin {
 public:
  FakeProgressPanel() { _make_flow_clock(this); }
  FakeHost dialog;
  FakeProgressHub hub_obj;
  bool with_hub = true;
  bool section = true;
  std::optional<std::int64_t> handle = 7;
  std::string cam = "cam7";
  std::string source;
  std::string held;
  int tips = 0, syncs = 0, imports = 0, renders = 0;

  void build() {
    _build_progress(dialog);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(w_flow);
  }
  ui::ProgressHub* _hub() override { return with_hub ? &hub_obj : nullptr; }
  std::optional<std::int64_t> _handle() override { return handle; }
  std::string _cam_id() override { return with_hub ? cam : ""; }
  std::string source_state() override { return source; }
  void _render_tip() override { ++tips; }
  void _sync_buttons() override { ++syncs; }
  void _on_flow_import() override { ++imports; }
  void _on_render_ai() override { ++renders; }
  bool _has_section() override { return section; }
  ui::ProgressHost* host() override { return &dialog; }
  std::string _held_words(ui::ProgressHub&, const std::string&) override { return held; }

  std::string line() const { return w_flow->lbl_line->text().toStdString(); }
  bool shown(const QPushButton* b) const { return !b->isHidden(); }
};

class AiProgressBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    lang_ = orvex_i18n::current_lang();
    orvex_i18n::set_lang("en");
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  void TearDown() override { orvex_i18n::set_lang(lang_); }

  // The log lines written since the mark.
  std::string log_since() const {
    const std::string all = orx_test::read_all(orvex_log::get_log_file());
    return all.size() > mark_ ? all.substr(mark_) : "";
  }
  void mark_log() {
    std::error_code ec;
    mark_ = static_cast<std::size_t>(std::filesystem::file_size(orvex_log::get_log_file(), ec));
    if (ec) mark_ = 0;
  }
  std::string lang_;
  std::size_t mark_ = 0;
};

TEST_F(AiProgressBlock, BuildAndSectionGuard) {
  FakeProgressPanel p;
  p.show_flow();  // before the build: nothing, and no timer
  EXPECT_FALSE(p._flow_clock->isActive());
  p.build();
  EXPECT_EQ(p.dialog.roles, 5);  // four buttons and the pick button
  EXPECT_EQ(p.w_flow->row_line->indexOf(p.btn_flow_import), 1);
  EXPECT_EQ(p.w_flow->row_line->indexOf(p.btn_flow_stop), 4);
  EXPECT_TRUE(p.w_flow->isHidden());
  EXPECT_TRUE(p.btn_flow_login->isHidden());
  EXPECT_EQ(p.lbl_flow, p.w_flow->lbl_line);
  p.section = false;
  p.hub_obj.state = J(R"(["making", 3])");
  p.show_flow();
  EXPECT_TRUE(p.hub_obj.calls.empty());
  EXPECT_FALSE(p._flow_clock->isActive());
  EXPECT_EQ(p.tips, 0);
}

// One row per situation: what the hub and the panel say, and what the block shows.
TEST_F(AiProgressBlock, Situations) {
  struct Row {
    std::string name;
    std::function<void(FakeProgressPanel&)> setup;
    std::string line_starts;  // the status line begins with this
    bool import_, retry, login, stop, stop_enabled, clock;
    std::string stopping;     // _flow_stopping afterwards
  };
  const double now = orx::platform::wall_now();
  const std::vector<Row> rows = {
      {"no camera", [](FakeProgressPanel& p) { p.handle.reset(); }, "", false, false, false, false, false, false, ""},
      {"draft render, camera outside the project",
       [&](FakeProgressPanel& p) {
         p.cam.clear();
         p._drafting_now = true;
         p._draft_handle = 7;
         p._draft_t0 = now - 5;
       },
       "Draft rendering… 0:0", false, false, false, false, false, true, ""},
      {"prompt being written",
       [&](FakeProgressPanel& p) {
         p._job = orvex_ai::Job::make([] { return Json(); });
         p._job_ctx = Json{{"handle", 7}};
         p._job_t0 = now - 3;
       },
       "The AI is writing the prompt… 0:0", false, false, false, false, false, true, ""},
      {"job being drawn",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["making", 40])");
         p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making","percent":30,"elapsed":61})");
       },
       "Gemini is drawing 30 % · 1:01", false, false, false, true, true, true, ""},
      {"sign-in asked while drawing",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["making", 40])");
         p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making","login":true})");
       },
       "Cannot draw yet", false, false, true, true, true, true, ""},
      {"edit job being sent",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["sending", 2])");
         p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"attach","elapsed":2})");
         p.hub_obj.edit = J(R"({"of":7})");
       },
       "Editing v07 · Putting the images", false, false, false, true, true, true, ""},
      {"stop asked for the running job",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["making", 40])");
         p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making","login":true})");
         p._flow_stopping = "J1";
       },
       "Cannot draw yet", false, false, false, true, false, true, "J1"},
      {"a new job replaces the stopped one",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["making", 40])");
         p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"K2","stage":"making"})");
         p._flow_stopping = "J1";
       },
       "Gemini took it", false, false, false, true, true, true, ""},
      {"finished, waiting for import", [](FakeProgressPanel& p) { p.hub_obj.state = J(R"(["done", 2, "J9"])"); },
       "Images in · 2", true, false, false, false, false, false, ""},
      {"imported by itself", [](FakeProgressPanel& p) { p.hub_obj.state = J(R"(["imported", 2, "J9"])"); },
       "Images in · 2", false, false, false, false, false, false, ""},
      {"failed", [](FakeProgressPanel& p) { p.hub_obj.state = J(R"(["error", "flow_err_stopped"])"); },
       "Drawing of this view was stopped. Images already back are kept; the request already sent may still count as "
       "one image turn of Gemini. Reason: network down.",
       false, true, false, false, false, false, ""},
      {"failed edit",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["error", "flow_err_stopped"])");
         p.hub_obj.edit = J(R"({"of":3})");
         p.hub_obj.fail_code = "stopped";
       },
       "Editing v03 did not work. network down", false, true, false, false, false, false, ""},
      {"stopped by the user",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["error", "flow_err_x"])");
         p.hub_obj.fail_code = "stopped";
       },
       "Drawing of this view was stopped.", false, true, false, false, false, false, ""},
      {"sign-in needed after a failure",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["error", "flow_err_x"])");
         p.hub_obj.fail_code = "login_required";
       },
       "flow_err_x Reason: network down.", false, true, true, false, false, false, ""},
      {"held region result",
       [](FakeProgressPanel& p) {
         p.hub_obj.state = J(R"(["held", 1, "J3"])");
         p.held = "Kitchen · Area edit of v02: image is back, not merged";
       },
       "Kitchen · Area edit of v02", false, false, false, false, false, false, ""},
      {"another camera's job runs",
       [](FakeProgressPanel& p) {
         p.hub_obj.active = J(R"([["cam7", 5, false], ["cam9", 65, false]])");
         p.hub_obj.names["cam9"] = "Kitchen";
         p.hub_obj.live["cam9"] = J(R"({"kind":"busy","stage":"making","percent":42.9})");
       },
       "", false, false, false, false, false, true, ""},
  };
  for (const Row& r : rows) {
    FakeProgressPanel p;
    p.build();
    r.setup(p);
    p.show_flow();
    SCOPED_TRACE(r.name);
    EXPECT_EQ(p.line().rfind(r.line_starts, 0), 0u) << p.line();
    EXPECT_EQ(p.shown(p.btn_flow_import), r.import_);
    EXPECT_EQ(p.shown(p.btn_flow_retry), r.retry);
    EXPECT_EQ(p.shown(p.btn_flow_login), r.login);
    EXPECT_EQ(p._flow_login_now, r.login);
    EXPECT_EQ(p.shown(p.btn_flow_stop), r.stop);
    EXPECT_EQ(p.btn_flow_stop->isEnabled(), r.stop_enabled);
    EXPECT_EQ(p._flow_clock->isActive(), r.clock);
    EXPECT_EQ(p._flow_stopping, r.stopping);
    EXPECT_EQ(p.tips, 1);
    EXPECT_EQ(p.syncs, 1);
  }
}

TEST_F(AiProgressBlock, DetailsOfTheSituations) {
  FakeProgressPanel p;
  p.build();
  // A draft render of a camera outside the project asks the hub nothing for it.
  p.cam.clear();
  p.set_drafting(7, true);
  EXPECT_EQ(p.w_flow->state(), "drafting");
  EXPECT_FALSE(p.hub_obj.called("flow_state"));
  // A draft render of another camera is not this camera's.
  p.set_drafting(8, true);
  EXPECT_EQ(p.w_flow->state(), "");
  p.set_drafting(8, false);
  EXPECT_FALSE(p._draft_handle.has_value());
  EXPECT_EQ(p._draft_t0, 0.0);

  p.cam = "cam7";
  p.hub_obj.state = J(R"(["done", 2, "J9"])");
  p.show_flow();
  EXPECT_EQ(p._flow_job, "J9");
  p.hub_obj.state = J(R"(["imported", 2, "J9"])");
  p.show_flow();
  EXPECT_EQ(p._flow_job, "");

  // An error without a live record of its own: the block's own, with the hub's reason.
  p.hub_obj.state = J(R"(["error"])");
  p.show_flow();
  EXPECT_EQ(p.line(), "No images from Gemini: network down");
  EXPECT_TRUE(p.w_flow->result.error);
  EXPECT_TRUE(p._floors._seen.empty());

  // Stopped: the strip is given the failure first, then the plain stopped line.
  p.hub_obj.fail_code = "stopped";
  p.show_flow();
  EXPECT_FALSE(p.w_flow->result.line_warn);
  EXPECT_FALSE(p.w_flow->result.error);
  EXPECT_FALSE(p.w_flow->bar->styleSheet().contains("#b9784a"));

  // A prompt written for this camera while its job failed: the model says writing, the
  // line follows the hub's word.
  p.hub_obj.fail_code.reset();
  p.hub_obj.state = J(R"(["error", "flow_err_x"])");
  p._job = orvex_ai::Job::make([] { return Json(); });
  p._job_ctx = Json{{"handle", 7}};
  p._job_t0 = orx::platform::wall_now();
  p.show_flow();
  EXPECT_EQ(p.w_flow->state(), "writing");
  EXPECT_EQ(p.line(), "flow_err_x Reason: network down.");
  // ... and the held words do not show while the model has a state.
  p.hub_obj.state = J(R"(["held", 1, "J3"])");
  p.held = "held words";
  p.show_flow();
  EXPECT_EQ(p.w_flow->state(), "writing");
  p._job.reset();
  p.show_flow();
  EXPECT_EQ(p.w_flow->state(), "held");
  EXPECT_TRUE(p.w_flow->result.steps.empty());
  EXPECT_EQ(p.w_flow->result.share, 0.0);

  // Edit record without a version number: v00.
  p.hub_obj.state = J(R"(["making", 1])");
  p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making"})");
  p.hub_obj.edit = J(R"({"words":"x"})");
  p.show_flow();
  EXPECT_EQ(p.line().rfind("Editing v00 · ", 0), 0u) << p.line();

  // The bar of one job never moves back.
  p.hub_obj.edit.reset();
  p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making","percent":60})");
  p.show_flow();
  const int high = p.w_flow->bar->value();
  p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making","percent":20})");
  p.show_flow();
  EXPECT_EQ(p.w_flow->bar->value(), high);
}

TEST_F(AiProgressBlock, ClockKeepsItsPhaseAndFailuresAreLogged) {
  FakeProgressPanel p;
  p.build();
  p.hub_obj.state = J(R"(["making", 1])");
  p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making"})");
  p.show_flow();
  const int id = p._flow_clock->timerId();
  p.show_flow();
  EXPECT_EQ(p._flow_clock->timerId(), id);  // not restarted
  p.hub_obj.state = J(R"(["done", 1, "J1"])");
  p.show_flow();
  EXPECT_FALSE(p._flow_clock->isActive());

  // flow_state fails: one log line per refresh, shown as no job.
  mark_log();
  p.hub_obj.raise.insert("flow_state");
  p.show_flow();
  const std::string lines = log_since();
  EXPECT_NE(lines.find("AI: Render AI state not read: RuntimeError: flow_state failed | second line"), std::string::npos) << lines;
  EXPECT_TRUE(p.w_flow->isHidden());

  // A refresh that fails every second through the clock is reported quietly and never
  // leaves the timer.
  p.hub_obj.raise = {"flow_fail_reason"};
  p.hub_obj.state = J(R"(["error", "flow_err_x"])");
  EXPECT_THROW(p.show_flow(), orx::RuntimeError);
  mark_log();
  for (int i = 0; i < 10; ++i) p._show_flow_quiet();
  const std::string quiet = log_since();
  EXPECT_NE(quiet.find("quiet show_flow: RuntimeError (x10)"), std::string::npos) << quiet;
}

TEST_F(AiProgressBlock, StopLoginRetry) {
  FakeProgressPanel p;
  p.build();
  // Stop without an AI camera: nothing, no repaint.
  p.cam.clear();
  p._on_flow_stop();
  EXPECT_EQ(p.tips, 0);
  EXPECT_FALSE(p.hub_obj.called("flow_stop"));
  // Stop on a camera without a pending job: unchanged, repainted.
  p.cam = "cam7";
  p._flow_stopping = "";
  p.hub_obj.stop = false;
  p._on_flow_stop();
  EXPECT_EQ(p._flow_stopping, "");
  EXPECT_EQ(p.tips, 1);
  // Stop accepted: the job taken before the stop is kept while it stays busy.
  p.hub_obj.stop = true;
  p.hub_obj.state = J(R"(["making", 1])");
  p.hub_obj.live["cam7"] = J(R"({"kind":"busy","job":"J1","stage":"making"})");
  p._on_flow_stop();
  EXPECT_EQ(p._flow_stopping, "J1");
  EXPECT_EQ(p.btn_flow_stop->text(), "Stopping…");
  EXPECT_FALSE(p.btn_flow_stop->isEnabled());
  // A failing stop is logged on one line and still repaints.
  mark_log();
  p.hub_obj.raise = {"flow_stop"};
  const int tips = p.tips;
  p._on_flow_stop();
  EXPECT_NE(log_since().find("AI: job not stopped: RuntimeError: flow_stop failed | second line"), std::string::npos);
  EXPECT_EQ(p.tips, tips + 1);
  // A hub that offers no stop: nothing, no repaint.
  FakeProgressPanel q;
  q.build();
  q._on_flow_stop();
  EXPECT_EQ(q.tips, 0);

  // Sign in without a hub does nothing and logs nothing.
  q.with_hub = false;
  mark_log();
  q._on_flow_login();
  EXPECT_EQ(log_since(), "");
  q.with_hub = true;
  q.hub_obj.login = true;
  q._on_flow_login();
  EXPECT_TRUE(q.hub_obj.called("flow_login"));

  // Try again: a new Render AI unless a failed edit is shown and confirmed.
  FakeProgressPanel r;
  r.build();
  r._on_flow_retry();
  EXPECT_EQ(r.renders, 1);
  r._flow_edit = J(R"({"of":3})");
  r.hub_obj.failed = J(R"({"of":3,"words":"x"})");
  r._on_flow_retry();
  EXPECT_EQ(r.renders, 1);
  EXPECT_TRUE(r.hub_obj.called("edit_retry"));
  r.hub_obj.failed = Json::object();
  r._flow_edit = J(R"({"of":3})");
  r._on_flow_retry();
  EXPECT_EQ(r.renders, 2);
  r._flow_edit = J(R"({"of":3})");
  r.hub_obj.raise = {"edit_failed"};
  mark_log();
  r._on_flow_retry();
  EXPECT_EQ(r.renders, 2);
  EXPECT_NE(log_since().find("AI: edit not sent again: "), std::string::npos);

  // The buttons' slots never let a failure out: here the repaint after the stop fails.
  p.hub_obj.raise = {"flow_fail_reason"};
  p.hub_obj.state = J(R"(["error", "flow_err_x"])");
  p.btn_flow_stop->setEnabled(true);
  p.hub_obj.calls.clear();
  EXPECT_NO_THROW(p.btn_flow_stop->click());
  EXPECT_TRUE(p.hub_obj.called("flow_stop"));
  EXPECT_TRUE(p.hub_obj.called("flow_fail_reason"));
}

TEST_F(AiProgressBlock, DoneSummaries) {
  FakeProgressPanel p;
  FakeProgressHub& hub = p.hub_obj;
  hub.project = J(R"({"cameras":{"cam7":{"versions":[{"v":2},{"v":3,"flow":{"in_at":1700000000}}]}}})");
  EXPECT_EQ(p._progress_done(hub, "cam7", J(R"(["done", 4])")), J(R"({"n":4})"));
  EXPECT_EQ(p._progress_done(hub, "cam7", J(R"(["imported", 4])")), J(R"({"n":4,"v":3,"at":1700000000})"));
  EXPECT_EQ(p._progress_done(hub, "cam8", J(R"(["imported", 4])")), J(R"({"n":4})"));
  EXPECT_EQ(p._progress_done(hub, "cam7", J(R"(["imported"])")), J(R"({"n":0,"v":3,"at":1700000000})"));
  hub.raise = {"data"};
  EXPECT_EQ(p._progress_done(hub, "cam7", J(R"(["imported", 4.7])")), J(R"({"n":4})"));
}

TEST_F(AiProgressBlock, OtherJobsAndPick) {
  FakeProgressPanel p;
  p.build();
  FakeProgressHub& hub = p.hub_obj;
  EXPECT_FALSE(p._progress_other(&hub, "cam7"));  // flow_active not offered
  hub.active = J(R"([["cam7", 5, false]])");
  EXPECT_FALSE(p._progress_other(&hub, "cam7"));
  hub.active = J(R"([["cam7", 5, false], ["a", 65, true], ["b", 3, false], ["c", 1, false]])");
  hub.names = {{"a", "Kitchen"}};
  hub.queue = Json(0);  // queued flag set, yet no place in the queue: worded by its live phase
  hub.live["a"] = J(R"({"kind":"busy","stage":"making","percent":42.9})");
  auto other = p._progress_other(&hub, "cam7");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->first.toStdString(), "Drawing 42 % · Kitchen · 1:05 and 2 more camera(s)");
  EXPECT_EQ(other->second, "a");
  hub.queue = Json(3);
  EXPECT_EQ(p._progress_other(&hub, "cam7")->first.toStdString(), "Waiting for Gemini: Kitchen · 2 job(s) ahead and 2 more camera(s)");
  hub.raise = {"name_of"};
  mark_log();
  EXPECT_FALSE(p._progress_other(&hub, "cam7"));
  EXPECT_NE(log_since().find("AI: other Render AI job not read: "), std::string::npos);
  hub.raise.clear();

  // Pick: nothing without a card; the card's payload otherwise.
  hub.cameras["a"] = Json{{"handle", 12}, {"name", "Kitchen"}};
  mark_log();
  p._progress_pick_other("a");
  EXPECT_TRUE(p.dialog.picked.empty());
  EXPECT_EQ(log_since(), "");
  orvex_widgets::CameraCard card("Kitchen", "", "", Json{{"handle", 12}, {"name", "Kitchen"}});
  p.dialog.cards[12] = &card;
  p._progress_pick_other("a");
  ASSERT_EQ(p.dialog.picked.size(), 1u);
  EXPECT_EQ(p.dialog.picked[0]["handle"], 12);
  p._progress_pick_other("nobody");
  EXPECT_EQ(p.dialog.picked.size(), 1u);
  // Through the strip: the pick button calls the same pick.
  hub.active = J(R"([["a", 65, false]])");
  p.show_flow();
  EXPECT_FALSE(p.w_flow->btn_other->isHidden());
  p.w_flow->btn_other->click();
  EXPECT_EQ(p.dialog.picked.size(), 2u);
}

}  // namespace
