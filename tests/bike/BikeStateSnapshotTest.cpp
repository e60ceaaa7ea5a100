/*
 * Checks how a pose captured by key press feeds later run resets, and how take-offs, crashes and
 * resets reach the run's counters. The setup settles the bike on a flat track; the tests then
 * drive it through the input and the hub. A reset places the bike before it restores the snapshot,
 * so a captured position shows only from the second reset on.
 */
#include "BikeFixture.h"
#include "engine/Input.h"

using engine::Vector3;

class BikeStateSnapshotTest : public BikeFixture {
protected:
  void SetUp() override {
    BikeFixture::SetUp();
    Ground("Track", 0.0f, 0.0f, 400.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    FixedSteps(3);
  }
  // Key down and key up get a frame each, so the press is seen once and the key is free for
  // another call.
  void PressR() {
    engine::InputInjector::KeyDown(engine::KeyCode::R);
    Step(1);
    engine::InputInjector::KeyUp(engine::KeyCode::R);
    Step(1);
  }
};

TEST_F(BikeStateSnapshotTest, TheRKeyCapturesAndEveryResetResumesFromIt) {
  snapshot->enabledRestore = true;
  const Vector3 start = physics->startPosition;
  input->OnRightStickPress(true);
  Step(1);
  input->OnRightStickPress(false);
  StepSeconds(1.0);
  yaw->TargetYaw = 12.0f;
  PressR();
  ASSERT_TRUE(snapshot->captured);
  const Vector3 captured = snapshot->position;
  const Vector3 velocity = snapshot->velocity;
  EXPECT_GT(velocity.magnitude(), 1.0f);
  hub->ResetRun();
  EXPECT_EQ(physics->transform().position(), start) << "the first reset still starts at the level's start";
  EXPECT_EQ(physics->velocity, velocity);
  EXPECT_TRUE(physics->holdAtStart);
  EXPECT_FLOAT_EQ(yaw->TargetYaw, 12.0f);
  hub->ResetRun();
  EXPECT_EQ(physics->transform().position(), captured) << "the second starts at the captured pose";
}

TEST_F(BikeStateSnapshotTest, WithTheSettingOffOrNothingCapturedAResetIgnoresIt) {
  const Vector3 start = physics->startPosition;
  hub->ResetRun();
  snapshot->enabledRestore = true;
  hub->ResetRun();
  EXPECT_EQ(physics->startPosition, start) << "nothing captured: no zero pose";
  snapshot->enabledRestore = false;
  PressR();
  // Two resets, because a restored start pose would not move the bike until the second one.
  hub->ResetRun();
  hub->ResetRun();
  EXPECT_EQ(physics->transform().position(), start);
  EXPECT_FALSE(physics->holdAtStart);
}

TEST_F(BikeStateSnapshotTest, TheBikeFeedsTheRunsTakeOffsCrashesAndReset) {
  input->OnRightStickPress(true);
  Step(1);
  input->OnRightStickPress(false);
  physics->TakeOff();
  // Checks at about 0.1 s and 0.3 s, on either side of the delay before a take-off counts.
  StepSeconds(0.1);
  EXPECT_EQ(tracking->takeOffs(), 0);
  StepSeconds(0.2);
  EXPECT_EQ(tracking->takeOffs(), 1) << "counted 0.2 s after the take-off";
  detector->ForceCrash();
  detector->ForceCrash();
  EXPECT_EQ(achievements->crashes100, 1) << "one crash counts once";
  EXPECT_EQ(achievements->crashes500, 1);
  hub->ResetRun();
  EXPECT_EQ(tracking->resets, 1);
}
