/*
 * Tests how a sequence lays children, intervals and callbacks on one timeline and plays them as a
 * single tween. Append, Join, Insert and Prepend fix the positions; TweenManager::Update then
 * moves the sequence, which moves its children. Each test builds the sequence first and then steps
 * the clock by hand, so positions are exact. TweenManager is global, so the fixture resets it
 * around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/DOTween.h"
#include "engine/Log.h"

namespace engine::tween {
namespace {

class SequenceClock : public ::testing::Test {
protected:
  void SetUp() override { TweenManager::Reset(); }
  void TearDown() override { TweenManager::Reset(); }
  static void Frame(float dt) { TweenManager::Update(UpdateType::Normal, dt, dt); }
  // The tween refers to v and does not copy it, so v must outlive the tween; the fixture's own
  // floats do.
  static Tween Linear(float& v, float end, float duration) {
    return DOTween::To([&v] { return v; }, [&v](float n) { v = n; }, end, duration).SetEase(Ease::Linear);
  }
  float a = 0.0f, b = 0.0f, c = 0.0f;
  std::string calls;
};

TEST_F(SequenceClock, TimelineWithAppendJoinInsertIntervalAndCallbacks) {
  Sequence s = DOTween::Sequence();
  s.Append(Linear(a, 10.0f, 1.0f))
      .Join(Linear(b, 10.0f, 0.5f))
      .AppendInterval(0.5f)
      .AppendCallback([&] { calls += "end;"; })
      .Insert(0.0f, Linear(c, 4.0f, 2.0f))
      .InsertCallback(0.75f, [&] { calls += "mid;"; });
  // The appended second and the 0.5 s interval reach 1.5 s, where "end;" is placed; c, inserted at
  // 0 for 2 s, then stretches the total to 2.
  EXPECT_FLOAT_EQ(s.Duration(), 2.0f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(a, 5.0f);
  EXPECT_FLOAT_EQ(b, 10.0f);
  EXPECT_FLOAT_EQ(c, 1.0f);
  EXPECT_EQ(calls, "");
  Frame(0.5f);
  EXPECT_EQ(calls, "mid;");
  EXPECT_EQ(a, 10.0f);
  Frame(1.0f);
  EXPECT_EQ(calls, "mid;end;");
  EXPECT_EQ(c, 4.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceClock, ChildCapturesItsStartWhenReached) {
  Sequence s = DOTween::Sequence();
  s.AppendInterval(1.0f).Append(Linear(a, 10.0f, 1.0f));
  Frame(0.5f);
  a = 6.0f;
  Frame(1.0f);
  // The child starts at 1 s and captures 6, not the 0 from creation; half a second later it is at
  // 6 + 4 * 0.5 = 8.
  EXPECT_FLOAT_EQ(a, 8.0f);
}

TEST_F(SequenceClock, PrependShiftsTheTimeline) {
  Sequence s = DOTween::Sequence();
  // Each prepend pushes what is already there: the interval fills 0 to 1, b 1 to 2 and a 2 to 3.
  s.Append(Linear(a, 10.0f, 1.0f)).Prepend(Linear(b, 10.0f, 1.0f)).PrependInterval(1.0f);
  EXPECT_FLOAT_EQ(s.Duration(), 3.0f);
  Frame(1.5f);
  EXPECT_FLOAT_EQ(b, 5.0f);
  EXPECT_EQ(a, 0.0f);
  Frame(1.0f);
  EXPECT_FLOAT_EQ(a, 5.0f);
}

TEST_F(SequenceClock, PausedAndResumedKeepsPositionAndRestartLoopsReplayFromCapturedStarts) {
  a = 1.0f;
  int steps = 0;
  Sequence s = DOTween::Sequence();
  s.Append(Linear(a, 5.0f, 1.0f)).AppendCallback([&] { calls += "x"; });
  s.SetLoops(-1, LoopType::Restart).SetUpdate(true).OnStepComplete([&] { ++steps; });
  s.Pause();
  Frame(0.5f);
  EXPECT_EQ(a, 1.0f);
  s.Play();
  Frame(0.5f);
  EXPECT_FLOAT_EQ(a, 3.0f);
  Frame(0.75f);
  // 1.25 s in, the second loop is a quarter done: 1 + 4 * 0.25 = 2. Capturing the start anew would
  // have kept a at 5.
  EXPECT_FLOAT_EQ(a, 2.0f);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(calls, "x");
  Frame(1.0f);
  EXPECT_FLOAT_EQ(a, 2.0f);
  EXPECT_EQ(calls, "xx");
  EXPECT_TRUE(s.IsActive());
}

TEST_F(SequenceClock, YoyoPlaysChildrenBackward) {
  Sequence s = DOTween::Sequence();
  s.Append(Linear(a, 10.0f, 1.0f)).Append(Linear(b, 10.0f, 1.0f)).SetLoops(2, LoopType::Yoyo);
  Frame(1.5f);
  EXPECT_FLOAT_EQ(b, 5.0f);
  Frame(1.5f);  // 1 s into the backward loop: b back at its start, a still at its end
  EXPECT_EQ(b, 0.0f);
  EXPECT_FLOAT_EQ(a, 10.0f);
  Frame(1.0f);
  EXPECT_EQ(a, 0.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceClock, RefusedChildrenAndChildSettingsIgnored) {
  LogCapture log;
  Sequence s = DOTween::Sequence();
  Tween delayed = Linear(a, 1.0f, 1.0f).SetDelay(0.5f);
  s.Append(delayed);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "delay"));
  // A refused child adds no length, which is why c below starts at 0 and is half done after one
  // frame.
  EXPECT_FLOAT_EQ(s.Duration(), 0.0f);
  Tween endless = Linear(b, 1.0f, 1.0f).SetLoops(-1);
  s.Append(endless);
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  // A child's update type is ignored: it follows the sequence.
  s.Append(Linear(c, 1.0f, 1.0f).SetUpdate(UpdateType::Late));
  Frame(0.5f);
  EXPECT_FLOAT_EQ(c, 0.5f);
}

TEST_F(SequenceClock, KillingAChildFromItsCallbackStopsOnlyThatChild) {
  Tween first = Linear(a, 10.0f, 1.0f);
  first.OnUpdate([&] { first.Kill(); });
  Sequence s = DOTween::Sequence();
  s.Append(first).Join(Linear(b, 10.0f, 1.0f));
  Frame(0.5f);
  Frame(0.25f);
  // The value is written before OnUpdate runs, so a keeps the 5 of its last frame.
  EXPECT_FLOAT_EQ(a, 5.0f);
  EXPECT_FLOAT_EQ(b, 7.5f);
}

TEST_F(SequenceClock, EmptySequenceCompletesAtFirstUpdate) {
  bool done = false;
  // The handle is dropped at once; the manager keeps the sequence running.
  DOTween::Sequence().AppendCallback([&] { calls += "cb"; }).OnComplete([&] { done = true; });
  Frame(0.016f);
  EXPECT_EQ(calls, "cb");
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace engine::tween
