/*
 * Checks the two kinds of trick volume, which compare a take-off with a recorded reference and
 * then either put the bike on the reference line or arm a crash for the next ground contact. A
 * shared fixture builds the volume, hands it a player collider and plays one pass: reset, ride in,
 * take off, one frame for the comparison. The zone tests come first, then the surface tests, whose
 * volume also launches the bike along itself and measures the distance. A last test covers the
 * lookup tables and needs no bike.
 */
#include "TrickFixture.h"

using engine::Quaternion;
using engine::Vector3;

namespace {

// A trick volume at the world origin, turned by a yaw, with its two segment markers on its x axis, and a
// collider carrying the player tag that the tests hand to its trigger callback.
template <class Volume>
class TrickVolumeTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    physics->isHeld = true;  // the tests place the bike and give it its take-off velocity
    auto go = Spawn("Volume");
    // The turn keeps local and world axes apart, so code that mixes up the two gives wrong numbers
    // in the tests.
    go->transform().set_rotation(Quaternion::Euler(0.0f, kYaw, 0.0f));
    auto box = go->AddComponent<engine::BoxCollider>();
    box->set_isTrigger(true);
    volume = go->AddComponent<Volume>();
    volume->zoneName = "plaza";
    volume->landingVariant = 3;
    Spawn(std::string(texts::objects::kStartMarker), engine::Ref<engine::Transform>(&go->transform()))
        ->transform()
        .set_localPosition(Vector3(-2.0f, 0.0f, 0.0f));
    // Four units across and one along z from the start marker: this is the slope of 1 / 4 that the
    // launch test expects.
    Spawn(std::string(texts::objects::kEndMarker), engine::Ref<engine::Transform>(&go->transform()))
        ->transform()
        .set_localPosition(Vector3(2.0f, 0.0f, 1.0f));
    auto probe = Spawn("PlayerCollider");
    probe->set_tag(texts::tags::kPlayer);
    player = probe->AddComponent<engine::SphereCollider>();
    // Has no player tag, which is what tells it from the player's collider in the zone's callback.
    other = Spawn<engine::SphereCollider>("Stone");
    Step(1);
  }

  Vector3 World(Vector3 local) const { return volume->transform().TransformPoint(local); }
  Vector3 WorldDirection(Vector3 local) const { return volume->transform().TransformDirection(local); }

  // One pass: the bike rides in at a local point and takes off with a world velocity.
  void Jump(Vector3 localStart, Vector3 velocity) {
    // Clears what the last pass left, so that a table can jump repeatedly. The airborne flag has
    // to be off before the trigger call, since a volume entered from the air does not arm.
    volume->ResetPass();
    state->InTrickZone = false;
    state->IsAirborne = false;
    detector->crashOnGround = false;
    physics->transform().set_position(World(localStart));
    volume->OnTriggerEnter(*player);
    ASSERT_TRUE(volume->entered);
    // The velocity is written to the body and to the run state, so both agree whichever one the
    // volume reads.
    physics->velocity = velocity;
    state->Velocity = velocity;
    Airborne();
    // The take-off is compared in the frame after it, and handled then marks the pass as used.
    Step(1);
    ASSERT_TRUE(volume->handled);
  }

  // The reference take-off of the tests: from local (0, 0.5, -0.2), rising at 3, forward at 8 along the volume's z.
  void Reference() {
    // The start is in the volume's local space but the velocity is in world space. The yaw is
    // stored beside them so that the velocity can be turned if the volume is turned later.
    volume->referenceStart = Vector3(0.0f, 0.5f, -0.2f);
    volume->referenceVelocity = WorldDirection(Vector3(0.0f, 3.0f, 8.0f));
    volume->referenceYaw = kYaw;
  }

  static constexpr float kYaw = 30.0f;
  engine::Ref<Volume> volume;
  engine::Ref<engine::SphereCollider> player;
  engine::Ref<engine::SphereCollider> other;
};

using TrickZoneTest = TrickVolumeTest<TrickZone>;
using TrickSurfaceTest = TrickVolumeTest<TrickSurface>;

TEST_F(TrickZoneTest, OnlyThePlayerRidingInArmsTheZoneAndAnyColliderTurnsTheCamera) {
  EXPECT_TRUE(state->AreTricksAllowedHere);
  yaw->TargetYaw = 0.0f;
  // The camera turns for a collider without the tag, yet the zone stays unarmed.
  volume->OnTriggerEnter(*other);
  EXPECT_NEAR(yaw->TargetYaw, kYaw, 1e-3f);
  EXPECT_EQ(yaw->SmoothTime, 0.5f);
  EXPECT_FALSE(volume->entered);
  EXPECT_FALSE(state->InTrickZone);
  state->IsAirborne = true;
  volume->OnTriggerEnter(*player);
  EXPECT_FALSE(volume->entered) << "dropping in from above does nothing";
  state->IsAirborne = false;
  volume->OnTriggerEnter(*player);
  EXPECT_TRUE(volume->entered);
  EXPECT_TRUE(state->InTrickZone);
  // Leaving is not tied to the player: the untagged collider disarms the zone as well.
  volume->OnTriggerExit(*other);
  EXPECT_FALSE(volume->entered);
}

TEST_F(TrickZoneTest, TheFirstJumpWithRecordingOnOnlyRecords) {
  volume->recordNextJump = true;
  volume->sideScale = 2.0f;
  // The local sideways part of 1.5 must be missing from the recorded velocity, which leaves (0, 3,
  // 8).
  const Vector3 velocity = WorldDirection(Vector3(1.5f, 3.0f, 8.0f));
  Jump(Vector3(0.7f, 0.5f, -0.2f), velocity);
  EXPECT_FALSE(volume->recordNextJump);
  // Recording also puts the scale back to 1, so a scale tuned for an older reference does not
  // carry over to the new one.
  EXPECT_EQ(volume->sideScale, 1.0f);
  EXPECT_NEAR(Vector3::Distance(volume->referenceStart, Vector3(0.0f, 0.5f, -0.2f)), 0.0f, 1e-4f) << "x is dropped";
  EXPECT_NEAR(Vector3::Distance(volume->referenceVelocity, WorldDirection(Vector3(0.0f, 3.0f, 8.0f))), 0.0f, 1e-4f)
      << "the part along the zone's x is removed";
  EXPECT_NEAR(volume->referenceYaw, kYaw, 1e-3f);
  EXPECT_FALSE(detector->crashOnGround);
  EXPECT_EQ(hints->trickZoneHints, 0);
  EXPECT_EQ(tricks->rideMode, 1) << "nothing happens to the bike";
  EXPECT_TRUE(state->ZoneTrickName.empty());
}

TEST_F(TrickZoneTest, AMatchingJumpGoesOnTheReferenceLineAndNamesTheZonesTrick) {
  Reference();
  volume->sideScale = 0.5f;
  const Vector3 velocity = WorldDirection(Vector3(0.4f, 3.5f, 7.5f));
  // Off the reference but inside its tolerances: 0.1 higher where 0.2 is allowed, and rising 0.5
  // faster where 1.2 is allowed. The heading differs by about 3 degrees.
  Jump(Vector3(1.2f, 0.6f, 0.3f), velocity);
  EXPECT_EQ(state->ZoneTrickName, "plaza");
  EXPECT_EQ(state->LandingVariant, 3);
  EXPECT_FALSE(detector->crashOnGround);
  EXPECT_EQ(hints->trickZoneHints, 0);
  const Vector3 local = volume->transform().InverseTransformPoint(physics->transform().position());
  EXPECT_NEAR(local.x, 1.2f, 1e-3f) << "keeps its place across the zone";
  EXPECT_NEAR(local.y, 0.5f, 1e-3f);
  EXPECT_NEAR(local.z, -0.2f, 1e-3f);
  EXPECT_EQ(tricks->rideMode, 0) << "handed to surface riding";
  EXPECT_EQ(tricks->currentSurface.get(), &volume->transform());
  const Vector3 r = volume->referenceVelocity;
  // The scale of 0.5 halves the horizontal speed from 8 to 4 and leaves the rise at 3, so the
  // height of the jump does not change.
  EXPECT_NEAR(Vector3::Distance(physics->velocity, Vector3(r.x * 0.5f, r.y, r.z * 0.5f)), 0.0f, 1e-4f)
      << "the reference velocity, its sideways parts scaled";
  EXPECT_NEAR(Vector3::Distance(state->SurfaceStartPoint, World(Vector3(-2.0f, 0.0f, 0.0f))), 0.0f, 1e-4f);
  EXPECT_NEAR(Vector3::Distance(state->SurfaceEndPoint, World(Vector3(2.0f, 0.0f, 1.0f))), 0.0f, 1e-4f);
  // A second take-off in the same pass is not looked at.
  state->ZoneTrickName.clear();
  state->IsAirborne = false;
  Airborne();
  Step(1);
  EXPECT_TRUE(state->ZoneTrickName.empty());
}

TEST_F(TrickZoneTest, AJumpOffTheReferenceShowsTheHintAndCrashesAtTheNextGroundContact) {
  Reference();
  struct Case {
    const char* what;
    Vector3 localStart, localVelocity;
    bool good;
  };
  // Tolerances of the reference (vertical speed 3): height 3 / 15 = 0.2, vertical speed 0.4 x 3 = 1.2 either way.
  for (Case c : {Case{"on the reference", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 3.0f, 8.0f), true},
                 Case{"0.19 higher", Vector3(0.0f, 0.69f, -0.2f), Vector3(0.0f, 3.0f, 8.0f), true},
                 Case{"0.21 higher", Vector3(0.0f, 0.71f, -0.2f), Vector3(0.0f, 3.0f, 8.0f), false},
                 Case{"1.1 slower upwards", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 1.9f, 8.0f), true},
                 Case{"1.3 slower upwards", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 1.7f, 8.0f), false},
                 Case{"1.3 faster upwards", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 4.3f, 8.0f), false},
                 Case{"70 degrees off", Vector3(0.0f, 0.5f, -0.2f),
                      Quaternion::Euler(0.0f, 70.0f, 0.0f) * Vector3(0.0f, 3.0f, 8.0f), false}}) {
    state->ZoneTrickName.clear();
    // The counter runs on over all rows, so each row looks at its own difference.
    const int hintsBefore = hints->trickZoneHints;
    Jump(c.localStart, WorldDirection(c.localVelocity));
    EXPECT_EQ(state->ZoneTrickName == "plaza", c.good) << c.what;
    EXPECT_EQ(detector->crashOnGround, !c.good) << c.what;
    EXPECT_EQ(hints->trickZoneHints - hintsBefore, c.good ? 0 : 1) << c.what;
  }
  // A zone without a vertical reference speed has no tolerance for any vertical speed.
  volume->referenceVelocity = WorldDirection(Vector3(0.0f, 0.0f, 8.0f));
  // The tolerance is 0.4 x 0 = 0, so even a rise of 0.1 is too much.
  Jump(Vector3(0.0f, 0.5f, -0.2f), WorldDirection(Vector3(0.0f, 0.1f, 8.0f)));
  EXPECT_TRUE(detector->crashOnGround);
  // The bad jump's crash comes at the next ground contact.
  Step(3);
  EXPECT_FALSE(state->IsCrashed) << "not in the air";
  Land();
  Step(1);
  EXPECT_TRUE(state->IsCrashed);
}

TEST_F(TrickZoneTest, AZoneTurnedAfterRecordingTurnsItsReferenceWithIt) {
  Reference();
  volume->referenceYaw = kYaw - 20.0f;  // recorded 20 degrees earlier than the zone stands now
  volume->lowSurfaceFactor = true;
  const Vector3 r = volume->referenceVelocity;
  // The zone stands at 30 and the reference was recorded at 10, so the recorded velocity has to be
  // turned by 20 before it is compared and given to the bike. Without that turn this jump would be
  // measured against the old heading.
  Jump(Vector3(0.0f, 0.5f, -0.2f), Quaternion::Euler(0.0f, 20.0f, 0.0f) * r);
  ASSERT_EQ(state->ZoneTrickName, "plaza");
  EXPECT_NEAR(Vector3::Distance(physics->velocity, Quaternion::Euler(0.0f, 20.0f, 0.0f) * r), 0.0f, 1e-4f);
}

TEST_F(TrickSurfaceTest, AMatchingTakeOffCatchesTheBikeAndLaunchesItAlongTheSurface) {
  Reference();
  volume->mirrorPose = true;
  volume->launchYaw = 75.0f;
  volume->launchTurnTime = 0.6f;
  physics->speed = 0.0f;
  // Within the tolerances: 0.05 higher than the reference and rising 0.3 faster. The sideways 0.9
  // is the part that later feeds the speed.
  Jump(Vector3(0.8f, 0.55f, 0.1f), WorldDirection(Vector3(0.9f, 3.3f, 8.0f)));
  EXPECT_EQ(state->ZoneTrickName, "plaza");
  EXPECT_EQ(state->LandingVariant, 3);
  EXPECT_FALSE(detector->crashOnGround);
  Vector3 local = volume->transform().InverseTransformPoint(physics->transform().position());
  EXPECT_NEAR(local.x, 0.8f, 1e-3f);
  EXPECT_NEAR(local.y, 0.5f, 1e-3f);
  EXPECT_NEAR(local.z, -0.2f, 0.01f) << "on the reference line, the launch's move just begun";
  EXPECT_EQ(tricks->rideMode, 0);
  EXPECT_TRUE(physics->lockYaw);
  // Speed is counted per fixed step: half of 0.9 times 0.02 s gives 0.009.
  EXPECT_NEAR(physics->speed, 0.9f * 0.5f * 0.02f, 1e-4f) << "half the old velocity along the surface joins the speed";
  EXPECT_TRUE(state->IsOnTrickSurface);
  EXPECT_TRUE(state->SurfaceOption);
  EXPECT_EQ(physics->surface.get(), &volume->transform()) << "launched along this surface";
  EXPECT_NEAR(state->TargetYaw, 75.0f, 1e-3f);
  EXPECT_NEAR(yaw->TargetYaw, 75.0f, 1e-3f) << "the camera turns to the launch yaw";
  EXPECT_NEAR(yaw->SmoothTime, 0.4f, 1e-5f);
  // The launch moves the bike along the surface by the take-off's distance from the recorded point (0.8)
  // times the markers' slope (1 / 4) over half a second.
  StepSeconds(0.6);
  local = volume->transform().InverseTransformPoint(physics->transform().position());
  EXPECT_NEAR(local.z, -0.2f + 0.8f * 0.25f, 0.01f);
  // Riding it: the distance along the surface counts, and the landing banks it into the total.
  physics->transform().set_position(World(Vector3(3.8f, 0.5f, -0.2f)));
  FixedSteps(1);
  EXPECT_NEAR(state->SurfaceDistance, 3.0f / 1.5f, 1e-3f);
  Land();
  EXPECT_FALSE(state->IsOnTrickSurface);
  EXPECT_EQ(tricks->rideMode, 1);
  EXPECT_NEAR(state->TotalSurfaceDistance, 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(state->TargetYaw, 999.0f);
}

TEST_F(TrickSurfaceTest, ItsVerticalSpeedTestIsOneSidedAndWithoutAReferenceEveryTakeOffCrashes) {
  Reference();
  // Height tolerance 3 / 20 = 0.15; vertical speed only from below, by 0.4 x 3 = 1.2.
  struct Case {
    const char* what;
    Vector3 localStart, localVelocity;
    bool good;
  };
  // The last row rises twice as fast as the reference and still passes, where a zone refuses a
  // rise of 4.3 already. The height tolerance is also tighter than a zone's 0.2.
  for (Case c : {Case{"0.14 lower", Vector3(0.0f, 0.36f, -0.2f), Vector3(0.0f, 3.0f, 8.0f), true},
                 Case{"0.16 lower", Vector3(0.0f, 0.34f, -0.2f), Vector3(0.0f, 3.0f, 8.0f), false},
                 Case{"1.1 slower upwards", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 1.9f, 8.0f), true},
                 Case{"1.3 slower upwards", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 1.7f, 8.0f), false},
                 Case{"much faster upwards", Vector3(0.0f, 0.5f, -0.2f), Vector3(0.0f, 6.0f, 8.0f), true}}) {
    // A good row leaves this set and no row lands, so without clearing it the next bad row would
    // seem to be caught.
    state->IsOnTrickSurface = false;
    Jump(c.localStart, WorldDirection(c.localVelocity));
    EXPECT_EQ(state->IsOnTrickSurface, c.good) << c.what;
    EXPECT_EQ(detector->crashOnGround, !c.good) << c.what;
    if (!c.good) {
      EXPECT_TRUE(log().Contains(texts::logs::kSurfaceBadTakeOff)) << c.what;
    }
  }
  EXPECT_EQ(hints->trickZoneHints, 0) << "a surface shows the player nothing";
  // A volume that was never recorded looks like this. Its start, height and rise match the jump
  // below, so the direction is what refuses it.
  volume->referenceStart = volume->referenceVelocity = Vector3::zero();
  volume->referenceYaw = 0.0f;
  Jump(Vector3(0.0f, 0.0f, 0.0f), WorldDirection(Vector3(0.0f, 0.0f, 8.0f)));
  EXPECT_TRUE(detector->crashOnGround) << "a zero reference fails the direction test";
}

TEST(LookupTablesTest, TablesAreCreatedOnFirstUseAndHoldNoImages) {
  // The lookups return null for an index below the range and for ones inside it, and yet they have
  // created the tables by the time the sizes are read: 8 entries for the small one and 16 for the
  // large one, where 15 is the last index.
  EXPECT_EQ(LookupTables::TryMarkSmall(nullptr, -1), nullptr);
  EXPECT_EQ(LookupTables::MarkSmall(nullptr, 3), nullptr);
  ASSERT_NE(LookupTables::smallTable(), nullptr);
  EXPECT_EQ(LookupTables::smallTable()->size(), 8u);
  EXPECT_EQ(LookupTables::MarkLarge(nullptr, 15), nullptr);
  ASSERT_NE(LookupTables::largeTable(), nullptr);
  EXPECT_EQ(LookupTables::largeTable()->size(), 16u);
  EXPECT_EQ(LookupTables::MakeTable("a", "b", 1, 5).size(), 5u);
}

}  // namespace
