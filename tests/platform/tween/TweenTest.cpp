/*
 * Tests the life of single tweens without an engine: creation, start-up, delay, loops, callbacks,
 * killing and the exact end value. DOTween::To takes a getter and a setter; the getter is read at
 * start-up, and each update hands a new value to the setter. Handles such as Tween can be dropped,
 * since TweenManager keeps the tweens and updates them in creation order. That manager is global,
 * so the fixture resets it around each test, which also drops tweens that refer to a test's
 * locals.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/DOTween.h"
#include "engine/Log.h"

namespace engine::tween {
namespace {

// The kit driven directly: each Frame is one Normal update.
class TweenClock : public ::testing::Test {
protected:
  void SetUp() override { TweenManager::Reset(); }
  void TearDown() override { TweenManager::Reset(); }

  // Passes the scaled delta first and the real one second. With a timeScale of 0, tweens on scaled
  // time stand still and independent ones go on.
  static void Frame(float dt, float timeScale = 1.0f) {
    TweenManager::Update(UpdateType::Normal, dt * timeScale, dt);
  }
  // Linear easing makes each expected value start + (end - start) * elapsed / duration.
  Tween FloatTo(float end, float duration) {
    return DOTween::To([this] { return x; }, [this](float v) { x = v; }, end, duration).SetEase(Ease::Linear);
  }
  float x = 0.0f;
};

TEST_F(TweenClock, CreationWritesNothingAndFirstUpdateUsesFullDeltaFromStartUpValue) {
  Tween t = FloatTo(10.0f, 1.0f);
  EXPECT_EQ(x, 0.0f);
  x = 2.0f;  // read at start-up, not at creation
  Frame(0.25f);
  EXPECT_FLOAT_EQ(x, 2.0f + 8.0f * 0.25f);
  EXPECT_TRUE(t.IsPlaying());
}

TEST_F(TweenClock, DelayRunsFirstAndItsLeftoverIsApplied) {
  bool started = false;
  FloatTo(10.0f, 1.0f).SetDelay(0.5f).OnStart([&] { started = true; });
  Frame(0.3f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_FALSE(started);
  x = 4.0f;  // another writer moved the value during the delay
  Frame(0.3f);
  EXPECT_TRUE(started);
  // 0.6 s less the 0.5 s delay leaves 0.1 s of play. The start is read once the delay is over, so
  // it is 4 and the change is 6.
  EXPECT_NEAR(x, 4.0f + 6.0f * 0.1f, 1e-5f);
}

TEST_F(TweenClock, ZeroDurationCompletesAtFirstUpdateWithValueBeforeOnComplete) {
  float seen = -1.0f;
  int completions = 0;
  Tween t = FloatTo(5.0f, 0.0f).OnComplete([&] {
    // Copies x inside the callback, to show that the end value is written before OnComplete runs.
    seen = x;
    ++completions;
  });
  EXPECT_EQ(x, 0.0f);
  Frame(0.016f);
  EXPECT_EQ(seen, 5.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
  Frame(0.016f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenClock, CreatedAndKilledInOneFrameNeverWrites) {
  bool completed = false;
  FloatTo(5.0f, 0.0f).OnComplete([&] { completed = true; });
  // Even a zero-duration tween waits for an update, so killing it first leaves x untouched.
  EXPECT_EQ(DOTween::KillAll(), 1);
  Frame(0.016f);
  EXPECT_EQ(x, 0.0f);
  EXPECT_FALSE(completed);
}

TEST_F(TweenClock, KillFiresNoCallbackAndKillCompleteJumpsToEnd) {
  int completes = 0, kills = 0;
  Tween a = FloatTo(10.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  Frame(0.5f);
  a.Kill();
  Frame(0.5f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_EQ(completes, 0);
  // A plain Kill does not call OnKill either; Kill(true) below fires both callbacks once.
  EXPECT_EQ(kills, 0);
  EXPECT_FALSE(a.IsActive());

  Tween b = FloatTo(20.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
  // This tween has had no update yet: it still starts up, jumps to 20 and writes it.
  b.Kill(true);
  EXPECT_EQ(x, 20.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
}

TEST_F(TweenClock, LaterCreatedTweenWinsOnOneProperty) {
  FloatTo(10.0f, 1.0f);
  FloatTo(-10.0f, 0.0f);
  Frame(0.5f);
  // Both tweens write x in this update, the first 5 and then the second -10, so creation order
  // decides.
  EXPECT_EQ(x, -10.0f);
  Frame(0.1f);
  // The first tween captured 0, so at 0.6 s it writes 6 and ignores the -10 left by the other.
  EXPECT_FLOAT_EQ(x, 6.0f);  // the survivor keeps the start it captured
}

TEST_F(TweenClock, TweenCreatedInCallbackStartsAtNextUpdate) {
  float y = 0.0f;
  FloatTo(1.0f, 0.0f).OnComplete([&] {
    DOTween::To([&] { return y; }, [&](float v) { y = v; }, 10.0f, 1.0f).SetEase(Ease::Linear);
  });
  Frame(0.5f);
  // The new tween must not share the 0.5 s of the update that created it, or y would already be 5.
  EXPECT_EQ(y, 0.0f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(y, 5.0f);
}

TEST_F(TweenClock, CallbacksKillOtherTweensAndThemselves) {
  float y = 0.0f;
  int updates = 0;
  Tween later;
  // The lambda holds first and later by reference and runs during Frame, after both have been
  // assigned. Capturing by value would copy handles that are not set yet.
  Tween first = FloatTo(10.0f, 1.0f).OnUpdate([&] {
    ++updates;
    later.Kill();
    first.Kill();
  });
  later = DOTween::To([&] { return y; }, [&](float v) { y = v; }, 10.0f, 1.0f);
  bool completed = false;
  first.OnComplete([&] { completed = true; });
  Frame(0.5f);
  Frame(0.5f);
  EXPECT_EQ(updates, 1);
  // Killed earlier in the same update, before its own turn came, so it wrote nothing.
  EXPECT_EQ(y, 0.0f);
  EXPECT_FALSE(completed);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenClock, KillAllReachesDelayedCallsWithoutCallbacks) {
  bool called = false;
  DOVirtual::DelayedCall(0.1f, [&] { called = true; });
  FloatTo(3.0f, 1.0f);
  // A delayed call counts as a tween, so the total is 2.
  EXPECT_EQ(DOTween::KillAll(), 2);
  Frame(1.0f);
  EXPECT_FALSE(called);
  EXPECT_EQ(x, 0.0f);
}

TEST_F(TweenClock, IndependentTweensAndDelayedCallsRunAtTimeScaleZero) {
  float scaled = 0.0f, independent = 0.0f;
  bool defaultCall = false, scaledCall = false;
  DOTween::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f).SetEase(Ease::Linear);
  DOTween::To([&] { return independent; }, [&](float v) { independent = v; }, 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetDelay(0.2f)
      .SetUpdate(true);
  DOVirtual::DelayedCall(0.3f, [&] { defaultCall = true; });
  // The last argument ties this call to scaled time, so at a time scale of 0 it does not come due.
  DOVirtual::DelayedCall(0.3f, [&] { scaledCall = true; }, false);
  Frame(0.25f, 0.0f);
  // The delay also runs on real time: 0.25 - 0.2 leaves 0.05, and the next frame adds 0.25.
  EXPECT_FLOAT_EQ(independent, 0.05f);
  Frame(0.25f, 0.0f);
  EXPECT_EQ(scaled, 0.0f);
  EXPECT_FLOAT_EQ(independent, 0.3f);
  EXPECT_TRUE(defaultCall);
  EXPECT_FALSE(scaledCall);
}

TEST_F(TweenClock, KitTimeScaleAndUpdateTypes) {
  float late = 0.0f, fixed = 0.0f;
  DOTween::To([&] { return late; }, [&](float v) { late = v; }, 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Late);
  DOTween::To([&] { return fixed; }, [&](float v) { fixed = v; }, 1.0f, 1.0f)
      .SetEase(Ease::Linear)
      .SetUpdate(UpdateType::Fixed);
  Frame(0.5f);
  EXPECT_EQ(late, 0.0f);
  EXPECT_EQ(fixed, 0.0f);
  // The kit's own scale multiplies the deltas passed in: 0.5 * 0.5 = 0.25 for Late and 0.02 * 0.5
  // = 0.01 for Fixed.
  DOTween::timeScale = 0.5f;
  TweenManager::Update(UpdateType::Late, 0.5f, 0.5f);
  TweenManager::Update(UpdateType::Fixed, 0.02f, 0.02f);
  EXPECT_FLOAT_EQ(late, 0.25f);
  EXPECT_FLOAT_EQ(fixed, 0.01f);
}

// One loop setup for a 1 s tween from 0 to 10, with the state after the given time. Times are
// multiples of the 0.25 s frame; loops of -1 runs without end.
struct LoopCase {
  const char* name;
  LoopType type;
  int loops;
  float time;
  float expected;
  int stepCompletes;
  bool complete;
};

TEST_F(TweenClock, LoopsByType) {
  // Yoyo at 1.25 s is a quarter into the way back, 10 - 2.5 = 7.5. Incremental starts each loop
  // where the last one ended, so 1.5 s gives 10 + 5 = 15 and three loops end at 30.
  const LoopCase cases[] = {
      {"restart mid second loop", LoopType::Restart, 2, 1.25f, 2.5f, 1, false},
      {"restart ends at end", LoopType::Restart, 2, 2.5f, 10.0f, 2, true},
      {"yoyo backward loop mirrors", LoopType::Yoyo, 2, 1.25f, 7.5f, 1, false},
      {"yoyo even loops end at start", LoopType::Yoyo, 2, 2.0f, 0.0f, 2, true},
      {"yoyo third loop forward", LoopType::Yoyo, 3, 2.5f, 5.0f, 2, false},
      {"incremental adds the change", LoopType::Incremental, 3, 1.5f, 15.0f, 1, false},
      {"incremental end", LoopType::Incremental, 3, 3.0f, 30.0f, 3, true},
      {"endless restart", LoopType::Restart, -1, 10.25f, 2.5f, 10, false},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An endless or unfinished tween of the last case would go on writing x, and its callbacks
    // refer to locals that are gone.
    TweenManager::Reset();
    x = 0.0f;
    int steps = 0;
    bool completed = false;
    FloatTo(10.0f, 1.0f)
        .SetLoops(c.loops, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { completed = true; });
    // The small margin keeps rounding in t from adding a frame; 1.25 s makes five frames.
    for (float t = 0.0f; t < c.time - 1e-4f; t += 0.25f) Frame(0.25f);
    EXPECT_NEAR(x, c.expected, 1e-4f);
    EXPECT_EQ(steps, c.stepCompletes);
    EXPECT_EQ(completed, c.complete);
  }
}

TEST_F(TweenClock, ThrowingCallbackIsLoggedAndTheTweenCarriesOn) {
  LogCapture log;
  bool killed = false;
  FloatTo(1.0f, 0.5f).OnUpdate([] { throw std::runtime_error("boom"); }).OnKill([&] { killed = true; });
  Frame(0.25f);
  Frame(0.25f);
  EXPECT_EQ(x, 1.0f);
  EXPECT_TRUE(killed);
  // Each of the two frames throws once. The second also ends the tween, so its value is written
  // and OnKill runs despite the throw.
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("boom"));
}

TEST_F(TweenClock, PausePlayGotoRewindRestartAndAutoKillOff) {
  int completes = 0;
  // Without SetAutoKill(false) the tween would be removed on completion, and Rewind and Restart
  // below would have nothing to act on.
  Tween t = FloatTo(10.0f, 1.0f).SetAutoKill(false).OnComplete([&] { ++completes; });
  Frame(0.25f);
  t.Pause();
  Frame(0.5f);
  EXPECT_FLOAT_EQ(x, 2.5f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Frame(0.25f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  // Moves to 0.9 s and writes 9 at once; with true it keeps playing, so the next frame completes
  // it.
  t.Goto(0.9f, true);
  EXPECT_FLOAT_EQ(x, 9.0f);
  Frame(0.5f);
  EXPECT_EQ(x, 10.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t.IsActive());  // stays, completed and paused
  EXPECT_TRUE(t.IsComplete());
  t.Rewind();
  // Rewind writes the start value itself, with no update in between.
  EXPECT_EQ(x, 0.0f);
  t.Restart();
  Frame(0.5f);
  EXPECT_FLOAT_EQ(x, 5.0f);
  EXPECT_FLOAT_EQ(t.Elapsed(), 0.5f);
  EXPECT_FLOAT_EQ(t.Duration(), 1.0f);
}

TEST_F(TweenClock, RelativeFromAndIntegers) {
  x = 3.0f;
  FloatTo(2.0f, 1.0f).SetRelative();
  Frame(1.0f);
  // The end is taken relative to the start, 3 + 2 = 5. That value is also where the next tween
  // finds x.
  EXPECT_EQ(x, 5.0f);

  FloatTo(-5.0f, 1.0f).From();
  Frame(0.5f);
  EXPECT_FLOAT_EQ(x, 0.0f);  // halfway from -5 to the value at start-up, 5

  int n = 0;
  DOTween::To([&] { return n; }, [&](int v) { n = v; }, 3, 1.0f).SetEase(Ease::Linear);
  Frame(0.5f);
  EXPECT_EQ(n, 2);  // 1.5 rounds half to even
}

TEST_F(TweenClock, VectorAndColourTweensAndVirtualFloat) {
  Vector3 v(0.0f, 0.0f, 0.0f);
  Color c(0.0f, 0.0f, 0.0f, 1.0f);
  float virtualValue = -1.0f;
  DOTween::To([&] { return v; }, [&](Vector3 n) { v = n; }, Vector3(2.0f, 4.0f, 6.0f), 1.0f).SetEase(Ease::Linear);
  DOTween::To([&] { return c; }, [&](Color n) { c = n; }, Color(1.0f, 1.0f, 1.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  // Has no getter: the start is given, and values go just to the callback.
  DOVirtual::Float(10.0f, 20.0f, 1.0f, [&](float f) { virtualValue = f; }).SetEase(Ease::Linear);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(v.y, 2.0f);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  EXPECT_FLOAT_EQ(virtualValue, 15.0f);
}

// start + (end - start) x 1 misses the end by a float step in about one case in ten; a finished tween
// writes its end value as it is, for every value kind and every way of finishing.
TEST_F(TweenClock, FinishedTweenWritesExactlyItsEndValue) {
  int offByRounding = 0;
  for (int k = 0; k < 200; ++k) {
    // Start and end vary in size and sign, so the float sum is often inexact; offByRounding counts
    // the scalar cases where the plain formula misses b.
    const float a = 0.37f + 0.731f * static_cast<float>(k), b = -0.013f + 1.913f * static_cast<float>(k % 17) - 3.1f;
    if (a + (b - a) * 1.0f != b) ++offByRounding;
    SCOPED_TRACE("case " + std::to_string(k));
    float f = a;
    Vector3 v(a, b, a * 0.5f);
    Color c(a / 200.0f, 0.3f, 0.7f, 1.0f);
    Quaternion q = Quaternion::Euler(a, b, 10.0f);
    const Vector3 vEnd(b, a, b * 0.25f);
    const Color cEnd(b / 50.0f, 0.11f, 0.93f, 0.17f);
    const Quaternion qEnd = Quaternion::Euler(b, a * 0.5f, -20.0f);
    // Rotates through a straight ease, a curved one and one with overshoot, so the exact end does
    // not hang on the ease.
    const Ease ease = k % 3 == 0 ? Ease::Linear : (k % 3 == 1 ? Ease::OutQuad : Ease::InBack);
    DOTween::To([&] { return f; }, [&](float n) { f = n; }, b, 0.3f).SetEase(ease, 3.3f);
    DOTween::To([&] { return v; }, [&](Vector3 n) { v = n; }, vEnd, 0.3f).SetEase(ease, 3.3f);
    DOTween::To([&] { return c; }, [&](Color n) { c = n; }, cEnd, 0.3f).SetEase(ease, 3.3f);
    DOTween::To([&] { return q; }, [&](Quaternion n) { q = n; }, qEnd, 0.3f).SetEase(ease, 3.3f);
    Frame(0.1f);
    // 0.35 s in total takes all four tweens past their 0.3 s.
    Frame(0.25f);
    ASSERT_EQ(f, b);
    ASSERT_EQ(v, vEnd);
    ASSERT_EQ(c, cEnd);
    // Compared part by part and exactly: a nearby rotation, or the same one with opposite signs,
    // would fail.
    ASSERT_TRUE(q.x == qEnd.x && q.y == qEnd.y && q.z == qEnd.z && q.w == qEnd.w);

    // Complete, Kill(true), a sequence child and a yoyo back to its start.
    float g = a, h = a, y = a;
    // Completes before any update has run, so start-up and the end value both happen inside this
    // call.
    DOTween::To([&] { return g; }, [&](float n) { g = n; }, b, 1.0f).Complete();
    Tween killed = DOTween::To([&] { return h; }, [&](float n) { h = n; }, b, 1.0f);
    Frame(0.2f);
    killed.Kill(true);
    Sequence s = DOTween::Sequence();
    float z = a;
    s.Append(DOTween::To([&] { return z; }, [&](float n) { z = n; }, b, 0.5f));
    DOTween::To([&] { return y; }, [&](float n) { y = n; }, b, 0.5f).SetLoops(2, LoopType::Yoyo);
    // 1.2 s covers the 0.5 s child and both yoyo loops of 0.5 s. The tweens must be over by the
    // end of the body, because their lambdas refer to its locals.
    for (int i = 0; i < 3; ++i) Frame(0.4f);
    ASSERT_EQ(g, b);
    ASSERT_EQ(h, b);
    ASSERT_EQ(z, b);
    ASSERT_EQ(y, a);
  }
  // If no case missed its end by the plain formula, the exact comparisons above would prove
  // little.
  EXPECT_GT(offByRounding, 0);  // the cases do reach the rounding
}

TEST_F(TweenClock, KillById) {
  FloatTo(1.0f, 1.0f).SetId("panel");
  FloatTo(1.0f, 1.0f).SetId(7);
  // Ids may be strings or integers, and each kill takes just the matching tween; an id nobody uses
  // returns 0.
  EXPECT_EQ(DOTween::Kill("panel"), 1);
  EXPECT_EQ(DOTween::Kill(7), 1);
  EXPECT_EQ(DOTween::Kill(8), 0);
}

}  // namespace
}  // namespace engine::tween
