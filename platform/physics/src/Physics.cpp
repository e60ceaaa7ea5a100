/*
 * Provides the static query and settings calls, the serialized field tables and the engine hookup
 * for physics. Queries check or convert their arguments and pass them to the single World(), which
 * also holds gravity and the query flags. Install resets that world, loads the project settings
 * into it and hooks stepping and message delivery into separate engine phases. The field and type
 * tables describe the components by name for loading and saving.
 */
#include <fmt/format.h>

#include "PhysicsWorld.h"
#include "engine/TerrainData.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/ProjectSettings.h"
#include "engine/Reflection.h"
#include "engine/Time.h"

namespace engine {

using detail::ToBt;
using detail::World;

ContactPoint Collision::GetContact(int index) const {
  // Checked while index is still signed; a negative value would turn into a huge one in the cast
  // below.
  if (index < 0 || index >= contactCount())
    throw IndexOutOfRange(fmt::format("Collision.GetContact({}) with {} contacts", index, contactCount()));
  return contacts[static_cast<std::size_t>(index)];
}

// Gravity and the two flags below live in the world object, so a world reset drops values set here
// and ApplySettings puts the project's values back.
Vector3 Physics::gravity() { return detail::FromBt(World().gravity); }
void Physics::set_gravity(Vector3 g) { World().gravity = ToBt(g); }
bool Physics::queriesHitTriggers() { return World().queriesHitTriggers; }
void Physics::set_queriesHitTriggers(bool value) { World().queriesHitTriggers = value; }
bool Physics::autoSyncTransforms() { return World().autoSyncTransforms; }
void Physics::set_autoSyncTransforms(bool value) { World().autoSyncTransforms = value; }

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return World().Raycast(origin, direction, maxDistance, layerMask, q, nullptr);
}
bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction q) {
  return World().Raycast(origin, direction, maxDistance, layerMask, q, &hit);
}
bool Physics::Raycast(Ray ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return World().Raycast(ray.origin, ray.direction, maxDistance, layerMask, q, nullptr);
}
bool Physics::Raycast(Ray ray, RaycastHit& hit, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return World().Raycast(ray.origin, ray.direction, maxDistance, layerMask, q, &hit);
}
std::vector<RaycastHit> Physics::RaycastAll(Ray ray, float maxDistance, int layerMask, QueryTriggerInteraction q) {
  return World().RaycastAll(ray.origin, ray.direction, maxDistance, layerMask, q);
}
std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            QueryTriggerInteraction q) {
  return World().RaycastAll(origin, direction, maxDistance, layerMask, q);
}
// The size of results is the capacity: the vector is not resized, and entries past the returned
// count keep their old contents. With 5 hits and a size of 3, the first 3 hits of the RaycastAll
// list are copied and 3 is returned. An empty vector gives 0.
int Physics::RaycastNonAlloc(Ray ray, std::vector<RaycastHit>& results, float maxDistance, int layerMask,
                             QueryTriggerInteraction q) {
  const std::vector<RaycastHit> all = RaycastAll(ray, maxDistance, layerMask, q);
  const std::size_t n = std::min(all.size(), results.size());
  std::copy_n(all.begin(), n, results.begin());
  return static_cast<int>(n);
}
// The segment becomes a ray limited to its own length: from (1, 0, 0) to (4, 4, 0) the direction
// is (3, 4, 0) and the limit 5.
bool Physics::Linecast(Vector3 start, Vector3 end, int layerMask, QueryTriggerInteraction q) {
  return World().Raycast(start, end - start, (end - start).magnitude(), layerMask, q, nullptr);
}
bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask, QueryTriggerInteraction q) {
  return World().Raycast(start, end - start, (end - start).magnitude(), layerMask, q, &hit);
}
bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         int layerMask, QueryTriggerInteraction q) {
  return World().SphereCast(origin, radius, direction, maxDistance, layerMask, q, &hit);
}
bool Physics::SphereCast(Ray ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         QueryTriggerInteraction q) {
  return World().SphereCast(ray.origin, radius, ray.direction, maxDistance, layerMask, q, &hit);
}

std::vector<Ref<Collider>> Physics::OverlapSphere(Vector3 center, float radius, int layerMask,
                                                  QueryTriggerInteraction q) {
  // The negated test refuses NaN as well as negative radii; 0 is allowed and queries a single
  // point.
  if (!(radius >= 0.0f)) return {};
  btSphereShape sphere(radius);
  return World().Overlap(sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), layerMask, q, false);
}

// Unlike RaycastNonAlloc, this clears results and lets the query fill it, so the old size is no
// limit and the old contents are lost even when the radius is refused. Reusing one vector keeps
// its capacity between calls.
int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::vector<Ref<Collider>>& results, int layerMask,
                                   QueryTriggerInteraction q) {
  results.clear();
  if (!(radius >= 0.0f)) return 0;
  btSphereShape sphere(radius);
  World().OverlapInto(sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), layerMask, q, results);
  return static_cast<int>(results.size());
}

std::vector<Ref<Collider>> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation,
                                               int layerMask, QueryTriggerInteraction q) {
  if (!(halfExtents.x >= 0.0f && halfExtents.y >= 0.0f && halfExtents.z >= 0.0f)) return {};
  btBoxShape box(ToBt(halfExtents));
  // Bullet gives shapes a collision margin by default; it is removed so that the query works with
  // the plain box.
  box.setMargin(0.0f);
  btQuaternion r = ToBt(orientation);
  // A zero quaternion has no direction to normalize, so it counts as no rotation.
  r = r.length2() > 0 ? r.normalized() : btQuaternion::getIdentity();
  return World().Overlap(box, btTransform(r, ToBt(center)), layerMask, q, false);
}

bool Physics::CheckSphere(Vector3 position, float radius, int layerMask, QueryTriggerInteraction q) {
  if (!(radius >= 0.0f)) return false;
  btSphereShape sphere(radius);
  // Just the emptiness of the result matters here, so the last argument differs from the one the
  // full overlap queries pass.
  return !World().Overlap(sphere, btTransform(btQuaternion::getIdentity(), ToBt(position)), layerMask, q, true).empty();
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  // Layers are limited to 0..31, matching the 32 bits of an int layer mask. An invalid number
  // changes nothing.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
    Debug::LogError(fmt::format("Physics.IgnoreLayerCollision: layer numbers must be in 0..31 (got {}, {})", layer1,
                                layer2));
    return;
  }
  // The world stores whether layers collide, the opposite of ignore, so the flag is inverted here
  // and again in GetIgnoreLayerCollision.
  World().SetLayerCollision(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  // Unlike the setter, an invalid layer is not logged and reads as not ignored.
  if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
  return !World().LayersCollide(layer1, layer2);
}

void Physics::SyncTransforms() { World().SyncTransforms(); }

// Steps by hand and delivers the messages at once, in the same order as the engine phases hooked
// in Install. A step that is zero, negative or NaN does nothing, so no messages are sent either.
void Physics::Simulate(float step) {
  if (!(step > 0.0f)) return;
  World().Step(step);
  World().SendMessages();
}

// Serialized fields

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
  // Here and in the tables below, the strings are the names scene data uses, so renaming one
  // breaks existing data. Members are bound directly, so loading a value does not go through its
  // setter.
  t.Field("isTrigger", &BoxCollider::isTrigger_).Field("center", &BoxCollider::center_).Field("size", &BoxCollider::size_);
}
void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
  t.Field("isTrigger", &SphereCollider::isTrigger_)
      .Field("center", &SphereCollider::center_)
      .Field("radius", &SphereCollider::radius_);
}
void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
  t.Field("isTrigger", &CapsuleCollider::isTrigger_)
      .Field("center", &CapsuleCollider::center_)
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_)
      .Field("direction", &CapsuleCollider::direction_);
}
void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
  t.Field("isTrigger", &MeshCollider::isTrigger_)
      .Field("convex", &MeshCollider::convex_)
      .Field("sharedMesh", &MeshCollider::sharedMesh_);
}
// The mesh is built from terrainData, so the mesh fields are not listed. As loading bypasses
// set_terrainData, OnEngineEnable is what builds the mesh for a loaded terrain.
void TerrainCollider::Reflect(TypeBuilder<TerrainCollider>& t) {
  t.Field("isTrigger", &TerrainCollider::isTrigger_).Field("terrainData", &TerrainCollider::terrainData_);
}
// DisallowMultiple keeps one body per object, which joints rely on when they look up the body of
// their owner.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
  t.Field("mass", &Rigidbody::mass_)
      .Field("drag", &Rigidbody::drag_)
      .Field("angularDrag", &Rigidbody::angularDrag_)
      .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("detectCollisions", &Rigidbody::detectCollisions_)
      .Field("constraints", &Rigidbody::constraints_)
      .Field("centerOfMass", &Rigidbody::centerOfMass_)
      .DisallowMultiple();
}

namespace {
// Holds the fields shared by the joint types. Rigidbody is required because a joint is built
// between its owner's body and the connected one. The template keyword is needed since the call
// depends on J.
template <class J>
void JointFields(TypeBuilder<J>& t) {
  t.Field("connectedBody", &J::connectedBody_)
      .Field("anchor", &J::anchor_)
      .Field("axis", &J::axis_)
      .Field("connectedAnchor", &J::connectedAnchor_)
      .Field("autoConfigureConnectedAnchor", &J::autoConfigureConnectedAnchor_)
      .Field("enableCollision", &J::enableCollision_)
      .Field("breakForce", &J::breakForce_)
      .template Requires<Rigidbody>();
}
}  // namespace

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
  JointFields(t);
  t.Field("useLimits", &HingeJoint::useLimits_)
      .Field("limits", &HingeJoint::limits_)
      .Field("useSpring", &HingeJoint::useSpring_)
      .Field("spring", &HingeJoint::spring_);
}
void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
  JointFields(t);
  t.Field("swingAxis", &CharacterJoint::swingAxis_)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit_)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit_)
      .Field("swing1Limit", &CharacterJoint::swing1Limit_)
      .Field("swing2Limit", &CharacterJoint::swing2Limit_);
}
void FixedJoint::Reflect(TypeBuilder<FixedJoint>& t) { JointFields(t); }

namespace physics {

// Base types are registered ahead of the types derived from them; keep that order when adding one.
// The enum table includes the combined values, such as FreezeAll, beside the single bits.
void RegisterTypes(TypeRegistry& registry) {
  registry.RegisterEnum<RigidbodyConstraints>(
      "RigidbodyConstraints",
      {{"None", RigidbodyConstraints::None}, {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
       {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
       {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
       {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
       {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
       {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
       {"FreezePosition", RigidbodyConstraints::FreezePosition},
       {"FreezeRotation", RigidbodyConstraints::FreezeRotation}, {"FreezeAll", RigidbodyConstraints::FreezeAll}});
  registry.Register<Collider, Behaviour>("Collider");
  registry.Register<BoxCollider, Collider>("BoxCollider");
  registry.Register<SphereCollider, Collider>("SphereCollider");
  registry.Register<CapsuleCollider, Collider>("CapsuleCollider");
  registry.Register<MeshCollider, Collider>("MeshCollider");
  registry.Register<TerrainCollider, MeshCollider>("TerrainCollider");
  registry.Register<Rigidbody, Component>("Rigidbody");
  registry.Register<Joint, Component>("Joint");
  registry.Register<HingeJoint, Joint>("HingeJoint");
  registry.Register<CharacterJoint, Joint>("CharacterJoint");
  registry.Register<FixedJoint, Joint>("FixedJoint");
}

namespace {
// Copies the project settings into the world. Listed layer pairs are switched off and none is
// switched back on, so this expects a freshly reset world; otherwise pairs ignored earlier would
// stay ignored.
void ApplySettings() {
  detail::PhysicsWorld& w = World();
  const PhysicsSettings& s = ProjectSettings::Current().physics;
  w.gravity = ToBt(s.gravity);
  w.queriesHitTriggers = s.queriesHitTriggers;
  w.autoSyncTransforms = s.autoSyncTransforms;
  for (const auto& [a, b] : s.ignoreCollisions) w.SetLayerCollision(a, b, false);
}
}  // namespace

// The world is reset before the settings are applied, as the reverse order would lose them. The
// static reset repeats the same two steps.
void Install(Engine& engine) {
  detail::ResetWorld();
  ApplySettings();
  // The hooks call World() each time instead of capturing a reference, which a later ResetWorld
  // could leave dangling.
  engine.AddPhaseHook(Phase::FixedPhysics, [] { World().Step(Time::fixedDeltaTime()); });
  engine.AddPhaseHook(Phase::FixedMessages, [] { World().SendMessages(); });
  engine.AddStaticReset([] {
    detail::ResetWorld();
    ApplySettings();
  });
}

std::vector<PairInfo> CurrentPairs() { return World().Pairs(); }

}  // namespace physics
}  // namespace engine
