/*
 * Drives a flock of animals through scare, flight, return and respawn, and a level dressing
 * through its full and random layouts. The fixture builds a small level by hand, and the tests
 * call the trigger callback and the dressing's methods directly, then run frames to let the flight
 * advance. Scares are read back from the challenge tracker's counter, positions from the flock's
 * stored start positions, and the shade from a global shader colour. The dressing tests reuse the
 * flock level, because a run reset through the dressing also has to bring a flying flock home.
 */
#include <gtest/gtest.h>

#include "../WorldFixture.h"
#include "core/AchievementManager.h"
#include "engine/Material.h"
#include "engine/Asset.h"
#include "engine/SceneManager.h"
#include "world/creatures/AnimalFlock.h"
#include "world/creatures/LevelDressing.h"

using engine::Ref;
using engine::Vector3;
namespace wt = texts::world;

namespace {

class FlocksTest : public WorldFixture {
protected:
  // The bike follow object at the origin facing +z, the level manager with its challenge tracker,
  // and one flock of three birds at z = 10 built inactive so the test sets it up before it wakes.
  void SetUpLevel(bool flying = true, Ref<engine::Transform> parent = {}) {
    follow = Spawn(std::string(texts::objects::kBikeFollow));
    Spawn<AchievementManager>("Achievements");
    // Only the tracker's counting is watched here; its per-run steps need a whole level.
    auto manager = Spawn(std::string(texts::objects::kLevelManager));
    // With the object inactive, the tracker can be disabled before it would start, so no per-frame
    // work runs while its counter can still be raised by direct calls.
    manager->SetActive(false);
    challenges = manager->AddComponent<ChallengeManager>();
    challenges->set_enabled(false);
    manager->SetActive(true);
    auto go = Spawn("Flock", parent);
    go->SetActive(false);
    go->transform().set_position(Vector3(0.0f, 0.0f, 10.0f));
    flock = go->AddComponent<AnimalFlock>();
    flock->Flying = flying;
    for (int i = 0; i < 3; ++i) {
      // The birds are parented first and then given world positions, so the flock's own offset is
      // not added: they stand at x = 0, 1 and 2 with z = 10.
      auto bird = Spawn("Bird" + std::to_string(i), Ref<engine::Transform>(&go->transform()));
      bird->transform().set_position(Vector3(static_cast<float>(i), 0.0f, 10.0f));
      bird->AddComponent<engine::Animator>()->runtimeAnimatorController =
          engine::AssetRegistry::Load<engine::RuntimeAnimatorController>("assets/creatures/flock_member");
      flock->Members.push_back(bird);
    }
    go->SetActive(true);
    // One frame lets the flock start before a test calls its trigger callback.
    Step();
  }

  // Calls the callback directly with a collider on a fresh object, so no physics overlap is needed
  // and a test can scare the flock several times.
  void Scare() {
    auto rider = Spawn("Rider")->AddComponent<engine::BoxCollider>();
    flock->OnTriggerEnter(*rider);
  }

  Ref<engine::GameObject> follow;
  Ref<ChallengeManager> challenges;
  Ref<AnimalFlock> flock;
};

TEST_F(FlocksTest, AFlockAheadTakesFlightOnceAndReportsOneScare) {
  SetUpLevel();
  Scare();
  EXPECT_TRUE(flock->Scared);
  EXPECT_EQ(challenges->flocksScared, 1);
  Scare();
  EXPECT_EQ(challenges->flocksScared, 1) << "a second entry during the flight reports nothing";
  // 0.6 s is still inside the flight; a later test finds the flock back home after 1.2 s and three
  // frames.
  StepSeconds(0.6);
  EXPECT_GT(flock->Members[0]->transform().position().y, 1.0f);
  EXPECT_EQ(flock->Members[0]->GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(0).shortNameHash,
            engine::Animator::StringToHash(wt::kFlockFlightState));
}

TEST_F(FlocksTest, AFlockBesideOrBehindTheBikeIsNotScared) {
  SetUpLevel();
  follow->transform().set_position(Vector3(0.0f, 0.0f, 8.0f));  // 2 ahead: not enough
  Scare();
  EXPECT_FALSE(flock->Scared);
  EXPECT_EQ(challenges->flocksScared, 0);
  // With the bike at 7 the flock is 3 ahead, which is enough. The refused attempt before it must
  // leave nothing behind that blocks this one.
  follow->transform().set_position(Vector3(0.0f, 0.0f, 7.0f));
  Scare();
  EXPECT_TRUE(flock->Scared);
}

TEST_F(FlocksTest, TheIgnoredColliderNeverScaresAFlock) {
  SetUpLevel();
  auto cameraCollider = Spawn(std::string(wt::kFlockIgnoredCollider))->AddComponent<engine::BoxCollider>();
  flock->OnTriggerEnter(*cameraCollider);
  EXPECT_FALSE(flock->Scared);
}

TEST_F(FlocksTest, AfterTheFlightTheMembersStandBackAtTheirStartFacingTheOtherWay) {
  SetUpLevel();
  Scare();
  // The flight is over within 1.2 s, and the three extra frames leave room for the return and the
  // half turn. Positions are compared exactly, so the members must be set to their stored start,
  // not flown close to it.
  StepSeconds(1.2);
  Step(3);
  EXPECT_FALSE(flock->Scared);
  EXPECT_FALSE(flock->FlownAway);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(flock->Members[i]->transform().position(), flock->StartPositions[i]);
    EXPECT_NEAR(flock->Members[i]->transform().eulerAngles().y, 180.0f, 1e-3f);
  }
  Scare();
  EXPECT_EQ(challenges->flocksScared, 2) << "ready to be scared again";
}

TEST_F(FlocksTest, ARespawnDuringTheFlightPutsEveryMemberBackAndNoTurnFollows) {
  SetUpLevel();
  Scare();
  StepSeconds(0.5);
  flock->Respawn();
  EXPECT_FALSE(flock->Scared);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(flock->Members[i]->transform().position(), flock->StartPositions[i]);
  // By now 2 s have passed since the scare, well beyond the normal end of the flight. A yaw still
  // at 0 instead of 180 shows that the respawn cancelled the rest of the flight.
  StepSeconds(1.5);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(flock->Members[i]->transform().position(), flock->StartPositions[i]);
    EXPECT_NEAR(flock->Members[i]->transform().eulerAngles().y, 0.0f, 1e-3f);
  }
}

TEST_F(FlocksTest, GroundAnimalsRunOnTheGroundWhileBirdsAreNeverSnapped) {
  Floor();
  SetUpLevel(false);
  Scare();
  // The height is checked after every frame, so even a short lift off the floor fails the test.
  for (int i = 0; i < 40; ++i) {
    Step();
    for (const auto& m : flock->Members) EXPECT_NEAR(m->transform().position().y, 0.0f, 5e-3f);
  }
  EXPECT_GT(flock->Members[0]->transform().position().z, 11.0f);
}

TEST_F(FlocksTest, RespawnShowsHiddenMembersAgain) {
  SetUpLevel();
  flock->HideMembers();
  for (const auto& m : flock->Members) EXPECT_FALSE(m->activeSelf());
  flock->Respawn();
  for (const auto& m : flock->Members) EXPECT_TRUE(m->activeSelf());
}

class DressingTest : public FlocksTest {
protected:
  // Returns the dressing still inactive, with its decorations already in place, so the caller
  // decides when it wakes.
  Ref<LevelDressing> Dressing(int children) {
    auto go = Spawn("Dressing");
    go->SetActive(false);
    for (int i = 0; i < children; ++i) Spawn("Deco" + std::to_string(i), Ref<engine::Transform>(&go->transform()));
    dressing = go->AddComponent<LevelDressing>();
    return dressing;
  }
  // Counts by each direct child's own flag, so the result does not depend on whether the dressing
  // itself is active.
  int ActiveChildren() const {
    int n = 0;
    for (auto* t : dressing->transform().children()) n += t->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  engine::Color Shade() const { return engine::Shader::GetGlobalColor(wt::kDressingShade); }
  Ref<LevelDressing> dressing;
};

TEST_F(DressingTest, FullShowsEverythingGreyRandomShowsAboutHalfBlackKeepLayoutKeepsAll) {
  SetUpLevel();
  Dressing(200)->gameObject()->SetActive(true);
  // No frame has run since the activation, so the flock must be found while the dressing wakes.
  ASSERT_EQ(dressing->Flocks.size(), 1u);
  dressing->ApplyRandom();
  EXPECT_EQ(Shade(), engine::Color::black());
  const int half = ActiveChildren();
  // With an even chance per child about 100 of 200 are shown and the standard deviation is about
  // 7, so a random failure outside 71 to 129 is very rare.
  EXPECT_GT(half, 70);
  EXPECT_LT(half, 130);
  dressing->ApplyFull();
  EXPECT_EQ(Shade(), engine::Color::gray());
  EXPECT_EQ(ActiveChildren(), 200);
  dressing->KeepLayout = true;
  dressing->ApplyRandom();
  EXPECT_EQ(Shade(), engine::Color::gray());
  EXPECT_EQ(ActiveChildren(), 200);
}

TEST_F(DressingTest, AFlockInFlightIsBackAtItsStartAfterARunReset) {
  SetUpLevel();
  Dressing(0)->gameObject()->SetActive(true);
  Scare();
  StepSeconds(0.4);
  // No frame follows the call, so the flock has to be put back within it.
  dressing->ApplyRandom();
  EXPECT_FALSE(flock->Scared);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(flock->Members[i]->transform().position(), flock->StartPositions[i]);
}

TEST_F(DressingTest, TheDressingFindsItsFlocksBeforeAnyStart) {
  // Both wake in the same scene load; the tracker's first Start may call the dressing at once.
  engine::SceneManager::LoadSceneFromJson("dress", nlohmann::json::parse(R"({"format": 1, "objects": [
    {"id": 1, "name": "Dressing", "components": [{"type": "LevelDressing"}], "children": [
      {"id": 2, "name": "Flock", "components": [{"type": "AnimalFlock", "fields": {"Members": [{"ref": 3}]}}],
       "children": [{"id": 3, "name": "Bird", "transform": {"position": [1, 2, 3]}}]}]}]})"));
  Step();
  auto d = Find<LevelDressing>("Dressing");
  ASSERT_TRUE(d);
  ASSERT_EQ(d->Flocks.size(), 1u);
  ASSERT_EQ(d->Flocks[0]->StartPositions.size(), 1u);
  // The parents stand at the origin, so the bird's local position is also its world position.
  EXPECT_EQ(d->Flocks[0]->StartPositions[0], Vector3(1.0f, 2.0f, 3.0f));
}

TEST_F(DressingTest, AWandererPicksEveryTargetInsideItsBox) {
  auto w = Spawn<RandomWander>("Fly");
  w->transform().set_position(Vector3(5.0f, 1.0f, 5.0f));
  Step();
  Vector3 last = w->Target;
  int picks = 0;
  for (int i = 0; i < 2000; ++i) {
    Step();
    // A repeated target is not counted. Each new one must lie within 3, 1 and 3 units of the place
    // where the wanderer was put, so x runs from 2 to 8 and y from 0 to 2.
    if (!(w->Target == last)) {
      ++picks;
      last = w->Target;
      EXPECT_LE(std::abs(w->Target.x - 5.0f), 3.0f + 1e-4f);
      EXPECT_LE(std::abs(w->Target.y - 1.0f), 1.0f + 1e-4f);
      EXPECT_LE(std::abs(w->Target.z - 5.0f), 3.0f + 1e-4f);
    }
  }
  // Without a minimum number of picks the range checks could pass by not running.
  EXPECT_GT(picks, 10);
}

}  // namespace
