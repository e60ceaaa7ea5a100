/*
 * Checks what follows the bike: the camera driver, the follower that spreads an offset over the
 * rider's bones, and the visible model. The tests write the shared run record, let enough time
 * pass for smoothed values to settle and compare them with fixed targets. Where the speed or the
 * body's place must stay as written, the physics component is disabled first, after one step has
 * run with it enabled.
 */
#include "BikeFixture.h"
#include "bike/RiderOffsetFollower.h"
#include "engine/Mathf.h"

using engine::Vector3;

namespace {

class RiderCameraTest : public BikeFixture {
protected:
  void Level() {
    Ground("Track", 0.0f, 0.0f, 400.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    Step(1);
  }
  // Two ground halves meeting below the bike: the rear one for z < 0, the front one for z > 0, each rising
  // toward +z by its angle (degrees) from the hinge at the origin.
  void GroundHalves(float rearAngle, float frontAngle) {
    for (int side = 0; side < 2; ++side) {
      const float angle = side == 0 ? rearAngle : frontAngle;
      auto go = Spawn(side == 0 ? "Rear" : "Front");
      go->set_layer(texts::layers::kTrickSurface);
      // A positive turn about x points forward downwards, so the angle is negated to make the
      // ground rise toward +z.
      go->transform().set_rotation(engine::Quaternion::Euler(-angle, 0.0f, 0.0f));
      const float along = side == 0 ? -10.0f : 10.0f;
      // The box is 20 long and 2 thick. Moving its centre 10 along its own forward axis and 1 down
      // its own up axis puts the inner edge of the top face on the origin at any angle, so the
      // halves meet without a step.
      go->transform().set_position(go->transform().forward() * along - go->transform().up() * 1.0f);
      go->AddComponent<engine::BoxCollider>()->set_size(Vector3(20.0f, 2.0f, 20.0f));
    }
  }
};

TEST_F(RiderCameraTest, DriverHoldsBeforeTheRunAndSettlesOnFlatGround) {
  Level();
  EXPECT_FLOAT_EQ(vcam->m_Lens.FieldOfView, 30.0f);
  EXPECT_EQ(transposer->m_FollowOffset, Vector3(0.5f, 0.0f, -7.0f));
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(driver->offsetZ, -7.0f) << "no run yet";
  state->IsRunning = true;  // held at zero speed, no lean
  // The values approach their targets gradually, hence the ten seconds and the tolerances. The
  // reset below needs no frame at all to bring the field of view back to 30.
  StepSeconds(10.0);
  EXPECT_NEAR(driver->offsetX, 0.3f, 1e-3f);
  EXPECT_NEAR(driver->offsetY, -0.25f, 1e-3f);
  EXPECT_NEAR(driver->offsetZ, -3.0f, 1e-3f);
  EXPECT_NEAR(composer->m_ScreenX, 0.5f, 1e-3f);
  EXPECT_NEAR(composer->m_ScreenY, 0.6f, 1e-3f);
  EXPECT_NEAR(vcam->m_Lens.FieldOfView, 55.0f, 1e-2f);
  EXPECT_NEAR(vcam->m_Lens.Dutch, 0.0f, 1e-3f);
  driver->ResetDriver();
  EXPECT_FLOAT_EQ(vcam->m_Lens.FieldOfView, 30.0f);
  // An invalid previous state makes the virtual camera start afresh at its next update, without
  // damping from the old pose.
  EXPECT_FALSE(vcam->PreviousStateIsValid);
}

TEST_F(RiderCameraTest, AirborneHeadsHighAndWide) {
  Level();
  physics->set_enabled(false);  // the record's velocity is the test's
  state->IsRunning = true;
  state->IsAirborne = true;
  state->Velocity = Vector3(0.0f, 2.0f, 10.0f);
  StepSeconds(20.0);
  // The height falls with climbing speed: 8.25 - 0.5 x 2 = 7.25. The field of view grows with
  // total speed, here about 10.2 + 75 = 85.2, and a spin takes 10 off that.
  EXPECT_NEAR(driver->offsetY, 8.25f - 0.5f * 2.0f, 1e-2f);
  EXPECT_NEAR(driver->fieldOfView, state->Velocity.magnitude() + 75.0f, 1e-2f);
  state->IsSpinning = true;
  StepSeconds(20.0);
  EXPECT_NEAR(driver->fieldOfView, state->Velocity.magnitude() + 65.0f, 1e-2f);
}

TEST_F(RiderCameraTest, SecondCutWhileOneRunsKeepsTheDamping) {
  Level();
  // Three different values, so that a damping restored into the wrong field would show.
  transposer->m_XDamping = 1.5f;
  transposer->m_YawDamping = 2.5f;
  composer->m_VerticalDamping = 0.7f;
  driver->StartCoroutine("ApplyRoutine");
  // The first routine has already zeroed the damping when the second starts. If the second saved
  // what it found, it would put back zeros at the end.
  driver->StartCoroutine("ApplyRoutine");
  EXPECT_FLOAT_EQ(transposer->m_XDamping, 0.0f);
  Step(2);
  EXPECT_FLOAT_EQ(transposer->m_XDamping, 1.5f);
  EXPECT_FLOAT_EQ(transposer->m_YawDamping, 2.5f);
  EXPECT_FLOAT_EQ(composer->m_VerticalDamping, 0.7f);
}

TEST_F(RiderCameraTest, OffsetBonesShareTheOffsetByWeight) {
  Level();
  auto go = Spawn("OffsetRoot");
  auto follower = go->AddComponent<RiderOffsetFollower>();
  auto targetGo = Spawn("OffsetTarget", engine::Ref<engine::Transform>(&go->transform()));
  targetGo->transform().set_localPosition(Vector3(0.0f, 0.0f, 0.3f));
  follower->target = engine::Ref<engine::Transform>(&targetGo->transform());
  follower->bikeState = state;
  follower->dropWhenNotReady = true;
  for (int i = 0; i < 3; ++i)
    follower->bones.push_back(engine::Ref<engine::Transform>(&Spawn("Bone" + std::to_string(i))->transform()));
  state->IsRiderReady = true;
  StepSeconds(3.0);
  EXPECT_NEAR(follower->weight, 1.0f, 1e-3f);
  // Nothing animates these bare bones, so the follower's shift stays in them from frame to frame.
  // The offset is therefore measured as the change over a single step: 0.3 over three bones gives
  // 0.1.
  const Vector3 before = follower->bones[0]->position();
  Step(1);
  EXPECT_NEAR((follower->bones[0]->position() - before).z, 0.1f, 1e-3f) << "a third of the offset per bone";
  state->IsTrickAnimating = true;
  StepSeconds(1.0);
  EXPECT_LT(follower->weight, 0.01f);
  state->IsTrickAnimating = false;
  // A trick animation and a rider that is not ready each pull the weight down. The second case
  // applies with dropWhenNotReady set.
  state->IsRiderReady = false;
  state->LastComboTrickId = 3;
  StepSeconds(1.0);
  EXPECT_LT(follower->weight, 0.01f);
  EXPECT_NEAR(targetGo->transform().localPosition().y, 0.05f, 1e-3f) << "trick 3 raises the target";
}

TEST_F(RiderCameraTest, ModelFollowsTheBodyAndTiltsToASlope) {
  Ground("Track", 0.0f, 0.0f, 400.0f, texts::layers::kTrickSurface);
  BuildBike(Vector3(0.0f, 0.55f, 0.0f));
  Step(1);
  const Vector3 start = model->transform().position();
  StepSeconds(0.5);
  EXPECT_EQ(model->transform().position(), start) << "no run: the model holds";
  physics->set_enabled(false);
  state->IsRunning = true;
  state->IsRiderReady = true;
  // The body is moved by hand, and the model must catch up to within 0.02 in half a second. While
  // no run was on, it did not move at all.
  physics->transform().set_position(start + Vector3(0.0f, 0.0f, 2.0f));
  StepSeconds(0.5);
  EXPECT_NEAR(model->transform().position().z, start.z + 2.0f, 0.02f);
  EXPECT_NEAR(model->model->localEulerAngles().x, 0.0f, 0.01f) << "flat ground, no tilt";
  model->ResetToStart();
  EXPECT_EQ(model->transform().position(), start);
}

TEST_F(RiderCameraTest, ModelTiltsToTheSlopeUnlessTheWheelNormalsDisagree) {
  struct Case {
    const char* name;
    float rear, front;
    float tiltMin, tiltMax;  // the model's pitch, degrees (negative: nose up)
  };
  // The tilt comes from the line between the two wheel hits, so a front rise of 20 degrees gives
  // about half of that. The fourth case is flattened because its front wheel is level, although
  // its normals are only 20 degrees apart; the fifth because 40 degrees is beyond the limit.
  for (Case c : {Case{"flat", 0.0f, 0.0f, -0.01f, 0.01f},
                 Case{"both wheels on a 10 degree rise", 10.0f, 10.0f, -10.2f, -9.8f},
                 // The chord between the wheels' hits: about 10 degrees.
                 Case{"front rises 20 degrees", 0.0f, 20.0f, -11.5f, -9.0f},
                 // A level front wheel with the rear on a slope, and normals more than ~37 degrees apart.
                 Case{"rear on a 20 degree slope, front flat: flattened", 20.0f, 0.0f, -0.01f, 0.01f},
                 Case{"front on a 40 degree rise, normals too far apart: flattened", 0.0f, 40.0f, -0.01f, 0.01f}}) {
    SCOPED_TRACE(c.name);
    GroundHalves(c.rear, c.front);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    Step(1);
    physics->set_enabled(false);  // the body stays where it is
    state->IsRunning = true;
    state->IsRiderReady = true;
    StepSeconds(1.0);
    // Euler angles are read as 0 to 360, so a nose-up pitch of 10 degrees arrives as 350.
    // DeltaAngle turns it into -10.
    const float pitch = engine::Mathf::DeltaAngle(0.0f, model->model->localEulerAngles().x);
    EXPECT_GE(pitch, c.tiltMin);
    EXPECT_LE(pitch, c.tiltMax);
    // Each case needs a fresh scene. The loop ends with SetUp because the test framework calls
    // TearDown once more after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(RiderCameraTest, ObstacleHitWithoutGroundUnderAWheelCrashes) {
  Level();
  state->IsRunning = true;
  state->IsRiderReady = true;
  state->IsObstacleCrashed = true;
  // Model and body are both lifted 20 units above the track so that neither finds ground near the
  // wheels. The obstacle flag then turns into a full crash within one step.
  model->transform().set_position(Vector3(0.0f, 20.0f, 0.0f));
  physics->transform().set_position(Vector3(0.0f, 20.0f, 0.0f));
  Step(1);
  EXPECT_TRUE(state->IsCrashed);
}

}  // namespace
