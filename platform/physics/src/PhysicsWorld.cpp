/*
 * Keeps a Bullet dynamics world in step with the engine's colliders and rigidbodies. A component
 * that takes part gets a node holding its Bullet objects and points back to that node. Place puts
 * a solid collider of a dynamic body into the body's compound shape and gives other colliders a
 * collision object of their own; Unplace undoes this and must come before a shape or body is
 * replaced. Step syncs changed transforms into Bullet, applies forces, simulates, and writes the
 * resulting poses back to the transforms.
 */
#include "PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <LinearMath/btConvexHullComputer.h>
#include <fmt/format.h>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/MonoBehaviour.h"

namespace engine::detail {
namespace {

std::unique_ptr<PhysicsWorld>& WorldSlot() {
  static std::unique_ptr<PhysicsWorld> world;
  return world;
}

// Used for bodies without solid colliders, because Bullet needs a shape on a rigid body. It is
// shared, so it must not be altered on behalf of one body.
btCollisionShape& EmptyShape() {
  static btEmptyShape shape;
  return shape;
}

btVector3 AbsV(const btVector3& v) { return btVector3(std::fabs(v.x()), std::fabs(v.y()), std::fabs(v.z())); }

std::string Text(Vector3 v) { return fmt::format("({}, {}, {})", v.x, v.y, v.z); }

std::string ObjectPath(const Component& c) {
  const GameObject* go = c.ownerUnchecked();
  return go ? go->path() : std::string("?");
}

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Keeps the list in creation order, so walks over it are repeatable. Insertion moves just the
// owning pointers; the node's address stays the same, which the raw pointers in components, tags
// and sync entries depend on.
template <class T>
void InsertBySequence(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> node) {
  auto at = std::upper_bound(list.begin(), list.end(), node->sequence,
                             [](std::uint64_t s, const std::unique_ptr<T>& n) { return s < n->sequence; });
  list.insert(at, std::move(node));
}

template <class T>
void EraseNode(std::vector<std::unique_ptr<T>>& list, const T* node) {
  auto it = std::find_if(list.begin(), list.end(), [node](const std::unique_ptr<T>& n) { return n.get() == node; });
  if (it != list.end()) list.erase(it);
}

// Turns the hull of the points into planes for ContainsWorldPoint, with normals outward and the
// inside at n.p + w <= 0. For a cube reaching from -1 to 1, the face x = 1 gives (1, 0, 0, -1): x
// = 0.5 scores -0.5 and is inside, x = 1.5 scores 0.5 and is outside.
std::vector<btVector4> HullPlanes(const std::vector<btScalar>& points) {
  btConvexHullComputer hull;
  hull.compute(points.data(), 3 * sizeof(btScalar), static_cast<int>(points.size() / 3), 0.0f, 0.0f);
  btVector3 centroid(0, 0, 0);
  for (int i = 0; i < hull.vertices.size(); ++i) centroid += hull.vertices[i];
  if (hull.vertices.size() > 0) centroid /= static_cast<btScalar>(hull.vertices.size());
  std::vector<btVector4> planes;
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const btConvexHullComputer::Edge* e = first;
    btVector3 a = hull.vertices[e->getSourceVertex()];
    btVector3 normal(0, 0, 0);
    do {
      const btVector3 p = hull.vertices[e->getSourceVertex()] - a;
      const btVector3 q = hull.vertices[e->getTargetVertex()] - a;
      normal += p.cross(q);
      e = e->getNextEdgeOfFace();
    } while (e != first);
    if (normal.length2() < 1e-20f) continue;
    normal.normalize();
    if (normal.dot(centroid - a) > 0) normal = -normal;
    planes.emplace_back(normal.x(), normal.y(), normal.z(), -normal.dot(a));
  }
  return planes;
}

// Builds the node's shape from the collider's fields and the transform's lossy scale. Returns an error
// text for malformed data.
std::string BuildShape(ColliderNode& n, bool forceConvex) {
  Collider& c = *n.collider;
  // Scale is baked into the stored sizes, so the poses used with the shape carry none. Box, sphere
  // and capsule take its absolute value, which keeps their sizes from turning negative.
  const Vector3 lossy = n.transform->lossyScale();
  n.scale = AbsV(ToBt(lossy));
  const btVector3 s = n.scale;
  // The old shape goes before meshArray, which a triangle mesh shape reads from. No Bullet object
  // may still use the shape, hence callers unplace the collider before a rebuild.
  n.shape.reset();
  n.meshArray.reset();
  n.hullPlanes.clear();
  n.convex = true;
  n.kind = c.kind();
  switch (c.kind()) {
    case ColliderKind::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      if (!Finite(box.size_) || !Finite(box.center_)) return "size or center is not finite";
      if (box.size_.x < 0 || box.size_.y < 0 || box.size_.z < 0)
        return "size has a negative component " + Text(box.size_);
      n.halfExtents = btVector3(box.size_.x * s.x(), box.size_.y * s.y(), box.size_.z * s.z()) * 0.5f;
      auto shape = std::make_unique<btBoxShape>(n.halfExtents);
      const btScalar smallest = std::min({n.halfExtents.x(), n.halfExtents.y(), n.halfExtents.z()});
      // Bullet's default margin of 0.04 would swallow a thin box, so the margin is held to a
      // quarter of the smallest half extent: 0.1 gives 0.025.
      shape->setMargin(std::min<btScalar>(0.04f, smallest * 0.25f));
      n.shape = std::move(shape);
      return {};
    }
    case ColliderKind::Sphere: {
      const auto& sphere = static_cast<const SphereCollider&>(c);
      if (!std::isfinite(sphere.radius_) || !Finite(sphere.center_)) return "radius or center is not finite";
      if (sphere.radius_ < 0) return fmt::format("radius is negative ({})", sphere.radius_);
      // A sphere cannot be stretched, so the largest axis wins: radius 0.5 under scale (1, 2, 3)
      // becomes 1.5.
      n.radius = sphere.radius_ * std::max({s.x(), s.y(), s.z()});
      n.shape = std::make_unique<btSphereShape>(n.radius);
      return {};
    }
    case ColliderKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      if (!std::isfinite(cap.radius_) || !std::isfinite(cap.height_) || !Finite(cap.center_))
        return "radius, height or center is not finite";
      if (cap.radius_ < 0) return fmt::format("radius is negative ({})", cap.radius_);
      if (cap.height_ < 0) return fmt::format("height is negative ({})", cap.height_);
      if (cap.direction_ < 0 || cap.direction_ > 2)
        return fmt::format("direction must be 0, 1 or 2 (is {})", cap.direction_);
      n.axis = cap.direction_;
      const btScalar along = s[n.axis];
      const btScalar across = std::max(s[(n.axis + 1) % 3], s[(n.axis + 2) % 3]);
      n.radius = cap.radius_ * across;
      // height_ includes the round caps, while Bullet wants the cylinder between them. Height 2
      // and radius 0.5 at unit scale give a halfHeight of 0.5 and a cylinder of 1. A height below
      // the diameter is clamped to zero, which leaves a sphere.
      n.halfHeight = std::max<btScalar>(cap.height_ * along * 0.5f - n.radius, 0.0f);
      if (n.axis == 0) n.shape = std::make_unique<btCapsuleShapeX>(n.radius, 2 * n.halfHeight);
      else if (n.axis == 1) n.shape = std::make_unique<btCapsuleShape>(n.radius, 2 * n.halfHeight);
      else n.shape = std::make_unique<btCapsuleShapeZ>(n.radius, 2 * n.halfHeight);
      return {};
    }
    case ColliderKind::Mesh: {
      const auto& meshCollider = static_cast<const MeshCollider&>(c);
      const std::shared_ptr<const CollisionMesh> mesh = meshCollider.mesh();
      if (!mesh || mesh->triangles.empty()) return "the mesh has no triangles";
      if (mesh->triangles.size() % 3 != 0)
        return fmt::format("the mesh has {} triangle indices, not a multiple of 3", mesh->triangles.size());
      const int count = static_cast<int>(mesh->vertices.size());
      for (std::size_t i = 0; i < mesh->triangles.size(); ++i)
        if (mesh->triangles[i] < 0 || mesh->triangles[i] >= count)
          return fmt::format("triangle index {} at {} is outside the {} vertices", mesh->triangles[i], i, count);
      // The node owns these arrays because btTriangleIndexVertexArray keeps pointers instead of
      // copies; they must stay unchanged while the shape lives. The signed scale is used here, so
      // a negative scale mirrors the mesh.
      n.meshVertices.clear();
      n.meshVertices.reserve(mesh->vertices.size() * 3);
      const btVector3 signedScale = ToBt(lossy);
      for (const Vector3& v : mesh->vertices) {
        if (!Finite(v)) return "the mesh has a vertex that is not finite";
        n.meshVertices.push_back(v.x * signedScale.x());
        n.meshVertices.push_back(v.y * signedScale.y());
        n.meshVertices.push_back(v.z * signedScale.z());
      }
      n.meshIndices = mesh->triangles;
      if (meshCollider.convex_ || forceConvex) {
        auto hull = std::make_unique<btConvexHullShape>(n.meshVertices.data(), count, 3 * sizeof(btScalar));
        hull->setMargin(0.0f);
        hull->optimizeConvexHull();
        n.hullPlanes = HullPlanes(n.meshVertices);
        n.shape = std::move(hull);
      } else {
        n.convex = false;
        n.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(n.meshIndices.size() / 3), n.meshIndices.data(), 3 * static_cast<int>(sizeof(int)),
            count, n.meshVertices.data(), 3 * static_cast<int>(sizeof(btScalar)));
        n.shape = std::make_unique<btBvhTriangleMeshShape>(n.meshArray.get(), true);
      }
      return {};
    }
  }
  return "unknown collider kind";
}

btVector3 ColliderCenter(const Collider& c) {
  switch (c.kind()) {
    case ColliderKind::Box: return ToBt(static_cast<const BoxCollider&>(c).center_);
    case ColliderKind::Sphere: return ToBt(static_cast<const SphereCollider&>(c).center_);
    case ColliderKind::Capsule: return ToBt(static_cast<const CapsuleCollider&>(c).center_);
    case ColliderKind::Mesh: return btVector3(0, 0, 0);
  }
  return btVector3(0, 0, 0);
}

int Depth(const Transform* t) {
  int d = 0;
  for (const Transform* p = t->parentUnchecked(); p; p = p->parentUnchecked()) ++d;
  return d;
}

}  // namespace

PhysicsWorld& World() {
  auto& slot = WorldSlot();
  if (!slot) slot = std::make_unique<PhysicsWorld>();
  return *slot;
}

PhysicsWorld* WorldIfAny() { return WorldSlot().get(); }

// DetachAll clears the node pointers in the components, so they count as outside the world.
// Nothing here adds them to the new one.
void ResetWorld() {
  auto& slot = WorldSlot();
  if (slot) slot->DetachAll();
  slot = std::make_unique<PhysicsWorld>();
}

// `shapeWorld` must be free of scale, as the node's sizes are already scaled. The surface counts
// as inside.
bool ColliderNode::ContainsWorldPoint(const btVector3& p, const btTransform& shapeWorld) const {
  if (!convex) return false;
  const btVector3 q = shapeWorld.invXform(p);
  switch (kind) {
    case ColliderKind::Box:
      return std::fabs(q.x()) <= halfExtents.x() && std::fabs(q.y()) <= halfExtents.y() &&
             std::fabs(q.z()) <= halfExtents.z();
    case ColliderKind::Sphere: return q.length2() <= radius * radius;
    case ColliderKind::Capsule: {
      btVector3 onAxis = q;
      // Finds the nearest point on the capsule's core segment. With axis 1, halfHeight 0.5 and
      // radius 0.5, a point at height 0.9 on the axis is clamped to 0.5, lies 0.4 away and is
      // inside.
      for (int i = 0; i < 3; ++i) onAxis[i] = i == axis ? std::clamp(q[i], -halfHeight, halfHeight) : 0.0f;
      return (q - onAxis).length2() <= radius * radius;
    }
    case ColliderKind::Mesh:
      for (const btVector4& pl : hullPlanes)
        if (pl.x() * q.x() + pl.y() * q.y() + pl.z() * q.z() + pl.w() > 0) return false;
      // The loop rejects nothing when there are no planes, so an empty list has to mean not
      // inside.
      return !hullPlanes.empty();
  }
  return false;
}

// Once set on the pair cache, this replaces Bullet's group and mask test, so the filter values
// given to addCollisionObject do not decide pairs. Bullet asks when it adds a pair, which is why a
// changed rule has to go through RefreshObject or RefreshCompound.
struct PhysicsWorld::Filter : btOverlapFilterCallback {
  explicit Filter(const PhysicsWorld& w) : world(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    const auto* t0 = o0 ? static_cast<const ObjectTag*>(o0->getUserPointer()) : nullptr;
    const auto* t1 = o1 ? static_cast<const ObjectTag*>(o1->getUserPointer()) : nullptr;
    return t0 && t1 && world.BroadphaseAllows(*t0, *t1);
  }
  const PhysicsWorld& world;
};

PhysicsWorld::PhysicsWorld() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(btVector3(0, 0, 0));  // gravity is applied by the layer, per body
  filter_ = std::make_unique<Filter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  collideMask_.fill(0xffffffffu);
}

PhysicsWorld::~PhysicsWorld() { DetachAll(); }

// Takes objects out of Bullet before their memory is freed, constraints first because they refer
// to the bodies. Clearing the pointers in the components keeps them from leading to freed nodes. A
// second call finds empty lists.
void PhysicsWorld::DetachAll() {
  for (auto& j : joints_) {
    DestroyConstraint(*j);
    PhysicsAccess::Node(*j->joint) = nullptr;
  }
  joints_.clear();
  for (auto& c : colliders_) {
    if (c->object) world_->removeCollisionObject(c->object.get());
    PhysicsAccess::Node(*c->collider) = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->body) world_->removeRigidBody(b->body.get());
    PhysicsAccess::Node(*b->rb) = nullptr;
  }
  colliders_.clear();
  bodies_.clear();
  pairs_.clear();
  jointIgnored_.clear();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // Both rows are written to keep the matrix symmetric: switching off layers 3 and 5 clears bit 5
  // of row 3 and bit 3 of row 5.
  auto set = [this, collide](int x, int y) {
    if (collide) collideMask_[x] |= (1u << y);
    else collideMask_[x] &= ~(1u << y);
  };
  set(a, b);
  set(b, a);
  for (auto& c : colliders_)
    if (c->object) RefreshObject(*c);
  for (auto& b2 : bodies_)
    if (b2->dynamic()) RefreshCompound(*b2);
}

btTransform PhysicsWorld::TransformPose(const Transform& t) {
  btQuaternion q = ToBt(t.rotation());
  if (q.length2() > 0) q.normalize();
  else q = btQuaternion::getIdentity();
  return btTransform(q, ToBt(t.position()));
}

btTransform PhysicsWorld::ShapePose(const ColliderNode& n) const {
  btTransform pose = TransformPose(*n.transform);
  // The center is scaled before it is rotated and moved: at position (1, 0, 0), unrotated with
  // scale 2, a center of (0, 0.5, 0) lands at (1, 1, 0).
  const btVector3 center = ColliderCenter(*n.collider) * ToBt(n.transform->lossyScale());
  pose.setOrigin(pose * center);
  return pose;
}

// Reads the layer from the object itself, since the copy in the node is refreshed by Place and
// Step and may lag behind. Layer 8 passes a mask of 256.
bool PhysicsWorld::Admits(const ColliderNode& c, int layerMask, bool triggers) const {
  const int layer = c.collider->ownerUnchecked()->layer();
  if (!((static_cast<std::uint32_t>(layerMask) >> (layer & 31)) & 1u)) return false;
  return triggers || !c.trigger;
}

// For a single collider the index is ignored, because it may be a triangle number. For a body it
// picks the child, which works as long as `children` keeps the order of the compound.
ColliderNode* PhysicsWorld::Resolve(const btCollisionObject* object, int childIndex) {
  const auto* tag = object ? static_cast<const ObjectTag*>(object->getUserPointer()) : nullptr;
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  if (tag->body && childIndex >= 0 && childIndex < static_cast<int>(tag->body->children.size()))
    return tag->body->children[childIndex];
  return nullptr;
}

// Decides whether two Bullet objects may form a pair. A compound is judged by the union of its
// children's layers, so a yes can still cover child pairs that do not collide. Colliders of one
// body, pairs without a body on either side and bodies listed together in jointIgnored_ are
// refused.
bool PhysicsWorld::BroadphaseAllows(const ObjectTag& a, const ObjectTag& b) const {
  struct Side {
    const BodyNode* body = nullptr;
    bool trigger = false, compound = false;
    std::uint32_t layers = 0, collides = 0;
  };
  auto side = [this](const ObjectTag& t, Side& s) {
    if (t.collider) {
      s.body = t.collider->body;
      s.trigger = t.collider->trigger;
      s.layers = 1u << (t.collider->layer & 31);
      s.collides = collideMask_[t.collider->layer & 31];
      return !s.body || s.body->rb->detectCollisions_;
    }
    if (!t.body || t.body->kinematic || t.body->children.empty() || !t.body->rb->detectCollisions_) return false;
    s.body = t.body;
    s.compound = true;
    for (const ColliderNode* c : t.body->children) {
      s.layers |= 1u << (c->layer & 31);
      s.collides |= collideMask_[c->layer & 31];
    }
    return true;
  };
  Side sa, sb;
  if (!side(a, sa) || !side(b, sb)) return false;
  if (!sa.body && !sb.body) return false;
  if (sa.body == sb.body) return false;
  if ((sa.collides & sb.layers) == 0) return false;
  // Two solid objects that are both outside a compound are static or kinematic, so there is
  // nothing to push.
  if (!sa.trigger && !sb.trigger && !sa.compound && !sb.compound) return false;
  if (sa.body && sb.body) {
    auto key = std::minmax(sa.body->sequence, sb.body->sequence);
    if (jointIgnored_.count({key.first, key.second})) return false;
  }
  return true;
}

// Walks up from the collider's own object to the nearest rigidbody that has a node. One without a
// node is passed over, so a body further up can take the collider. AddBody and RemoveBody count on
// this: they set or clear the node pointer before placing colliders again.
BodyNode* PhysicsWorld::NearestBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parentUnchecked()) {
    const GameObject& go = OwnerObject(*t);
    for (Component* comp : go.components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp)) {
        if (BodyNode* node = PhysicsAccess::Node(*rb)) return node;
      }
  }
  return nullptr;
}

void PhysicsWorld::AddSync(Transform* t, ColliderNode* c, BodyNode* b) {
  sync_.push_back(SyncEntry{t, t->changeVersion(), c, b});
  std::stable_sort(sync_.begin(), sync_.end(), [](const SyncEntry& x, const SyncEntry& y) {
    if ((x.body != nullptr) != (y.body != nullptr)) return x.body != nullptr;
    const std::uint64_t sx = x.body ? x.body->sequence : x.collider->sequence;
    const std::uint64_t sy = y.body ? y.body->sequence : y.collider->sequence;
    return sx < sy;
  });
}

void PhysicsWorld::RemoveSync(const void* node) {
  std::erase_if(sync_, [node](const SyncEntry& e) {
    return static_cast<const void*>(e.collider) == node || static_cast<const void*>(e.body) == node;
  });
}

void PhysicsWorld::MarkSynced() {
  for (SyncEntry& e : sync_) e.version = e.transform->changeVersion();
}

// Expects an unplaced node with a built shape. Body, trigger state, layer and offset are worked
// out anew, so Unplace followed by Place adapts a collider to a changed body.
void PhysicsWorld::Place(ColliderNode& n) {
  n.body = NearestBody(*n.collider);
  n.trigger = n.collider->isTrigger();
  if (n.kind == ColliderKind::Mesh) {
    // Bullet cannot simulate a moving triangle mesh, so a solid mesh on a dynamic body turns
    // convex. The check is needed here because the body may have changed since the shape was
    // built.
    const bool wantConvex = static_cast<const MeshCollider&>(*n.collider).convex_ || (n.body && n.body->dynamic() && !n.trigger);
    if (wantConvex != n.convex) BuildShape(n, wantConvex);
  }
  n.layer = n.collider->ownerUnchecked()->layer();
  const bool child = n.body && n.body->dynamic() && !n.trigger;
  const btTransform pose = ShapePose(n);
  if (n.body) n.offset = TransformPose(*n.body->transform).inverse() * pose;
  n.tag = ObjectTag{&n, nullptr};
  if (child) {
    BodyNode& b = *n.body;
    n.childIndex = static_cast<int>(b.children.size());
    b.children.push_back(&n);
    b.compound->addChildShape(n.offset, n.shape.get());
  } else {
    n.childIndex = -1;
    n.object = std::make_unique<btCollisionObject>();
    n.object->setCollisionShape(n.shape.get());
    n.object->setWorldTransform(pose);
    int flags = n.object->getCollisionFlags();
    // With a body, the object is moved from outside through its offset, hence kinematic and not
    // static.
    flags |= n.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (n.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    n.object->setCollisionFlags(flags);
    n.object->setActivationState(DISABLE_DEACTIVATION);
    n.object->setUserPointer(&n.tag);
    world_->addCollisionObject(n.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  }
  if (n.body) {
    auto& list = n.body->attached;
    list.insert(std::upper_bound(list.begin(), list.end(), n.sequence,
                                 [](std::uint64_t s, const ColliderNode* x) { return s < x->sequence; }),
                &n);
    if (child) RefreshCompound(*n.body);
  }
}

// The shape is kept, so Place can use it again. The body must still have its compound, which is
// why callers unplace before TearDownBody.
void PhysicsWorld::Unplace(ColliderNode& n) {
  if (n.body) {
    std::erase(n.body->attached, &n);
    if (n.childIndex >= 0) {
      BodyNode& b = *n.body;
      const int index = n.childIndex;
      b.compound->removeChildShapeByIndex(index);
      // Bullet moves the last child into the freed slot.
      b.children[index] = b.children.back();
      b.children.pop_back();
      // With children A, B, C, removing index 0 leaves C, B, and C's childIndex becomes 0. If the
      // last child was removed, nothing has moved.
      if (index < static_cast<int>(b.children.size())) b.children[index]->childIndex = index;
      RefreshCompound(b);
    }
  }
  if (n.object) {
    world_->removeCollisionObject(n.object.get());
    n.object.reset();
  }
  n.childIndex = -1;
  n.body = nullptr;
}

// Taking the object out and putting it back makes Bullet forget its pairs and ask the filter
// again.
void PhysicsWorld::RefreshObject(ColliderNode& n) {
  if (n.object) {
    world_->removeCollisionObject(n.object.get());
    world_->addCollisionObject(n.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
  } else if (n.body && n.childIndex >= 0) {
    RefreshCompound(*n.body);
  }
}

void PhysicsWorld::RefreshCompound(BodyNode& b) {
  if (!b.body) return;
  // Leaving the world drops the body's cached pairs and contacts, which were made for the old
  // shape and child indices; adding it again lets Bullet form new ones.
  world_->removeRigidBody(b.body.get());
  if (b.dynamic()) {
    btVector3 inertia(0, 0, 0);
    const float mass = b.rb->mass_;
    if (b.children.empty()) {
      b.body->setCollisionShape(&EmptyShape());
      // Without solid colliders there is nothing to derive inertia from, so a share of the mass is
      // used: mass 2 gives 0.2 per axis.
      inertia = btVector3(1, 1, 1) * (0.1f * mass);
    } else {
      b.compound->recalculateLocalAabb();
      b.body->setCollisionShape(b.compound.get());
      b.compound->calculateLocalInertia(mass, inertia);
    }
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
  }
  world_->addRigidBody(b.body.get());
  // addRigidBody hands the body the world's gravity; it stays zero because Step adds gravity
  // itself.
  b.body->setGravity(btVector3(0, 0, 0));
}

namespace {
// A mesh collider with no mesh assigned takes no part, without complaint (the engine does the same).
bool HasNoMesh(const Collider& c) {
  return c.kind() == ColliderKind::Mesh && !static_cast<const MeshCollider&>(c).mesh();
}
}  // namespace

void PhysicsWorld::AddCollider(Collider& c) {
  if (PhysicsAccess::Node(c) || HasNoMesh(c)) return;
  auto node = std::make_unique<ColliderNode>();
  ColliderNode& n = *node;
  n.collider = &c;
  n.transform = &c.transform();
  n.sequence = c.creationSequence();
  BodyNode* body = NearestBody(c);
  const bool forceConvex = body && body->dynamic() && !c.isTrigger();
  if (std::string error = BuildShape(n, forceConvex); !error.empty()) {
    Debug::LogError(fmt::format("{} on {}: {}; the collider is skipped", c.typeName(), ObjectPath(c), error),
                    ObjectPath(c));
    return;
  }
  Place(n);
  PhysicsAccess::Node(c) = &n;
  AddSync(n.transform, &n, nullptr);
  InsertBySequence(colliders_, std::move(node));
}

// The node is freed last, after pairs, Bullet and the sync list have let go of it. Dropped pairs
// send no exit message.
void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderNode* n = PhysicsAccess::Node(c);
  if (!n) return;
  DropPairs(n->sequence);
  Unplace(*n);
  RemoveSync(n);
  PhysicsAccess::Node(c) = nullptr;
  EraseNode(colliders_, n);
}

// Also picks up a collider that was skipped before, for instance for lack of a mesh. A change of
// trigger state drops its pairs, since their keys include that state; if the two still touch, the
// next pass reports a new enter.
void PhysicsWorld::ShapeChanged(Collider& c) {
  if (!PhysicsAccess::Participating(c)) return;
  ColliderNode* n = PhysicsAccess::Node(c);
  if (!n) {
    AddCollider(c);
    return;
  }
  if (n->trigger != c.isTrigger()) DropPairs(n->sequence);
  if (HasNoMesh(c)) {
    RemoveCollider(c);
    return;
  }
  Unplace(*n);
  BodyNode* body = NearestBody(c);
  const bool forceConvex = body && body->dynamic() && !c.isTrigger();
  if (std::string error = BuildShape(*n, forceConvex); !error.empty()) {
    Debug::LogError(fmt::format("{} on {}: {}; the collider is skipped", c.typeName(), ObjectPath(c), error),
                    ObjectPath(c));
    DropPairs(n->sequence);
    RemoveSync(n);
    PhysicsAccess::Node(c) = nullptr;
    EraseNode(colliders_, n);
    return;
  }
  Place(*n);
}

// The velocities are applied to a dynamic body alone. The compound starts empty, so colliders must
// be placed after this call.
void PhysicsWorld::BuildBody(BodyNode& b, const btVector3& velocity, const btVector3& angular) {
  b.kinematic = b.rb->isKinematic_;
  b.compound = std::make_unique<btCompoundShape>(true);
  const float mass = b.kinematic ? 0.0f : b.rb->mass_;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, &EmptyShape(), btVector3(1, 1, 1) * (0.1f * mass));
  // Step applies drag itself, so Bullet must not damp a second time.
  info.m_linearDamping = 0;
  info.m_angularDamping = 0;
  b.body = std::make_unique<btRigidBody>(info);
  const btTransform pose = TransformPose(*b.transform);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  b.body->setUserPointer(&b.tag);
  if (b.kinematic) {
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->setActivationState(DISABLE_DEACTIVATION);
  } else {
    b.body->setLinearVelocity(velocity);
    b.body->setAngularVelocity(angular);
  }
  const int frozen = static_cast<int>(b.rb->constraints_);
  // A set bit locks its axis with a factor of zero: 66 is 2 + 64, which gives the linear factor
  // (0, 1, 1) and the angular factor (1, 1, 0).
  b.body->setLinearFactor(btVector3((frozen & 2) ? 0 : 1, (frozen & 4) ? 0 : 1, (frozen & 8) ? 0 : 1));
  b.body->setAngularFactor(btVector3((frozen & 16) ? 0 : 1, (frozen & 32) ? 0 : 1, (frozen & 64) ? 0 : 1));
  // Filled before the body enters the world, because the overlap filter reads it through the user
  // pointer.
  b.tag = ObjectTag{nullptr, &b};
  world_->addRigidBody(b.body.get());
  b.body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::TearDownBody(BodyNode& b) {
  if (b.body) world_->removeRigidBody(b.body.get());
  b.body.reset();
  b.children.clear();
  b.compound.reset();
}

void PhysicsWorld::AdoptColliders(BodyNode& b) {
  for (auto& c : colliders_) {
    if (c->body == &b || NearestBody(*c->collider) != &b) continue;
    Unplace(*c);
    Place(*c);
  }
}

void PhysicsWorld::AddBody(Rigidbody& rb) {
  if (PhysicsAccess::Node(rb)) return;
  auto node = std::make_unique<BodyNode>();
  BodyNode& b = *node;
  b.rb = &rb;
  b.transform = &rb.transform();
  b.sequence = rb.creationSequence();
  BuildBody(b, ToBt(PhysicsAccess::PendingVelocity(rb)), ToBt(PhysicsAccess::PendingAngularVelocity(rb)));
  PhysicsAccess::Node(rb) = &b;
  AddSync(b.transform, nullptr, &b);
  InsertBySequence(bodies_, std::move(node));
  AdoptColliders(b);
  jointsDirty_ = true;
}

// Colliders outlive the body. They are unplaced while it still exists and placed again once its
// node pointer is cleared, so they join a body further up or become static. The list is copied
// because Unplace erases from the original.
void PhysicsWorld::RemoveBody(Rigidbody& rb) {
  BodyNode* b = PhysicsAccess::Node(rb);
  if (!b) return;
  DropJointsOf(*b, true);
  std::vector<ColliderNode*> attached = b->attached;
  for (ColliderNode* c : attached) Unplace(*c);
  TearDownBody(*b);
  RemoveSync(b);
  PhysicsAccess::Node(rb) = nullptr;
  PhysicsAccess::PendingVelocity(rb) = Vector3(0, 0, 0);
  PhysicsAccess::PendingAngularVelocity(rb) = Vector3(0, 0, 0);
  EraseNode(bodies_, b);
  for (ColliderNode* c : attached) Place(*c);
}

void PhysicsWorld::RebuildBody(BodyNode& b) {
  // A body that was dynamic hands its velocities on to the rebuilt one; a body turning from
  // kinematic to dynamic starts at rest.
  const bool toDynamic = b.kinematic && !b.rb->isKinematic_;
  btVector3 v(0, 0, 0), w(0, 0, 0);
  if (!toDynamic && b.body && b.dynamic()) {
    v = b.body->getLinearVelocity();
    w = b.body->getAngularVelocity();
  }
  DropJointsOf(b, false);
  std::vector<ColliderNode*> attached = b.attached;
  for (ColliderNode* c : attached) Unplace(*c);
  TearDownBody(b);
  BuildBody(b, v, w);
  for (ColliderNode* c : attached) Place(*c);
  jointsDirty_ = true;
}

// Sets the interpolation pose as well, so Bullet does not take the jump for motion. Compound
// children follow the body; colliders with an object of their own are carried along by their
// offset.
void PhysicsWorld::MoveBodyTo(BodyNode& b, const btTransform& pose) {
  if (!b.body) return;
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  world_->updateSingleAabb(b.body.get());
  for (ColliderNode* c : b.attached)
    if (c->object) {
      c->object->setWorldTransform(pose * c->offset);
      world_->updateSingleAabb(c->object.get());
    }
  if (b.dynamic()) b.body->activate(true);
}

void PhysicsWorld::DropPairs(std::uint64_t sequence) {
  std::erase_if(pairs_, [sequence](const auto& kv) { return kv.first.first == sequence || kv.first.second == sequence; });
}

void PhysicsWorld::SyncBody(BodyNode& b) {
  if (!b.body) return;
  const btTransform pose = TransformPose(*b.transform);
  b.body->setWorldTransform(pose);
  b.body->setInterpolationWorldTransform(pose);
  world_->updateSingleAabb(b.body.get());
  if (b.dynamic()) b.body->activate(true);
}

void PhysicsWorld::SyncCollider(ColliderNode& n) {
  // A different nearest body or scale size changes the shape or where it belongs, so the collider
  // is rebuilt. A plain move just updates poses.
  if (NearestBody(*n.collider) != n.body || !(AbsV(ToBt(n.transform->lossyScale())) == n.scale)) {
    Unplace(n);
    BodyNode* body = NearestBody(*n.collider);
    BuildShape(n, body && body->dynamic() && !n.collider->isTrigger());
    Place(n);
    return;
  }
  const btTransform pose = ShapePose(n);
  if (n.body) n.offset = TransformPose(*n.body->transform).inverse() * pose;
  if (n.childIndex >= 0) {
    n.body->compound->updateChildTransform(n.childIndex, n.offset, true);
    world_->updateSingleAabb(n.body->body.get());
  } else if (n.object) {
    n.object->setWorldTransform(pose);
    world_->updateSingleAabb(n.object.get());
  }
}

// An unchanged global write count and entry count end the call at once; otherwise just the entries
// whose transform version has moved are updated.
void PhysicsWorld::SyncTransforms() {
  if (jointsDirty_) RebuildPendingJoints();
  if (Transform::writeCount() == syncedWriteCount_ && sync_.size() == syncedEntryCount_) return;
  syncedWriteCount_ = Transform::writeCount();
  syncedEntryCount_ = sync_.size();
  for (std::size_t i = 0; i < sync_.size(); ++i) {
    SyncEntry& e = sync_[i];
    const std::uint64_t version = e.transform->changeVersion();
    if (version == e.version) continue;
    e.version = version;
    if (e.body) SyncBody(*e.body);
    else SyncCollider(*e.collider);
  }
}

void PhysicsWorld::Step(float dt) {
  lastStep_ = dt;
  if (autoSyncTransforms) SyncTransforms();
  for (auto& c : colliders_) {
    const int layer = c->collider->ownerUnchecked()->layer();
    if (layer == c->layer) continue;
    DropPairs(c->sequence);
    c->layer = layer;
    RefreshObject(*c);
  }
  if (jointsDirty_) RebuildPendingJoints();

  for (auto& bp : bodies_) {
    BodyNode& b = *bp;
    if (!b.body) continue;
    // A move request is used up by one step. writePose makes a kinematic body's new pose reach its
    // transform afterwards, since such a body is otherwise not written back.
    if (b.hasMovePosition || b.hasMoveRotation) {
      btTransform pose = b.body->getWorldTransform();
      if (b.hasMovePosition) pose.setOrigin(b.movePosition);
      if (b.hasMoveRotation) pose.setRotation(b.moveRotation);
      MoveBodyTo(b, pose);
      b.hasMovePosition = b.hasMoveRotation = false;
      if (b.kinematic) b.writePose = true;
    }
    if (b.kinematic) continue;
    Rigidbody& rb = *b.rb;
    const bool pushed = !b.force.isZero() || !b.acceleration.isZero() || !b.torque.isZero() ||
                        !b.angularAcceleration.isZero();
    if (pushed) b.body->activate(true);
    if (b.body->isActive()) {
      btVector3 v = b.body->getLinearVelocity();
      btVector3 w = b.body->getAngularVelocity();
      // Forces are divided by mass, accelerations are not: force 10 on mass 2 over a dt of 0.02
      // adds 0.1.
      v += (b.force * b.body->getInvMass() + b.acceleration) * dt;
      w += (b.body->getInvInertiaTensorWorld() * b.torque + b.angularAcceleration) * dt;
      // Dividing cannot reverse the velocity, as multiplying by 1 - drag * dt could: drag 100 at a
      // dt of 0.02 divides by 3. Gravity is added afterwards, so this step's share is not damped.
      v /= (1.0f + rb.drag_ * dt);
      w /= (1.0f + rb.angularDrag_ * dt);
      if (rb.useGravity_) v += gravity * dt;
      b.body->setLinearVelocity(v * b.body->getLinearFactor());
      b.body->setAngularVelocity(w * b.body->getAngularFactor());
    }
    b.force = b.acceleration = b.torque = b.angularAcceleration = btVector3(0, 0, 0);
    // Kept for the relative velocity in MakeCollision, which needs the value before the solver
    // changes it.
    b.preStepVelocity = b.body->getLinearVelocity();
  }

  // Zero substeps makes Bullet run one step of exactly dt, without interpolation or leftover time.
  world_->stepSimulation(dt, 0, dt);

  written_.clear();
  auto write = [this](BodyNode& b) {
    written_.push_back({Depth(b.transform), static_cast<std::uint32_t>(written_.size()), &b});
  };
  for (auto& bp : bodies_) {
    BodyNode& b = *bp;
    if (!b.body) continue;
    if (b.dynamic()) {
      const btVector3 w = b.body->getAngularVelocity();
      const float limit = b.rb->maxAngularVelocity_;
      // Scales the spin down without turning its axis: limit 7 at speed 10 multiplies by 0.7.
      if (w.length2() > limit * limit) b.body->setAngularVelocity(w * (limit / w.length()));
      if (b.body->isActive()) write(b);
    } else if (b.writePose) {
      write(b);
      b.writePose = false;
    }
  }
  for (auto& j : joints_)
    if (j->constraint && !j->constraint->isEnabled()) {
      // Bullet disables a constraint whose breaking limit is passed; the joint component is then
      // marked broken and destroyed.
      DestroyConstraint(*j);
      PhysicsAccess::SetBroken(*j->joint);
      Object::Destroy(Ref<Object>(j->joint));
    }
  // Parents before children, otherwise in body order; a stable sort would take heap memory every step.
  std::sort(written_.begin(), written_.end(), [](const WrittenBody& x, const WrittenBody& y) {
    return x.depth != y.depth ? x.depth < y.depth : x.order < y.order;
  });
  for (const WrittenBody& entry : written_) {
    BodyNode* b = entry.body;
    const btTransform& pose = b->body->getWorldTransform();
    // Writing a parent moves its children with it, so a child body has to be written later to end
    // at its own pose.
    b->transform->SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    for (ColliderNode* c : b->attached)
      if (c->object) {
        c->object->setWorldTransform(pose * c->offset);
        world_->updateSingleAabb(c->object.get());
      }
  }
  // Without this, the next sync would take the poses written above for outside changes and push
  // them back into Bullet, waking the bodies.
  MarkSynced();
}

}  // namespace engine::detail
