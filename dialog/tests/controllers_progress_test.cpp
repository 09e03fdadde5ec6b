#include "dialog/testsupport/fake_host.h"

#include <gtest/gtest.h>

namespace {

using namespace dialog_test;
using namespace orvex_controllers;
using P = orvex_controllers::_ProgressContract;

const QString kList = QStringLiteral("list");
const QString kCapture = QStringLiteral("capture");
const QString kRender = QStringLiteral("render");

TEST(ProgressContract, GenerationsClampsAndDisplacement) {
  FakeHost host;
  EXPECT_EQ(P::begin(host, kList, 0), 1);
  EXPECT_EQ(P::begin(host, kList, -4), 2);  // the first job never finished
  EXPECT_EQ(host.bar, (std::vector<std::string>{"show 0/0", "show 0/0"}));

  host.bar.clear();
  EXPECT_EQ(P::begin(host, kCapture, 5), 3);
  EXPECT_TRUE(P::update(host, kCapture, 3, 9, 5));
  EXPECT_TRUE(P::update(host, kCapture, 3, -1, 5));
  EXPECT_EQ(P::begin(host, kList, 8), 4);
  EXPECT_FALSE(P::update(host, kCapture, 3, 1, 5));
  EXPECT_FALSE(P::finish(host, kCapture, 3, 0));
  EXPECT_EQ(host.bar, (std::vector<std::string>{"show 0/5", "set 5/5", "set 0/5", "show 0/8"}));
  EXPECT_EQ(host._progress_mode, kList);
}

TEST(ProgressContract, DelayedHideAndTakeOver) {
  FakeClock clock;
  FakeHost host;
  const long long g = P::begin(host, kRender, 3);
  ASSERT_TRUE(P::finish(host, kRender, g));
  ASSERT_EQ(clock.pending.size(), 1u);
  EXPECT_EQ(clock.pending[0].delay, 2000);
  EXPECT_TRUE(P::update(host, kRender, g, 3, 3));  // the owner still moves the bar until the hide
  clock.advance(1999);
  EXPECT_EQ(host.bar.back(), "set 3/3");
  clock.advance(1);
  EXPECT_EQ(host.bar.back(), "hide");
  EXPECT_EQ(host._progress_mode, QStringLiteral("idle"));
  EXPECT_FALSE(P::update(host, kRender, g, 1, 3));

  // A begin inside the 2000 ms takes the bar over; the pending hide finds another owner.
  const long long g2 = P::begin(host, kCapture, 2);
  ASSERT_TRUE(P::finish(host, kCapture, g2));
  const long long g3 = P::begin(host, kList, 1);
  clock.advance(2000);
  EXPECT_EQ(host.bar.back(), "show 0/1");
  EXPECT_TRUE(P::_matches(host, kList, g3));
}

TEST(ProgressContract, ImmediateHideOnceAndClosedDialog) {
  FakeClock clock;
  {
    FakeHost host;
    const long long g = P::begin(host, kList, 2);
    EXPECT_TRUE(P::finish(host, kList, g, 0));
    EXPECT_EQ(host.bar.back(), "hide");
    EXPECT_FALSE(P::finish(host, kList, g, 0));
    EXPECT_TRUE(clock.pending.empty());
  }
  auto* host = new FakeHost;
  const long long g = P::begin(*host, kRender, 2);
  ASSERT_TRUE(P::finish(*host, kRender, g));
  delete host;  // closed while the hide waits
  clock.advance(5000);
  EXPECT_TRUE(clock.pending.empty());
}

}  // namespace
