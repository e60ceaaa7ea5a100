/*
 * Covers the ways a ride can end in a crash, and the contact pads that give a bonus instead.
 * Landing angles, head contact, crash zones, trigger layers and falls all end in the crashed flag
 * of the shared state, while the detector reports a crash once until it is reset. The contact
 * tests add a timer and a trigger volume to the same bike: the volume counts the pads inside it,
 * and the timer decides whether an entry earns the bonus.
 */
#include "BikeFixture.h"
#include "bike/ContactTimer.h"

using engine::Vector3;

namespace {

class CrashDetectorTest : public BikeFixture {
protected:
  void SetUp() override {
    BikeFixture::SetUp();
    Ground("Track", 0.0f, 0.0f, 200.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    FixedSteps(2);
    detector->onCrash.AddListener([this] { ++crashEvents; });
  }
  int crashEvents = 0;
};

TEST_F(CrashDetectorTest, LandingAnglesCrashOutsideTheirWindows) {
  struct Case {
    float spin, flip, flipRate;
    bool unfinished;
    bool crash;
  };
  // Spin is judged by its distance from a whole turn: 330 and -330 are 30 degrees short and pass,
  // while 45 either way crashes. The flip limit depends on the direction of rotation, since 72
  // crashes at rate 1 but passes at rate -1, where 76 crashes. An unfinished trick crashes even
  // with both angles at zero.
  const Case cases[] = {
      {10, 0, 0, false, false},   {45, 0, 0, false, true},   {-45, 0, 0, false, true}, {330, 0, 0, false, false},
      {-330, 0, 0, false, false}, {0, 72, 1, false, true},   {0, 72, -1, false, false}, {0, 76, -1, false, true},
      {0, 0, 0, true, true},      {0, 320, 1, false, false},
  };
  for (const Case& c : cases) {
    // Both are reset, because the crashed flag lives in the state and the already-reported mark in
    // the detector; a crash would otherwise carry over into the next case.
    state->ResetState();
    detector->ResetDetector();
    state->SpinAngle = c.spin;
    state->FlipAngle = c.flip;
    state->FlipRate = c.flipRate;
    state->IsTrickUnfinished = c.unfinished;
    detector->CheckAngles();
    EXPECT_EQ(state->IsCrashed, c.crash) << c.spin << " " << c.flip << " " << c.flipRate;
  }
}

TEST_F(CrashDetectorTest, OneCrashFiresItsSideEffectsOnceUntilTheReset) {
  // Spin and flip are both outside their windows, so one check meets two crash conditions and must
  // still report once.
  state->SpinAngle = 90.0f;
  state->FlipAngle = 90.0f;
  state->FlipRate = 1.0f;
  detector->CheckAngles();
  EXPECT_EQ(crashEvents, 1);
  EXPECT_EQ(wear->CrashCount, 1);
  state->IsRunning = true;
  state->IsAirborne = true;
  state->IsObstacleCrashed = true;
  Step(5);
  EXPECT_EQ(crashEvents, 1) << "an airborne obstacle hit crashes every frame but reports once";
  EXPECT_TRUE(state->IsCrashed);
  // The reset lets the detector report again but does not clear the wear, so the second crash
  // brings both counters to 2.
  detector->ResetDetector();
  state->ResetState();
  detector->ForceCrash();
  EXPECT_EQ(crashEvents, 2);
  EXPECT_EQ(wear->CrashCount, 2);
}

TEST_F(CrashDetectorTest, HeadContactWithTerrainCrashes) {
  state->IsRunning = true;
  auto rock = Spawn("Rock");
  rock->set_layer(texts::layers::kTerrain);
  rock->transform().set_position(Vector3(0.0f, 1.8f, 0.0f));
  // The box spans y 1.7 to 1.9, well above the bike's body at about 0.5, so only something at head
  // height can touch it.
  rock->AddComponent<engine::BoxCollider>()->set_size(Vector3(1.0f, 0.2f, 1.0f));
  Step(1);
  EXPECT_TRUE(state->IsCrashed);
  EXPECT_EQ(state->CrashReason, 1);
}

TEST_F(CrashDetectorTest, CrashZoneAndPendingGroundCrash) {
  state->IsRunning = true;
  detector->crashOnGround = true;
  state->IsAirborne = true;
  Step(1);
  EXPECT_FALSE(state->IsCrashed) << "waits for the ground";
  state->IsAirborne = false;
  Step(1);
  EXPECT_TRUE(state->IsCrashed);
  // The crash uses up the pending flag; left set, it would crash the next run on its first
  // grounded frame.
  EXPECT_FALSE(detector->crashOnGround);
  state->ResetState();
  detector->ResetDetector();
  state->IsRunning = true;
  state->InCrashZone = true;
  Step(1);
  EXPECT_TRUE(state->IsCrashed);
}

TEST_F(CrashDetectorTest, CrashTriggersFollowTheLayerRules) {
  struct Case {
    int layer;
    bool onTerrain, onSurface, obstacleHit;
    bool crash;
  };
  // Layer 0 crashes whatever the flags say. Layer 12 needs crashOnTerrain and is ignored once an
  // obstacle has been hit, and layer 11 needs crashOnSurface.
  const Case cases[] = {
      {0, false, false, false, true},  {0, false, false, true, true},   {12, false, false, false, false},
      {12, true, false, false, true},  {12, true, false, true, false},  {11, false, true, false, true},
      {11, false, false, false, false},
  };
  auto part = Spawn("Frame", engine::Ref<engine::Transform>(&physics->transform()));
  auto trigger = part->AddComponent<CrashTrigger>();
  auto other = Spawn("Obstacle");
  auto box = other->AddComponent<engine::BoxCollider>();
  for (const Case& c : cases) {
    state->ResetState();
    detector->ResetDetector();
    state->IsObstacleCrashed = c.obstacleHit;
    trigger->crashOnTerrain = c.onTerrain;
    trigger->crashOnSurface = c.onSurface;
    other->set_layer(c.layer);
    // Called directly, so the layer rules are tested without an overlap or a physics step.
    trigger->OnTriggerEnter(*box);
    EXPECT_EQ(state->IsCrashed, c.crash) << "layer " << c.layer;
  }
}

TEST_F(CrashDetectorTest, FallBelowTheMarkerStoresItsHeightAndReasonFive) {
  auto marker = Spawn<FallHeightMarker>("Water");
  marker->transform().set_position(Vector3(0.0f, -4.0f, 0.0f));
  Step(1);
  marker->MarkFall();
  EXPECT_TRUE(state->IsCrashed);
  EXPECT_EQ(state->CrashReason, 5);
  // The stored height is that of the marker, not of the bike, which is still up on the track.
  EXPECT_FLOAT_EQ(state->FallHeight, -4.0f);
}

TEST_F(CrashDetectorTest, ACleanRideDoesNotCrash) {
  state->IsRunning = true;
  physics->speed = 0.05f;
  // Speed is distance per fixed step, so thirty steps carry the bike 1.5 units, well inside the
  // track.
  FixedSteps(30);
  EXPECT_FALSE(state->IsCrashed);
  EXPECT_EQ(crashEvents, 0);
}

// The bike's contact volume passing over contact pads (layer 16 triggers) moved onto and off it.
class ContactBonusTest : public CrashDetectorTest {
protected:
  void SetUp() override {
    CrashDetectorTest::SetUp();
    timer = state->gameObject()->AddComponent<ContactTimer>();
    auto body = physics->gameObject()->AddComponent<engine::Rigidbody>();  // as in the bike prefab
    // Kinematic and without gravity, so the body takes part in trigger detection while the bike's
    // own physics keeps moving it.
    body->set_isKinematic(true);
    body->set_useGravity(false);
    auto volume = Spawn("ContactVolume", engine::Ref<engine::Transform>(&physics->transform()));
    // This is the resting scale that the volume must return to when the last pad leaves.
    volume->transform().set_localScale(Vector3(1.5f, 1.8f, 2.2f));
    volume->AddComponent<engine::BoxCollider>()->set_isTrigger(true);
    counter = volume->AddComponent<LayerContactCounter>();
    Step(1);
  }
  engine::Ref<engine::GameObject> Pad(int layer = texts::layers::kContactBonus) {
    auto pad = Spawn("Pad");
    pad->set_layer(layer);
    pad->transform().set_position(Far());
    auto box = pad->AddComponent<engine::BoxCollider>();
    box->set_isTrigger(true);
    box->set_size(Vector3(2.0f, 0.2f, 2.0f));
    return pad;
  }
  // Fifty units to the side, out of reach of the volume even when it has grown to 3.0 along z.
  static Vector3 Far() { return Vector3(0.0f, 0.0f, 50.0f); }
  // The pad is moved to the bike, not the bike to the pad, so the ride itself stays undisturbed.
  // The fixed steps are needed because trigger entries and exits are raised by the physics step.
  void Over(engine::Ref<engine::GameObject> pad) {
    pad->transform().set_position(physics->transform().position());
    FixedSteps(2);
  }
  void Away(engine::Ref<engine::GameObject> pad) {
    pad->transform().set_position(Far());
    FixedSteps(2);
  }
  engine::Ref<ContactTimer> timer;
  engine::Ref<LayerContactCounter> counter;
};

TEST_F(ContactBonusTest, APadGivesTheBonusOnceTheTimerHasRunAndTheLastOneOutReleasesIt) {
  auto first = Pad(), second = Pad();
  // Zeroing the timer leaves it at most the two fixed steps of the move, short of the threshold
  // that the later waits of 0.3 s pass.
  timer->elapsed = 0.0f;
  Over(first);
  EXPECT_EQ(counter->contactCount, 1);
  EXPECT_EQ(scorer->contactCount, 0) << "the timer had not reached its threshold";
  EXPECT_FALSE(state->IsInContact);
  EXPECT_EQ(counter->transform().localScale(), Vector3(2.2f, 2.2f, 3.0f)) << "grows while a pad is inside";
  Away(first);
  EXPECT_EQ(counter->contactCount, 0);
  EXPECT_EQ(counter->transform().localScale(), Vector3(1.5f, 1.8f, 2.2f));

  StepSeconds(0.3);
  Over(first);
  EXPECT_EQ(scorer->contactCount, 1);
  EXPECT_TRUE(state->IsInContact);
  EXPECT_TRUE(timer->hasFired);
  // Enough time passes for another bonus, so the unchanged count below comes from the first pad
  // still being inside.
  StepSeconds(0.3);
  Over(second);
  EXPECT_EQ(counter->contactCount, 2);
  EXPECT_EQ(scorer->contactCount, 1) << "a second pad inside the first asks for nothing";
  Away(first);
  EXPECT_TRUE(state->IsInContact) << "one pad still inside keeps the bonus";
  Away(second);
  EXPECT_FALSE(state->IsInContact);
  EXPECT_FALSE(timer->hasFired);

  timer->elapsed = 0.0f;
  Over(first);
  EXPECT_EQ(scorer->contactCount, 1) << "straight after a bonus the next pad waits for the timer";
}

TEST_F(ContactBonusTest, OtherLayersAreNotCountedAndTheRunResetKeepsTheCounts) {
  auto rail = Pad(texts::layers::kTrickSurface), pad = Pad();
  // The wait rules out the timer as the reason why the first pad gives nothing; only its layer is
  // left.
  StepSeconds(0.3);
  Over(rail);
  EXPECT_EQ(counter->contactCount, 0);
  EXPECT_EQ(scorer->contactCount, 0);
  Over(pad);
  EXPECT_EQ(counter->contactCount, 1);
  hub->ResetRun();
  // The pad is still inside after the reset, so the count has to stay 1 to match the exit that is
  // yet to come.
  EXPECT_EQ(counter->contactCount, 1);
  EXPECT_TRUE(timer->hasFired);
}

}  // namespace
