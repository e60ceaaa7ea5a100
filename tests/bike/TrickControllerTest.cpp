/*
 * Checks the tricks done with the sticks on the ground, and the steering, speed and balance steps
 * beneath them. Tests write stick results, run state and velocity directly, then either step
 * frames, so that the delayed routines run, or call one step and compare it with a hand-computed
 * number. Manuals and ground tricks follow a common path: a request starts them, letting go begins
 * a delayed stop, and the stop banks the score. The ledge tests place the bike over gaps and read
 * the probe state after each fixed step. Most tables reuse one bike, so each row sets every input
 * it depends on.
 */
#include "TrickFixture.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// The input component stands still: each test sets the sticks' results itself.
class TrickControllerTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    physics->isHeld = true;
    input->set_enabled(false);
    input->leftHoldTime = input->rightHoldTime = 0.0f;
  }
  void BothSticks(bool pressed) { input->leftPressed = input->rightPressed = pressed; }
  // Leaves a manual running on the held sticks alone. A failed assertion here ends this helper and
  // not the calling test, which would go on without a manual.
  void StartManual() {
    input->manualRequested = true;
    BothSticks(true);
    Step(1);
    ASSERT_TRUE(state->IsManualHeld);
    input->manualRequested = false;  // where the sticks point no longer matters
  }
};

TEST_F(TrickControllerTest, AManualHoldsWhileBothSticksStayAndBanksItsTimeAFifthOfASecondAfterOneLetsGo) {
  StartManual();
  EXPECT_EQ(state->ManualType, 1);
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{trick::kManual});
  StepSeconds(1.0);
  ASSERT_TRUE(state->IsManualHeld);
  // One stick is enough to end the manual. The stop is only pending at first, which gives the
  // player time to recover, and the trick's time keeps counting meanwhile.
  input->leftPressed = false;
  Step(1);
  EXPECT_TRUE(tricks->manualEndPending);
  StepSeconds(0.15);
  EXPECT_TRUE(state->IsManualHeld) << "the stop waits 0.2 s";
  // Points of a running manual are not in the score yet; they arrive in one sum when it ends.
  EXPECT_EQ(state->Score, 0);
  StepSeconds(0.1);
  EXPECT_FALSE(state->IsManualHeld);
  EXPECT_EQ(state->ManualType, 0);
  EXPECT_FALSE(tricks->manualEndPending);
  EXPECT_NEAR(scorer->trickTimes[trick::kManual], 1.2f, 0.05f) << "held 1 s, then the 0.2 s of the delayed stop";
  // Held for about 1.2 s, the manual is worth about 2400 points. The tolerance of 80 points equals
  // 0.04 s, a little over two frames.
  EXPECT_NEAR(static_cast<float>(state->Score), 2000.0f * scorer->trickTimes[trick::kManual], 80.0f)
      << "2000 points a second, banked at the end at multiplier 1";
  EXPECT_TRUE(scorer->current.tricks().empty());
}

TEST_F(TrickControllerTest, AManualContinuesWhenItsRequestReturnsInsideTheStopDelay) {
  StartManual();
  input->leftPressed = false;
  Step(1);
  ASSERT_TRUE(tricks->manualEndPending);
  StepSeconds(0.1);
  input->leftPressed = true;
  // The stick alone does not cancel the pending stop: the request for the same kind of manual has
  // to come back with it, as the nose manual further down shows.
  input->manualRequested = true;
  Step(1);
  EXPECT_FALSE(tricks->manualEndPending);
  input->manualRequested = false;
  // Together with the 0.1 s before the return this is far beyond the 0.2 s delay, so a stop that
  // was still counting would have ended the manual by now.
  StepSeconds(0.4);
  EXPECT_TRUE(state->IsManualHeld);
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{trick::kManual}) << "the same manual, not a second one";
  EXPECT_EQ(state->Score, 0);
  // A nose manual's return does not save a manual.
  input->leftPressed = false;
  Step(1);
  // Both sticks are held again, so the kind of the request is the one thing that differs from the
  // rescue above.
  input->leftPressed = true;
  input->noseManualRequested = true;
  Step(1);
  input->noseManualRequested = false;
  StepSeconds(0.3);
  EXPECT_FALSE(state->IsManualHeld) << "the pending stop ran out";
  EXPECT_GT(state->Score, 0);
}

TEST_F(TrickControllerTest, AManualStartsOnlyOnTheGroundWithTheRiderFree) {
  struct Case {
    const char* what;
    float vy;
    bool ready, animating, airborne, obstacle;
    int groundTrick;
  };
  // Each row breaks a single condition and leaves the others as a start needs them, so a manual
  // that starts points to the check that is gone.
  for (Case c : {Case{"rising at 7", 7.0f, true, false, false, false, 0},
                 Case{"rider not ready", 0.0f, false, false, false, false, 0},
                 Case{"a trick animates", 0.0f, true, true, false, false, 0},
                 Case{"airborne", 0.0f, true, false, true, false, 0},
                 Case{"obstacle crash", 0.0f, true, false, false, true, 0},
                 Case{"ground trick running", 0.0f, true, false, false, false, 7}}) {
    state->Velocity = Vector3(0.0f, c.vy, 0.0f);
    state->IsRiderReady = c.ready;
    state->IsTrickAnimating = c.animating;
    state->IsAirborne = c.airborne;
    state->IsObstacleCrashed = c.obstacle;
    state->CurrentTrickId = c.groundTrick;
    input->noseManualRequested = true;
    BothSticks(true);
    Step(1);
    EXPECT_FALSE(state->IsManualHeld) << c.what;
    EXPECT_TRUE(scorer->current.tricks().empty()) << c.what;
  }
  // A rise of 6.9 still allows the start while 7 refuses it. The request and the sticks are left
  // on from the last row, so this one step is enough.
  state->Velocity = Vector3(0.0f, 6.9f, 0.0f);
  state->IsRiderReady = true;
  state->IsTrickAnimating = state->IsAirborne = state->IsObstacleCrashed = false;
  state->CurrentTrickId = 0;
  Step(1);
  EXPECT_TRUE(state->IsManualHeld);
  EXPECT_EQ(state->ManualType, 2);
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{trick::kNoseManual});
}

TEST_F(TrickControllerTest, ATakeOffEndsTheManualUnbankedAndAnObstacleCrashBanksIt) {
  StartManual();
  StepSeconds(0.5);
  // The take-off ends the manual at once, without the 0.2 s delay, but leaves its points open in
  // the combo until the bike is down again.
  Airborne();
  EXPECT_FALSE(state->IsManualHeld);
  EXPECT_TRUE(state->ManualReleased);
  StepSeconds(0.5);  // past the 0.4 s release of the rider's manual pose, which blocks landings
  EXPECT_EQ(state->Score, 0) << "not banked in the air";
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{trick::kManual}) << "the combo stays open for the landing";
  Land();
  EXPECT_FALSE(state->ManualReleased);
  EXPECT_GT(state->Score, 0) << "the landing banks it";
  // The second manual adds to the same score, so its own points show only against this value.
  const int banked = state->Score;

  StartManual();
  StepSeconds(0.5);
  state->IsObstacleCrashed = true;
  // A single frame is checked: an obstacle crash must not wait for the delayed stop.
  Step(1);
  EXPECT_FALSE(state->IsManualHeld);
  EXPECT_GT(state->Score, banked) << "ended at once, with banking";
}

TEST_F(TrickControllerTest, QuickPressGroundTricksStartAfterAFractionOfASecondAndAreRefusedWhileOneRuns) {
  tricks->groundTricksUnlocked = true;
  input->leftPressed = true;
  SetTimeScale(0.25f);  // real time: the slow motion does not stretch the wait
  tricks->OnLeftQuickPress();
  // The press claims the ground trick at once, but the trick's number stays 0 until the wait is
  // over. The claim is what refuses the press on the other side two lines below.
  EXPECT_TRUE(state->IsGroundTrickActive);
  EXPECT_EQ(riderAnimator->GetBool(texts::rider::kManual), true) << "the rider's left trick animation";
  tricks->OnRightQuickPress();
  StepSeconds(0.25);
  EXPECT_EQ(state->CurrentTrickId, 0);
  // This brings the wait to 0.35 s of real time, after 0.25 s was still too early. In scaled time
  // only about 0.09 s have gone by, so a scaled wait would not be over.
  StepSeconds(0.1);
  SetTimeScale(1.0f);
  ASSERT_EQ(state->CurrentTrickId, trick::kLeftGroundTrick);
  EXPECT_TRUE(state->IsTrickAnimating);
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{trick::kGroundTrick}) << "scored as one trick, the pressed side refused";
  // While it animates neither side starts another.
  tricks->OnRightQuickPress();
  tricks->OnLeftQuickPress();
  StepSeconds(0.5);
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{trick::kGroundTrick});
  EXPECT_EQ(state->CurrentTrickId, trick::kLeftGroundTrick);
  // Letting go of its stick ends it 0.2 s later, banked.
  input->leftPressed = false;
  Step(1);
  StepSeconds(0.15);
  EXPECT_EQ(state->CurrentTrickId, trick::kLeftGroundTrick);
  StepSeconds(0.1);
  EXPECT_EQ(state->CurrentTrickId, 0);
  EXPECT_FALSE(state->IsTrickAnimating);
  EXPECT_GT(state->Score, 0);
  // The same side is refused until 0.3 s after its end routine began.
  input->leftPressed = true;
  tricks->OnLeftQuickPress();
  EXPECT_FALSE(state->IsGroundTrickActive);
  StepSeconds(0.15);
  tricks->OnLeftQuickPress();
  EXPECT_TRUE(state->IsGroundTrickActive);
}

TEST_F(TrickControllerTest, AGroundTrickIsDroppedWhenTheBikeTakesOffAndRefusedInTheAir) {
  tricks->groundTricksUnlocked = true;
  input->rightPressed = true;
  tricks->OnRightQuickPress();
  ASSERT_TRUE(state->IsGroundTrickActive);
  StepSeconds(0.1);
  Airborne();
  // With the 0.1 s before the take-off this is 0.5 s, longer than the wait of a ground trick, so
  // the trick has had its chance to start and was dropped.
  StepSeconds(0.4);
  EXPECT_FALSE(state->IsGroundTrickActive);
  EXPECT_EQ(state->CurrentTrickId, 0);
  EXPECT_TRUE(scorer->current.tricks().empty()) << "left the ground inside the wait: nothing scored";
  tricks->OnRightQuickPress();
  EXPECT_FALSE(state->IsGroundTrickActive) << "no quick press in the air";
  Land();
  // Locked abilities refuse it too.
  tricks->groundTricksUnlocked = false;
  // Lets any wait left from the earlier press run out, so that the refusal below comes from the
  // lock.
  StepSeconds(0.5);
  tricks->OnRightQuickPress();
  EXPECT_FALSE(state->IsGroundTrickActive);
}

// The steering step on its own, with the frame time of a fixed step (0.02 s) and a turn rate of 60.
TEST_F(TrickControllerTest, SteeringTurnsTheVelocityByLeanBikeAngleTrickAndTilt) {
  // The expected angles are worked out with this frame time; after a normal frame it would be 1/60
  // s and every row would be off.
  ASSERT_FLOAT_EQ(engine::Time::deltaTime(), 0.02f);
  struct Case {
    const char* what;
    float roll, lean;
    int trickId;
    bool otherStick;
    float boost, tilt, degrees;
  };
  // Degrees are input times 0.02 times a turn rate of 60 plus what the lean adds, where a roll of
  // 20 counts as 16. Tilt is weakened by the lean before it joins the input: 0.3 x (1 - 16 / 30) =
  // 0.14, so -1 becomes -0.86 and the turn is -0.86 x 0.02 x 76 = -1.31 degrees. A roll of 340 is
  // read as -20.
  for (Case c : {Case{"left stick, upright", 0.0f, -1.0f, 0, false, 0.0f, 0.0f, -1.2f},
                 Case{"right stick, leaned 20", 20.0f, 1.0f, 0, false, 0.0f, 0.0f, (16.0f + 60.0f) * 0.02f},
                 Case{"leaned the other way", 340.0f, -1.0f, 0, false, 0.0f, 0.0f, -(16.0f + 60.0f) * 0.02f},
                 Case{"tilt damped by the lean", 20.0f, -1.0f, 0, false, 0.0f, 0.3f,
                      (-1.0f + 0.3f * (1.0f - 16.0f / 30.0f)) * 0.02f * 76.0f},
                 Case{"ground trick 7 with its boost", 0.0f, 0.0f, 7, false, 2.0f, 0.0f, -62.0f * 0.02f},
                 Case{"ground trick 7, right stick held", 0.0f, 0.0f, 7, true, 2.0f, 0.0f, -0.3f * 62.0f * 0.02f},
                 Case{"ground trick 3, left stick held", 0.0f, 0.0f, 3, true, 2.0f, 0.0f, 0.3f * 62.0f * 0.02f},
                 Case{"ground trick leans 1.1 times more", 20.0f, 0.0f, 3, false, 0.0f, 0.0f,
                      (16.0f * 1.1f + 60.0f) * 0.02f},
                 Case{"tilt bounded with the input", 0.0f, 1.0f, 0, false, 0.0f, 0.9f, 1.4f * 60.0f * 0.02f}}) {
    physics->transform().set_localEulerAngles(Vector3(0.0f, 0.0f, c.roll));
    input->lean = c.lean;
    // Both flags are set together, which for a ground trick includes the stick of the opposite
    // side. That cuts the turn to 0.3 of its size: -1.24 becomes -0.37 degrees.
    input->leftPressed = input->rightPressed = c.otherStick;
    state->CurrentTrickId = c.trickId;
    tricks->leftTurnBoost = tricks->rightTurnBoost = c.boost;
    tricks->tiltRate = c.tilt;
    // The step adds to this sum, so it has to start at 0 for the comparison with a single step's
    // degrees.
    tricks->totalTurn = 0.0f;
    const Vector3 before(8.0f, 0.0f, 3.0f);
    physics->velocity = before;
    tricks->SteerStep();
    const Vector3 expected = Quaternion::Euler(0.0f, c.degrees, 0.0f) * before;
    EXPECT_NEAR(tricks->totalTurn, c.degrees, 1e-4f) << c.what;
    EXPECT_NEAR(Vector3::Distance(physics->velocity, expected), 0.0f, 1e-4f) << c.what;
  }
  // The landing's stick window: the turn is counted but not applied.
  physics->transform().set_localEulerAngles(Vector3::zero());
  tricks->tiltRate = 0.0f;
  state->CurrentTrickId = 0;
  input->lean = -1.0f;
  state->StickWindowActive = true;
  tricks->totalTurn = 0.0f;
  physics->velocity = Vector3(8.0f, 0.0f, 3.0f);
  // A full left input gives the same -1.2 degrees as the first row, but the velocity must come out
  // exactly as it went in.
  tricks->SteerStep();
  EXPECT_EQ(physics->velocity, Vector3(8.0f, 0.0f, 3.0f));
  EXPECT_NEAR(tricks->totalTurn, -1.2f, 1e-4f);
}

TEST_F(TrickControllerTest, SurfaceSpeedFollowsTheCurveBrakesHarderAndStaysWithinTheBound) {
  // g = curve(smoothLean) x 0.02 x speedGain 4 x 0.1: a curve value of 12.5 is a gain of 0.1.
  tricks->speedCurve = engine::AnimationCurve{engine::Keyframe(-1.0f, -12.5f, 12.5f, 12.5f),
                                              engine::Keyframe(1.0f, 12.5f, 12.5f, 12.5f)};
  tricks->maxSpeed = 0.4f;
  struct Case {
    const char* what;
    float lean, speed;
    bool window, obstacle;
    float after;
  };
  // A gain against the motion counts one and a half times: 0.3 - 1.5 x 0.1 = 0.15. With the motion
  // it counts once: 0.1 + 0.1 = 0.2. Moving backwards mirrors both. At the bound, 0.35 + 0.1 =
  // 0.45 is cut to 0.4.
  for (Case c : {Case{"braking against the motion", -1.0f, 0.3f, false, false, 0.15f},
                 Case{"speeding up", 1.0f, 0.1f, false, false, 0.2f},
                 Case{"backwards braking", 1.0f, -0.3f, false, false, -0.15f},
                 Case{"backwards speeding up", -1.0f, -0.1f, false, false, -0.2f},
                 Case{"held at the bound", 1.0f, 0.35f, false, false, 0.4f},
                 Case{"stick window: no gain", 1.0f, 0.3f, true, false, 0.3f},
                 Case{"obstacle crash: untouched", -1.0f, 0.3f, false, true, 0.3f}}) {
    input->smoothLean = c.lean;
    physics->speed = c.speed;
    state->StickWindowActive = c.window;
    state->IsObstacleCrashed = c.obstacle;
    state->SpeedReadout = 0.0f;
    tricks->SurfaceSpeedStep();
    EXPECT_NEAR(physics->speed, c.after, 1e-5f) << c.what;
    // An obstacle crash leaves the readout alone as well, so it would still be the 0 written
    // above.
    if (!c.obstacle) {
      EXPECT_NEAR(state->SpeedReadout, c.after * 100.0f, 1e-3f) << c.what;
    }
  }
  // The spec's example: speed 0.5 with a braking gain of -0.1 becomes 0.35.
  tricks->maxSpeed = 1.0f;
  state->StickWindowActive = state->IsObstacleCrashed = false;
  input->smoothLean = -1.0f;
  physics->speed = 0.5f;
  tricks->SurfaceSpeedStep();
  EXPECT_NEAR(physics->speed, 0.35f, 1e-5f);
}

TEST_F(TrickControllerTest, TheFixedStepDecaysTheSpeedOnTheGroundAndInTheAir) {
  struct Case {
    const char* what;
    bool airborne, onSurface;
    float lean, factor;
  };
  // On the ground with no stick, one step takes 0.2 to 0.192, and SpeedChange then holds -0.008,
  // new minus old. A held stick stops this loss. In the air the factor is much weaker, and a trick
  // surface multiplies its own 0.99 on top.
  for (Case c : {Case{"ground, no stick", false, false, 0.0f, 0.96f},
                 Case{"ground, one stick held", false, false, 1.0f, 1.0f},
                 Case{"air", true, false, 0.0f, 0.9985f},
                 Case{"air on a trick surface", true, true, 0.0f, 0.99f * 0.9985f}}) {
    state->IsAirborne = c.airborne;
    state->IsOnTrickSurface = c.onSurface;
    state->SurfaceStartPoint = Vector3::zero();
    input->lean = c.lean;
    input->holdingStill = false;
    physics->velocity = Vector3(5.0f, 0.0f, 0.0f);
    physics->speed = 0.2f;
    FixedSteps(1);
    EXPECT_NEAR(physics->speed, 0.2f * c.factor, 1e-6f) << c.what;
    EXPECT_NEAR(state->SpeedChange, 0.2f * c.factor - 0.2f, 1e-6f) << c.what;
    EXPECT_NEAR(state->SpeedReadout, 100.0f * physics->speed, 1e-4f) << c.what;
  }
}

// The bike crossing a 0.3-wide gap between two ledges, moved 0.05 a fixed step along its travel axis: its back
// probes run off the near ledge one after the other while the front ones stand on the far ledge.
TEST_F(TrickControllerTest, RunningOffALedgeTipsTheBikeByHowFastItsBackLeavesTheSurface) {
  // The track runs beneath the whole scene and would give the probes ground inside the gap.
  FindObject("Track")->SetActive(false);
  // Ledges are given by centre and width: this one ends at x = 0 and the far one begins at 0.3.
  Ground("Near", -5.0f, 0.0f, 10.0f, texts::layers::kTrickSurface);
  Ground("Far", 5.3f, 0.0f, 10.0f, texts::layers::kTrickSurface);
  state->IsRunning = false;  // the tipping runs before the run starts
  auto place = [this](float x) {
    physics->transform().SetPositionAndRotation(Vector3(x, 0.55f, 0.0f), Quaternion::identity());
  };
  // The first back probe is at 0.12 - 0.2 = -0.08, still over the near ledge.
  place(0.12f);
  FixedSteps(1);
  EXPECT_EQ(tricks->backEdgeIndex, 0);
  EXPECT_EQ(tricks->frontEdgeIndex, 0);
  EXPECT_TRUE(tricks->backOnFirstProbe);
  EXPECT_EQ(tricks->tiltRate, 0.0f);
  place(0.26f);  // the first back probe (0.2 behind) is over the gap, clear of the boxes' collision margin
  FixedSteps(1);
  EXPECT_EQ(tricks->backEdgeIndex, 0);
  EXPECT_FALSE(tricks->backOnFirstProbe);
  EXPECT_EQ(tricks->backEdgeRate, 0.0f) << "a first-probe miss starts the clock only";
  // The rate depends on the time between the two probes leaving, so the moment of the first miss
  // is kept here before the next one overwrites it.
  const float leftAt = tricks->backEdgeTime;
  // The second back probe moves from -0.14 to -0.04 in these steps, so it stays on the near ledge
  // while the first is over the gap.
  for (float x : {0.31f, 0.36f, 0.41f}) {
    place(x);
    FixedSteps(1);
    ASSERT_EQ(tricks->backEdgeIndex, 0) << "the second probe still stands on the ledge at " << x;
  }
  place(0.46f);
  FixedSteps(1);
  // The second probe (0.45 behind) has just left: the index climbs, the rate is -0.3 over the time since the first.
  ASSERT_EQ(tricks->backEdgeIndex, 1);
  // Four fixed steps of 0.02 s lie between the two misses, about 0.08 s. That makes the rate -0.3
  // / 0.08 = -3.75; a faster bike has a shorter time and a stronger rate.
  const float dt = tricks->backEdgeTime - leftAt;
  ASSERT_GT(dt, 0.05f);
  EXPECT_NEAR(tricks->backEdgeRate, -0.3f / dt, 1e-4f);
  EXPECT_EQ(tricks->frontEdgeRate, 0.0f);
  EXPECT_NEAR(tricks->edgeBalance, tricks->backEdgeRate, 1e-6f) << "the back rate alone sets the balance";
  // With a balance of -3.75 the quotient is 0.75, held to 0.5 and then halved, so the tilt is
  // 0.25.
  const float tilt = engine::Mathf::Clamp(tricks->edgeBalance / -5.0f, -0.5f, 0.5f) * 0.5f;
  EXPECT_GT(tilt, 0.0f);
  EXPECT_NEAR(tricks->tiltRate, tilt, 1e-6f) << "back index ahead of the front one and a negative balance";
  // Without a new rate the balance eases back towards 0.
  place(0.51f);
  // The second back probe was already off the ledge, so no new probe leaves in this step and the
  // rate falls to 0 while the balance keeps part of its value.
  FixedSteps(1);
  EXPECT_EQ(tricks->backEdgeRate, 0.0f);
  EXPECT_LT(tricks->edgeBalance, 0.0f);
  EXPECT_GT(tricks->edgeBalance, -0.3f / dt);
  // In the air the probe state resets and the tilt halves each step.
  const float before = tricks->tiltRate;
  state->IsAirborne = true;
  FixedSteps(1);
  EXPECT_EQ(tricks->backEdgeIndex, 0);
  EXPECT_EQ(tricks->frontEdgeIndex, 0);
  EXPECT_NEAR(tricks->tiltRate, before * 0.5f, 1e-6f);
  // The bound is 0.002 on either side of zero, with the bound itself outside.
  EXPECT_TRUE(TrickController::IsNearZero(0.0019f));
  EXPECT_FALSE(TrickController::IsNearZero(-0.002f));
}

TEST_F(TrickControllerTest, BothEndsOffTheSurfaceClearTheBalance) {
  FindObject("Track")->SetActive(false);
  Ground("Narrow", 0.0f, 0.0f, 0.3f, texts::layers::kTrickSurface);  // a post under the bike's middle
  state->IsRunning = false;
  physics->transform().SetPositionAndRotation(Vector3(0.0f, 0.55f, 0.0f), Quaternion::identity());
  // Values other than 0, so that the zeros at the end prove a clearing and not an untouched start.
  tricks->edgeBalance = -3.0f;
  tricks->tiltRate = 0.4f;
  FixedSteps(6);  // both indices climb past 4 within a few steps
  ASSERT_GE(tricks->backEdgeIndex, 4);
  ASSERT_GE(tricks->frontEdgeIndex, 4);
  EXPECT_EQ(tricks->edgeBalance, 0.0f);
  EXPECT_EQ(tricks->tiltRate, 0.0f);
}

TEST_F(TrickControllerTest, LandingWithALongHeldStickOpensTheStickWindowForATenthOfASecond) {
  Airborne();
  input->leftHoldTime = 0.5f;
  input->leftPressed = true;
  Land();
  EXPECT_TRUE(state->StickWindowActive);
  StepSeconds(0.05);
  EXPECT_TRUE(state->StickWindowActive);
  // At 0.12 s in all the window is closed again; at 0.05 s it was still open.
  StepSeconds(0.07);
  EXPECT_FALSE(state->StickWindowActive);
  Airborne();
  // The stick is still pressed, but a hold of 0.2 s is too short to open the window, where 0.5 s
  // was long enough.
  input->leftHoldTime = 0.2f;
  Land();
  EXPECT_FALSE(state->StickWindowActive);
}

TEST_F(TrickControllerTest, TheResetLeavesTheStateOfAFreshLoad) {
  tricks->groundTricksUnlocked = true;
  StartManual();
  // These writes spoil the fields by hand, so the reset is tested against values that differ from
  // a fresh load.
  tricks->backEdgeIndex = 3;
  tricks->edgeBalance = -1.0f;
  tricks->tiltRate = 0.2f;
  tricks->leftTurnBoost = 1.5f;
  tricks->rideMode = 0;
  physics->lockYaw = true;
  physics->speed = 0.3f;
  state->ManualReleased = true;
  tricks->ResetTricks();
  EXPECT_FALSE(state->IsManualHeld);
  EXPECT_EQ(state->ManualType, 0);
  EXPECT_FALSE(tricks->manualEndPending);
  EXPECT_EQ(tricks->rideMode, 1);
  EXPECT_EQ(state->RideMode, 1);
  EXPECT_FALSE(physics->lockYaw);
  EXPECT_EQ(physics->speed, 0.0f);
  EXPECT_EQ(state->SpeedReadout, 0.0f);
  EXPECT_EQ(tricks->backEdgeIndex + tricks->frontEdgeIndex, 0);
  EXPECT_EQ(tricks->edgeBalance, 0.0f);
  EXPECT_EQ(tricks->tiltRate, 0.0f);
  EXPECT_EQ(tricks->leftTurnBoost + tricks->rightTurnBoost, 0.0f);
  EXPECT_FALSE(state->ManualReleased);
  EXPECT_EQ(state->CurrentTrickId, 0);
  EXPECT_FALSE(state->IsGroundTrickActive);
  EXPECT_TRUE(tricks->groundTricksUnlocked) << "never taken back by a reset";
  // Longer than the 0.2 s stop delay. The sticks are still marked as pressed, but StartManual took
  // the request back, so no new manual begins either.
  StepSeconds(0.5);
  EXPECT_FALSE(state->IsManualHeld) << "no stop routine left to end a manual later";
}

// The first stick press on the ground turns the bike back against the turn made since the last release,
// at a rate fixed at the press, for 0.3 s.
TEST_F(TrickControllerTest, TheFirstStickPressCounterTurnsTheTurnSinceTheLastRelease) {
  auto yawOf = [](Vector3 v) { return engine::Mathf::Atan2(v.x, v.z) * engine::Mathf::Rad2Deg; };
  input->lean = 0.0f;
  // The fixture ended on fixed steps, whose frame time is 0.02 s. The turn rate is taken from the
  // frame time at the press, so a normal frame has to come first.
  Step(1);  // frame time 1/60 s at the press
  tricks->totalTurn = 50.0f;
  const Vector3 start(0.0f, 0.0f, 10.0f);
  physics->velocity = start;
  tricks->OnStickPressed();
  StepSeconds(0.6);
  // A turn of 50 degrees gives -20 / 60 x 50 / 70, about -0.24 degrees a frame, or -4.3 over 18
  // frames.
  const float perFrame = -20.0f * (1.0f / 60.0f) * 50.0f / 70.0f;
  const float turned = yawOf(physics->velocity) - yawOf(start);
  // Both limits are negative, so the one for 17 frames is the upper and the one for 19 the lower.
  // Since 0.6 s were stepped, a turn that did not stop after 0.3 s would break the lower one.
  EXPECT_LE(turned, 17.0f * perFrame + 1e-3f);
  EXPECT_GE(turned, 19.0f * perFrame - 1e-3f) << "18 frames of 0.3 s";
  // Released, the turn is forgotten: the next press turns nothing.
  tricks->OnSticksReleased();
  EXPECT_EQ(tricks->totalTurn, 0.0f);
  physics->velocity = start;
  tricks->OnStickPressed();
  StepSeconds(0.5);
  EXPECT_NEAR(Vector3::Distance(physics->velocity, start), 0.0f, 1e-5f);
}

}  // namespace
