/*
 * Checks zone triggers, small props and motion scripts one at a time through the state they leave
 * behind. Trigger callbacks are called directly with a collider, so those tests do not depend on a
 * physics contact, while Step and StepSeconds are used where a script has to start or move with
 * time. The zone tests share a pattern: a root object named kBikeRoot carries the BikeState that
 * zones write to, and it is spawned before them. Prop tests follow busy and open flags through a
 * whole cycle, and motion tests compare positions and angles with a formula or a limit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"
#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "core/AchievementManager.h"
#include "engine/Mathf.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "world/motion/MotionScripts.h"
#include "world/props/EventRelay.h"
#include "world/props/InteractiveProps.h"
#include "world/zones/RunStateZones.h"

using engine::Ref;
using engine::Vector3;

namespace {

class ZonesTest : public WorldFixture {
protected:
  // Returns the component itself, because the trigger callbacks take a collider by reference. An
  // empty parent leaves the object at the top of the scene.
  Ref<engine::BoxCollider> Collider(std::string name, std::string_view tag = "Untagged", Ref<engine::Transform> parent = {}) {
    auto go = Spawn(std::move(name), parent);
    go->set_tag(tag);
    return go->AddComponent<engine::BoxCollider>();
  }
};

TEST_F(ZonesTest, LayerMaskTriggerReportsOccupiedThenVacatedInAnEmptyScene) {
  auto trigger = Spawn<LayerMaskTrigger>("Zone");
  trigger->OccupiedValue = true;
  std::vector<bool> seen;
  trigger->OnChanged.AddListener([&](bool v) { seen.push_back(v); });
  // Two of the three updates report: first occupied with OccupiedValue, then vacated with its
  // opposite. The third finds no change and adds nothing, so listeners hear transitions and not
  // states.
  trigger->FixedUpdate();
  trigger->FixedUpdate();
  trigger->FixedUpdate();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // Only the vacated transition when the occupied report is off; a masked stay occupies again.
  trigger->ReportOccupied = false;
  auto masked = Collider("Masked");
  masked->gameObject()->set_layer(9);
  // The mask has one bit per layer, so layer 9 is matched by 1 << 9, which is 512.
  trigger->Mask = engine::LayerMask(1 << 9);
  trigger->OnTriggerStay(*masked);
  // One stay followed by two updates runs through occupied and back to vacated. The occupied half
  // is silent now, so a single false is appended.
  trigger->FixedUpdate();
  trigger->FixedUpdate();
  EXPECT_EQ(seen, (std::vector<bool>{true, false, false}));
  auto unmasked = Collider("Other");
  trigger->OnTriggerStay(*unmasked);
  trigger->FixedUpdate();
  EXPECT_FALSE(trigger->IsOccupied);
}

TEST_F(ZonesTest, GoalTriggerLatchesOnAnyColliderAndWritesOnlyForThePlayer) {
  auto root = Spawn(std::string(texts::objects::kBikeRoot));
  auto state = root->AddComponent<BikeState>();
  auto bike = Collider("Body", texts::tags::kPlayer, Ref<engine::Transform>(&root->transform()));
  auto stone = Collider("Stone");
  auto goal = Spawn<GoalTrigger>("Goal");
  goal->OnTriggerEnter(*stone);
  goal->OnTriggerEnter(*bike);
  EXPECT_TRUE(goal->IsOccupied);
  EXPECT_FALSE(state->ReachedGoal) << "the latch was already set by the stone";
  // Leaving releases the latch whichever collider leaves, here the stone while the bike has not
  // exited. The bike's next entry can then write to the state.
  goal->OnTriggerExit(*stone);
  EXPECT_FALSE(goal->IsOccupied);
  goal->OnTriggerEnter(*bike);
  EXPECT_TRUE(state->ReachedGoal);
  goal->OnTriggerExit(*bike);
  EXPECT_FALSE(state->ReachedGoal);
}

TEST_F(ZonesTest, BikeZoneTriggerSetsBothFlagsButLeavingClearsOnlyTheSecondaryZone) {
  auto root = Spawn(std::string(texts::objects::kBikeRoot));
  auto state = root->AddComponent<BikeState>();
  auto zones = Spawn<BikeZoneTrigger>("BikeZones");
  auto zoneB = Collider("B", texts::tags::kZoneB);
  auto crash = Collider("C", texts::tags::kCrashZone);
  // The collider passed in is the zone and not the bike, and its tag selects which flag is set.
  zones->OnTriggerEnter(*zoneB);
  zones->OnTriggerEnter(*crash);
  EXPECT_TRUE(state->InZoneB);
  EXPECT_TRUE(state->InCrashZone);
  zones->OnTriggerExit(*zoneB);
  zones->OnTriggerExit(*crash);
  EXPECT_FALSE(state->InZoneB);
  EXPECT_TRUE(state->InCrashZone);
  // The crash flag outlives the exit, so it takes a reset of the run state to clear it.
  state->ResetState();
  EXPECT_FALSE(state->InCrashZone);
}

TEST_F(ZonesTest, PlayerFlagZoneAndLevelModeSetterWriteTheRunRecord) {
  auto root = Spawn(std::string(texts::objects::kBikeRoot));
  auto state = root->AddComponent<BikeState>();
  auto flag = Spawn<PlayerFlagZone>("NoTricks");
  Spawn<LevelModeSetter>("Simple");
  Step();
  EXPECT_TRUE(state->IsRunning);
  EXPECT_TRUE(state->IsSimpleRiderLevel);
  auto bike = Collider("Body", texts::tags::kPlayer);
  // Set to true beforehand so that the false after entering is a visible change and not a leftover
  // default.
  state->AreTricksAllowedHere = true;
  flag->OnTriggerEnter(*bike);
  EXPECT_FALSE(state->AreTricksAllowedHere);
  flag->OnTriggerExit(*bike);
  EXPECT_TRUE(state->AreTricksAllowedHere);
}

TEST_F(ZonesTest, TheFirstFallMarkerSetsTheFallHeightAndLaterOnesOnlyCrash) {
  Spawn<AchievementManager>("Achievements");  // counts the crash
  auto root = Spawn(std::string(texts::objects::kBikeRoot));
  auto state = root->AddComponent<BikeState>();
  root->AddComponent<CrashDetector>();
  auto high = Spawn<FallHeightMarker>("High");
  high->transform().set_position(Vector3(0.0f, -4.0f, 0.0f));
  auto low = Spawn<FallHeightMarker>("Low");
  low->transform().set_position(Vector3(0.0f, -9.0f, 0.0f));
  Step();
  EXPECT_EQ(state->FallHeight, 999.0f);
  // The order of the hits decides, not the heights: the first hit writes its y of -4, and the
  // later one at -9 leaves that value alone. Until then FallHeight still reads 999.
  high->MarkFall();
  low->MarkFall();
  EXPECT_EQ(state->FallHeight, -4.0f);
}

TEST_F(ZonesTest, MissingBikeRootLeavesTheZonesSilent) {
  auto zones = Spawn<BikeZoneTrigger>("BikeZones");
  auto flag = Spawn<PlayerFlagZone>("NoTricks");
  auto marker = Spawn<FallHeightMarker>("Fall");
  // Start-up code runs here with no bike root in the scene, so the callbacks below work with
  // whatever the lookup left behind.
  Step();
  auto zoneB = Collider("B", texts::tags::kZoneB);
  zones->OnTriggerEnter(*zoneB);
  flag->OnTriggerEnter(*zoneB);
  marker->MarkFall();
  EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
}

TEST_F(ZonesTest, SceneExitSwitchLoadsOnlyWhenHovered) {
  auto go = Spawn("Exit");
  // The collider is switched off before the switch is added, because adding a component to an
  // active object wakes it at once.
  go->AddComponent<engine::BoxCollider>()->set_enabled(false);
  auto exit = go->AddComponent<SceneExitSwitch>();
  EXPECT_TRUE(go->GetComponent<engine::BoxCollider>()->enabled()) << "waking enables the collider";
  // With no hover beforehand the click is ignored. The step gives a requested load time to take
  // effect, so an unwanted one would show up in the scene name.
  exit->Click();
  Step();
  EXPECT_NE(engine::SceneManager::GetActiveScene().name(), texts::scenes::kExtra);
  exit->OnMouseEnter();
  EXPECT_TRUE(exit->IsHovered);
  exit->OnMouseExit();
  EXPECT_FALSE(exit->IsHovered);
}

class PropsTest : public WorldFixture {};

TEST_F(PropsTest, ATiltedSignIgnoresTheBikeUntilItIsBackAndThenTiltsAgain) {
  auto sign = Spawn<TriggeredTweenProp>("Sign");
  Step();
  auto bike = Spawn("Bike");
  bike->set_tag(texts::tags::kPlayer);
  auto collider = bike->AddComponent<engine::BoxCollider>();
  sign->OnTriggerEnter(*collider);
  EXPECT_TRUE(sign->IsBusy);
  EXPECT_EQ(sign->TiltBy, Vector3(80.0f, 2.0f, 2.0f));
  StepSeconds(0.1);
  EXPECT_GT(sign->transform().localEulerAngles().x, 10.0f);
  // Together with the 0.1 s above this makes 1.4 s, enough for the tilt and the way back.
  StepSeconds(1.3);
  EXPECT_FALSE(sign->IsBusy);
  // Exact equality matters: if the sign came back slightly off, repeated hits would add up and it
  // would drift away from its resting pose.
  EXPECT_EQ(sign->transform().localEulerAngles(), sign->StartAngles);
  sign->OnTriggerEnter(*collider);
  EXPECT_TRUE(sign->IsBusy);
}

TEST_F(PropsTest, APopHidesThePickUpAndReEnablingResetsItsVisual) {
  auto go = Spawn("Pickup");
  auto visual = Spawn("Visual", Ref<engine::Transform>(&go->transform()));
  auto pop = go->AddComponent<CollectiblePop>();
  pop->Visual = Ref<engine::Transform>(&visual->transform());
  pop->Pop();
  // The visual has almost vanished by 0.3 s and the object is inactive by 0.6 s. Enabling it must
  // undo the shrinking, or a reused pick-up would come back invisible.
  StepSeconds(0.3);
  EXPECT_LT(visual->transform().localScale().x, 0.1f);
  StepSeconds(0.3);
  EXPECT_FALSE(go->activeSelf());
  go->SetActive(true);
  EXPECT_EQ(visual->transform().localScale(), Vector3::one());
  EXPECT_EQ(visual->transform().localPosition(), Vector3::zero());
}

TEST_F(PropsTest, OneShotAnimationPlaysEachClipOnceAndRefusesOutOfOrder) {
  auto prop = Spawn<OneShotAnimation>("Door");
  // The second clip needs an open prop, so nothing starts. Below, PlayFirst opens it and a
  // repeated PlayFirst changes nothing.
  prop->PlaySecond();
  EXPECT_FALSE(prop->IsBusy);
  prop->PlayFirst();
  prop->PlayFirst();
  EXPECT_TRUE(prop->IsOpen);
  EXPECT_TRUE(prop->IsBusy);
  prop->PlayFirstOnFinish = true;
  // Finishing ends the busy state and uses up the queued request even though that request is
  // refused. The flag therefore cannot fire again after a later clip.
  prop->OnClipFinished();
  EXPECT_FALSE(prop->PlayFirstOnFinish);
  EXPECT_FALSE(prop->IsBusy) << "refused: the prop is open";
  prop->PlaySecond();
  EXPECT_FALSE(prop->IsOpen);
}

TEST_F(PropsTest, KinematicStackFallsOnlyForThePropsLayerAndTheRelayCallsWhatIsAttached) {
  auto stack = Spawn<KinematicUntilHit>("Stack");
  auto body = Spawn("Crates")->AddComponent<engine::Rigidbody>();
  body->set_isKinematic(true);
  stack->Body = body;
  auto other = Spawn("Other")->AddComponent<engine::BoxCollider>();
  stack->OnTriggerEnter(*other);
  EXPECT_TRUE(body->isKinematic());
  // The same collider is used again with another layer, so the layer alone explains why the body
  // is released.
  other->gameObject()->set_layer(10);
  stack->OnTriggerEnter(*other);
  EXPECT_FALSE(body->isKinematic());

  auto relay = Spawn<EventRelay>("Relay");
  // Raising with no callback attached has to pass quietly, and it is not saved up: the counter
  // below reads 1, not 2.
  relay->RaiseFirst();
  int after = 0, before = 0;
  relay->FirstCallback = [&] { ++after; };
  relay->SecondCallback = [&] { ++before; };
  relay->RaiseFirst();
  relay->RaiseSecond();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(before, 1);
}

class MotionTest : public WorldFixture {};

TEST_F(MotionTest, ConstantMoverReachesOneUnitPerFrameAfterAboutASecond) {
  auto mover = Spawn<ConstantMover>("Cart");
  Step();
  int frames = 0;
  // The limit of 200 frames ends the loop if the speed never gets to 1. Reaching it in about 60
  // frames means a gain of roughly 1/60 per frame.
  while (mover->Speed < 1.0f && frames < 200) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 60, 2);
  const float z = mover->transform().position().z;
  Step();
  // The distance covered in one frame equals Speed itself, with no scaling by frame time.
  EXPECT_NEAR(mover->transform().position().z - z, mover->Speed, 1e-4f);
}

TEST_F(MotionTest, SlowOrbitCirclesItsFixedCentreIn4PiSeconds) {
  auto orbit = Spawn<SlowOrbit>("Moon");
  // A radius of 7 would show up at once if it entered the path, which is a circle of radius 1
  // around (4, 2, 10). The angle is half the elapsed time, so a turn takes 2π / 0.5 = 4π, about
  // 12.6 seconds.
  orbit->Radius = 7.0f;
  Step();
  const float t = orbit->Elapsed;
  const Vector3 p = orbit->transform().position();
  EXPECT_NEAR(p.x, 4.0f + std::sin(t * 0.5f), 1e-4f);
  EXPECT_NEAR(p.z, 10.0f + std::cos(t * 0.5f), 1e-4f);
  EXPECT_EQ(p.y, 2.0f);
}

TEST_F(MotionTest, SineRotatorAndLevelTimeRotatorFollowTheirFormulas) {
  auto sine = Spawn<SineRotator>("Leaf");
  auto level = Spawn<LevelTimeRotator>("Buoy");
  StepSeconds(0.5);
  const float t = engine::Time::timeSinceLevelLoad();
  const float x = sine->transform().localEulerAngles().x;
  // Euler angles read back between 0 and 360, so a small negative swing such as -0.01 appears as
  // 359.99. Subtracting 360 above 180 restores the sign.
  EXPECT_NEAR(x > 180.0f ? x - 360.0f : x, std::sin(t) * 0.02f, 1e-3f);
  const Vector3 e = level->transform().eulerAngles();
  EXPECT_NEAR(e.y > 180.0f ? e.y - 360.0f : e.y, std::sin(t + 1.0f), 1e-3f);
}

TEST_F(MotionTest, NoiseDriftStaysWithinItsLimitsAroundTheOrigin) {
  auto drift = Spawn<NoiseDrift>("Mote");
  // Starting far out shows that the script replaces the position instead of adding to it: one step
  // later the object must be within 0.5 of the origin.
  drift->transform().set_position(Vector3(50.0f, 50.0f, 50.0f));
  for (int i = 0; i < 120; ++i) {
    Step();
    const Vector3 p = drift->transform().position();
    EXPECT_LE(std::abs(p.x), 0.5f);
    EXPECT_LE(std::abs(p.y), 0.5f);
    EXPECT_LE(std::abs(p.z), 0.5f);
  }
}

TEST_F(MotionTest, PerlinWobbleMovesXAndZTogether) {
  auto wobble = Spawn<PerlinWobble>("Bob");
  wobble->transform().set_position(Vector3(3.0f, 0.0f, 3.0f));
  StepSeconds(1.0);
  const Vector3 p = wobble->transform().position();
  // Both axes start at 3, so the same offset rounds the same way on each and the strict float
  // comparison holds.
  EXPECT_FLOAT_EQ(p.x - 3.0f, p.z - 3.0f);
}

TEST_F(MotionTest, AnimatedCookieWithoutALightWarnsAndStops) {
  auto cookie = Spawn<AnimatedCookie>("Cookie");
  Step();
  EXPECT_FALSE(cookie->enabled());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, texts::world::kCookieNoLight));
}

TEST_F(MotionTest, AnimatedCookieCyclesForwardAndWraps) {
  auto go = Spawn("Lamp");
  auto light = go->AddComponent<engine::Light>();
  auto cookie = go->AddComponent<AnimatedCookie>();
  // Textures and rate are filled in before the first step, because starting already puts the first
  // texture on the light.
  for (int i = 0; i < 3; ++i) cookie->Textures.push_back(engine::Object::New<engine::Texture2D>(2, 2));
  cookie->FramesPerSecond = 10.0f;
  Step();
  EXPECT_EQ(light->cookie(), cookie->Textures[0]);
  // At 10 frames per second the changes fall at 0.1, 0.2 and 0.3 s, taking the index 0, 1, 2, 0.
  // Stopping at 0.35 keeps clear of the next change.
  StepSeconds(0.35);
  EXPECT_EQ(cookie->Index, 0) << "three steps of 0.1 s wrap back to the first";
}

}  // namespace
