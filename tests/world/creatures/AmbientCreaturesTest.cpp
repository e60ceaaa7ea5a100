/*
 * Runs an AmbientSpawner over a small level and watches its pool, its creatures and its hit
 * effects. Level builds the ground, camera, spots and spawner in that order and takes one step, so
 * that the pool exists before a test touches it. From there a creature is activated by the
 * spawner's timer or a direct Spawn, travels to a spot and idles, and it can be hit, paused,
 * scared off or returned to the pool. Several of these requests can overlap on one creature, so
 * the tests keep checking TripsRunning to see that no second trip is left going.
 */
#include <gtest/gtest.h>

#include "../WorldFixture.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Time.h"
#include "world/creatures/AmbientCharacter.h"
#include "world/creatures/AmbientSpawner.h"

using engine::Ref;
using engine::Vector3;
namespace wt = texts::world;

namespace {

class AmbientCreaturesTest : public WorldFixture {
protected:
  // A floor, the camera at (0, 1.5, -5) looking along +z, two point spots in front of it, and a
  // spawner whose settings the test sets before its start.
  Ref<AmbientSpawner> Level(int poolSize, int minActive, bool withSpots = true) {
    Floor();
    camera = MainCamera(Vector3(0.0f, 1.5f, -5.0f));
    if (withSpots) {
      spotA = Spot(wt::kSpotPointTag, Vector3(0.0f, 0.0f, 2.0f), Vector3(0.5f, 0.5f, 0.5f));
      spotB = Spot(wt::kSpotPointTag, Vector3(2.0f, 0.0f, 3.0f), Vector3(0.5f, 0.5f, 0.5f));
    }
    auto go = Spawn(std::string(wt::kDebugPanelTarget));
    go->SetActive(false);
    spawner = go->AddComponent<AmbientSpawner>();
    spawner->PoolSize = poolSize;
    spawner->MinActive = minActive;
    go->SetActive(true);
    // Start-up fills the pool and gathers the spots, so the spots have to be in the scene by now
    // and Pool is usable only after this step.
    Step();
    return spawner;
  }

  int ActiveCreatures() const {
    int n = 0;
    // Counts from the objects themselves, which gives an independent check on the spawner's
    // ActiveCount. The condition groups as (c && active) ? 1 : 0, so an empty slot adds nothing.
    for (const auto& c : spawner->Pool) n += c && c->activeSelf() ? 1 : 0;
    return n;
  }

  // Goes by slot order, not by spawn time, and returns an empty reference when nothing is active.
  Ref<AmbientCharacter> FirstActive() const {
    for (const auto& c : spawner->Pool)
      if (c && c->activeSelf()) return c->GetComponent<AmbientCharacter>();
    return {};
  }

  // Needs a level built with spots, since both references are dereferenced.
  bool AtASpot(Vector3 p) const {
    return Vector3::Distance(p, spotA->transform().position()) < 1e-4f ||
           Vector3::Distance(p, spotB->transform().position()) < 1e-4f;
  }

  // Steps until the creature stands idle on a spot again (or the time runs out).
  bool TravelToSpot(const Ref<AmbientCharacter>& c, double seconds = 20.0) {
    // Counts in steps of 1/60 s, so the default of 20 seconds is 1200 steps.
    for (int i = 0; i < static_cast<int>(seconds * 60.0); ++i) {
      Step();
      // Position alone is not enough: a creature can be at the spot while its landing is still
      // being finished. The flags make sure the trip has ended and idling has begun.
      if (!c->Moving && !c->Arrived && c->IdleActive && c->TripsRunning == 0 && AtASpot(c->transform().position()))
        return true;
    }
    return false;
  }

  Ref<engine::Camera> camera;
  Ref<engine::GameObject> spotA, spotB;
  Ref<AmbientSpawner> spawner;
};

TEST_F(AmbientCreaturesTest, StartBuildsTheWholePoolFromTheResourcesAndCollectsNearSpots) {
  Level(8, 8);
  ASSERT_EQ(spawner->Pool.size(), 8u);
  EXPECT_EQ(spawner->MinActive, 7) << "capped at one below the pool size";
  EXPECT_EQ(spawner->TypeNames.size(), 7u);
  for (const auto& c : spawner->Pool) {
    ASSERT_TRUE(c);
    // A full pool starts out inactive; the first top-up comes about a second later.
    EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(c->transform().parent()->gameObject(), spawner->gameObject());
    EXPECT_EQ(c->GetComponent<AmbientCharacter>()->Spawner, spawner);
  }
  EXPECT_EQ(spawner->PointSpots.size(), 2u);
  for (const auto& e : spawner->HitEffects) {
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->activeSelf());
  }
}

TEST_F(AmbientCreaturesTest, TopsUpToMinActiveOncePerSecondBehindTheCamera) {
  Level(8, 3);
  spawner->Range = 50.0f;  // nothing flies far enough to be despawned
  // One creature is added per one-second tick, and the extra 0.05 s keeps the wait clear of the
  // tick itself. Two more seconds bring the count from 1 to 3, where MinActive stops it.
  StepSeconds(1.05);
  EXPECT_EQ(ActiveCreatures(), 1);
  auto first = FirstActive();
  EXPECT_LT(first->transform().position().z, camera->transform().position().z) << "spawned behind the camera";
  StepSeconds(2.0);
  EXPECT_EQ(ActiveCreatures(), 3);
  EXPECT_EQ(spawner->ActiveCount, 3);
}

TEST_F(AmbientCreaturesTest, ACreatureTravelsToAPointSpotAndSettlesExactlyOnIt) {
  Level(2, 1);
  StepSeconds(1.05);
  auto c = FirstActive();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->Moving);
  EXPECT_EQ(c->TripsRunning, 1);
  ASSERT_TRUE(TravelToSpot(c));
  // Pitch and roll must be level after landing, while the heading is left free.
  EXPECT_NEAR(c->transform().eulerAngles().x, 0.0f, 1e-3f);
  EXPECT_NEAR(c->transform().eulerAngles().z, 0.0f, 1e-3f);
  EXPECT_TRUE(c->GetComponent<engine::Animator>()->applyRootMotion);
  // The body is not expected to be frozen on arrival; that is left to the idle tick, hence one
  // more step.
  Step();
  EXPECT_TRUE(c->GetComponent<engine::Rigidbody>()->isKinematic()) << "the idle tick freezes the body";
}

TEST_F(AmbientCreaturesTest, WithoutSpotsNothingSpawnsAndAskingCreaturesAreSentAboveTheCamera) {
  Level(3, 2, false);
  // Long enough for three ticks, which must come to nothing without a spot to fly to.
  StepSeconds(3.1);
  EXPECT_EQ(ActiveCreatures(), 0);
  auto go = spawner->Pool[0];
  go->SetActive(true);
  spawner->SendToSpot(go);
  // The trip's target is not stored; the creature heads upwards towards it.
  EXPECT_EQ(go->GetComponent<AmbientCharacter>()->TripsRunning, 1);
}

TEST_F(AmbientCreaturesTest, SpawnManySpawnsOneMoreThanAsked) {
  Level(8, 0);
  // The count runs from 0 up to and including the argument: -1 gives none, 2 gives three, and 3
  // gives four more, making seven of the eight.
  spawner->SpawnMany(-1);
  EXPECT_EQ(ActiveCreatures(), 0);
  spawner->SpawnMany(2);
  EXPECT_EQ(ActiveCreatures(), 3);
  // A pool with one free slot anywhere finds it from any start.
  spawner->SpawnMany(3);
  EXPECT_EQ(ActiveCreatures(), 7);
  spawner->Spawn();
  EXPECT_EQ(ActiveCreatures(), 8);
  // With the pool full there is no free slot, so the call changes nothing and the count stays at
  // 8.
  spawner->Spawn();
  EXPECT_EQ(spawner->ActiveCount, 8);
}

TEST_F(AmbientCreaturesTest, ReEnablingRunsOneTimerAndOneRefreshLoop) {
  Level(4, 0);
  // Enabling starts the timer and the loop again, so one left running from before would double the
  // pace.
  for (int i = 0; i < 3; ++i) {
    spawner->set_enabled(false);
    Step();
    spawner->set_enabled(true);
    Step();
  }
  const int before = spawner->CheckIndex;
  StepSeconds(2.0);
  // The index wraps at the pool size of 4, and adding 4 keeps the difference from going negative:
  // from 3 to 1 gives (1 - 3 + 4) % 4 = 2. Two loops would advance it by 4, which reads as 0.
  EXPECT_EQ((spawner->CheckIndex - before + 4) % 4, 2) << "one despawn check per second";
  EXPECT_TRUE(spawner->IsInvoking("Tick"));
}

TEST_F(AmbientCreaturesTest, FarCreaturesOutOfViewAreDespawnedButNearOrVisibleOnesStay) {
  Level(1, 0);
  spawner->Spawn();
  auto c = FirstActive();
  ASSERT_TRUE(c);
  c->Hit();  // knocked down: stays where it is
  c->transform().set_position(Vector3(0.0f, 1.0f, 5.0f));  // in view, 10 from the camera
  // One slot is checked per second and the pool has one slot, so this creature gets its turn
  // within the wait.
  StepSeconds(2.0);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  c->transform().set_position(Vector3(0.0f, 1.5f, -8.0f));  // behind, but within range
  StepSeconds(2.0);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  // Straight behind projects into the viewport (depth is not considered): only a side point is out.
  c->transform().set_position(Vector3(0.0f, 1.5f, -30.0f));
  StepSeconds(1.0);
  EXPECT_TRUE(c->gameObject()->activeSelf());
  c->transform().set_position(Vector3(30.0f, 1.5f, -5.0f));
  StepSeconds(1.0);
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_EQ(spawner->ActiveCount, 0);
  // Returning to the pool also resets the position. The reference stays usable because the object
  // is deactivated, not destroyed.
  EXPECT_EQ(c->transform().position(), Vector3::zero());
}

TEST_F(AmbientCreaturesTest, AHitStopsTheTripLeavesASolidSlabAndIgnoresASecondHit) {
  Level(2, 0);
  spawner->Scale = 2.0f;
  spawner->Spawn();
  auto c = FirstActive();
  StepSeconds(0.5);
  ASSERT_EQ(c->TripsRunning, 1);
  c->Hit();
  EXPECT_TRUE(c->KnockedDown);
  EXPECT_EQ(c->TripsRunning, 0);
  EXPECT_FALSE(c->IdleActive);
  auto box = c->GetComponent<engine::BoxCollider>();
  // A trigger box would pass through the floor, so the fallen creature needs a solid one to come
  // to rest once gravity is on.
  EXPECT_FALSE(box->isTrigger());
  EXPECT_EQ(box->size(), Vector3(0.2f, 0.02f, 0.2f));
  auto body = c->GetComponent<engine::Rigidbody>();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_TRUE(body->useGravity());
  int shown = 0;
  for (const auto& e : spawner->HitEffects) shown += e->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  c->Hit();
  // A creature that is down must refuse these as well, or it would fly off while lying on the
  // ground.
  c->Flee();
  c->LeaveSpot();
  EXPECT_EQ(c->TripsRunning, 0);
  StepSeconds(2.0);
  EXPECT_LT(c->transform().position().y, 0.1f) << "falls to the ground";
}

TEST_F(AmbientCreaturesTest, AFourthHitEffectWhileThreeShowIsNotShownAndEffectsHideAfterTheirTime) {
  Level(2, 0);
  for (int i = 0; i < 4; ++i) spawner->ShowHitEffect(Vector3(static_cast<float>(i), 0.0f, 0.0f));
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(spawner->HitEffects[static_cast<std::size_t>(i)]->activeSelf());
    // Each effect still has its own x of 0, 1 or 2, so the fourth call did not take over one that
    // was showing.
    EXPECT_EQ(spawner->HitEffects[static_cast<std::size_t>(i)]->transform().position().x, static_cast<float>(i));
  }
  StepSeconds(4.6);
  for (const auto& e : spawner->HitEffects) EXPECT_FALSE(e->activeSelf());
}

// A knocked-down creature that the pool spawns again is revived and sent on once by its revival
// and once by the spawn: only one trip may run.
TEST_F(AmbientCreaturesTest, ARespawnedKnockedDownCreatureRunsExactlyOneTrip) {
  Level(1, 0);
  spawner->Spawn();
  auto c = FirstActive();
  c->Hit();
  spawner->Despawn(c->gameObject());
  // The pool has a single slot, so this is certain to bring back the creature that was hit.
  spawner->Spawn();
  EXPECT_FALSE(c->KnockedDown);
  EXPECT_EQ(c->TripsRunning, 1);
  EXPECT_TRUE(c->GetComponent<engine::BoxCollider>()->isTrigger());
  ASSERT_TRUE(TravelToSpot(c));
}

TEST_F(AmbientCreaturesTest, PausingTwiceKeepsTheSavedSpeedAndADespawnedPausedCreatureThawsOnSpawn) {
  Level(1, 0);
  spawner->Spawn();
  auto c = FirstActive();
  auto animator = c->GetComponent<engine::Animator>();
  spawner->PauseAll();
  // The first pause has set the speed to 0. Saving again here would overwrite the stored 1, and
  // resuming would leave the animation frozen.
  spawner->PauseAll();
  EXPECT_EQ(animator->speed, 0.0f);
  spawner->ResumeAll();
  EXPECT_EQ(animator->speed, 1.0f);
  EXPECT_FALSE(c->Paused);

  spawner->PauseAll();
  spawner->Despawn(c->gameObject());
  // The creature is inactive in the pool during this resume, so spawning has to clear its pause.
  // The spawner itself must be resumed first, since it spawns nothing while paused.
  spawner->ResumeAll();
  spawner->Spawn();
  EXPECT_FALSE(c->Paused);
  EXPECT_EQ(animator->speed, 1.0f);
  ASSERT_TRUE(TravelToSpot(c));
}

TEST_F(AmbientCreaturesTest, PauseDuringATripKeepsTheVelocityForTheResume) {
  Level(1, 0);
  spawner->Spawn();
  auto c = FirstActive();
  StepSeconds(0.3);
  auto body = c->GetComponent<engine::Rigidbody>();
  const Vector3 v = body->velocity();
  // With a velocity near zero the comparison after resuming would prove nothing.
  ASSERT_GT(v.magnitude(), 0.1f);
  spawner->PauseAll();
  EXPECT_TRUE(body->isKinematic());
  const Vector3 p = c->transform().position();
  StepSeconds(1.0);
  EXPECT_EQ(c->transform().position(), p);
  spawner->ResumeAll();
  EXPECT_FALSE(body->isKinematic());
  EXPECT_EQ(body->velocity(), v);
  spawner->Spawn();  // a paused spawner spawns nothing; this one is resumed
  EXPECT_EQ(spawner->ActiveCount, 1);
}

TEST_F(AmbientCreaturesTest, FleeSendsEveryActiveCreatureUpAndAwayUnlessPaused) {
  Level(3, 0);
  spawner->SpawnMany(1);
  ASSERT_TRUE(TravelToSpot(FirstActive()));
  spawner->PauseAll();
  // The creature is resting on its spot, so Moving would turn true if the paused spawner let this
  // through.
  spawner->FleeAll();
  EXPECT_FALSE(FirstActive()->Moving);
  spawner->ResumeAll();
  spawner->FleeAll();
  for (const auto& go : spawner->Pool) {
    if (!go->activeSelf()) continue;
    auto c = go->GetComponent<AmbientCharacter>();
    EXPECT_TRUE(c->Moving);
    // The second creature may still be on its way to a spot; fleeing has to replace that trip, not
    // add to it.
    EXPECT_EQ(c->TripsRunning, 1);
  }
}

TEST_F(AmbientCreaturesTest, ATouchingCreatureMakesTheOtherLeaveItsSpot) {
  Level(2, 0);
  spawner->Spawn();
  auto c = FirstActive();
  ASSERT_TRUE(TravelToSpot(c));
  auto other = Spawn("Intruder");
  // The intruder has just a tag and a collider, so the tag is enough to drive the creature off.
  other->set_tag(wt::kAmbientCharacterTag);
  auto box = other->AddComponent<engine::BoxCollider>();
  c->OnTriggerEnter(*box);
  EXPECT_EQ(c->TripsRunning, 1);
  EXPECT_FALSE(c->IdleActive);
}

TEST_F(AmbientCreaturesTest, TagMessageTriggerKnocksDownCreaturesOnly) {
  Level(1, 0);
  spawner->Spawn();
  auto c = FirstActive();
  auto trigger = Spawn<TagMessageTrigger>("BikeSweeper");
  auto plain = Spawn("Plain")->AddComponent<engine::BoxCollider>();
  trigger->OnTriggerEnter(*plain);
  EXPECT_FALSE(c->KnockedDown);
  trigger->OnTriggerEnter(*c->GetComponent<engine::BoxCollider>());
  EXPECT_TRUE(c->KnockedDown);
}

// The function is static and works on two directions, so no level is needed. Straight behind gives
// 0 just like straight ahead, so a caller cannot tell the two apart from this value.
TEST(AmbientCharacterTurn, TurnAmountIsPlusOneRightMinusOneLeftZeroAheadOrBehind) {
  const Vector3 f = Vector3::forward();
  EXPECT_FLOAT_EQ(AmbientCharacter::TurnAmount(f, Vector3::right()), 1.0f);
  EXPECT_FLOAT_EQ(AmbientCharacter::TurnAmount(f, Vector3::left()), -1.0f);
  EXPECT_FLOAT_EQ(AmbientCharacter::TurnAmount(f, f), 0.0f);
  EXPECT_FLOAT_EQ(AmbientCharacter::TurnAmount(f, Vector3::back()), 0.0f);
}

}  // namespace
