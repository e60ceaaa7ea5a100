/*
 * Exercises the rider's pose component frame by frame: the air pose weight, the sway, the rotation
 * values, the manual poses and the landing variants. Each test writes the sticks and the run
 * record, steps the scene and reads the result from the record, from bone angles or from animator
 * parameters. The setup stops input and trick control, which would otherwise overwrite those
 * inputs between steps.
 */
#include "TrickFixture.h"

using engine::Keyframe;
using engine::Vector3;

namespace {

namespace rider = texts::rider;

// The rider's pose steps on the shipped rig; input and trick control stand still so that each test sets
// the sticks and the run record itself.
class RiderPoseTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    physics->isHeld = true;
    input->set_enabled(false);
    tricks->set_enabled(false);  // its manual stop and ground-trick end would change what the tests set
    // Sway and manual angles depend on the velocity, so every test starts from zero and sets its
    // own where it needs one.
    state->Velocity = Vector3::zero();
  }
  float Sway() const { return riderAnimator->GetFloat(rider::kSway); }
  // The bone's x angle folded into -180..180.
  static float AngleX(const engine::Transform& bone) {
    const float x = bone.localEulerAngles().x;
    // For example 344 becomes -16, which can be compared directly with a signed target.
    return x > 180.0f ? x - 360.0f : x;
  }
};

TEST_F(RiderPoseTest, TheAirPoseWeightRisesWhileAStickIsHeldInTheAirAndDropsOnReleaseOrTouchDown) {
  Airborne();
  state->IsGrounded = false;
  input->leftPressed = true;
  StepSeconds(0.3);
  EXPECT_NEAR(state->AirPoseWeight, 0.3f * 1.5f, 0.03f) << "1.5 a second";
  // After 0.8 s the rate alone would give 1.2, so this also checks the clamp at exactly 1.
  StepSeconds(0.5);
  EXPECT_EQ(state->AirPoseWeight, 1.0f) << "full after about 0.67 s";
  state->IsTrickAnimating = true;
  Step(1);
  EXPECT_EQ(state->AirPoseWeight, 1.0f) << "kept, not raised, while a trick animates and the stick stays";
  input->leftPressed = false;
  Step(1);
  EXPECT_EQ(state->AirPoseWeight, 0.0f) << "released";
  state->IsTrickAnimating = false;
  input->rightPressed = true;
  StepSeconds(0.2);
  EXPECT_GT(state->AirPoseWeight, 0.0f);
  // The right stick stays pressed here, so the drop to zero can only come from the ground contact.
  state->IsGrounded = true;
  Step(1);
  EXPECT_EQ(state->AirPoseWeight, 0.0f) << "a wheel on the ground";
}

TEST_F(RiderPoseTest, StandingStillTheSwaySettlesOnATenthOfTheSteer) {
  // A straight line from 0 to 1 replaces the rig's curve, so the steer equals the lean and the
  // expected sway can be worked out by hand.
  rider->steerCurve = engine::AnimationCurve{Keyframe(0.0f, 0.0f, 1.0f, 1.0f), Keyframe(1.0f, 1.0f, 1.0f, 1.0f)};
  struct Case {
    const char* what;
    float smoothLean;
    int trickId;
    float sway;
  };
  // speedFactor 0.2 at rest and no noise: target = 0.2 x 0.5 x steer, the parameter (target + 1) / 2.
  for (Case c : {Case{"lean 0.8", 0.8f, 0, 0.08f}, Case{"lean -0.5", -0.5f, 0, -0.05f},
                 Case{"above 1.1 adds a whole unit", 1.2f, 0, 0.1f * 2.0f},
                 Case{"ground trick 7 steers fully one way", 0.5f, 7, -0.1f},
                 Case{"ground trick 3 the other", -0.5f, 3, 0.1f}}) {
    input->smoothLean = c.smoothLean;
    state->CurrentTrickId = c.trickId;
    // The cases follow one another without a reset, so the sway needs time to move from the
    // previous target to the new one.
    StepSeconds(3.0);
    EXPECT_NEAR(rider->idleSway, c.sway, 1e-3f) << c.what;
    EXPECT_NEAR(Sway(), (c.sway + 1.0f) * 0.5f, 1e-3f) << c.what;
  }
  state->CurrentTrickId = 0;
  input->lean = 0.5f;
  StepSeconds(3.0);
  // A lean of 0.5 turns the bone by -20 degrees, which reads back as 340.
  EXPECT_NEAR(rider->leanBone->localEulerAngles().z, 360.0f - 20.0f, 0.05f) << "the raw lean turns the lean bone";
}

TEST_F(RiderPoseTest, RotationValuesSettleOnTheGroundAndTheBlendDecaysEachFrame) {
  rider->rotationRate = 4.9f;
  rider->rotationPose = 0.009f;
  // Both settle steps are called directly, just inside their snap ranges, so one call must land on
  // exactly zero.
  rider->SettleRate();
  rider->SettlePose();
  EXPECT_EQ(rider->rotationRate, 0.0f) << "inside (-5, 5) it snaps";
  EXPECT_EQ(rider->rotationPose, 0.0f) << "inside (-0.01, 0.01) it snaps";
  rider->rotationRate = -200.0f;
  rider->rotationPose = 0.8f;
  Step(1);
  EXPECT_GT(rider->rotationRate, -200.0f);
  EXPECT_LT(rider->rotationPose, 0.8f);
  StepSeconds(2.0);
  EXPECT_EQ(rider->rotationRate, 0.0f);
  EXPECT_EQ(rider->rotationPose, 0.0f);
  EXPECT_EQ(riderAnimator->GetFloat(rider::kRotationRate), 0.0f);
  rider->blendB = 1.0f;
  Step(1);
  // One frame takes the blend from 1 to about 0.909, and the animator receives the new value in
  // that same frame.
  EXPECT_NEAR(rider->blendB, 1.0f / 1.1f, 1e-6f);
  EXPECT_NEAR(riderAnimator->GetFloat(rider::kBlendB), 1.0f / 1.1f, 1e-6f);
  EXPECT_EQ(rider->blendA, 0.5f);
  EXPECT_EQ(state->RiderBlendTargetA, 0.5f);
  EXPECT_EQ(state->RiderBlendTargetB, 0.0f);
}

TEST_F(RiderPoseTest, AHeldManualPosesItsBoneAndBlocksLandingsUntilTheReleaseTweenEnds) {
  state->IsManualHeld = true;
  state->ManualType = 1;
  state->Velocity = Vector3(0.0f, 0.2f, 0.0f);  // target Clamp(10, 5, 23) - 26 = -16
  StepSeconds(4.0);
  EXPECT_TRUE(riderAnimator->GetBool(rider::kManualPose));
  EXPECT_FALSE(riderAnimator->GetBool(rider::kNoseManualPose));
  EXPECT_TRUE(state->IsLandingBlocked);
  EXPECT_NEAR(AngleX(*rider->manualBone), -16.0f, 0.05f);
  state->IsManualHeld = false;
  StepSeconds(0.1);
  EXPECT_TRUE(state->IsLandingBlocked) << "the 0.2 s release tween runs";
  // 0.25 s after the release the 0.2 s tween has ended, which both frees landings and brings the
  // bone back to zero.
  StepSeconds(0.15);
  EXPECT_FALSE(state->IsLandingBlocked);
  EXPECT_NEAR(AngleX(*rider->manualBone), 0.0f, 0.05f);
  // The nose manual: 45 - Clamp(vy x 100, 5, 26).
  state->IsManualHeld = true;
  state->ManualType = 2;
  StepSeconds(4.0);
  // The vertical speed is still 0.2, so the clamp gets 0.2 x 100 = 20, inside its range, and the
  // target is 25.
  EXPECT_NEAR(AngleX(*rider->noseManualBone), 45.0f - 20.0f, 0.05f);
  // A ground trick suppresses the pose.
  state->IsGroundTrickActive = true;
  Step(1);
  EXPECT_FALSE(riderAnimator->GetBool(rider::kNoseManualPose));
  EXPECT_FALSE(rider->noseManualPoseActive);
}

TEST_F(RiderPoseTest, LandingVariantsReachTheAnimatorAFrameAfterTheLanding) {
  for (int variant : {1, 2, 3, 4, 7}) {
    // The marker 99 shows whether the parameter was written at all. Variants 1 to 4 arrive as 0 to
    // 3, while 7 leaves the marker in place.
    riderAnimator->SetInteger(rider::kLandingVariant, 99);
    state->LandingVariant = variant;
    rider->PlayLanding();
    EXPECT_EQ(riderAnimator->GetInteger(rider::kLandingVariant), 99) << variant;
    Step(1);
    EXPECT_EQ(riderAnimator->GetInteger(rider::kLandingVariant), variant <= 4 ? variant - 1 : 99) << variant;
    // The record falls back to variant 2 whichever one was played, including the one that was not
    // passed on.
    EXPECT_EQ(state->LandingVariant, 2);
  }
}

}  // namespace
