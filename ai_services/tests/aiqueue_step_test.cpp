#include "aiqueue_fixture.h"

#include <gtest/gtest.h>

#include "platform/orx_platform_clock.h"

#include <stdexcept>

namespace {

using namespace aiqueue_test;

TEST(QueueTick, EmptyQueueAsksNothing) {
  Rig r;
  EXPECT_EQ(r.q->tick(), nullptr);
  EXPECT_TRUE(r.driver->calls.empty());
}

TEST(QueueTick, OneCameraFromWritingToDone) {
  Rig r(false, {20, 40});
  r.q->add("a");
  EXPECT_EQ(r.q->tick(), r.q->items[0]);
  EXPECT_EQ(r.state(0), "writing");
  EXPECT_EQ(r.q->tick(), nullptr);  // still writing
  r.driver->prompt["a"] = "ready";
  r.now += 5;
  r.q->tick();
  EXPECT_EQ(r.state(0), "sending");
  EXPECT_TRUE(r.q->items[0]->sent);
  r.driver->flow["a"] = {"making", "40%"};
  r.q->tick();
  EXPECT_EQ(r.state(0), "flow");
  EXPECT_EQ(r.q->items[0]->seen, r.now);
  r.driver->flow["a"] = {"imported"};
  r.q->tick();
  EXPECT_EQ(r.state(0), "done");
  // A job that reached the bridge rests the queue for a drawn time within the range.
  EXPECT_EQ(r.draws, (std::vector<std::pair<double, double>>{{20, 40}}));
  EXPECT_DOUBLE_EQ(r.q->_rest_until, r.now + 30);
  EXPECT_EQ(r.notes, (std::vector<std::string>{"queue cam=a state=waiting why=-", "queue cam=a state=writing why=-",
                                               "queue cam=a state=sending why=-", "queue cam=a state=flow why=-",
                                               "queue cam=a state=done why=-"}));
}

TEST(QueueTick, ReentrantTickAndFailingDriverLeaveTheQueueUsable) {
  Rig r;
  r.q->add("a");
  ItemPtr inner = std::make_shared<QueueItem>();
  r.driver->during["start_prompt"] = [&](const std::string&) { inner = r.q->tick(); };
  r.q->tick();
  EXPECT_EQ(inner, nullptr);
  EXPECT_EQ(r.state(0), "writing");
  r.driver->during["prompt_state"] = [](const std::string&) { throw std::runtime_error("hub gone"); };
  EXPECT_THROW(r.q->tick(), std::runtime_error);
  EXPECT_FALSE(r.q->_ticking);
  r.driver->during.clear();
  r.driver->prompt["a"] = "ready";
  r.q->tick();
  EXPECT_EQ(r.state(0), "sending");
}

TEST(QueueTick, DriverAddingItemsMidTickKeepsHeldItemsValid) {
  Rig r;
  r.q->add("a");
  r.q->add("b");
  int n = 0;
  // Enough appends to move every element of a growing array many times over.
  r.driver->during["start_prompt"] = [&](const std::string&) {
    for (int i = 0; i < 200; ++i) r.q->add("x" + std::to_string(n++));
  };
  EXPECT_EQ(r.q->tick()->cam, "a");
  EXPECT_EQ(r.state(0), "writing");
  r.driver->during["start_prompt"] = nullptr;
  r.driver->prompt["a"] = "ready";
  r.driver->during["send"] = [&](const std::string&) { r.q->add_room({"y1", "y2", "y3"}, "hall"); };
  r.q->tick();
  EXPECT_EQ(r.state(0), "sending");
  EXPECT_EQ(r.q->items.size(), 205u);
}

TEST(QueueTick, DriverTakingTheItemOutDuringStartEndsTheTick) {
  Rig r;
  r.q->add("a");
  r.driver->during["start_prompt"] = [&](const std::string& cam) { r.q->remove(cam); };
  EXPECT_EQ(r.q->tick(), r.q->items[0]);
  EXPECT_EQ(r.state(0), "skipped");
  EXPECT_EQ(r.why(0), "removed");
}

TEST(QueueTick, GoneCamerasAreSkippedWithoutPromptQuestions) {
  Rig r;
  r.q->add("a");
  r.driver->gone.insert("a");
  r.q->tick();
  EXPECT_EQ(r.state(0), "skipped");
  EXPECT_EQ(r.why(0), "gone");
  EXPECT_EQ(r.driver->calls, std::vector<std::string>{"exists a"});
  EXPECT_FALSE(r.q->paused);
}

TEST(QueueTick, EditsAndPromptedCamerasSendAtOnceOrWaitReady) {
  Rig r;
  r.q->add_edit("e", Json{{"mode", "region"}});
  r.q->add("p");
  r.driver->prompted.insert("p");
  r.q->tick();
  EXPECT_EQ(r.state(0), "sending");
  EXPECT_EQ(r.driver->edits_sent, (std::vector<Json>{Json{{"mode", "region"}}}));
  EXPECT_EQ(r.driver->count("start_prompt p") + r.driver->count("has_prompt e"), 0);

  Rig o(true);
  o.q->add("busy");
  o.q->items[0]->state = FLOW;
  o.q->items[0]->at = o.now;
  o.q->add("p");
  o.driver->prompted.insert("p");
  o.q->tick();
  EXPECT_EQ(o.state(1), "ready");  // another job is out
  EXPECT_EQ(o.driver->count("send p"), 0);
}

TEST(QueueTick, FailedSendsTakeTheRefusalOrNotSent) {
  struct Case {
    bool edit;
    bool has_send_edit;
    std::optional<std::string> refusal;
    std::string want;
  };
  const Case cases[] = {
      {false, true, std::nullopt, "not_sent"},
      {false, true, std::string(""), "not_sent"},
      {false, true, std::string("empty_prompt"), "empty_prompt"},
      {true, false, std::nullopt, "not_sent"},  // no send_edit at all
      {true, true, std::string("not_project"), "not_project"},
  };
  for (const Case& c : cases) {
    Rig r(false, {20, 40});
    r.driver->prompted.insert("a");
    r.driver->send_ok["a"] = false;
    r.driver->has_send_edit = c.has_send_edit;
    r.driver->refusal_word = c.refusal;
    c.edit ? r.q->add_edit("a") : r.q->add("a");
    r.q->tick();
    EXPECT_EQ(r.state(0), "error");
    EXPECT_EQ(r.why(0), c.want);
    EXPECT_DOUBLE_EQ(r.q->_rest_until, 0.0);  // never reached the bridge: no rest
  }
}

TEST(QueueTick, PromptStartAnswers) {
  struct Case {
    std::string answer;
    bool other_out;
    std::string state, why;
    bool paused;
  };
  const Case cases[] = {
      {"busy", true, "waiting", "", false},
      {"busy", false, "error", "busy", false},
      {"no_key", false, "error", "no_key", true},
      {"server", false, "error", "server", false},
  };
  for (const Case& c : cases) {
    Rig r(true);
    if (c.other_out) {
      r.q->add("o");
      r.q->items[0]->state = SENDING;
      r.q->items[0]->at = r.now;
    }
    r.q->add("a");
    r.driver->start_answer["a"] = c.answer;
    r.q->tick();
    const ItemPtr a = r.q->items.back();
    EXPECT_EQ(a->state, c.state) << c.answer;
    EXPECT_EQ(a->why, c.why) << c.answer;
    EXPECT_EQ(r.q->paused, c.paused) << c.answer;
    if (c.paused) EXPECT_EQ(r.q->pause_why, c.answer);
  }
}

TEST(QueueTick, BusyWaitsWhileADroppedPromptIsStillWriting) {
  Rig r;
  r.q->_dropped["old"] = r.now;
  r.driver->prompt["old"] = "writing";
  r.q->add("a");
  r.driver->start_answer["a"] = "busy";
  r.q->tick();
  EXPECT_EQ(r.state(0), "waiting");
  r.now += WRITE_TIMEOUT_S + 1;  // the dropped prompt is given up: busy now fails the item
  r.q->tick();
  EXPECT_EQ(r.state(0), "error");
  EXPECT_TRUE(r.q->_dropped.empty());
}

TEST(QueueTick, PromptStatesOfWritingItems) {
  const std::pair<const char*, const char*> cases[] = {
      {"error:quota", "quota"},   {"error", "server"}, {"error:a:b", "a:b"},
      {"error:", ""},             {"errors", "server"},
  };
  for (const auto& [state, why] : cases) {
    Rig r;
    r.q->add("a");
    r.q->tick();
    r.driver->prompt["a"] = state;
    r.q->tick();
    EXPECT_EQ(r.state(0), "error") << state;
    EXPECT_EQ(r.why(0), why) << state;
    EXPECT_EQ(r.q->paused, stops_all(why)) << state;
  }
}

TEST(QueueTick, TimeoutsAreStrictlyAfterTheirLimit) {
  Rig r;
  r.q->add("a");
  r.q->tick();
  r.now += WRITE_TIMEOUT_S;
  r.q->tick();
  EXPECT_EQ(r.state(0), "writing");
  r.now += 0.5;
  r.q->tick();
  EXPECT_EQ(r.why(0), "timeout");

  Rig f;
  f.driver->prompted = {"m", "q"};
  f.q->add("m");
  f.q->tick();
  f.driver->flow["m"] = {"making"};
  for (int i = 0; i < 10; ++i) {
    f.now += 100;
    f.q->tick();
  }
  EXPECT_EQ(f.state(0), "flow");  // progress keeps it alive
  f.driver->flow["m"] = {"queued"};
  f.now += FLOW_TIMEOUT_S;
  f.q->tick();
  EXPECT_EQ(f.state(0), "flow");
  f.now += 1;
  f.q->tick();
  EXPECT_EQ(f.why(0), "timeout");
}

TEST(QueueTick, FlowEndings) {
  struct Case {
    std::vector<std::string> flow;
    std::string state, why;
  };
  const Case cases[] = {
      {{"done", "2", "job1"}, "done", ""}, {{"held"}, "done", ""},           {{"error"}, "error", "server"},
      {{"error", "bad_key"}, "error", "bad_key"}, {{"imported"}, "done", ""},
  };
  for (const Case& c : cases) {
    Rig r(false, {20, 40});
    r.driver->prompted.insert("a");
    r.q->add("a");
    r.q->tick();
    r.driver->flow["a"] = c.flow;
    r.q->tick();
    EXPECT_EQ(r.state(0), c.state) << c.flow[0];
    EXPECT_EQ(r.why(0), c.why) << c.flow[0];
    EXPECT_GT(r.q->_rest_until, 0.0) << c.flow[0];  // every end at the bridge rests
  }
}

TEST(QueueTick, TwoEndingsInOneSnapshotReturnTheFirst) {
  Rig r;
  r.q->add("a");
  r.q->add("b");
  r.q->items[0]->state = FLOW;
  r.q->items[1]->state = SENDING;
  r.driver->flow["a"] = {"done"};
  r.driver->flow["b"] = {"done"};
  EXPECT_EQ(r.q->tick(), r.q->items[0]);
  EXPECT_EQ(r.state(1), "sending");
  EXPECT_EQ(r.q->tick(), r.q->items[1]);
}

TEST(QueueTick, OverlapPreparesTheNextPromptAndSendsAfterTheRest) {
  for (bool overlap : {false, true}) {
    Rig r(overlap, REST_S, 25.0);
    r.q->add("a");
    r.q->add("b");
    r.driver->prompted.insert("a");
    r.q->tick();  // a sent
    r.driver->flow["a"] = {"making"};
    r.q->tick();
    EXPECT_EQ(r.state(1), overlap ? "writing" : "waiting");
    if (!overlap) continue;
    r.driver->prompt["b"] = "ready";
    r.q->tick();
    EXPECT_EQ(r.state(1), "ready");  // a is still out
    r.driver->flow["a"] = {"done"};
    r.q->tick();
    EXPECT_EQ(r.state(0), "done");
    r.now += 24.9;
    r.q->tick();
    EXPECT_EQ(r.state(1), "ready");  // resting
    r.now += 0.2;
    r.q->tick();
    EXPECT_EQ(r.state(1), "sending");
  }
}

TEST(QueueTick, FirstOfRoomPausesOnceWhileSomethingWaits) {
  Rig r;
  r.driver->prompted = {"a", "b", "c"};
  r.q->add_room({"a", "b"}, "living", true);
  r.q->add("c");
  r.q->tick();
  r.driver->flow["a"] = {"done"};
  r.q->tick();
  EXPECT_TRUE(r.q->paused);
  EXPECT_EQ(r.q->pause_why, "first_of_room");
  EXPECT_EQ(r.state(1), "waiting");
  r.q->resume();
  r.q->tick();
  r.driver->flow["b"] = {"done"};
  r.q->tick();
  EXPECT_EQ(r.state(1), "done");
  EXPECT_FALSE(r.q->paused);  // the room paused once

  // Only an item in "waiting" makes the first camera pause the queue.
  Rig s;
  s.driver->prompted = {"a"};
  s.q->add("a", "hall", true);
  s.q->add("b");
  s.q->tick();
  s.q->items[1]->state = READY;
  s.driver->flow["a"] = {"done"};
  s.q->tick();
  EXPECT_FALSE(s.q->paused);
  EXPECT_TRUE(s.q->_first_done.count("hall"));
}

TEST(QueueTick, PausedQueueFinishesWorkButStartsAndSendsNothing) {
  Rig r(true);
  r.q->add("a");
  r.q->add("b");
  r.q->add("c");
  r.q->items[0]->state = FLOW;
  r.q->items[0]->at = r.now;
  r.q->tick();  // b starts writing beside a
  EXPECT_EQ(r.state(1), "writing");
  r.q->pause();
  r.driver->prompt["b"] = "ready";
  r.driver->flow["a"] = {"done"};
  r.q->tick();
  EXPECT_EQ(r.state(0), "done");
  r.q->tick();
  EXPECT_EQ(r.state(1), "ready");
  r.q->tick();
  EXPECT_EQ(r.state(1), "ready");
  EXPECT_EQ(r.state(2), "waiting");
  EXPECT_EQ(r.driver->count("send b"), 0);
}

TEST(QueueTick, DefaultClockIsMonotonic) {
  orx::platform::set_wall_clock_for_tests([] { return 4e9; });  // a wall clock far ahead changes nothing
  double mono = 50.0;
  orx::platform::set_monotonic_clock_for_tests([&] { return mono; });
  auto driver = std::make_shared<FakeDriver>();
  RenderQueue q(driver, QueueOptions{.log = [](const std::string&) {}});
  q.add("a");
  q.tick();
  EXPECT_DOUBLE_EQ(q.items[0]->at, 50.0);
  mono += WRITE_TIMEOUT_S + 1;
  q.tick();
  EXPECT_EQ(q.items[0]->why, "timeout");
  orx::platform::set_monotonic_clock_for_tests(nullptr);
  orx::platform::set_wall_clock_for_tests(nullptr);
}

}  // namespace
