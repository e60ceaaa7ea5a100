#include <algorithm>
#include <cmath>

#include "BikeFixture.h"

using engine::Vector3;

namespace {

class BikePhysicsTest : public BikeFixture {
protected:
  // Bike slightly above the ride height so the first step does not count as a landing.
  void Ride(float startX = 0.0f) {
    BuildBike(Vector3(startX, 0.55f, 0.0f));
    FixedSteps(3);
  }
  // Until the start-up snapshot the bike is in the air: without gravity and started just above the ride
  // height, the snap onto the ground is too small to pitch it.
  void RideLevel() {
    BuildBike(Vector3(0.0f, 0.5005f, 0.0f));
    physics->risingGravity = 0.0f;
    physics->fallingGravity = 0.0f;
    FixedSteps(4);
  }
  // A ramp edge at x = 0, then a landing whose near end is at (gap, -drop), rising by `tilt` degrees.
  void RampAndLanding(float gap, float drop, float tilt) {
    Ground("Track", -50.0f, 0.0f, 100.0f, texts::layers::kTrickSurface);
    const float length = 60.0f;
    const float a = tilt * engine::Mathf::Deg2Rad;
    Ground("Landing", gap + 0.5f * length * std::cos(a), -drop + 0.5f * length * std::sin(a), length,
           texts::layers::kTrickSurface, tilt);
  }
  std::vector<std::string> events;
  // Rides off a ramp edge onto ground dropped by `drop` and tilted by `tilt` degrees.
  void JumpOnto(float tilt, float drop) {
    RampAndLanding(0.5f, drop, tilt);
    Ride(-1.0f);
    WireEvents();
    state->IsRunning = true;
    physics->speed = 0.1f;
    for (int i = 0; i < 300 && !state->IsCrashed; ++i) FixedSteps(1);
  }
  void WireEvents() {
    physics->onTakeOff.AddPersistentCall({"BikeState.SetAirborne", 0, {}, [this] {
                                            events.push_back("airborne");
                                            state->SetAirborne(true);
                                          }, {}});
    physics->onLand.AddPersistentCall({"BikeState.SetAirborne", 0, {}, [this] {
                                         events.push_back("grounded");
                                         state->SetAirborne(false);
                                       }, {}});
    physics->onLand.AddListener([this] { events.push_back("land listener"); });
    physics->onTakeOff.AddListener([this] { events.push_back("takeoff listener"); });
  }
};

TEST_F(BikePhysicsTest, FlatGroundTravelsSpeedPerStepAndDragsVelocity) {
  Ground("Track", 0.0f, 0.0f, 200.0f, texts::layers::kTrickSurface);
  RideLevel();
  ASSERT_TRUE(physics->isOnGround);
  // The first step with a new speed subtracts travel the previous step did not have and turns the bike;
  // a held yaw keeps the travel axis on x.
  physics->lockYaw = true;
  const float x0 = physics->transform().position().x;
  const float dt = engine::Time::fixedDeltaTime();
  physics->speed = 0.1f;
  physics->velocity = Vector3(0.0f, 0.0f, 4.0f);
  const float z0 = physics->transform().position().z;
  float v = 4.0f;
  float z = z0;
  for (int i = 0; i < 10; ++i) {
    z += v * dt;
    v *= 1.0f - dt * physics->drag;
  }
  FixedSteps(10);
  const Vector3 p = physics->transform().position();
  EXPECT_NEAR(p.x - x0, 1.0f, 1e-3f);
  EXPECT_NEAR(p.z, z, 1e-3f);
  EXPECT_NEAR(p.y, 0.5f, 1e-3f) << "rides at landingDistance above the ground";
  EXPECT_NEAR(state->Velocity.z, v, 1e-3f);
  EXPECT_NEAR(state->Velocity.y, 0.0f, 1e-4f) << "the normal component is removed";
  EXPECT_EQ(state->GroundKind, 0);
  EXPECT_FALSE(state->IsCrashed);
}

TEST_F(BikePhysicsTest, SlopeAlignsTheBikeAndKeepsItAtRideHeight) {
  Ground("Slope", 0.0f, 0.0f, 200.0f, texts::layers::kTrickSurface, 10.0f);
  Ride();
  physics->speed = 0.05f;
  FixedSteps(60);
  const Vector3 n = engine::Quaternion::Euler(0.0f, 0.0f, 10.0f) * Vector3::up();
  engine::RaycastHit hit;
  ASSERT_TRUE(engine::Physics::Raycast(physics->transform().position(), -n, hit, 2.0f));
  EXPECT_NEAR(hit.distance, 0.5f, 0.02f);
  EXPECT_NEAR(Vector3::Dot(physics->transform().right(), n), 0.0f, 0.02f) << "travel runs along the slope";
  EXPECT_GT(physics->transform().position().y, 0.3f) << "climbed while travelling";
  EXPECT_TRUE(physics->isOnGround);
  EXPECT_NEAR(Vector3::Dot(state->GroundForward, Vector3::Cross(n, physics->transform().right())), 1.0f, 0.02f);
}

TEST_F(BikePhysicsTest, RampEdgeTakesOffAndALandingRaisesItsEventsInOrder) {
  RampAndLanding(0.5f, 1.0f, 3.0f);
  Ride(-1.0f);
  WireEvents();
  physics->speed = 0.1f;
  FixedSteps(20);
  ASSERT_FALSE(physics->isOnGround);
  ASSERT_EQ(events, (std::vector<std::string>{"airborne", "takeoff listener"}));
  const float speedInAir = physics->speed;
  for (int i = 0; i < 200 && !physics->isOnGround && !state->IsCrashed; ++i) FixedSteps(1);
  EXPECT_FALSE(state->IsCrashed);
  ASSERT_TRUE(physics->isOnGround);
  EXPECT_EQ(events, (std::vector<std::string>{"airborne", "takeoff listener", "grounded", "land listener"}))
      << "scene-wired calls run before the listeners added in code";
  EXPECT_NEAR(physics->speed, speedInAir * 0.55f, 1e-5f);
  EXPECT_FALSE(state->IsAirborne);
}

TEST_F(BikePhysicsTest, LandingOnExactlyLevelGroundRaisesTheLandingAndCrashes) {
  JumpOnto(0.0f, 3.0f);
  EXPECT_TRUE(state->IsCrashed);
  EXPECT_EQ(state->CrashReason, 1);
  EXPECT_NE(std::find(events.begin(), events.end(), "grounded"), events.end());
}

TEST_F(BikePhysicsTest, LandingWithUnderAFifthOfASecondOfAirCrashesWithoutALanding) {
  JumpOnto(3.0f, 0.05f);
  EXPECT_TRUE(state->IsCrashed);
  EXPECT_EQ(std::find(events.begin(), events.end(), "grounded"), events.end());
}

TEST_F(BikePhysicsTest, TerrainWithinLandingDistanceCrashesWhileFollowingTheGround) {
  Ground("Terrain", 0.0f, 0.0f, 200.0f, texts::layers::kTerrain);
  BuildBike(Vector3(0.0f, 0.55f, 0.0f));
  physics->groundGravity = -20.0f;
  FixedSteps(6);
  EXPECT_TRUE(state->IsCrashed);
  EXPECT_EQ(state->CrashReason, 1);
}

TEST_F(BikePhysicsTest, RestartBeforeThePushKeepsTheBikeHeld) {
  Ground("Track", 0.0f, 0.0f, 200.0f, texts::layers::kTrickSurface);
  Ride();
  hub->StartRun();
  FixedSteps(2);
  hub->ResetRun();
  FixedSteps(30);
  EXPECT_TRUE(physics->isHeld);
  EXPECT_EQ(physics->velocity, Vector3::zero());
}

}  // namespace
