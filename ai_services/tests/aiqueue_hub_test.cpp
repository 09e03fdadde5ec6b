#include "ai_services/orvex_aiqueue_hub.h"
#include "aiqueue_hub_fakes.h"

#include "ai_services/orvex_ai.h"
#include "core/orx_error.h"
#include "flow_fixture.h"
#include "foundation/orvex_log.h"
#include "i18n/orvex_i18n.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

namespace {

using namespace orvex_aiqueue_hub;
using namespace aiqueue_hub_test;
namespace q = orvex_aiqueue;

// What the plug-in log gained since it held `from` bytes.
std::string log_since(std::size_t from) {
  const std::string log = orx_test::read_all(orvex_log::get_log_file());
  return from < log.size() ? log.substr(from) : "";
}

TEST(HubDriver, CamerasExistOnlyInAnOpenProjectAndTheScene) {
  FakeHub hub;
  HubDriver d(&hub);
  EXPECT_TRUE(d.exists("a"));
  hub.in_scene.erase("a");
  EXPECT_FALSE(d.exists("a"));  // deleted from the scene while the project lists it
  EXPECT_FALSE(d.exists("z"));
  hub.project = false;
  EXPECT_FALSE(d.exists("b"));
}

TEST(HubDriver, WhatCountsAsAPrompt) {
  struct Case {
    const char* name;
    Json record;
    std::vector<std::string> images;
    std::optional<bool> old, rewrite;
    std::optional<std::string> gate;
    bool want;
  };
  const Json local = Json{{"text", "a hall"}, {"model", "local"}};
  const Json edited = Json{{"text", "a hall"}, {"model", "local"}, {"edited", true}};
  const Json written = Json{{"text", "a hall"}, {"model", "gemini"}};
  const std::vector<std::string> img{"/p/a.png"};
  const Case cases[] = {
      {"written", written, img, {}, {}, {}, true},
      {"no image", written, {}, {}, {}, {}, false},
      {"empty text", Json{{"text", ""}}, img, {}, {}, {}, false},
      {"older schema", written, img, true, {}, {}, false},
      {"rewrite asked", written, img, {}, true, {}, false},
      {"local, AI usable", local, img, {}, {}, std::string(""), false},
      {"local, no key", local, img, {}, {}, std::string("key"), true},
      {"local, no gate", local, img, {}, {}, {}, true},
      {"local edited", edited, img, {}, {}, std::string(""), true},
  };
  for (const Case& c : cases) {
    FakeHub hub;
    hub.records["a"] = c.record;
    hub.images["a"] = c.images;
    hub.old = c.old;
    hub.rewrite = c.rewrite;
    hub.gate = c.gate;
    EXPECT_EQ(HubDriver(&hub).has_prompt("a"), c.want) << c.name;
  }
}

TEST(HubDriver, PromptStates) {
  FakeHub hub;
  HubDriver d(&hub);
  hub.panel.running = true;
  hub.panel.ctx = Json{{"cam_id", "a"}};
  EXPECT_EQ(d.prompt_state("a"), "writing");
  EXPECT_EQ(d.prompt_state("b"), "error:server");  // the panel writes another camera
  hub.panel.error = "bad_key";
  EXPECT_EQ(d.prompt_state("b"), "error:bad_key");
  hub.records["b"] = Json{{"text", "x"}};
  hub.images["b"] = {"/p/b.png"};
  EXPECT_EQ(d.prompt_state("b"), "ready");
  hub.has_panel = false;
  EXPECT_EQ(d.prompt_state("b"), "ready");
  EXPECT_EQ(d.prompt_state("a"), "error:server");
}

TEST(HubDriver, PromptStartGoesThroughTheInstalledStart) {
  FakeHub hub;
  HubDriver d(&hub);
  EXPECT_EQ(d.start_prompt("z"), "not_project");  // no such camera in the scene
  std::optional<Json> seen;
  set_prompt_start([&](QueuePanel* panel, const std::optional<Json>& cam) {
    EXPECT_EQ(panel, &hub.panel);
    seen = cam;
    return std::string("");
  });
  EXPECT_EQ(d.start_prompt("a"), "");
  EXPECT_EQ(seen, (Json{{"name", "Cam a"}}));
  set_prompt_start([](QueuePanel*, const std::optional<Json>&) -> std::string {
    throw orx::RuntimeError("render failed\nin the draft step");
  });
  const std::size_t at = orx_test::read_all(orvex_log::get_log_file()).size();
  EXPECT_EQ(d.start_prompt("a"), "server");
  const std::string added = log_since(at);
  const std::string line = "ERROR: AI queue: prompt not started: RuntimeError: render failed | in the draft step";
  EXPECT_NE(added.find(line), std::string::npos) << added;
  EXPECT_EQ(added.find("AI queue"), added.rfind("AI queue"));  // one line only
  set_prompt_start(nullptr);
}

TEST(HubDriver, SendingFollowsAndRefusals) {
  FakeHub hub;
  HubDriver d(&hub);
  EXPECT_TRUE(d.send("a"));
  EXPECT_FALSE(hub.sends.back().second);
  hub.follow = Json{{"key", "k"}};
  hub.send_answer = "";
  EXPECT_FALSE(d.send("b"));
  EXPECT_EQ(hub.sends.back().second, hub.follow);
  EXPECT_TRUE(hub.sent_marks.empty());  // a refused send keeps the follow record
  hub.send_answer = "job2";
  EXPECT_TRUE(d.send("b"));
  EXPECT_EQ(hub.sent_marks, std::vector<std::string>{"b"});
  EXPECT_EQ(d.refusal("a"), "");
  hub.refused = Json{{"a", "empty_prompt"}};
  EXPECT_EQ(d.refusal("a"), "empty_prompt");
  EXPECT_EQ(d.send_edit("a", Json::object()), false);  // the hub has no edit sender
}

TEST(HubDriver, FlowStates) {
  struct Case {
    std::vector<std::string> flow;
    Json reasons;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {{"done", "2", "job1"}, Json::object(), {"done", "2", "job1"}},
      {{}, Json::object(), {}},
      {{"error", "quota"}, Json{{"a", "bad_key"}}, {"error", "bad_key"}},
      {{"error", "quota"}, Json::object(), {"error", "quota"}},
      {{"error"}, Json::object(), {"error", "server"}},
  };
  for (const Case& c : cases) {
    FakeHub hub;
    hub.flow = c.flow;
    hub.reasons = c.reasons;
    EXPECT_EQ(HubDriver(&hub).flow_state("a"), c.want);
  }
  FakeHub failing;
  failing.flow_throws = true;
  EXPECT_EQ(HubDriver(&failing).flow_state("a"), (std::vector<std::string>{"error", "server"}));
}

class SessionQueue : public ::testing::Test {
 protected:
  void SetUp() override { reset_session_for_tests(); }
  void TearDown() override { reset_session_for_tests(); }
};

TEST_F(SessionQueue, OneQueuePerProjectKey) {
  FakeHub h1, h2, other;
  other.key = "k2";
  const auto q1 = session_queue(&h1);
  EXPECT_TRUE(q1->overlap);
  EXPECT_EQ(q1->rest, q::REST_S);
  EXPECT_EQ(session_queue(&h2), q1);
  EXPECT_EQ(&dynamic_cast<HubDriver&>(*q1->driver).hub(), &h2);
  const auto q2 = session_queue(&other);
  EXPECT_NE(q2, q1);
  EXPECT_TRUE(q2->items.empty());
}

TEST_F(SessionQueue, AdoptHandsBackOnlyAnUnfinishedQueueOfTheSameProject) {
  FakeHub h1, other;
  other.key = "k2";
  EXPECT_EQ(adopt(&h1), nullptr);  // nothing stored
  const auto q1 = session_queue(&h1);
  EXPECT_EQ(adopt(&h1), nullptr);  // no items
  q1->add("a");
  EXPECT_EQ(adopt(&other), nullptr);
  q1->items[0]->state = q::DONE;
  EXPECT_EQ(adopt(&h1), nullptr);  // finished
  EXPECT_FALSE(q1->paused);
}

TEST_F(SessionQueue, AClosedDialogsHubIsNeverReachedAndTheNextOneTakesOver) {
  auto h1 = std::make_unique<FakeHub>();
  const auto queue = session_queue(h1.get());
  queue->add("a");
  queue->add("b");
  queue->add("c");
  queue->items[0]->state = q::WRITING;
  queue->items[0]->at = 50.0;
  queue->items[2]->state = q::FLOW;
  h1.reset();  // the dialog closed: its hub is destroyed, the queue stays
  try {
    queue->tick();
    FAIL() << "a tick reached a destroyed hub";
  } catch (const orx::RuntimeError& e) {
    EXPECT_STREQ(e.what(), "AI hub gone");
  }
  FakeHub h2;
  EXPECT_EQ(adopt(&h2), queue);
  EXPECT_EQ(queue->items[0]->state, q::WAITING);
  EXPECT_EQ(queue->items[0]->at, 0.0);
  EXPECT_EQ(queue->items[2]->state, q::FLOW);  // followed again by the new hub
  EXPECT_TRUE(queue->paused);
  EXPECT_EQ(queue->pause_why, "reopened");
  h2.flow = {"making"};
  queue->tick();
  EXPECT_EQ(queue->items[2]->state, q::FLOW);
}

TEST_F(SessionQueue, AdoptKeepsAUserPauseAndLeavesWorkAtTheBridgeRunning) {
  FakeHub h1;
  const auto queue = session_queue(&h1);
  queue->add("a");
  queue->items[0]->state = q::SENDING;
  EXPECT_EQ(adopt(&h1), queue);
  EXPECT_FALSE(queue->paused);
  queue->add("b");
  queue->pause();
  adopt(&h1);
  EXPECT_EQ(queue->pause_why, "user");
}

class QueueNotices : public flow_test::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    lang_ = orvex_i18n::get_lang();
    orvex_i18n::set_lang("en");
  }
  void TearDown() override {
    orvex_i18n::set_lang(lang_);
    FlowTest::TearDown();
  }
  std::string lang_;
  FakeHub hub;
  RenderQueue queue{std::make_shared<HubDriver>(&hub), q::QueueOptions{.log = [](const std::string&) {}}};
  QueueItem failed(const std::string& why) {
    QueueItem it;
    it.cam = "a";
    it.state = q::ERROR;
    it.why = why;
    return it;
  }
};

TEST_F(QueueNotices, ReasonWords) {
  EXPECT_EQ(why_words("quota"), "AI quota used up");
  EXPECT_EQ(why_words("flow_busy"), "flow_busy");
  EXPECT_EQ(why_words(""), "reason unknown");
}

TEST_F(QueueNotices, ErrorNotices) {
  queue.add("b");
  queue.add("c");
  const auto [stopped, stops] = error_notice(hub, queue, failed("quota"));
  EXPECT_EQ(stopped, "Queue stopped: AI quota used up · 2 view(s) still waiting.");
  EXPECT_TRUE(stops);

  const auto [timeout, t_stops] = error_notice(hub, queue, failed("timeout"));
  EXPECT_EQ(timeout, "Cam a: AI render did not go through (took too long). The queue goes on.");
  EXPECT_FALSE(t_stops);

  hub.stop_words = "stop text";
  EXPECT_EQ(error_notice(hub, queue, failed("stopped")), (std::pair<std::string, bool>{"stop text:a", false}));

  const std::string tail = " Google refused this session; the queue stopped;";
  EXPECT_NE(error_notice(hub, queue, failed("blocked")).first.find(tail), std::string::npos);  // no job: no code
  hub.job_of = orvex_flow::new_job_id();
  ASSERT_TRUE(orvex_flow::append_job_event(hub.job_of, Json{{"detail", "PUBLIC_ERROR_UNSAFE"}}, "error"));
  EXPECT_NE(error_notice(hub, queue, failed("blocked")).first.find("session (code PUBLIC_ERROR_UNSAFE); the queue"),
            std::string::npos);
  const std::string other = orvex_flow::new_job_id(1.0);
  orvex_flow::append_job_event(other, Json{{"detail", "HTTP 500"}}, "error");
  hub.job_of = other;
  EXPECT_NE(error_notice(hub, queue, failed("blocked")).first.find(tail), std::string::npos);
}

TEST_F(QueueNotices, AddedNoticesFillEachFieldOnce) {
  EXPECT_EQ(added_notice(hub, queue, {"a"}, 1), "");  // running queue
  queue.pause();
  EXPECT_EQ(added_notice(hub, queue, {"a"}, 0), "");
  EXPECT_EQ(added_notice(hub, queue, {"a"}, 1), "Cam a added to the paused queue · click Continue to run.");
  EXPECT_EQ(added_notice(hub, queue, {"a", "b"}, 1), "1 views added to the paused queue · click Continue to run.");
  EXPECT_EQ(fill("{cam} has {n}", {{"cam", "Cam {n}"}, {"n", "2"}}), "Cam {n} has 2");
  EXPECT_EQ(fill("{a} {missing} {", {{"a", "x"}}), "x {missing} {");
}

TEST_F(QueueNotices, UnreadReferences) {
  const Json refs = Json::array({Json{{"id", 1}}, Json{{"id", 2}, {"scope", "room"}}, Json{{"id", 3}, {"text", "oak"}},
                                 Json{{"id", 4}, {"text", "  "}, {"text_vi", ""}, {"scope", "project"}},
                                 Json{{"id", 5}, {"text_vi", "gỗ"}}});
  const std::vector<Json> unread = refs_unread(Json{{"refs", refs}});
  ASSERT_EQ(unread.size(), 2u);
  EXPECT_EQ(unread[0]["id"], 1);
  EXPECT_EQ(unread[1]["id"], 4);
  EXPECT_TRUE(refs_unread(nullptr).empty());
  hub.project_data["refs"] = refs;
  EXPECT_EQ(refs_note(hub), "Note: 2 reference image(s) not read, so not in the prompt.");
  hub.project = false;
  EXPECT_EQ(refs_note(hub), "");
}

}  // namespace
