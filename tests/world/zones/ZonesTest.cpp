/*
 * Checks how trigger zones turn colliders entering, staying and leaving into reports and into
 * flags on BikeState, by calling the trigger methods directly in a chosen order. Tests that expect
 * a write first create the bike root under its fixed name with a BikeState on it. The latches and
 * flags persist between calls, so the order of enters and exits decides each result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../WorldFixture.h"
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
  // Three physics steps with no collider give two reports, true and then false. The zone therefore
  // counts as occupied at first, and a step without a change stays silent.
  trigger->FixedUpdate();
  trigger->FixedUpdate();
  trigger->FixedUpdate();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  // Only the vacated transition when the occupied report is off; a masked stay occupies again.
  trigger->ReportOccupied = false;
  auto masked = Collider("Masked");
  masked->gameObject()->set_layer(9);
  trigger->Mask = engine::LayerMask(1 << 9);
  // The first step after this stay turns the zone occupied, without a report now; the second sees
  // no new stay and adds the one extra false.
  trigger->OnTriggerStay(*masked);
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
  // The stone's exit releases the latch, and only then can the bike's next entry write the goal
  // flag.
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
  // The mode setter does its work at start, so its flags appear after one frame.
  Step();
  EXPECT_TRUE(state->IsRunning);
  EXPECT_TRUE(state->IsSimpleRiderLevel);
  auto bike = Collider("Body", texts::tags::kPlayer);
  // Set by hand first, so that the false after entry is known to come from the zone.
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
  // The height reads 999 until a marker is hit. The first marker replaces it with its own y, -4;
  // after that the lower marker's -9 is not taken.
  EXPECT_EQ(state->FallHeight, 999.0f);
  high->MarkFall();
  low->MarkFall();
  EXPECT_EQ(state->FallHeight, -4.0f);
}

// Without a bike root the zones have no state to write to, and they must ignore the calls without
// logging an error.
TEST_F(ZonesTest, MissingBikeRootLeavesTheZonesSilent) {
  auto zones = Spawn<BikeZoneTrigger>("BikeZones");
  auto flag = Spawn<PlayerFlagZone>("NoTricks");
  auto marker = Spawn<FallHeightMarker>("Fall");
  Step();
  auto zoneB = Collider("B", texts::tags::kZoneB);
  zones->OnTriggerEnter(*zoneB);
  flag->OnTriggerEnter(*zoneB);
  marker->MarkFall();
  EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
}

TEST_F(ZonesTest, SceneExitSwitchLoadsOnlyWhenHovered) {
  auto go = Spawn("Exit");
  // Disabled before the switch is added, because adding the component runs its wake-up code at
  // once.
  go->AddComponent<engine::BoxCollider>()->set_enabled(false);
  auto exit = go->AddComponent<SceneExitSwitch>();
  EXPECT_TRUE(go->GetComponent<engine::BoxCollider>()->enabled()) << "waking enables the collider";
  exit->Click();
  Step();
  EXPECT_NE(engine::SceneManager::GetActiveScene().name(), texts::scenes::kExtra);
  exit->OnMouseEnter();
  EXPECT_TRUE(exit->IsHovered);
  exit->OnMouseExit();
  EXPECT_FALSE(exit->IsHovered);
}

}  // namespace
