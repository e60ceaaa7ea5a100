/*
 * Drives an InvokeScheduler directly, with no engine loop around it. The tests hand RunDue the
 * time of each frame themselves, so due times can be checked against exact frame numbers or large
 * time jumps. Callbacks usually only raise a local counter, and the scheduler's onError hook feeds
 * the fixture's error list. Owners are plain keys, which lets two of them use the same invoke name
 * without an object behind either.
 */
#include "engine/Invoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr OwnerKey kOwner{7};
constexpr OwnerKey kOther{8};

class InvokeTest : public testing::Test {
protected:
  // Called from the initializer of the scheduler member below. The hook captures this, so the
  // fixture must stay at its address while the scheduler can still report.
  InvokeScheduler::Hooks MakeHooks() {
    InvokeScheduler::Hooks h;
    h.onError = [this](const std::exception& e, OwnerKey, const std::string& name) {
      errors.push_back(name + ": " + e.what());
    };
    return h;
  }

  double TimeOfFrame(int frame) const { return (frame - 1) / 60.0; }  // frame 1 has time 0

  // Runs P7 for frames first..last and returns the frames in which `count` grew.
  std::vector<int> RunFrames(int first, int last, const int& count) {
    std::vector<int> fired;
    for (int f = first; f <= last; ++f) {
      const int before = count;
      invokes.RunDue(TimeOfFrame(f));
      if (count != before) fired.push_back(f);
    }
    return fired;
  }

  // Declared before the scheduler so that it is constructed first and destroyed last, as the hook
  // appends to it.
  std::vector<std::string> errors;
  InvokeScheduler invokes{MakeHooks()};
};

TEST_F(InvokeTest, RepeatingFromZeroAt60FpsFiresEveryFourthFrameWithoutDrift) {
  int n = 0;
  // A rate of 0.066 s is 3.96 frames. The due times 0, 0.066, 0.132 and 0.198 are first reached at
  // 0, 4/60, 8/60 and 12/60, which are frames 1, 5, 9 and 13.
  ASSERT_TRUE(invokes.AddRepeating(kOwner, "Refresh", [&] { ++n; }, TimeOfFrame(1) + 0.0, 0.066));
  EXPECT_EQ(RunFrames(1, 13, n), (std::vector<int>{1, 5, 9, 13}));
}

TEST_F(InvokeTest, OnceFiresInTheFirstFrameReachingItsDueTimeAndEnds) {
  int n = 0;
  invokes.Add(kOwner, "Hide", [&] { ++n; }, 0.1);
  EXPECT_TRUE(invokes.IsInvoking(kOwner, "Hide"));
  EXPECT_EQ(RunFrames(1, 20, n), (std::vector<int>{7}));  // 6/60 == 0.1 up to rounding
  EXPECT_FALSE(invokes.IsInvoking(kOwner));
}

TEST_F(InvokeTest, AtMostOneCallPerFrameAfterATimeJump) {
  int n = 0;
  invokes.AddRepeating(kOwner, "Tick", [&] { ++n; }, 0.0, 0.1);
  // Eleven due times lie between 0 and 1.0, yet one call of RunDue may use up only one of them.
  invokes.RunDue(1.0);
  EXPECT_EQ(n, 1);
  invokes.RunDue(1.0);
  invokes.RunDue(1.0);
  EXPECT_EQ(n, 3);  // catching up one call per frame, due times keep their spacing
}

TEST_F(InvokeTest, NonPositiveOrNaNRateIsRefused) {
  for (double rate : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(invokes.AddRepeating(kOwner, "Bad", [] {}, 0.0, rate));
  }
  EXPECT_FALSE(invokes.IsInvoking(kOwner));
}

TEST_F(InvokeTest, CancelByNameAndByOwner) {
  int a = 0, b = 0, other = 0;
  invokes.AddRepeating(kOwner, "A", [&] { ++a; }, 0.0, 0.1);
  invokes.AddRepeating(kOwner, "B", [&] { ++b; }, 0.0, 0.1);
  invokes.AddRepeating(kOther, "A", [&] { ++other; }, 0.0, 0.1);
  invokes.Cancel(kOwner, "A");
  EXPECT_FALSE(invokes.IsInvoking(kOwner, "A"));
  EXPECT_TRUE(invokes.IsInvoking(kOwner, "B"));
  invokes.RunDue(0.0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  invokes.Cancel(kOwner);
  invokes.RunDue(0.1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(other, 2);
  EXPECT_FALSE(invokes.IsInvoking(kOwner));
}

TEST_F(InvokeTest, InvokeAddedDuringRunDueWaitsForTheNextFrame) {
  int added = 0;
  // The inner due time of 0.0 has already passed at 0.5, so only the rule against running newly
  // added invokes in the same pass holds it back.
  invokes.Add(kOwner, "Spawner", [&] { invokes.Add(kOwner, "Spawned", [&] { ++added; }, 0.0); }, 0.0);
  invokes.RunDue(0.5);
  EXPECT_EQ(added, 0);
  invokes.RunDue(0.5);
  EXPECT_EQ(added, 1);
}

TEST_F(InvokeTest, CancellingItselfDuringTheCallStopsRepeating) {
  int n = 0;
  invokes.AddRepeating(kOwner, "Once", [&] {
    ++n;
    invokes.Cancel(kOwner, "Once");
  }, 0.0, 0.1);
  invokes.RunDue(0.0);
  invokes.RunDue(1.0);
  EXPECT_EQ(n, 1);
}

TEST_F(InvokeTest, ExceptionIsReportedAndRepeatingContinues) {
  int n = 0;
  invokes.AddRepeating(kOwner, "Flaky", [&] {
    ++n;
    throw std::runtime_error("no target");
  }, 0.0, 0.1);
  invokes.RunDue(0.0);
  invokes.RunDue(0.1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(errors, (std::vector<std::string>{"Flaky: no target", "Flaky: no target"}));
}

TEST(InvokeSchedulerCanRun, OwnersThatCannotRunAreNotCalledAndKeepTheirInvoke) {
  bool blocked = true;
  // The second hook decides whether an owner may run now. A refused invoke stays pending past its
  // due time and fires once the hook allows it.
  InvokeScheduler s{{nullptr, [&](OwnerKey) { return !blocked; }}};
  int n = 0;
  s.Add(kOwner, "Later", [&] { ++n; }, 0.0);
  s.RunDue(1.0);
  EXPECT_EQ(n, 0);
  blocked = false;
  s.RunDue(1.0);
  EXPECT_EQ(n, 1);
}

}  // namespace
}  // namespace engine
