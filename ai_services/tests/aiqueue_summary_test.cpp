#include "aiqueue_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace aiqueue_test;

TEST(QueueSummary, EmptyQueue) {
  Rig r;
  EXPECT_FALSE(r.q->finished());
  for (bool run : {false, true}) {
    const QueueSummary s = r.q->summary(run);
    EXPECT_TRUE(s.done.empty() && s.error.empty() && s.skipped.empty());
    EXPECT_EQ(s.left, 0);
  }
  EXPECT_TRUE(r.q->room_report().empty());
}

TEST(QueueSummary, RunsCountTheNewestItemPerCameraAndRoomsInOrderMet) {
  Rig r;
  r.q->add("a", "B");
  r.q->items[0]->state = DONE;
  EXPECT_TRUE(r.q->finished());
  r.q->add("x", "B");  // opens a new run
  EXPECT_FALSE(r.q->finished());
  ASSERT_EQ(r.q->run_items().size(), 1u);
  r.q->items[1]->state = ERROR;
  r.q->items[1]->why = "quota";
  r.q->add("y", "A");  // every item is final: a new run begins
  r.q->add("x", "B");
  r.q->add("z", "B");
  r.q->items[2]->state = SKIPPED;
  r.q->items[2]->why = "removed";
  r.q->items[3]->state = DONE;
  r.q->items[4]->state = FLOW;
  r.q->await_anchor.insert("A");

  // x failed in the earlier run; in this run: y skipped, x done, z in work.
  const QueueSummary run = r.q->summary(true);
  EXPECT_EQ(run.done, std::vector<std::string>{"x"});
  EXPECT_TRUE(run.error.empty());
  EXPECT_EQ(run.skipped, (std::vector<std::pair<std::string, std::string>>{{"y", "removed"}}));
  EXPECT_EQ(run.left, 1);
  const QueueSummary all = r.q->summary();
  EXPECT_EQ(all.done, (std::vector<std::string>{"a", "x"}));
  EXPECT_EQ(all.error, (std::vector<std::tuple<std::string, std::string, std::string>>{{"x", "B", "quota"}}));

  const auto report = r.q->room_report();
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].first, "A");
  EXPECT_TRUE(report[0].second.await_anchor);
  EXPECT_EQ(report[0].second.skipped.size(), 1u);
  EXPECT_EQ(report[1].first, "B");
  EXPECT_EQ(report[1].second.done, std::vector<std::string>{"x"});
  EXPECT_EQ(report[1].second.left, 1);
  EXPECT_FALSE(report[1].second.await_anchor);
}

TEST(QueueSummary, ACameraAddedAgainInOneRun) {
  Rig r;
  r.q->add("keep", "");  // keeps the run open
  r.q->add("c", "R");
  r.q->items[1]->state = ERROR;
  r.q->items[1]->why = "timeout";
  r.q->add("c", "R");
  r.q->items[2]->state = DONE;
  const QueueSummary run = r.q->summary(true);
  EXPECT_EQ(run.done, std::vector<std::string>{"c"});
  EXPECT_TRUE(run.error.empty());
  EXPECT_EQ(run.left, 1);
  EXPECT_EQ(r.q->summary().error.size(), 1u);
  const auto report = r.q->room_report();
  ASSERT_EQ(report.size(), 2u);  // "" first, then R
  EXPECT_EQ(report[1].second.error, (std::vector<std::pair<std::string, std::string>>{{"c", "timeout"}}));
  EXPECT_EQ(report[1].second.done, std::vector<std::string>{"c"});
}

}  // namespace
