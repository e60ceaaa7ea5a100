/*
 * Runs the coroutine scheduler against a hand-moved clock, so that the exact pass in which a body
 * resumes can be checked. The scheduler reads time, frame number and blocked owners through hooks
 * into the fixture, and a test changes those fields between passes. Start runs a body up to its
 * first wait; Frame then advances the clock and calls the fixed, frame and end-of-frame passes in
 * that order. Bodies leave their trace in a log or a counter. Some tests call a single pass
 * directly, without moving the clock, to tell a wait for a new frame from one that ends within the
 * same frame.
 */
#include "engine/Coroutine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr OwnerKey kOwner{1};
constexpr OwnerKey kOther{2};

struct Clock {
  std::int64_t frame = 1;
  double time = 0.0;
  double real = 0.0;
};

struct Reported {
  std::string what;
  int owner = 0;
  std::string name;
};

class CoroutineTest : public testing::Test {
protected:
  CoroutineScheduler::Hooks MakeHooks() {
    CoroutineScheduler::Hooks h;
    h.scaledTime = [this] { return clock.time; };
    h.realTime = [this] { return clock.real; };
    h.frame = [this] { return clock.frame; };
    h.onError = [this](const std::exception& e, OwnerKey o, const std::string& n) {
      errors.push_back({e.what(), o.instanceId, n});
    };
    // An owner that may not run is skipped, not stopped. The starting value of -1 matches neither
    // owner key.
    h.canRun = [this](OwnerKey o) { return o.instanceId != blockedOwner; };
    return h;
  }

  // Phases P3e (when a fixed step runs), P6 and P15 of the next frame.
  void Frame(double dt, double realDt, bool fixedStep = false) {
    // The number goes up before the passes, because a body that yielded null in frame 1 is due
    // only when a pass carries a later number.
    ++clock.frame;
    clock.time += dt;
    clock.real += realDt;
    if (fixedStep) sched.ResumeFixed();
    sched.ResumeFrame(clock.frame, clock.time, clock.real);
    sched.ResumeEndOfFrame();
  }
  void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) Frame(dt, dt);
  }

  Clock clock;
  std::vector<Reported> errors;
  int blockedOwner = -1;
  std::vector<std::string> log;
  // Declared last so that it is destroyed first: the hooks point at the members above, and
  // suspended bodies may still hold references to log.
  CoroutineScheduler sched{MakeHooks()};
};

// The tag is taken by value so that a copy lives in the coroutine frame across the waits; the log
// is a reference and must outlive the coroutine. Two yields give three segments, such as a0, a1
// and a2.
Coroutine Steps(std::vector<std::string>& log, std::string tag, int yields) {
  log.push_back(tag + "0");
  for (int i = 1; i <= yields; ++i) {
    co_yield nullptr;
    log.push_back(tag + std::to_string(i));
  }
}

TEST_F(CoroutineTest, FirstSegmentRunsInsideStartThenOneSegmentPerFrame) {
  const CoroutineHandle h = sched.Start(Steps(log, "a", 2), kOwner);
  EXPECT_EQ(log, (std::vector<std::string>{"a0"}));
  EXPECT_TRUE(h.running());
  EXPECT_FALSE(h.empty());
  sched.ResumeFrame(clock.frame, clock.time, clock.real);  // P6 of the frame that started it
  EXPECT_EQ(log.size(), 1u);
  Frames(1);
  EXPECT_EQ(log.back(), "a1");
  Frames(1);
  EXPECT_EQ(log.back(), "a2");
  // The body ends in the pass that ran its last segment; no further frame is needed to notice it.
  EXPECT_FALSE(h.running());
  EXPECT_EQ(sched.RunningCount(), 0);
}

TEST_F(CoroutineTest, EmptyRoutineStartsNothing) {
  const CoroutineHandle h = sched.Start(Coroutine{}, kOwner);
  EXPECT_TRUE(h.empty());
  EXPECT_FALSE(h.running());
  EXPECT_FALSE(CoroutineHandle{}.running());
}

Coroutine YieldNull(int& n) {
  co_yield nullptr;
  ++n;
}
Coroutine YieldZeroSeconds(int& n) {
  co_yield WaitForSeconds{0.0f};
  ++n;
}
Coroutine YieldNegativeSeconds(int& n) {
  // A negative time is already over and behaves like zero.
  co_yield WaitForSeconds{-1.0f};
  ++n;
}
Coroutine YieldZeroRealtime(int& n) {
  co_yield WaitForSecondsRealtime{0.0f};
  ++n;
}
Coroutine YieldUntilTrue(int& n) {
  co_yield WaitUntil{[] { return true; }};
  ++n;
}
Coroutine YieldWhileFalse(int& n) {
  co_yield WaitWhile{[] { return false; }};
  ++n;
}

TEST_F(CoroutineTest, ImmediateWaitsResumeInTheNextFrameEvenAtTimeScaleZero) {
  struct Case {
    const char* name;
    Coroutine (*body)(int&);
  };
  const Case cases[] = {{"null", YieldNull},
                        {"WaitForSeconds(0)", YieldZeroSeconds},
                        {"WaitForSeconds(-1)", YieldNegativeSeconds},
                        {"WaitForSecondsRealtime(0)", YieldZeroRealtime},
                        {"WaitUntil(true)", YieldUntilTrue},
                        {"WaitWhile(false)", YieldWhileFalse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int n = 0;
    sched.Start(c.body(n), kOwner);
    sched.ResumeFrame(clock.frame, clock.time, clock.real);
    EXPECT_EQ(n, 0);
    // Both clocks stand still and just the frame number moves, which is enough for all six waits.
    Frame(0.0, 0.0);
    EXPECT_EQ(n, 1);
  }
}

Coroutine WaitScaled(int& n, float t) {
  co_yield WaitForSeconds{t};
  ++n;
}
Coroutine WaitReal(int& n, float t) {
  co_yield WaitForSecondsRealtime{t};
  ++n;
}

TEST_F(CoroutineTest, WaitForSecondsResumesInFirstFrameReachingTheTimeWithinTolerance) {
  int n = 0;
  sched.Start(WaitScaled(n, 0.1f), kOwner);  // frame 1, time 0
  int resumedAt = 0;
  for (int f = 2; f <= 10 && resumedAt == 0; ++f) {
    Frame(1.0 / 60.0, 1.0 / 60.0);
    if (n == 1) resumedAt = f;
  }
  // As a double, 0.1f is about 0.1000000015, slightly more than six sixtieths. The tolerance lets
  // frame 7 count; a strict comparison would wait for frame 8.
  EXPECT_EQ(resumedAt, 7);  // time 6/60 == 0.1 up to rounding
}

TEST_F(CoroutineTest, ScaledWaitHoldsWhileTimeIsFrozenAndRealtimeWaitCompletes) {
  int scaled = 0, real = 0;
  sched.Start(WaitScaled(scaled, 0.5f), kOwner);
  sched.Start(WaitReal(real, 0.5f), kOwner);
  for (int i = 0; i < 60; ++i) Frame(0.0, 1.0 / 60.0);
  EXPECT_EQ(real, 1);
  EXPECT_EQ(scaled, 0);
  // After 29 frames scaled time is about 0.483 s, still short of 0.5; the thirtieth frame reaches
  // it. The tolerance must therefore stay well below one frame.
  for (int i = 0; i < 29; ++i) Frame(1.0 / 60.0, 1.0 / 60.0);
  EXPECT_EQ(scaled, 0);
  Frame(1.0 / 60.0, 1.0 / 60.0);
  EXPECT_EQ(scaled, 1);
}

Coroutine Forever(int& n) {
  for (;;) {
    co_yield nullptr;
    ++n;
  }
}

TEST_F(CoroutineTest, StopByNameStopsEveryNamedInstanceOfThatOwnerOnly) {
  int a = 0, b = 0, unnamed = 0, otherOwner = 0;
  const CoroutineHandle ha = sched.Start(Forever(a), kOwner, "Trip");
  const CoroutineHandle hb = sched.Start(Forever(b), kOwner, "Trip");
  const CoroutineHandle hu = sched.Start(Forever(unnamed), kOwner);
  const CoroutineHandle ho = sched.Start(Forever(otherOwner), kOther, "Trip");
  Frames(1);
  sched.StopByName(kOwner, "Trip");
  // The counters stood at 1 before the stop, so two more frames take the survivors to 3 and leave
  // the stopped ones at 1.
  Frames(2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(unnamed, 3);
  EXPECT_EQ(otherOwner, 3);
  EXPECT_FALSE(ha.running());
  EXPECT_FALSE(hb.running());
  EXPECT_TRUE(hu.running());
  EXPECT_TRUE(ho.running());

  sched.Stop(hu);
  EXPECT_FALSE(hu.running());
  EXPECT_TRUE(sched.IsRunning(kOther));
  sched.StopAll(kOther);
  EXPECT_FALSE(sched.IsRunning(kOther));
}

// As a local in a coroutine body, it shows when the coroutine frame is destroyed, even if the body
// never reached its end. A copy would set the flag too early, so it is built in place.
struct DestroyFlag {
  bool* flag;
  ~DestroyFlag() { *flag = true; }
};

// The handle is taken by reference because it is assigned after Start returns, when the first
// segment has already run. The body must not read it before its first yield.
Coroutine StopsItself(CoroutineScheduler& s, const CoroutineHandle& self, std::vector<std::string>& log,
                      bool& destroyed) {
  DestroyFlag guard{&destroyed};
  co_yield nullptr;
  // Stopping a running body cannot cut it short: the segment goes on to its next yield, and then
  // the frame is destroyed.
  s.Stop(self);
  log.push_back("rest of segment");
  co_yield nullptr;
  log.push_back("never");
}

TEST_F(CoroutineTest, StoppingItselfFinishesTheSegmentThenEndsWithoutResuming) {
  bool destroyed = false;
  CoroutineHandle self;
  self = sched.Start(StopsItself(sched, self, log, destroyed), kOwner);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"rest of segment"}));
  EXPECT_FALSE(self.running());
  EXPECT_TRUE(destroyed);
  Frames(3);
  EXPECT_EQ(log.size(), 1u);
}

Coroutine StopsAllOfOwner(CoroutineScheduler& s, std::vector<std::string>& log) {
  co_yield nullptr;
  s.StopAll(kOwner);
  log.push_back("stopper");
  co_yield nullptr;
  log.push_back("never");
}

TEST_F(CoroutineTest, StopAllFromInsideABodySkipsTheOwnersLaterWaits) {
  sched.Start(Steps(log, "first", 3), kOwner);
  sched.Start(StopsAllOfOwner(sched, log), kOwner);
  sched.Start(Steps(log, "third", 3), kOwner);
  sched.Start(Steps(log, "other", 1), kOther);
  // Drops the lines written inside Start. In the next pass "first" comes before the stopper and
  // still runs, "third" comes after it and is skipped, and "other" has a different owner.
  log.clear();
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first1", "stopper", "other1"}));
  EXPECT_FALSE(sched.IsRunning(kOwner));
}

Coroutine StartsAnother(CoroutineScheduler& s, std::vector<std::string>& log) {
  co_yield nullptr;
  // Start runs the inner first segment before it returns, so "inner0" precedes "outer". The inner
  // wait then belongs to the current frame and is not served by the pass in progress.
  s.Start(Steps(log, "inner", 1), kOwner);
  log.push_back("outer");
}

TEST_F(CoroutineTest, CoroutineStartedDuringAPassRunsFirstSegmentAtOnceAndResumesNextFrame) {
  sched.Start(StartsAnother(sched, log), kOwner);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"inner0", "outer"}));
  Frames(1);
  EXPECT_EQ(log.back(), "inner1");
  EXPECT_EQ(sched.RunningCount(), 0);
}

Coroutine Parent(std::vector<std::string>& log) {
  log.push_back("parent before");
  // The child's first segment runs at once, and the parent continues in the same pass that ends
  // the child, so nesting costs no extra frame.
  co_yield Steps(log, "child", 2);
  log.push_back("parent after");
  co_yield nullptr;
  log.push_back("parent end");
}

TEST_F(CoroutineTest, NestedCoroutineRunsAsChildAndParentContinuesWhenItEnds) {
  const CoroutineHandle h = sched.Start(Parent(log), kOwner);
  EXPECT_EQ(log, (std::vector<std::string>{"parent before", "child0"}));
  Frames(1);
  EXPECT_EQ(log.back(), "child1");
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"parent before", "child0", "child1", "child2", "parent after"}));
  Frames(1);
  EXPECT_EQ(log.back(), "parent end");
  EXPECT_FALSE(h.running());
}

TEST_F(CoroutineTest, StoppingTheParentStopsItsNestedChild) {
  const CoroutineHandle h = sched.Start(Parent(log), kOwner, "Parent");
  // The name was given to the parent alone; the child goes with it.
  sched.StopByName(kOwner, "Parent");
  Frames(3);
  EXPECT_EQ(log, (std::vector<std::string>{"parent before", "child0"}));
  EXPECT_EQ(sched.RunningCount(), 0);
  EXPECT_FALSE(h.running());
}

Coroutine WaitsFor(CoroutineHandle target, std::vector<std::string>& log) {
  co_yield target;
  log.push_back("waiter resumed");
}

TEST_F(CoroutineTest, YieldingAHandleWaitsUntilThatCoroutineEnds) {
  const CoroutineHandle target = sched.Start(Steps(log, "t", 2), kOwner);
  sched.Start(WaitsFor(target, log), kOther);
  Frames(1);
  EXPECT_EQ(log.back(), "t1");
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"t0", "t1", "t2", "waiter resumed"}));

  log.clear();
  sched.Start(WaitsFor(target, log), kOther);  // already ended: goes straight on
  EXPECT_EQ(log, (std::vector<std::string>{"waiter resumed"}));
}

TEST_F(CoroutineTest, WaiterOfAStoppedCoroutineResumesInTheNextFramePass) {
  int n = 0;
  const CoroutineHandle target = sched.Start(Forever(n), kOwner);
  sched.Start(WaitsFor(target, log), kOther);
  sched.Stop(target);
  EXPECT_TRUE(log.empty());  // stopping runs no game code
  // The frame number has not moved since Start: a waiter whose target has ended is due in the next
  // pass, unlike a null yield, which needs a new frame.
  sched.ResumeFrame(clock.frame, clock.time, clock.real);
  EXPECT_EQ(log, (std::vector<std::string>{"waiter resumed"}));
}

Coroutine UntilFlag(const bool& flag, int& checks, int& n) {
  // The captured references lead to objects in the test, which stay alive while the coroutine is
  // suspended.
  co_yield WaitUntil{[&] {
    ++checks;
    return flag;
  }};
  ++n;
}

TEST_F(CoroutineTest, WaitUntilIsCheckedOncePerFramePassFromTheNextFrame) {
  bool flag = false;
  int checks = 0, n = 0;
  sched.Start(UntilFlag(flag, checks, n), kOwner);
  sched.ResumeFrame(clock.frame, clock.time, clock.real);
  EXPECT_EQ(checks, 0);
  Frames(3);
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(n, 0);
  flag = true;
  Frames(1);
  EXPECT_EQ(n, 1);
  Frames(1);
  EXPECT_EQ(checks, 4);
}

Coroutine EndOfFrameTwice(std::vector<std::string>& log) {
  co_yield WaitForEndOfFrame{};
  log.push_back("eof1");
  co_yield WaitForEndOfFrame{};
  log.push_back("eof2");
}

TEST_F(CoroutineTest, WaitForEndOfFrameResumesSameFrameWhenYieldedBeforeTheEndOfFramePass) {
  sched.Start(EndOfFrameTwice(log), kOwner);
  sched.ResumeFrame(clock.frame, clock.time, clock.real);
  EXPECT_TRUE(log.empty());
  // The clock stays at frame 1 throughout, so this wait depends on the pass and not on a new frame
  // number.
  sched.ResumeEndOfFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"eof1"}));  // the second was yielded inside this pass
  sched.ResumeEndOfFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"eof1", "eof2"}));
}

Coroutine FixedTwice(int& n) {
  co_yield WaitForFixedUpdate{};
  ++n;
  co_yield WaitForFixedUpdate{};
  ++n;
}

TEST_F(CoroutineTest, WaitForFixedUpdateResumesOnlyWhenAFixedStepRuns) {
  int n = 0;
  sched.Start(FixedTwice(n), kOwner);
  Frame(0.0, 1.0 / 60.0, false);
  EXPECT_EQ(n, 0);
  sched.ResumeFixed();
  EXPECT_EQ(n, 1);  // one step per pass even though it yielded again inside it
  sched.ResumeFixed();
  EXPECT_EQ(n, 2);
}

Coroutine Tagged(std::vector<std::string>& log, std::string tag) {
  co_yield nullptr;
  log.push_back(tag);
}

TEST_F(CoroutineTest, ResumptionOrderIsRegistrationOrder) {
  sched.Start(Tagged(log, "b"), kOther);
  sched.Start(Tagged(log, "a"), kOwner);
  sched.Start(Tagged(log, "c"), kOther);
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

Coroutine ThrowsAfterYield(int& n) {
  co_yield nullptr;
  ++n;
  throw std::out_of_range("index 3");
}
Coroutine ThrowsAtOnce() {
  throw std::runtime_error("boom");
  // Never reached, but it makes the function a coroutine. Without it the exception would leave the
  // plain call before Start was entered.
  co_return;
}

TEST_F(CoroutineTest, ExceptionEndsTheCoroutineReportsItOnceAndReleasesWaiters) {
  int n = 0;
  const CoroutineHandle h = sched.Start(ThrowsAfterYield(n), kOwner, "Load");
  sched.Start(WaitsFor(h, log), kOther);
  Frames(3);
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(h.running());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].what, "index 3");
  EXPECT_EQ(errors[0].owner, kOwner.instanceId);
  EXPECT_EQ(errors[0].name, "Load");
  EXPECT_EQ(log, (std::vector<std::string>{"waiter resumed"}));

  // An exception in the first segment goes to the error hook and does not escape from Start.
  const CoroutineHandle h2 = sched.Start(ThrowsAtOnce(), kOwner);
  EXPECT_FALSE(h2.running());
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(sched.RunningCount(), 0);
}

TEST_F(CoroutineTest, OwnersThatCannotRunAreSkippedButKeepWaiting) {
  int n = 0;
  sched.Start(Forever(n), kOwner);
  blockedOwner = kOwner.instanceId;
  Frames(2);
  EXPECT_EQ(n, 0);
  blockedOwner = -1;
  // Skipped frames are not made up: the counter rises by one, not three.
  Frames(1);
  EXPECT_EQ(n, 1);
}

TEST(CoroutineSchedulerLifetime, DestroyingTheSchedulerFreesSuspendedFramesAndHandlesStopRunning) {
  bool destroyed = false;
  std::vector<std::string> log;
  CoroutineHandle self;
  {
    // The inner block destroys the scheduler while the body is suspended at its first yield. The
    // flag, log and handle are declared outside so that they outlive it and can be checked
    // afterwards.
    CoroutineScheduler s{CoroutineScheduler::Hooks{}};
    self = s.Start(StopsItself(s, self, log, destroyed), kOwner);
    EXPECT_TRUE(self.running());
  }
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(self.running());
}

}  // namespace
}  // namespace engine
