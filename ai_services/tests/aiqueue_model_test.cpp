#include "aiqueue_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace aiqueue_test;

TEST(QueueModel, OneUnfinishedItemPerCameraAndRunsOpenWhenIdle) {
  Rig r;
  EXPECT_TRUE(r.q->add("a"));
  EXPECT_EQ(r.q->_run_from, 0u);
  EXPECT_EQ(r.notes.back(), "queue cam=a state=waiting why=-");
  EXPECT_TRUE(r.q->add("b", "living"));
  // Every unfinished state blocks the camera, edit and render alike.
  for (const char* s : {"waiting", "writing", "ready", "sending", "flow"}) {
    r.q->items[0]->state = s;
    EXPECT_FALSE(r.q->add("a")) << s;
    EXPECT_FALSE(r.q->add_edit("a")) << s;
  }
  EXPECT_EQ(r.q->items.size(), 2u);
  r.q->items[0]->state = DONE;
  EXPECT_TRUE(r.q->add("a"));  // joins the current run: b is unfinished
  EXPECT_EQ(r.q->_run_from, 0u);
  r.q->items[1]->state = ERROR;
  r.q->items[2]->state = SKIPPED;
  EXPECT_TRUE(r.q->add("c"));
  EXPECT_EQ(r.q->_run_from, 3u);
  ASSERT_EQ(r.q->run_items().size(), 1u);
  EXPECT_EQ(r.q->run_items()[0]->cam, "c");
}

TEST(QueueModel, PausedAddsAndEditRecords) {
  Rig r;
  r.q->pause();
  r.q->add("a");
  EXPECT_EQ(r.notes.back(), "queue cam=a state=waiting why=paused");
  Json edit = Json{{"mode", "full"}};
  r.q->add_edit("b", edit);
  EXPECT_EQ(r.notes.back(), "queue cam=b state=waiting why=edit,paused");
  edit["mode"] = "changed";
  EXPECT_EQ(r.q->items[1]->edit, (Json{{"mode", "full"}}));
  EXPECT_EQ(r.q->items[1]->kind, "edit");
  r.q->add_edit("c");
  EXPECT_EQ(r.q->items[2]->edit, Json::object());
}

TEST(QueueModel, StopAfterFirstRoomsRecordedOnlyWhenSomethingWasAdded) {
  Rig r;
  r.q->add("a", "", true);
  EXPECT_TRUE(r.q->stop_after_first.empty());
  r.q->add("a", "living", true);  // refused duplicate
  EXPECT_TRUE(r.q->stop_after_first.empty());
  EXPECT_EQ(r.q->add_room({"b", "c", "b"}, "kitchen", true), 2);
  EXPECT_EQ(r.q->add_room({"b", "c"}, "hall", true), 0);
  EXPECT_EQ(r.q->add_room({"d"}, "", true), 1);  // the empty key is recorded as it is
  EXPECT_EQ(r.q->stop_after_first, (std::set<std::string>{"", "kitchen"}));
}

TEST(QueueModel, StopWordsAndNotes) {
  const std::pair<const char*, bool> cases[] = {
      {"", false},      {"timeout", false}, {"quota", true}, {"gemini_rate_limit", true},
      {"generate", true},  // "rate" inside a longer word counts too
      {"bad_key:x", true}, {"busy", false},
  };
  for (const auto& [why, stops] : cases) EXPECT_EQ(stops_all(why), stops) << why;

  Rig r;
  r.q->_note("", "resumed", "");
  EXPECT_EQ(r.notes.back(), "queue cam=- state=resumed why=-");
  QueueOptions o;
  o.log = [](const std::string&) { throw std::runtime_error("log down"); };
  RenderQueue failing(r.driver, o);
  EXPECT_TRUE(failing.add("a"));
}

TEST(QueueHolds, ReleaseWhenReadyOrPastDeadline) {
  Rig r;
  EXPECT_FALSE(r.q->_held_now("living", r.now));
  EXPECT_TRUE(r.notes.empty());
  bool ready = false;
  r.q->_holds["living"] = {[&] { return ready; }, 2000.0};
  EXPECT_TRUE(r.q->held("living"));
  EXPECT_TRUE(r.q->_held_now("living", 1999.0));
  EXPECT_FALSE(r.q->_held_now("living", 2000.0));
  EXPECT_EQ(r.notes.back(), "queue cam=- state=released why=living:wait_timeout");
  EXPECT_FALSE(r.q->held("living"));
  r.q->_holds["hall"] = {[]() -> bool { throw std::runtime_error("x"); }, 9999.0};
  EXPECT_FALSE(r.q->_held_now("hall", r.now));
  EXPECT_EQ(r.notes.back(), "queue cam=- state=released why=hall:ready");
}

TEST(QueueRemoval, OnlyWaitingItemsAreTakenOut) {
  Rig r;
  for (const char* c : {"w", "s", "f", "p"}) r.q->add(c);
  r.q->items[1]->state = SENDING;
  r.q->items[2]->state = FLOW;
  r.q->items[3]->state = WRITING;
  EXPECT_FALSE(r.q->remove("s"));
  EXPECT_FALSE(r.q->remove("f"));
  // Writing while something is out: it waits, and taking it out records the dropped prompt.
  r.now = 1234.0;
  EXPECT_TRUE(r.q->remove("p"));
  EXPECT_EQ(r.q->_dropped, (std::map<std::string, double>{{"p", 1234.0}}));
  EXPECT_EQ(r.notes.back(), "queue cam=p state=skipped why=removed");
  EXPECT_EQ(r.q->remove_waiting(), std::vector<std::string>{"w"});
  const std::size_t notes = r.notes.size();
  EXPECT_TRUE(r.q->remove_waiting().empty());
  EXPECT_EQ(r.notes.size(), notes);

  // Writing with nothing out and no pause is the item going next: not removable.
  Rig s;
  s.q->add("p");
  s.q->items[0]->state = WRITING;
  EXPECT_FALSE(s.q->remove("p"));
  EXPECT_EQ(s.q->drawing(), s.q->items[0]);
  s.q->pause();
  EXPECT_EQ(s.q->drawing(), nullptr);
  EXPECT_TRUE(s.q->remove("p"));
  EXPECT_TRUE(s.q->_dropped.count("p"));
}

TEST(QueueQueries, StatesCountsRoomsAndRunning) {
  Rig r;
  EXPECT_EQ(r.q->state_of("x"), "");
  EXPECT_FALSE(r.q->cam_waits("x"));
  EXPECT_EQ(r.q->counts(), Counts{});
  EXPECT_FALSE(r.q->running());
  r.q->add("a", "living");
  r.q->add("b", "");
  r.q->add("c", "hall");
  r.q->add("d", "kitchen");
  r.q->items[0]->state = DONE;
  r.q->items[2]->state = READY;
  EXPECT_EQ(r.q->state_of("a"), "done");
  EXPECT_FALSE(r.q->cam_waits("a"));
  EXPECT_TRUE(r.q->cam_waits("c"));
  EXPECT_EQ(r.q->busy_rooms(), (std::set<std::string>{"hall", "kitchen"}));
  EXPECT_EQ(r.q->waiting().size(), 2u);  // ready is not "waiting"
  EXPECT_EQ(r.q->waiting(std::string("")).size(), 1u);
  EXPECT_EQ(r.q->counts(), (Counts{1, 0, 0, 3, 0}));
  r.q->items[3]->state = WRITING;  // nothing out, not paused: active
  EXPECT_EQ(r.q->counts(), (Counts{1, 0, 0, 2, 1}));
  r.q->pause();
  EXPECT_TRUE(r.q->running());  // ready and writing items remain
  r.q->items[2]->state = ERROR;
  r.q->items[3]->state = SKIPPED;
  EXPECT_FALSE(r.q->running());  // paused with only waiting items left
  r.q->await_anchor = {"zeta", "alpha", "living"};
  EXPECT_EQ(r.q->awaiting_anchor(), (std::vector<std::string>{"alpha", "living", "zeta"}));
}

TEST(QueuePause, NotesEveryChangeAndClearSkipsUnfinished) {
  Rig r;
  r.q->pause();
  r.q->pause("server");
  EXPECT_EQ(r.q->pause_why, "server");
  EXPECT_EQ(r.notes, (std::vector<std::string>{"queue cam=- state=paused why=user", "queue cam=- state=paused why=server"}));
  r.q->resume();
  r.q->resume();
  EXPECT_EQ(r.notes.back(), "queue cam=- state=resumed why=-");
  EXPECT_EQ(r.notes.size(), 4u);

  r.q->add("a");
  r.q->add("b");
  r.q->add("c");
  r.q->items[0]->state = DONE;
  r.q->items[1]->state = WRITING;
  r.q->pause();
  const std::size_t before = r.notes.size();
  r.q->clear();
  EXPECT_FALSE(r.q->paused);
  EXPECT_EQ(r.q->counts(), (Counts{1, 0, 2, 0, 0}));
  EXPECT_EQ(r.why(1), "scene");
  EXPECT_TRUE(r.q->_dropped.empty());
  EXPECT_EQ(r.notes.size(), before + 2);  // two skips, no "resumed"
  r.q->add("d");
  EXPECT_EQ(r.q->_run_from, 3u);
}

}  // namespace
