/*
 * Checks how a stick direction becomes a trick number and how that trick then runs on the rider's
 * animator. The table test calls the lookups alone; the others put the full bike in the air, set a
 * stick angle, step frames and compare the trick queue, the animator's parameters, the scorer and
 * the run state. Since events in the clips end the tricks, frames have to be stepped before an end
 * can be seen. The later tests start routines or dirty the state and check that a reset leaves
 * nothing behind.
 */
#include "TrickFixture.h"

#include "engine/AnimationClip.h"

namespace {

namespace rider = texts::rider;

TEST(TrickAnimatorTables, StickSectorsAndAnimationIndexes) {
  struct Sector {
    float angle;
    int normal, armed;
  };
  // The circle is cut into eight sectors of 45 degrees, probed at their edges. The edge at 22.5
  // still belongs to the sector below it while 67.5 already belongs to the one above, so 22.6 is
  // the row that reaches trick 14. The first sector wraps around zero: 337.5, -1 and 0 give trick
  // 1.
  for (Sector c : {Sector{0.0f, 1, 42}, Sector{22.5f, 1, 42}, Sector{22.6f, 14, 47}, Sector{67.5f, 3, 41},
                   Sector{112.5f, 7, 15}, Sector{157.5f, 2, 9}, Sector{202.5f, 10, 16}, Sector{247.5f, 4, 12},
                   Sector{292.5f, 5, 13}, Sector{337.4f, 5, 13}, Sector{337.5f, 1, 42}, Sector{-1.0f, 1, 42}}) {
    EXPECT_EQ(TrickAnimator::SectorTrickB(c.angle), c.normal) << c.angle;
    EXPECT_EQ(TrickAnimator::SectorTrickA(c.angle), c.armed) << c.angle;
  }
  struct Index {
    int id, index;
  };
  // Numbers without an index of their own fall back to 1, whether they lie below, inside or above
  // the range: -3, 6 and 49 all give 1.
  for (Index c : {Index{1, 1}, Index{16, 16}, Index{29, 8}, Index{30, 6}, Index{41, 17}, Index{42, 18}, Index{47, 19},
                  Index{6, 1}, Index{39, 1}, Index{0, 1}, Index{-3, 1}, Index{49, 1}})
    EXPECT_EQ(TrickAnimator::AnimationIndexOf(c.id), c.index) << c.id;
}

// The shipped rider rig and clips in the air: stick tricks are queued, started on the rider's animator and
// ended by the events of their clips.
class TrickAnimatorTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    physics->isHeld = true;
    // Off, so that the component's own update cannot overwrite the angle a test sets.
    input->set_enabled(false);
    rider->StartRiding();
    Step(2);
    Airborne();
    StepSeconds(0.3);  // riding, then the air state after its 0.1 s transition
    ASSERT_TRUE(InState("Air"));
  }
  bool InState(std::string_view name) const { return riderAnimator->GetCurrentAnimatorStateInfo(0).IsName(name); }
  void Stick(float angle) {
    input->trickAngle = angle;
    trickAnimator->OnStickPressed();
  }
  void Release() { trickAnimator->OnStickReleased(); }
  // Frames until the rider is free again, at most the given seconds.
  double SecondsUntilFree(double limit) {
    // A trick that does not end makes this return about the limit and not fail, so callers check
    // IsTrickAnimating themselves. A rider who is already free gives 0.
    double t = 0.0;
    while (state->IsTrickAnimating && t < limit) {
      Step(1);
      t += frameDt;
    }
    return t;
  }
  static float ClipLength(const char* clip) {
    return engine::LoadAsset<engine::AnimationClip>(std::string("assets/rider/") + clip)->length();
  }
};

TEST_F(TrickAnimatorTest, AStickTrickPlaysItsClipAndEndsByTheClipsEvent) {
  Stick(90.0f);  // down: trick 3
  Release();
  Step(1);
  EXPECT_TRUE(state->IsTrickAnimating);
  EXPECT_TRUE(state->IsTrickUnfinished);
  EXPECT_EQ(riderAnimator->GetInteger(rider::kTrickIndex), 3);
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{3});
  // The parameters above are set in the frame the trick starts; the animator needs some frames
  // more before it stands in the clip's state.
  Step(3);
  EXPECT_TRUE(InState("Trick03"));
  // Frozen, the clip stands still and so does the trick: no timer in code ends it.
  riderAnimator->speed = 0.0f;
  StepSeconds(2.0);
  EXPECT_TRUE(state->IsTrickAnimating);
  riderAnimator->speed = 1.0f;
  const double t = SecondsUntilFree(2.0);
  EXPECT_FALSE(state->IsTrickAnimating) << "the clip's finish event";
  // The clip had already played for a few frames before the freeze, so the time left is slightly
  // shorter than its full length. The tolerance of 0.1 s, six frames, covers that.
  EXPECT_NEAR(t, ClipLength("Trick03"), 0.1);
  Step(1);
  EXPECT_EQ(riderAnimator->GetInteger(rider::kTrickIndex), 0) << "cleared in the next free frame, the trigger guard off";
  const float timed = scorer->trickTimes[3];
  StepSeconds(0.3);
  EXPECT_EQ(scorer->trickTimes[3], timed) << "the finish event ended the trick's timing";
}

TEST_F(TrickAnimatorTest, QueuedTricksStartOneAfterAnotherAndALandingDropsTheRest) {
  Stick(90.0f);
  Release();
  Stick(180.0f);  // left: trick 2
  Release();
  Stick(270.0f);  // up: trick 4
  Release();
  Step(1);
  // Trick 3 has left the queue because it started in this frame; the two later presses wait in the
  // order they were made.
  EXPECT_EQ(trickAnimator->trickQueue, (std::vector<int>{2, 4}));
  SecondsUntilFree(2.0);
  Step(1);
  EXPECT_EQ(scorer->current.tricks(), (std::vector<int>{3, 2})) << "the next one starts after the first one's end";
  EXPECT_TRUE(state->IsTrickAnimating);
  // Trick 2 is running here and trick 4 is still queued. The landing must crash the rider for the
  // first and discard the second.
  Land();
  Step(1);
  EXPECT_TRUE(state->IsCrashed) << "landed in the middle of a trick";
  EXPECT_TRUE(trickAnimator->trickQueue.empty()) << "the landing empties the queue";
  EXPECT_EQ(riderAnimator->GetInteger(rider::kTrickIndex), 2) << "the crashed rider keeps the trick's parameters";
}

TEST_F(TrickAnimatorTest, HoldingTheStickRaisesTheTrickByTheClipsLevelUpEvents) {
  Stick(0.0f);  // right: trick 1, which has levels
  Step(1);
  ASSERT_EQ(scorer->current.tricks(), std::vector<int>{1});
  // Long enough for the base clip and two rounds of the level clip. The extra 0.05 s lies close to
  // an event, so either of the two raised numbers is accepted.
  StepSeconds(ClipLength("Trick01") + 2.0 * ClipLength("Trick01Level1") + 0.05);
  const int raised = scorer->current.tricks().back();
  EXPECT_TRUE(raised == 18 || raised == 19) << raised;
  // Raising replaces the number in the combo's list and takes the count away from trick 1, so one
  // held trick is not scored as two.
  EXPECT_EQ(scorer->trickCounts[1], 0);
  Release();
  SecondsUntilFree(3.0);
  EXPECT_FALSE(state->IsTrickAnimating);
  EXPECT_EQ(scorer->current.tricks().size(), 1u) << "one trick, raised in place";
}

TEST_F(TrickAnimatorTest, TheContactPointsRoutineRunsOnceAndStopsAtTheReset) {
  bridge->StartContactPoints();
  bridge->StartContactPoints();
  StepSeconds(1.0);
  // The rate is 2000 points a second. Two routines side by side would give about 4000 here, far
  // outside the tolerance of 80, which is 0.04 s of points.
  EXPECT_NEAR(static_cast<float>(scorer->comboPoints), 2000.0f, 80.0f) << "a second event does not double the rate";
  EXPECT_GT(bridge->routineTime, 0.9f);
  bridge->ResetBridge();
  EXPECT_EQ(bridge->routineTime, 0.0f);
  const int points = scorer->comboPoints;
  StepSeconds(0.5);
  EXPECT_EQ(scorer->comboPoints, points) << "no points after the reset";
  // A crash found by the crash check stops it too.
  bridge->StartContactPoints();
  StepSeconds(0.2);
  detector->ForceCrash();
  bridge->OnCrashCheck();
  EXPECT_EQ(bridge->routineTime, 0.0f);
  const int atCrash = scorer->comboPoints;
  StepSeconds(0.3);
  EXPECT_EQ(scorer->comboPoints, atCrash);
}

TEST_F(TrickAnimatorTest, ADelayedTrickFlagDoesNotOutliveTheReset) {
  rider->StartCoroutine("DelayedFlagRoutine");
  StepSeconds(0.1);
  hub->ResetRun();
  // Runs well past the 0.4 s at which the routine would have set the flag, had the reset not
  // stopped it.
  StepSeconds(0.5);
  EXPECT_FALSE(state->IsTrickAnimating);
  // Without a reset it sets the flag after 0.4 s of real time.
  SetTimeScale(0.25f);
  rider->StartCoroutine("DelayedFlagRoutine");
  StepSeconds(0.35);
  EXPECT_FALSE(state->IsTrickAnimating);
  // Now 0.45 s of real time have passed, but just 0.11 s of scaled time. A routine waiting on
  // scaled time would still leave the flag false.
  StepSeconds(0.1);
  SetTimeScale(1.0f);
  EXPECT_TRUE(state->IsTrickAnimating);
}

TEST_F(TrickAnimatorTest, TheResetsLeaveTheAnimatorAsAFreshLoadHasIt) {
  Stick(0.0f);
  Step(4);
  ASSERT_TRUE(state->IsTrickAnimating);
  // The queue's reset and the rider's reset each cover their own part; the crash between them
  // gives the second one something to undo.
  trickAnimator->ResetTricks();
  EXPECT_FALSE(riderAnimator->GetBool(rider::kTrickTrigger));
  EXPECT_EQ(riderAnimator->GetInteger(rider::kTrickIndex), 0);
  EXPECT_EQ(riderAnimator->GetFloat(rider::kTrickSpeed), 1.0f);
  EXPECT_TRUE(riderAnimator->GetBool(rider::kIdle));
  EXPECT_FALSE(trickAnimator->requested);
  EXPECT_FALSE(trickAnimator->triggerGuard);
  rider->OnObstacleCrash();
  rider->ResetAnimator();
  EXPECT_FALSE(riderAnimator->GetBool(rider::kRiding));
  EXPECT_FALSE(riderAnimator->GetBool(rider::kAirborne));
  EXPECT_EQ(riderAnimator->GetFloat(rider::kSway), 0.5f);
  EXPECT_EQ(riderAnimator->GetInteger(rider::kLandingVariant), 99);
  EXPECT_FALSE(rider->obstacleHit);
  EXPECT_EQ(rider->wheelAngle, 0.0f);
  EXPECT_FALSE(state->IsLandingBlocked);
  // Every parameter is back at the controller asset's default, but blend A (the reset writes 0, the next
  // running frame 0.5) and trick speed (written 1 by the queue's reset, later in the run reset).
  for (const auto& p : riderAnimator->runtimeAnimatorController->parameters) {
    if (p.name == rider::kBlendA || p.name == rider::kTrickSpeed) continue;
    switch (p.type) {
      case engine::AnimatorControllerParameterType::Bool:
        EXPECT_EQ(riderAnimator->GetBool(p.name), p.defaultBool) << p.name;
        break;
      case engine::AnimatorControllerParameterType::Int:
        EXPECT_EQ(riderAnimator->GetInteger(p.name), p.defaultInt) << p.name;
        break;
      case engine::AnimatorControllerParameterType::Float:
        EXPECT_EQ(riderAnimator->GetFloat(p.name), p.defaultFloat) << p.name;
        break;
      default:
        break;
    }
  }
  Step(1);
  EXPECT_TRUE(InState(rider::kIdleState));
}

}  // namespace
