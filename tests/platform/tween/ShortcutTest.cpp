/*
 * Tests the transform shortcuts and delayed calls inside a running engine, where the frame loop
 * drives the tweens. Install connects the kit to the engine before start; after that StepFrame
 * advances one frame by a given delta, while Step and StepSeconds run longer stretches. The tests
 * cover which clock a tween follows, how a target or owner ends it, and the path each rotation
 * mode takes. Most use linear easing, so a value is start plus change times elapsed fraction.
 */
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "engine/DOTween.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine::tween {
namespace {

class TweenLoop : public test::EngineFixture {
protected:
  void BeforeStart() override { Install(engine()); }
  Transform& MakeTransform(const char* name) { return Spawn(name)->transform(); }
};

TEST_F(TweenLoop, NormalTweensRunInTheFrameWithItsFullDelta) {
  Transform& t = MakeTransform("Mover");
  DOMove(t, Vector3(6.0f, 0.0f, 0.0f), 1.0f).SetEase(Ease::Linear);
  // Creating the tween writes nothing; the first frame does, with its whole delta: 6 * 0.25 = 1.5.
  EXPECT_EQ(t.position().x, 0.0f);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(t.position().x, 1.5f);
}

TEST_F(TweenLoop, InstallTwiceForOneEngineDoesNotDoubleTheUpdates) {
  // Repeats the call already made in BeforeStart. Two updates per frame would put x at 0.5 instead
  // of 0.25.
  Install(engine());
  Transform& t = MakeTransform("Mover");
  DOMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  EXPECT_FLOAT_EQ(t.position().x, 0.25f);
}

TEST_F(TweenLoop, IndependentTweensAndDelayedCallsRunWhilePaused) {
  Transform& scaled = MakeTransform("Scaled");
  Transform& free = MakeTransform("Free");
  DOScale(scaled, 2.0f, 0.5f);
  DOScale(free, 2.0f, 0.5f).SetUpdate(true);
  bool called = false;
  // Delayed calls ignore the time scale by default, so 0.4 s of real time is enough for the 0.2 s
  // delay.
  DOVirtual::DelayedCall(0.2f, [&] { called = true; });
  SetTimeScale(0.0f);
  StepFrame(0.1);  // the new time scale applies from this frame on
  StepFrame(0.3);
  EXPECT_EQ(scaled.localScale().x, 1.0f);
  // This tween has the default ease, so the test asks just whether it moved.
  EXPECT_FALSE(free.localScale().x == 1.0f);
  EXPECT_TRUE(called);
}

TEST_F(TweenLoop, FixedTweensAdvanceByTheFixedStep) {
  Transform& t = MakeTransform("Body");
  DOLocalMoveZ(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(UpdateType::Fixed);
  const float step = Time::fixedDeltaTime();
  // One and a half fixed steps of frame time hold a single whole step, so z moves by 10 * step and
  // not by the frame's delta.
  StepFrame(static_cast<double>(step) * 1.5);
  EXPECT_NEAR(t.localPosition().z, 10.0f * step, 1e-5f);
}

TEST_F(TweenLoop, SingleAxisShortcutKeepsOtherAxesWrittenMeanwhile) {
  Transform& t = MakeTransform("Axis");
  DOLocalMoveY(t, 4.0f, 1.0f).SetEase(Ease::Linear);
  StepFrame(0.25);
  // Passes the current y through and changes x and z, so a tween that wrote back a whole stored
  // vector would undo the change.
  t.set_localPosition(Vector3(3.0f, t.localPosition().y, -2.0f));
  StepFrame(0.25);
  EXPECT_EQ(t.localPosition().x, 3.0f);
  EXPECT_EQ(t.localPosition().z, -2.0f);
  EXPECT_FLOAT_EQ(t.localPosition().y, 2.0f);
}

TEST_F(TweenLoop, KillByTargetIdentityReachesSequencesAndFiresNothing) {
  Ref<GameObject> go = Spawn("Icon");
  Transform& t = go->transform();
  Transform& other = MakeTransform("Other");
  bool completed = false;
  DOScale(t, 2.0f, 1.0f).OnComplete([&] { completed = true; });
  Sequence s = DOTween::Sequence();
  s.Append(DOMoveX(t, 1.0f, 1.0f));
  Tween untouched = DOMoveX(other, 1.0f, 1.0f);
  Tween byTo = DOTween::To([] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);  // no target
  EXPECT_EQ(DOKill(*go), 0);  // the game object is not the target
  // Counts the scale tween and the sequence: killing by the target of a child ends the whole
  // sequence, and the two together count once.
  EXPECT_EQ(DOKill(t), 2);
  EXPECT_FALSE(s.IsActive());
  EXPECT_TRUE(untouched.IsActive());
  EXPECT_TRUE(byTo.IsActive());
  Step(120);
  EXPECT_FALSE(completed);
  EXPECT_EQ(t.localScale().x, 1.0f);
  // The tween on the other transform has run to its end during the steps, so nothing is left on
  // it.
  EXPECT_TRUE(DOTween::IsTweening(other) == false);
}

TEST_F(TweenLoop, DestroyedTargetEndsItsTweenSilently) {
  Ref<GameObject> go = Spawn("Doomed");
  bool completed = false;
  Tween t = DOMoveY(go->transform(), 5.0f, 0.5f).OnComplete([&] { completed = true; });
  // This tween has no target, so the link alone ties its life to the game object.
  Tween linked = DOTween::To([] { return 0.0f; }, [](float) {}, 1.0f, 0.5f).SetLink(go);
  Step();
  Object::Destroy(go);
  Step();
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(linked.IsActive());
  Step(60);
  EXPECT_FALSE(completed);
}

TEST_F(TweenLoop, OwnerCallbackSkippedOnceOwnerIsGone) {
  int calls = 0;
  struct Counter : Object {
    int* calls = nullptr;
    void Hit() { ++*calls; }
  };
  Ref<Counter> counter = Object::New<Counter>();
  counter->calls = &calls;
  DOVirtual::DelayedCall(0.0f, counter.get(), &Counter::Hit);
  Object::DestroyImmediate(counter);
  // Both calls raise the same counter. This one has no owner and must run, which shows that
  // zero-delay calls do fire and that the first was skipped.
  DOVirtual::DelayedCall(0.0f, [&] { ++calls; });
  Step();
  EXPECT_EQ(calls, 1);
}

// One rotation tween of 1 s, sampled at a single moment. The expected angles are compared as a
// rotation, not number by number.
struct RotationCase {
  const char* name;
  RotateMode mode;
  Vector3 startEuler;
  Vector3 end;
  float at;  // fraction of the duration
  Vector3 expectedEuler;
};

TEST_F(TweenLoop, RotateModes) {
  // Fast turns 20 degrees from 350 to 10 and is at 0 halfway; FastBeyond360 turns -340 and is at
  // 350 - 170 = 180. The add modes keep full turns: a quarter of 720 is 180.
  const RotationCase cases[] = {
      {"fast takes the short way through 0", RotateMode::Fast, {0, 0, 350}, {0, 0, 10}, 0.5f, {0, 0, 0}},
      {"beyond 360 keeps the long way", RotateMode::FastBeyond360, {0, 0, 350}, {0, 0, 10}, 0.5f, {0, 0, 180}},
      {"local axis add of 720 about z", RotateMode::LocalAxisAdd, {0, 0, 0}, {0, 0, 720}, 0.25f, {0, 0, 180}},
      {"local axis add of 720 ends where it began", RotateMode::LocalAxisAdd, {0, 0, 0}, {0, 0, 720}, 1.0f,
       {0, 0, 0}},
      {"world axis add of 359 about y", RotateMode::WorldAxisAdd, {0, 0, 0}, {0, 359, 0}, 0.5f, {0, 179.5f, 0}},
      {"world axis add of 359 ends at 359", RotateMode::WorldAxisAdd, {0, 0, 0}, {0, 359, 0}, 1.0f, {0, 359, 0}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    Transform& t = MakeTransform(c.name);
    t.set_localRotation(Quaternion::Euler(c.startEuler));
    DOLocalRotate(t, c.end, 1.0f, c.mode).SetEase(Ease::Linear);
    // The duration is 1 s, so the fraction is also the time in seconds.
    StepSeconds(c.at);
    const Quaternion expected = Quaternion::Euler(c.expectedEuler);
    // q and -q are the same rotation, hence the absolute value. A dot product above 0.99999 allows
    // about half a degree of difference.
    EXPECT_GT(std::abs(Quaternion::Dot(t.localRotation(), expected)), 0.99999f)
        << "euler " << t.localEulerAngles().x << " " << t.localEulerAngles().y << " " << t.localEulerAngles().z;
  }
}

TEST_F(TweenLoop, WorldRotationAndQuaternionShortcuts) {
  Ref<GameObject> parent = Spawn("Parent");
  parent->transform().set_rotation(Quaternion::Euler(0, 90, 0));
  Ref<GameObject> child = Spawn("Child", Ref<Transform>(&parent->transform()));
  DORotate(child->transform(), Vector3(0, 180, 0), 1.0f).SetEase(Ease::Linear);
  // Turns the parent to where it already is, so it stays at 90 degrees. The child then needs a
  // local 90 to face 180 in the world; writing 180 as a local angle would give 270.
  DOLocalRotateQuaternion(parent->transform(), Quaternion::Euler(0, 90, 0), 1.0f);
  StepSeconds(1.1);
  EXPECT_NEAR(child->transform().eulerAngles().y, 180.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::tween
