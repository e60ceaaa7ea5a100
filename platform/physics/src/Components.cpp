/*
 * Connects colliders, rigid bodies and joints to the shared physics world. Enabling a component
 * adds it to World(), and node_ is its link there; a null node_ means it is out of the world.
 * Without a node, body setters keep the value in a pending field or write the transform. With one,
 * they act on the Bullet body or leave a request on the node for a later step. Terrain is turned
 * into a triangle mesh and then handled as a mesh collider.
 */
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "PhysicsWorld.h"
#include "engine/TerrainData.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

using detail::FromBt;
using detail::PhysicsAccess;
using detail::ToBt;
using detail::World;

namespace {

// Function-local static, built on first use, so a resolver can be set even during static
// initialization of another source file.
MeshCollider::MeshResolver& Resolver() {
  static MeshCollider::MeshResolver resolver;
  return resolver;
}

// A collider with childIndex >= 0 is part of its body's compound, so its pose is the body pose
// times the child's local transform. Otherwise it has a collision object of its own.
btTransform ShapeWorldPose(const detail::ColliderNode& c) {
  if (c.childIndex >= 0) return c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
  return c.object->getWorldTransform();
}

void SyncIfAuto() {
  if (World().autoSyncTransforms) World().SyncTransforms();
}

// Runs GJK between a sphere of radius 0 at p and the shape, and takes the point found on the
// shape. No result, or a distance of 0 or less, gives p back. The shape is cast unchecked, so
// callers must rule out non-convex shapes first.
Vector3 ClosestOnConvex(const detail::ColliderNode& n, const btTransform& pose, const btVector3& p) {
  btSphereShape point(0.0f);
  btVoronoiSimplexSolver simplex;
  btGjkEpaPenetrationDepthSolver epa;
  btGjkPairDetector gjk(&point, static_cast<const btConvexShape*>(n.shape.get()), &simplex, &epa);
  btGjkPairDetector::ClosestPointInput input;
  input.m_transformA = btTransform(btQuaternion::getIdentity(), p);
  input.m_transformB = pose;
  btPointCollector out;
  gjk.getClosestPoints(input, out, nullptr);
  if (!out.m_hasResult || out.m_distance <= 0.0f) return FromBt(p);
  return FromBt(out.m_pointInWorld);
}

}  // namespace

// Collider

Collider::~Collider() {
  // WorldIfAny may return null, in which case there is nothing to leave.
  if (node_)
    if (auto* w = detail::WorldIfAny()) w->RemoveCollider(*this);
}

void Collider::OnEngineEnable() {
  participating_ = true;
  World().AddCollider(*this);
}

void Collider::OnEngineDisable() {
  participating_ = false;
  World().RemoveCollider(*this);
}

void Collider::OnEngineDestroy() { OnEngineDisable(); }

void Collider::ShapeChanged() {
  // Tests participating_ rather than node_, so a change also reaches the world for an enabled
  // collider that has no node.
  if (participating_) World().ShapeChanged(*this);
}

void Collider::set_isTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  ShapeChanged();
}

// Uses the body the world has attached, if there is one. Otherwise it climbs from this object
// through its ancestors and returns the nearest Rigidbody not marked for destruction, or an empty
// Ref.
Ref<Rigidbody> Collider::attachedRigidbody() const {
  if (node_ && node_->body) return Ref<Rigidbody>(node_->body->rb);
  for (const Transform* t = &transform(); t; t = t->parentUnchecked())
    for (Component* c : detail::OwnerObject(*t).components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && !rb->isMarkedForDestroy()) return Ref<Rigidbody>(rb);
  return {};
}

Bounds Collider::bounds() const {
  if (!node_) return Bounds();
  SyncIfAuto();
  // node_ is read again because the sync may have changed it.
  if (!node_) return Bounds();
  btVector3 lo, hi;
  node_->shape->getAabb(ShapeWorldPose(*node_), lo, hi);
  Bounds b;
  b.SetMinMax(FromBt(lo), FromBt(hi));
  return b;
}

// Returns position unchanged when the collider is out of the world, is not convex or contains the
// point. The other cases are solved in the shape's local space and mapped back by pose.
Vector3 Collider::ClosestPoint(Vector3 position) const {
  if (!node_) return position;
  SyncIfAuto();
  if (!node_) return position;
  const detail::ColliderNode& n = *node_;
  const btTransform pose = ShapeWorldPose(n);
  const btVector3 p = ToBt(position);
  if (!n.convex || n.ContainsWorldPoint(p, pose)) return position;
  const btVector3 q = pose.invXform(p);
  btVector3 local = q;
  switch (n.kind) {
    case ColliderKind::Box:
      // Clamping each axis gives the nearest box point: half extents (1, 1, 1) and q (3, 0.5, -2)
      // give (1, 0.5, -1).
      for (int i = 0; i < 3; ++i) local[i] = std::clamp(q[i], -n.halfExtents[i], n.halfExtents[i]);
      break;
    case ColliderKind::Sphere: local = q.normalized() * n.radius; break;
    case ColliderKind::Capsule: {
      btVector3 axisPoint(0, 0, 0);
      // Finds the nearest point on the inner segment, then goes out by the radius. With axis 1,
      // halfHeight 1, radius 0.5 and q (2, 3, 0), axisPoint is (0, 1, 0) and local about (0.354,
      // 1.354, 0).
      axisPoint[n.axis] = std::clamp(q[n.axis], -n.halfHeight, n.halfHeight);
      local = axisPoint + (q - axisPoint).normalized() * n.radius;
      break;
    }
    case ColliderKind::Mesh: return ClosestOnConvex(n, pose, p);
  }
  return FromBt(pose * local);
}

// Tests this collider alone by passing node_ to the world query. AllLayers and Collide keep its
// own layer or trigger flag from excluding it.
bool Collider::Raycast(Ray ray, RaycastHit& hit, float maxDistance) const {
  if (!node_) return false;
  return World().Raycast(ray.origin, ray.direction, maxDistance, Physics::AllLayers,
                         QueryTriggerInteraction::Collide, &hit, node_);
}

// MeshCollider

void MeshCollider::SetMeshResolver(MeshResolver resolver) { Resolver() = std::move(resolver); }

// A mesh set directly wins over sharedMesh_, which is resolved anew on each call and needs a
// resolver to be set.
std::shared_ptr<const CollisionMesh> MeshCollider::mesh() const {
  if (mesh_) return mesh_;
  if (Object* shared = sharedMesh_.get(); shared && Resolver()) return Resolver()(*shared);
  return nullptr;
}

void MeshCollider::SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles) {
  auto m = std::make_shared<CollisionMesh>();
  m->vertices = std::move(vertices);
  m->triangles = std::move(triangles);
  set_mesh(std::move(m));
}

// TerrainCollider

void TerrainCollider::set_terrainData(Ref<TerrainData> data) {
  terrainData_ = data;
  // -1 marks the mesh as stale, so Refresh does not return early when the new data happens to have
  // the old data's version number.
  builtVersion_ = -1;
  Refresh();
}

void TerrainCollider::OnEngineEnable() {
  // Catches terrain edits made since the last build, before the collider enters the world with its
  // mesh.
  if (terrainData_ && builtVersion_ != terrainData_->version()) {
    builtVersion_ = -1;
    Refresh();
  }
  MeshCollider::OnEngineEnable();
}

void TerrainCollider::Refresh() {
  const TerrainData* data = terrainData_.get();
  // A grid needs two samples per side; with n = 1 the divisions by n - 1 below would divide by
  // zero.
  if (!data || data->heightmapResolution() < 2) {
    set_mesh(nullptr);
    return;
  }
  if (builtVersion_ == data->version()) return;
  builtVersion_ = data->version();
  const int n = data->heightmapResolution();
  const Vector3 size = data->size();
  std::vector<Vector3> vertices;
  vertices.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
  // Samples span the full size: with n = 3 and size.x = 10, x = 0, 1, 2 lie at 0, 5 and 10. Row z
  // starts at index z * n, which the triangle indices rely on.
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x)
      vertices.emplace_back(size.x * static_cast<float>(x) / static_cast<float>(n - 1), data->GetHeight(x, z) * size.y,
                            size.z * static_cast<float>(z) / static_cast<float>(n - 1));
  std::vector<int> triangles;
  triangles.reserve(static_cast<std::size_t>(n - 1) * static_cast<std::size_t>(n - 1) * 6);
  for (int z = 0; z + 1 < n; ++z) {
    for (int x = 0; x + 1 < n; ++x) {
      // For n = 3 the first cell has corners 0, 1, 3, 4 and gives triangles (0, 3, 1) and (1, 3,
      // 4).
      const int a = z * n + x, b = a + 1, c = a + n, d = c + 1;
      // Listed so that each triangle faces up (its front is where the front normal of meshes points).
      triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
  }
  SetTriangles(std::move(vertices), std::move(triangles));
}

// Rigidbody

Rigidbody::~Rigidbody() {
  if (node_)
    if (auto* w = detail::WorldIfAny()) w->RemoveBody(*this);
}

void Rigidbody::OnEngineEnable() { World().AddBody(*this); }
void Rigidbody::OnEngineDisable() { World().RemoveBody(*this); }
void Rigidbody::OnEngineDestroy() { World().RemoveBody(*this); }

void Rigidbody::set_mass(float value) {
  // Written as !(value > 0) so that NaN is refused too; the old mass stays.
  if (!(value > 0.0f) || !std::isfinite(value)) {
    Debug::LogError(fmt::format("Rigidbody.mass must be positive and finite (got {})", value),
                    ownerUnchecked() ? ownerUnchecked()->path() : std::string());
    return;
  }
  mass_ = value;
  if (node_ && node_->dynamic()) World().RefreshCompound(*node_);
}

void Rigidbody::set_useGravity(bool value) { useGravity_ = value; }

void Rigidbody::set_isKinematic(bool value) {
  if (isKinematic_ == value) return;
  isKinematic_ = value;
  // Switching between kinematic and dynamic rebuilds the body; out of the world the flag is just
  // stored.
  if (node_) World().RebuildBody(*node_);
}

void Rigidbody::set_detectCollisions(bool value) {
  if (detectCollisions_ == value) return;
  detectCollisions_ = value;
  if (node_) World().RebuildBody(*node_);
}

void Rigidbody::set_constraints(RigidbodyConstraints value) {
  constraints_ = value;
  if (!node_ || !node_->body) return;
  // Each set bit turns one axis factor to 0. FreezePositionY | FreezeRotationX is 20, giving
  // linear factor (1, 0, 1) and angular factor (0, 1, 1).
  const int f = static_cast<int>(value);
  node_->body->setLinearFactor(btVector3((f & 2) ? 0 : 1, (f & 4) ? 0 : 1, (f & 8) ? 0 : 1));
  node_->body->setAngularFactor(btVector3((f & 16) ? 0 : 1, (f & 32) ? 0 : 1, (f & 64) ? 0 : 1));
}

Vector3 Rigidbody::worldCenterOfMass() const { return position() + rotation() * centerOfMass_; }

// A kinematic body in the world reports zero, whatever is held in pendingVelocity_.
Vector3 Rigidbody::velocity() const {
  if (!node_) return pendingVelocity_;
  return node_->dynamic() ? FromBt(node_->body->getLinearVelocity()) : Vector3(0, 0, 0);
}

void Rigidbody::set_velocity(Vector3 v) {
  if (!node_) {
    pendingVelocity_ = v;
    return;
  }
  if (!node_->dynamic()) return;
  node_->body->setLinearVelocity(ToBt(v));
  // A sleeping body would not move with its new velocity, so it is woken.
  node_->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  if (!node_) return pendingAngularVelocity_;
  return node_->dynamic() ? FromBt(node_->body->getAngularVelocity()) : Vector3(0, 0, 0);
}

void Rigidbody::set_angularVelocity(Vector3 w) {
  const float m = w.magnitude();
  // Scales the vector down and keeps its direction: (0, 14, 0) with a limit of 7 becomes (0, 7,
  // 0). This runs first so that the pending value is limited as well.
  if (m > maxAngularVelocity_ && m > 0.0f) w = w * (maxAngularVelocity_ / m);
  if (!node_) {
    pendingAngularVelocity_ = w;
    return;
  }
  if (!node_->dynamic()) return;
  node_->body->setAngularVelocity(ToBt(w));
  node_->body->activate(true);
}

Vector3 Rigidbody::position() const {
  return node_ ? FromBt(node_->body->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
  return node_ ? FromBt(node_->body->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::set_position(Vector3 p) {
  if (!node_) {
    transform().set_position(p);
    return;
  }
  btTransform pose = node_->body->getWorldTransform();
  pose.setOrigin(ToBt(p));
  World().MoveBodyTo(*node_, pose);
  // A kinematic body follows its transform, so the new pose has to be written there or the old one
  // would win.
  if (node_->kinematic) node_->writePose = true;
}

void Rigidbody::set_rotation(Quaternion q) {
  if (!node_) {
    transform().set_rotation(q);
    return;
  }
  btTransform pose = node_->body->getWorldTransform();
  btQuaternion r = ToBt(q);
  // A zero quaternion cannot be normalized; the body then keeps its rotation.
  if (r.length2() > 0) pose.setRotation(r.normalized());
  World().MoveBodyTo(*node_, pose);
  if (node_->kinematic) node_->writePose = true;
}

// In the world this stores a target, and a later call before the step replaces it. Out of the
// world the transform moves at once.
void Rigidbody::MovePosition(Vector3 p) {
  if (!node_) {
    transform().set_position(p);
    return;
  }
  node_->hasMovePosition = true;
  node_->movePosition = ToBt(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
  if (!node_) {
    transform().set_rotation(q);
    return;
  }
  btQuaternion r = ToBt(q);
  if (r.length2() == 0) return;
  node_->hasMoveRotation = true;
  node_->moveRotation = r.normalized();
}

// Force and Acceleration add up on the node, while Impulse and VelocityChange alter the velocity
// at once. An impulse of 10 on a body with inverse mass 0.5 adds 5 to its speed. Kinematic bodies
// and bodies out of the world ignore the call.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
  if (!node_ || node_->kinematic) return;
  btRigidBody& body = *node_->body;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::Force: node_->force += f; break;
    case ForceMode::Acceleration: node_->acceleration += f; break;
    case ForceMode::Impulse: body.setLinearVelocity(body.getLinearVelocity() + f * body.getInvMass()); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f); break;
  }
  body.activate(true);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
  AddForce(force, mode);
  // The torque is lever arm cross force: (0, 0, 10) applied 1 unit along x from the center of mass
  // gives (0, -10, 0).
  AddTorque(Vector3::Cross(position - worldCenterOfMass(), force), mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
  if (!node_ || node_->kinematic) return;
  btRigidBody& body = *node_->body;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::Force: node_->torque += t; break;
    case ForceMode::Acceleration: node_->angularAcceleration += t; break;
    // The world-space inverse inertia tensor plays the part that inverse mass has in AddForce.
    case ForceMode::Impulse: body.setAngularVelocity(body.getAngularVelocity() + body.getInvInertiaTensorWorld() * t); break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t); break;
  }
  body.activate(true);
}

void Rigidbody::AddRelativeTorque(Vector3 torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

void Rigidbody::Sleep() {
  if (!node_ || node_->kinematic) return;
  // Velocities are cleared first, so the body does not resume its old motion when woken.
  node_->body->setLinearVelocity(btVector3(0, 0, 0));
  node_->body->setAngularVelocity(btVector3(0, 0, 0));
  node_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (node_ && node_->dynamic()) node_->body->activate(true);
}

bool Rigidbody::IsSleeping() const { return node_ && node_->dynamic() && !node_->body->isActive(); }

// Joints

Joint::~Joint() {
  if (node_)
    if (auto* w = detail::WorldIfAny()) w->RemoveJoint(*this);
}

void Joint::OnEngineEnable() { World().AddJoint(*this); }
void Joint::OnEngineDisable() { World().RemoveJoint(*this); }
void Joint::OnEngineDestroy() { World().RemoveJoint(*this); }
void Joint::Changed() {
  if (node_) World().JointChanged(*this);
}

float HingeJoint::angle() const {
  const detail::JointNode* n = PhysicsAccess::Node(const_cast<HingeJoint&>(*this));
  if (!n || !n->constraint) return 0.0f;
  auto* c = static_cast<btGeneric6DofSpring2Constraint*>(n->constraint.get());
  // Bullet caches the joint angles, so they are recomputed from the current body poses before
  // being read.
  c->calculateTransforms();
  return c->getAngle(0) * Mathf::Rad2Deg;
}

}  // namespace engine
