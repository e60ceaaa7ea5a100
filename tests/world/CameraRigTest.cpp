/*
 * Drives the camera mode switcher, the yaw follower, the mixing weights and the fall shake on a
 * bike standing on a track. Each test calls Level() first, then sets state flags, input or
 * velocity by hand, steps the engine and reads the result back from the camera components. The
 * active mode is judged by priority: the camera holding priority 10 is the live one. Tests that
 * set the velocity themselves switch the bike physics off first, so that the value they set is the
 * one the cameras see.
 */
#include "bike/BikeFixture.h"
#include "world/camera/CameraBlendByState.h"
#include "world/camera/CameraEffects.h"

using engine::Vector3;

namespace {

class CameraRigTest : public BikeFixture {
protected:
  // The closing step runs the start code, so values taken there, such as StartPosition, can be
  // read as soon as this returns.
  void Level() {
    Ground("Track", 0.0f, 0.0f, 400.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    Step(1);
  }
  // Gives the array index of the one camera with priority 10, -1 if there is none and 99 if
  // several share it. An expected index therefore also proves that the other four are not live.
  int Live() const {
    const engine::vcam::CinemachineVirtualCameraBase* cams[] = {modes->FirstCamera.get(), modes->RideCamera.get(),
                                                                modes->RagdollCamera.get(),
                                                                modes->ObstacleCrashCamera.get(),
                                                                modes->FifthCamera.get()};
    int live = -1;
    for (int i = 0; i < 5; ++i)
      if (cams[i]->Priority == 10) live = live == -1 ? i : 99;
    return live;
  }
};

TEST_F(CameraRigTest, SetModeTable) {
  Level();
  struct Case {
    int mode, live;
  };
  // The index is not the mode number: mode 3 is index 2. Mode 2 comes last and leaves none of the
  // five cameras live.
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{2, -1}}) {
    modes->SetMode(c.mode);
    EXPECT_EQ(Live(), c.live) << "mode " << c.mode;
  }
  // Mode 2 left nothing live, so a known camera is set before the unknown modes are tried.
  modes->SetMode(1);
  modes->SetMode(6);
  modes->SetMode(-1);
  EXPECT_EQ(Live(), 1) << "unknown modes change nothing";
}

TEST_F(CameraRigTest, ModesFollowTheRunAndARestartCutsBack) {
  Level();
  const Vector3 firstStart = modes->StartPosition;
  EXPECT_EQ(Live(), 0);
  input->OnRightStickPress(true);
  Step(1);
  input->OnRightStickPress(false);
  Step(1);
  EXPECT_EQ(Live(), 1) << "the ride camera from the start";
  modes->ResetToFirstCamera();  // the landing listener
  Step(1);
  EXPECT_EQ(Live(), 0) << "the first camera stays after a landing";
  EXPECT_EQ(modes->Mode, 1);
  // Moved away from its start, so that the final position check proves the reset put it back.
  modes->FirstCamera->transform().set_position(Vector3(5.0f, 5.0f, 5.0f));
  detector->ForceCrash();
  Step(2);
  EXPECT_EQ(Live(), 2) << "the ragdoll camera";
  EXPECT_EQ(modes->RagdollSnap->transform().position(), modes->RagdollSnap->Target->position());
  hub->ResetRun();
  // Read before the next step, because a camera update makes the previous state valid again.
  EXPECT_FALSE(modes->FirstCamera->PreviousStateIsValid || vcam->PreviousStateIsValid) << "the refresher's cut";
  Step(1);
  EXPECT_EQ(Live(), 0);
  EXPECT_EQ(modes->FirstCamera->transform().position(), firstStart);
}

TEST_F(CameraRigTest, ObstacleCrashWinsOverTheRagdoll) {
  Level();
  state->HasStarted = true;
  state->IsObstacleCrashed = true;
  state->IsRagdollActive = true;
  Step(2);
  EXPECT_EQ(Live(), 3);
}

TEST_F(CameraRigTest, YawFollowSmoothsToTheTargetAndClearsWhenNotRunning) {
  Level();
  state->IsRunning = true;
  yaw->TargetYaw = 90.0f;
  yaw->SmoothTime = 0.5f;
  // Ten smoothing times, enough to come within 0.1 degrees of the target.
  StepSeconds(5.0);
  EXPECT_NEAR(yaw->transform().eulerAngles().y, 90.0f, 0.1f);
  EXPECT_EQ(yaw->transform().position(), yaw->Target->position());
  state->IsRunning = false;
  Step(1);
  EXPECT_FLOAT_EQ(yaw->TargetYaw, 0.0f);
  EXPECT_FLOAT_EQ(yaw->CurrentYaw, 0.0f);
  yaw->OffsetAngle = 3.0f;
  yaw->OffsetAngleVelocity = 1.0f;
  Step(1);
  EXPECT_NE(yaw->OffsetAngleVelocity, 0.0f) << "a zero target yaw clears nothing";
}

TEST_F(CameraRigTest, MixingWeightsFollowVerticalMotion) {
  Level();
  physics->set_enabled(false);
  auto mixGo = Spawn("Mix");
  auto mixer = mixGo->AddComponent<engine::vcam::CinemachineMixingCamera>();
  mixGo->AddComponent<CameraBlendByState>();
  struct Case {
    bool air;
    float vy;
    int child;
  };
  // The cases sit on both sides of the limits: on the ground 2.0 already counts as rising, while
  // in the air 5.0 does not yet and 5.1 does.
  for (Case c : {Case{false, 1.9f, 0}, Case{false, 2.0f, 1}, Case{true, 5.1f, 2}, Case{true, 5.0f, 3}}) {
    state->IsAirborne = c.air;
    state->Velocity = Vector3(0.0f, c.vy, 0.0f);
    StepSeconds(8.0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(mixer->GetWeight(i), i == c.child ? 1.0f : 0.0f, 0.01f) << c.child;
  }
}

TEST_F(CameraRigTest, FallShakeStartsBelowMinusTenAndFades) {
  Level();
  physics->set_enabled(false);
  auto go = Spawn("Shaken");
  auto effects = go->AddComponent<SpeedCameraEffects>();
  auto setting = go->AddComponent<SpeedEffectSetting>();
  effects->EffectTarget = setting;
  effects->ShakeTarget = engine::Ref<engine::Transform>(&go->transform());
  effects->ShakeDuration = 0.5f;
  auto cam = Spawn("MainCam");
  cam->set_tag("MainCamera");
  cam->AddComponent<engine::Camera>();
  Step(1);
  state->Velocity = Vector3(0.0f, -9.9f, 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(effects->ShakeElapsed, 99.0f);
  state->Velocity = Vector3(0.0f, -40.0f, 0.0f);
  Step(1);
  EXPECT_FLOAT_EQ(effects->ShakeElapsed, 0.0f);
  EXPECT_FLOAT_EQ(std::abs(effects->ShakeMagnitude), 0.1f);
  state->Velocity = Vector3::zero();
  // Twice the shake duration, so the rest position is taken after the shake has ended.
  StepSeconds(1.0);
  const Vector3 rest = go->transform().position();
  Step(2);
  EXPECT_EQ(go->transform().position(), rest) << "faded out";
}

}  // namespace
