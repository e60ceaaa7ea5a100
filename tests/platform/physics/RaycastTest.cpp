/*
 * Checks the physics queries (rays, sphere casts, line casts, overlaps and closest points) against
 * geometry simple enough to work out by hand. Most scenes put unit boxes on the z axis and cast
 * from the origin along +z, so a box centred at z = 10 is expected at distance 9.5. No test here
 * runs a simulation step: colliders are created or changed and queried at once, so the queries
 * must pick up pending changes by themselves.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

class RaycastTest : public PhysicsFixture {};

// One collider of each kind stands 5 units from the next along x, so each ray can meet just one of
// them. Surface distance is the centre's z minus the half depth: 10 - 0.5 for the box, 10 - 2 for
// the sphere, 10 - 0.5 for the default capsule, and 10 for the flat quad.
TEST_F(RaycastTest, HitsEachColliderKindAtItsSurface) {
  Box("box", Vector3(0, 0, 10));
  Ref<GameObject> s = Spawn("sphere");
  s->transform().set_position(Vector3(5, 0, 10));
  s->AddComponent<SphereCollider>()->set_radius(2.0f);
  Ref<GameObject> c = Spawn("capsule");
  c->transform().set_position(Vector3(10, 0, 10));
  c->AddComponent<CapsuleCollider>();
  Ref<GameObject> m = Spawn("mesh");
  m->transform().set_position(Vector3(15, 0, 10));
  // A quad facing -z (toward the ray origin).
  m->AddComponent<MeshCollider>()->SetTriangles({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}, {0, 1, 2, 0, 2, 3});

  struct Case {
    float x;
    const char* name;
    float distance;
    int triangle;
  };
  // Only the mesh reports a triangle index; the other kinds give -1. The mesh ray at x = 15
  // strikes the diagonal shared by both triangles, and triangle 0 is the expected answer there.
  const Case cases[] = {{0, "box", 9.5f, -1}, {5, "sphere", 8.0f, -1}, {10, "capsule", 9.5f, -1}, {15, "mesh", 10.0f, 0}};
  for (const Case& k : cases) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(k.x, 0, 0), Vector3(0, 0, 1), hit)) << k.name;
    EXPECT_EQ(hit.collider->gameObject()->name(), k.name);
    EXPECT_NEAR(hit.distance, k.distance, 2e-3f) << k.name;
    EXPECT_NEAR(hit.point.z, k.distance, 2e-3f) << k.name;
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f) << k.name;
    EXPECT_EQ(hit.triangleIndex, k.triangle) << k.name;
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_EQ(hit.transform, Ref<Transform>(&hit.collider->transform()));
  }
  // The box surface is at 9.5, so a limit of 9 ends the ray half a unit early.
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 9.0f)) << "short of the box";
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, 0, 1))) << "passes above";
}

// The box spans z = -5 to 5, so a valid ray from z = -20 would hit it 15 units away. A zero
// direction, a negative limit and a NaN limit must each give a plain miss, while the very short
// but non-zero direction still hits, because its length does not scale the reach.
TEST_F(RaycastTest, ZeroDirectionAndBadDistanceMiss) {
  Box("box", Vector3(0, 0, 0), Vector3(10, 10, 10));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, -20), Vector3(0, 0, 0)));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, -20), Vector3(0, 0, 1), -1.0f));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, -20), Vector3(0, 0, 1), std::nanf("")));
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, -20), Vector3(0, 0, 1e-3f)));
}

// The origin lies inside the outer box, which spans -2 to 2, and neither its entry nor its exit
// face counts. The first hit is therefore the second box at 9.5, and a limit of 5 leaves nothing
// to hit.
TEST_F(RaycastTest, RayStartingInsideAConvexColliderDoesNotHitIt) {
  Box("outer", Vector3(0, 0, 0), Vector3(4, 4, 4));
  Box("beyond", Vector3(0, 0, 10));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "beyond");
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), 5.0f));
}

// The vertex order gives the triangle a normal along -z. The point (-0.5, 0.2) lies inside its
// outline, so both rays cross it and only the side they come from decides the result.
TEST_F(RaycastTest, MeshBackFacesAreNotHit) {
  Ref<GameObject> m = Spawn("mesh");
  m->transform().set_position(Vector3(0, 0, 5));
  m->AddComponent<MeshCollider>()->SetTriangles({{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, {0, 1, 2});
  EXPECT_TRUE(Physics::Raycast(Vector3(-0.5f, 0.2f, 0), Vector3(0, 0, 1)));
  EXPECT_FALSE(Physics::Raycast(Vector3(-0.5f, 0.2f, 10), Vector3(0, 0, -1)));
}

// The trigger is nearer (surface at 4.5) and on layer 0; the solid box is behind it (9.5) on layer
// 8. The name that comes back therefore shows which filter applied: an explicit Collide or Ignore
// overrides the global setting, UseGlobal follows it, and the mask is applied as well.
TEST_F(RaycastTest, LayerMaskAndTriggerRules) {
  Ref<BoxCollider> trigger = Box("trigger", Vector3(0, 0, 5));
  trigger->set_isTrigger(true);
  Ref<BoxCollider> solid = Box("solid", Vector3(0, 0, 10));
  solid->gameObject()->set_layer(8);
  const Vector3 o(0, 0, 0), d(0, 0, 1);
  struct Case {
    bool globalTriggers;
    QueryTriggerInteraction q;
    int mask;
    const char* expected;  // null: no hit
  };
  const Case cases[] = {
      {true, QueryTriggerInteraction::UseGlobal, Physics::DefaultRaycastLayers, "trigger"},
      {false, QueryTriggerInteraction::UseGlobal, Physics::DefaultRaycastLayers, "solid"},
      {false, QueryTriggerInteraction::Collide, Physics::DefaultRaycastLayers, "trigger"},
      {true, QueryTriggerInteraction::Ignore, Physics::DefaultRaycastLayers, "solid"},
      {true, QueryTriggerInteraction::Ignore, 1 << 8, "solid"},
      {true, QueryTriggerInteraction::UseGlobal, 1 << 0, "trigger"},
      {true, QueryTriggerInteraction::Ignore, 1 << 0, nullptr},
      {true, QueryTriggerInteraction::UseGlobal, 0, nullptr},
  };
  for (const Case& k : cases) {
    // This setting is global rather than per query, so each case sets it anew and it is put back
    // to true after the loop.
    Physics::set_queriesHitTriggers(k.globalTriggers);
    RaycastHit hit;
    const bool got = Physics::Raycast(o, d, hit, Mathf::Infinity, k.mask, k.q);
    if (!k.expected) {
      EXPECT_FALSE(got) << k.mask;
    } else {
      ASSERT_TRUE(got) << k.expected;
      EXPECT_EQ(hit.collider->gameObject()->name(), k.expected);
    }
  }
  Physics::set_queriesHitTriggers(true);
  // Triggers are ignored in this query, so the solid box is the only candidate and moving it to
  // layer 2 must leave no hit.
  solid->gameObject()->set_layer(2);
  EXPECT_FALSE(Physics::Raycast(o, d, Mathf::Infinity, Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
      << "the Ignore Raycast layer is outside the default mask";
}

// Results come in the order the colliders were created, not by distance: the box at z = 10 is
// first because it was made first. Code that needs the nearest hit has to compare distances
// itself.
TEST_F(RaycastTest, RaycastAllAndOverlapSphereAreInCreationOrder) {
  Box("far", Vector3(0, 0, 10));
  Box("near", Vector3(0, 0, 3));
  Ref<BoxCollider> t = Box("middle", Vector3(0, 0, 6));
  t->set_isTrigger(true);
  const std::vector<RaycastHit> hits = Physics::RaycastAll(Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider->gameObject()->name(), "far");
  EXPECT_EQ(hits[1].collider->gameObject()->name(), "near");
  EXPECT_EQ(hits[2].collider->gameObject()->name(), "middle");
  EXPECT_NEAR(hits[1].distance, 2.5f, 2e-3f);

  // Three colliders lie on the ray but the buffer holds two, so the returned count is capped by
  // the buffer's size.
  std::vector<RaycastHit> two(2);
  EXPECT_EQ(Physics::RaycastNonAlloc(Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), two), 2);

  // The sphere reaches from z = 2 to z = 10, so it touches the far box (front at 9.5) and the near
  // box (back at 3.5) as well as the middle one. With a radius of 0.4 it stays inside the middle
  // box, which spans 5.5 to 6.5.
  const std::vector<Ref<Collider>> around = Physics::OverlapSphere(Vector3(0, 0, 6), 4.0f);
  ASSERT_EQ(around.size(), 3u);
  EXPECT_EQ(around[0]->gameObject()->name(), "far");
  EXPECT_EQ(around[2]->gameObject()->name(), "middle");
  EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 6), 4.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore).size(), 2u);
  EXPECT_EQ(Physics::OverlapSphere(Vector3(0, 0, 6), 0.4f).size(), 1u);
  EXPECT_TRUE(Physics::CheckSphere(Vector3(0, 0, 3), 0.1f));
  EXPECT_FALSE(Physics::CheckSphere(Vector3(0, 5, 3), 0.1f));
  EXPECT_EQ(Physics::OverlapBox(Vector3(0, 0, 3), Vector3(0.2f, 0.2f, 0.2f)).size(), 1u);
}

// Each change is followed directly by a query, with no step or sync call between, so a stale shape
// would show up as a wrong hit or miss.
TEST_F(RaycastTest, CollidersFollowTheirTransformWithoutACall) {
  Ref<BoxCollider> box = Box("box", Vector3(0, 0, 10));
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  box->transform().set_position(Vector3(5, 0, 10));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  // Scaling x by 12 about the centre at x = 5 makes the box span -1 to 11, which brings it back
  // over the ray at x = 0.
  box->transform().set_localScale(Vector3(12, 1, 1));
  RaycastHit hit;
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1), hit));
  box->gameObject()->SetActive(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  box->gameObject()->SetActive(true);
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  box->set_enabled(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  box->set_enabled(true);
  // A quarter turn about y swaps the x and z extents, so the box spans only 4.5 to 5.5 in x and
  // the ray misses again.
  box->transform().set_rotation(Quaternion::Euler(0, 90, 0));
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1))) << "the long side now runs along z";
  EXPECT_NEAR(box->bounds().size().z, 12.0f, 1e-3f);
}

TEST_F(RaycastTest, SphereCastAndLinecast) {
  Box("wall", Vector3(0, 0, 10));
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast(Vector3(0.2f, 0, 0), 0.5f, Vector3(0, 0, 1), hit));
  // The reported distance is the sphere centre's travel: the face at 9.5 less the radius of 0.5.
  EXPECT_NEAR(hit.distance, 9.0f, 0.01f);
  ASSERT_TRUE(Physics::SphereCast(Vector3(0.9f, 0, 0), 0.5f, Vector3(0, 0, 1), hit)) << "grazes the edge";
  // The centre passes 0.4 beside the box edge at x = 0.5, so contact comes sqrt(0.25 - 0.16) = 0.3
  // before the face, at 9.5 - 0.3 = 9.2.
  EXPECT_NEAR(hit.distance, 9.2f, 0.05f);
  EXPECT_FALSE(Physics::SphereCast(Vector3(2.0f, 0, 0), 0.5f, Vector3(0, 0, 1), hit));
  EXPECT_TRUE(Physics::Linecast(Vector3(0, 0, 0), Vector3(0, 0, 20), hit));
  EXPECT_NEAR(hit.distance, 9.5f, 2e-3f);
  EXPECT_FALSE(Physics::Linecast(Vector3(0, 0, 0), Vector3(0, 0, 9)));
}

TEST_F(RaycastTest, ClosestPointPerKind) {
  Ref<BoxCollider> box = Box("box", Vector3(0, 0, 0), Vector3(2, 2, 2));
  EXPECT_EQ(box->ClosestPoint(Vector3(5, 0.5f, 0)), Vector3(1, 0.5f, 0));
  // A point already inside the box is returned unchanged rather than pushed out to the surface.
  EXPECT_EQ(box->ClosestPoint(Vector3(0.2f, 0, 0)), Vector3(0.2f, 0, 0));
  Ref<GameObject> s = Spawn("sphere");
  s->transform().set_position(Vector3(10, 0, 0));
  Ref<SphereCollider> sphere = s->AddComponent<SphereCollider>();
  const Vector3 p = sphere->ClosestPoint(Vector3(10, 5, 0));
  EXPECT_NEAR(p.y, 0.5f, 1e-4f);
}

// Bad shapes stay out of the physics world and are logged, without stopping the other queries. The
// three errors are declared up front, as logging them is part of the expected result.
TEST_F(RaycastTest, MalformedCollidersAreReportedAndSkipped) {
  ExpectErrors(3);
  Ref<BoxCollider> bad = Box("Level", Vector3(0, 0, 10), Vector3(1, -1, 1));
  Ref<GameObject> m = Spawn("Empty");
  m->AddComponent<MeshCollider>()->SetTriangles({{0, 0, 0}}, {});
  Spawn("NoMeshYet")->AddComponent<MeshCollider>();
  Ref<GameObject> c = Spawn("Cap");
  // Placed on the ray behind the bad box, so the miss below also shows that the capsule with an
  // invalid direction is left out.
  c->transform().set_position(Vector3(0, 0, 20));
  c->AddComponent<CapsuleCollider>()->set_direction(5);
  EXPECT_FALSE(bad->inPhysicsWorld());
  EXPECT_FALSE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Level"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "no triangles"));
  // Correcting the size is enough to bring the collider back; it need not be added again.
  bad->set_size(Vector3(1, 1, 1));
  EXPECT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3(0, 0, 1)));
}

}  // namespace
}  // namespace engine::test
