/*
 * Checks when trigger messages are sent, to whom, and how often. Most tests build a still trigger
 * zone and a kinematic mover with a probe on each, change one thing, run fixed steps and count
 * messages. Overlap is evaluated during the steps, so a change to a transform, layer or active
 * state shows up in the probes only after the next one.
 */
#include "PhysicsFixture.h"

namespace engine::test {
namespace {

class TriggerTest : public PhysicsFixture {
protected:
  // A static trigger box at the origin and a kinematic mover at x, with a probe on each.
  void Build(float startX) {
    zone = Box("Zone", Vector3(0, 0, 0), Vector3(2, 2, 2));
    zone->set_isTrigger(true);
    zoneProbe = zone->gameObject()->AddComponent<ContactProbe>();
    mover = Box("Mover", Vector3(startX, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
    mover->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
    moverProbe = mover->gameObject()->AddComponent<ContactProbe>();
  }
  Ref<BoxCollider> zone, mover;
  Ref<ContactProbe> zoneProbe, moverProbe;
};

TEST_F(TriggerTest, EnterStayExitForAKinematicBodyMovedByItsTransform) {
  Build(-3.0f);
  const float xs[] = {-3, -2, -1, 0, 1, 2, 3, 4};
  std::vector<std::string> expected;
  for (float x : xs) {
    // One step follows each move. The overlap starts at x = -1 and ends at x = 2, so enter and the
    // first stay arrive in the same step, and exit comes in the first step without overlap.
    mover->transform().set_position(Vector3(x, 0, 0));
    FixedSteps(1);
  }
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
  EXPECT_EQ(zoneProbe->Count("TriggerStay"), 3) << "x = -1, 0, 1 overlap (the entering step included)";
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 1);
  EXPECT_EQ(moverProbe->Count("TriggerEnter"), 1);
  EXPECT_EQ(zoneProbe->events.front(), "TriggerEnter:Mover");
  EXPECT_EQ(zoneProbe->events[1], "TriggerStay:Mover");
  EXPECT_EQ(zoneProbe->events.back(), "TriggerExit:Mover");
}

// Deactivating the object or disabling its collider ends the overlap silently, without an exit.
// Returning counts as a new overlap, so listeners cannot rely on enters and exits being paired.
TEST_F(TriggerTest, NoExitWhenDeactivatedInsideAndANewEnterWhenBack) {
  Build(0.0f);
  FixedSteps(2);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
  mover->gameObject()->SetActive(false);
  FixedSteps(2);
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 0);
  mover->gameObject()->SetActive(true);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 2);
  mover->set_enabled(false);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerExit"), 0);
  mover->set_enabled(true);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 3);
}

TEST_F(TriggerTest, DisabledScriptsStillReceiveMessages) {
  Build(0.0f);
  // Disabling the script does not stop its physics messages; a handler that should stay idle has
  // to check for that itself.
  zoneProbe->set_enabled(false);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
}

TEST_F(TriggerTest, OneEnterPerColliderOfTheBody) {
  Build(0.0f);
  // The child has no body of its own, so its collider belongs to the mover's body. Pairs are kept
  // per collider, which gives two enters for one body.
  Ref<GameObject> second = Spawn("Wheel", Ref<Transform>(&mover->transform()));
  second->AddComponent<SphereCollider>()->set_radius(0.2f);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 2);
  EXPECT_EQ(moverProbe->Count("TriggerEnter"), 2) << "the body's object hears for its child collider too";
  ASSERT_EQ(physics::CurrentPairs().size(), 2u);
  EXPECT_EQ(physics::CurrentPairs()[0].first, Ref<Collider>(zone));
}

// Built by hand because the shared helper adds a body to the mover. Here neither object has one,
// and two colliders without a body produce no messages even when they overlap fully.
TEST_F(TriggerTest, StaticColliderInAStaticTriggerGetsNothing) {
  zone = Box("Zone", Vector3(0, 0, 0), Vector3(2, 2, 2));
  zone->set_isTrigger(true);
  zoneProbe = zone->gameObject()->AddComponent<ContactProbe>();
  Box("Rock", Vector3(0, 0, 0));
  FixedSteps(2);
  EXPECT_TRUE(zoneProbe->events.empty());
}

TEST_F(TriggerTest, ScaledTriggerCountsWithItsNewSize) {
  Build(3.0f);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 0);
  // The mover's near side is at x = 2.75, outside the zone's reach of 1. Scaling by 8 extends that
  // reach to 8, so the mover is inside without having moved.
  zone->transform().set_localScale(Vector3(8, 1, 1));
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
}

TEST_F(TriggerTest, IgnoredLayersProduceNoEvents) {
  Build(0.0f);
  zone->gameObject()->set_layer(9);
  mover->gameObject()->set_layer(10);
  Physics::IgnoreLayerCollision(9, 10);
  // Asked with the layers in the opposite order, since the setting applies to the pair and not to
  // a direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
  FixedSteps(2);
  EXPECT_TRUE(zoneProbe->events.empty());
  // Lifting the rule is enough to start the overlap at the next step, though neither object has
  // moved.
  Physics::IgnoreLayerCollision(9, 10, false);
  FixedSteps(1);
  EXPECT_EQ(zoneProbe->Count("TriggerEnter"), 1);
}

}  // namespace
}  // namespace engine::test
