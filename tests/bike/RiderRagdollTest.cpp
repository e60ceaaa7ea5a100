/*
 * Covers the ragdoll's cycle from parked, to taking over from the rider in a crash, to parked
 * again. While riding, its parts wait as kinematic bodies at a park position and the velocities of
 * their source points are sampled. A crash puts the parts into the rider's pose with those
 * velocities, scaled by the crash type, and a reset or a cleared crash flag sends them back.
 */
#include "BikeFixture.h"

using engine::Vector3;

namespace {

class RiderRagdollTest : public BikeFixture {
protected:
  void Level() {
    Ground("Track", 0.0f, 0.0f, 400.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    Step(1);
  }
  // One frame of the right stick starts the run; the physics steps after it let the bike gain
  // speed.
  void Ride(int frames) {
    input->OnRightStickPress(true);
    Step(1);
    input->OnRightStickPress(false);
    FixedSteps(frames);
  }
  static bool Parked(const engine::Rigidbody& part) {
    // Parked means both kinematic and at the park position. A part that is only in the right place
    // would still fall.
    return part.isKinematic() && (part.position() - RiderRagdoll::kParkPosition).magnitude() < 1e-3f;
  }
};

TEST_F(RiderRagdollTest, ParkedWhileRidingWithoutABogusFirstSample) {
  Level();
  for (const auto& part : ragdoll->parts) EXPECT_TRUE(Parked(*part));
  for (const Vector3& v : ragdoll->pointVelocities) EXPECT_EQ(v, Vector3::zero()) << "no physics step has moved a source";
}

TEST_F(RiderRagdollTest, CrashTakesThePoseAndVelocityThenFallsAndResetReturnsToTheFreshState) {
  Level();
  const Vector3 riderStart = ragdoll->riderModel->transform().localPosition();
  Ride(40);
  // Taken before the crash, since it is what the part's velocity is compared with after the
  // switch.
  const Vector3 sampled = ragdoll->pointVelocities[2];
  ASSERT_GT(sampled.z, 1.0f) << "the sources move with the bike";
  // Part 2 takes its pose from source 3: the two lists do not share their indices here.
  const Vector3 chest = ragdoll->marker->PoseSources[3]->position();
  detector->ForceCrash();
  StepFrame(0.0);  // a frame without a physics step: the switch-over alone
  ASSERT_TRUE(state->IsRagdollActive);
  EXPECT_LT((ragdoll->parts[2]->transform().position() - chest).magnitude(), 1e-3f);
  EXPECT_FALSE(ragdoll->parts[2]->isKinematic());
  EXPECT_LT((ragdoll->parts[2]->velocity() - sampled).magnitude(), 0.05f) << "crash reason 1 keeps the velocity";
  // The animated rider is moved to a height of 1000 while the ragdoll stands in for it. The reset
  // must restore its local position exactly.
  EXPECT_FLOAT_EQ(ragdoll->riderModel->transform().position().y, 1000.0f);
  EXPECT_TRUE(ragdoll->burstParticles->isPlaying());
  const float y0 = ragdoll->parts[2]->position().y;
  FixedSteps(20);
  EXPECT_LT(ragdoll->parts[2]->position().y, y0) << "under gravity";

  hub->ResetRun();
  EXPECT_FALSE(state->IsRagdollActive);
  for (const auto& part : ragdoll->parts) EXPECT_TRUE(Parked(*part));
  EXPECT_EQ(ragdoll->riderModel->transform().localPosition(), riderStart);
  EXPECT_FALSE(ragdoll->trailParticles->isEmitting()) << "its live particles fade out";
  hub->ResetRun();  // twice in a row is harmless
  Step(1);
  EXPECT_FALSE(state->IsRagdollActive);
}

TEST_F(RiderRagdollTest, CrashTypesScaleTheHandOver) {
  struct Case {
    int type;
    float lead, chain, drag;
    bool particles;
  };
  // With samples of 4, type 2 gives the first two parts 4 x 1.5 = 6 and part 7 gets 4 x 0.5 = 2.
  // Type 5 is the one that raises the drag and marks the fall, and type 4 is the one without
  // particles.
  for (Case c : {Case{2, 1.5f, 0.5f, 0.01f, true}, Case{3, 0.25f, 1.0f, 0.01f, true}, Case{5, 1.0f, 0.5f, 0.5f, true},
                 Case{4, 1.0f, 1.0f, 0.01f, false}}) {
    SCOPED_TRACE(c.type);
    Level();
    // Known samples replace the measured ones, so the expected speeds depend on the scale factors
    // alone.
    for (auto& v : ragdoll->pointVelocities) v = Vector3(0.0f, 0.0f, 4.0f);
    state->IsCrashed = true;
    state->CrashReason = c.type;
    ragdoll->SwitchToRagdoll(c.type);
    EXPECT_FLOAT_EQ(ragdoll->parts[0]->velocity().z, 4.0f * c.lead);
    EXPECT_FLOAT_EQ(ragdoll->parts[1]->velocity().z, 4.0f * c.lead);
    EXPECT_FLOAT_EQ(ragdoll->parts[7]->velocity().z, 4.0f * c.chain);
    EXPECT_FLOAT_EQ(ragdoll->parts[7]->drag(), c.drag);
    EXPECT_EQ(ragdoll->burstParticles->isPlaying(), c.particles);
    EXPECT_EQ(state->IsBelowFallHeight, c.type == 5);
    // The scene is rebuilt for each case, and the final SetUp leaves one for the framework's own
    // TearDown.
    TearDown();
    SetUp();
  }
}

TEST_F(RiderRagdollTest, FallHeightCrossedWhileRidingAddsDragAtTheNextStep) {
  Level();
  state->FallHeight = -5.0f;
  FixedSteps(1);
  EXPECT_TRUE(state->IsBelowFallHeight);
  // No crash is forced here, yet every part gets the same drag of 0.5 that crash type 5 gives.
  for (const auto& part : ragdoll->parts) EXPECT_FLOAT_EQ(part->drag(), 0.5f);
}

TEST_F(RiderRagdollTest, ClearedCrashFlagResetsTheActiveRagdollByItself) {
  Level();
  detector->ForceCrash();
  Step(1);
  ASSERT_TRUE(state->IsRagdollActive);
  // Only the flag is cleared, without a call to ResetRun; the ragdoll has to notice it in its own
  // update.
  state->IsCrashed = false;
  Step(1);
  EXPECT_FALSE(state->IsRagdollActive);
  EXPECT_TRUE(Parked(*ragdoll->parts[0]));
}

}  // namespace
