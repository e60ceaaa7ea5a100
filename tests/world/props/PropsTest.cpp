/*
 * Drives interactive props by firing their triggers and clip events directly, then stepping game
 * time through the shared fixture. Effects that take time are sampled part-way and again after
 * they should have ended. Calls made in a state that refuses them must leave the prop as it was.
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
  // At 0.1 s the sign is still on its way over; by 1.4 s in total the tween must have ended and
  // cleared IsBusy, which lets the next enter start it again.
  StepSeconds(0.1);
  EXPECT_GT(sign->transform().localEulerAngles().x, 10.0f);
  StepSeconds(1.3);
  EXPECT_FALSE(sign->IsBusy);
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
  prop->PlaySecond();
  EXPECT_FALSE(prop->IsBusy);
  prop->PlayFirst();
  prop->PlayFirst();
  EXPECT_TRUE(prop->IsOpen);
  EXPECT_TRUE(prop->IsBusy);
  prop->PlayFirstOnFinish = true;
  // The queued replay is used up when the clip ends even though the open state refuses it, so it
  // cannot fire at a later finish.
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
  // A fresh object is not on layer 10, so the first enter left the body kinematic; the same
  // collider frees it once its layer changes.
  other->gameObject()->set_layer(10);
  stack->OnTriggerEnter(*other);
  EXPECT_FALSE(body->isKinematic());

  auto relay = Spawn<EventRelay>("Relay");
  // Raising with no callback attached must be harmless.
  relay->RaiseFirst();
  int after = 0, before = 0;
  relay->FirstCallback = [&] { ++after; };
  relay->SecondCallback = [&] { ++before; };
  relay->RaiseFirst();
  relay->RaiseSecond();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(before, 1);
}

}  // namespace
