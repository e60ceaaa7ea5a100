#pragma once
// The Bullet side of the physics layer. Components own nothing of Bullet: each one in the world has a
// node here, and the world owns every Bullet object.
#include <array>
#include <cstdint>
#include <map>
#include <memory_resource>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/Physics.h"
#include "engine/Transform.h"

namespace engine::detail {

struct BodyNode;

inline btVector3 ToBt(Vector3 v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(Quaternion q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }

// What a Bullet collision object stands for (its user pointer).
struct ObjectTag {
  struct ColliderNode* collider = nullptr;  // a collider's own collision object
  BodyNode* body = nullptr;                 // a body (its compound holds the colliders)
};

struct ColliderNode {
  Collider* collider = nullptr;
  Transform* transform = nullptr;
  std::uint64_t sequence = 0;
  BodyNode* body = nullptr;  // the attached body while it is in the world
  int childIndex = -1;       // >= 0: a child shape of the body's compound
  bool trigger = false;
  bool convex = true;        // false: a static triangle mesh
  int layer = 0;
  ColliderKind kind = ColliderKind::Box;
  btVector3 halfExtents{0, 0, 0};  // box (scaled)
  float radius = 0, halfHeight = 0;  // sphere, capsule (scaled)
  int axis = 1;
  btVector3 scale{1, 1, 1};
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::vector<btVector4> hullPlanes;  // convex meshes: outward planes (n, d) with n.p + d <= 0 inside
  std::unique_ptr<btCollisionObject> object;  // own collision object (not a compound child)
  btTransform offset = btTransform::getIdentity();  // shape frame relative to the body (attached ones)
  ObjectTag tag;

  bool ContainsWorldPoint(const btVector3& p, const btTransform& shapeWorld) const;
};

struct BodyNode {
  Rigidbody* rb = nullptr;
  Transform* transform = nullptr;
  std::uint64_t sequence = 0;
  bool kinematic = false;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderNode*> children;  // compound children by child index
  std::vector<ColliderNode*> attached;  // every attached collider, creation order
  btVector3 force{0, 0, 0}, acceleration{0, 0, 0}, torque{0, 0, 0}, angularAcceleration{0, 0, 0};
  bool hasMovePosition = false, hasMoveRotation = false;
  btVector3 movePosition{0, 0, 0};
  btQuaternion moveRotation = btQuaternion::getIdentity();
  bool writePose = false;  // a kinematic pose set through the Rigidbody: written back after the step
  btVector3 preStepVelocity{0, 0, 0};
  ObjectTag tag;

  bool dynamic() const { return !kinematic; }
};

struct JointNode {
  Joint* joint = nullptr;
  BodyNode* a = nullptr;
  BodyNode* b = nullptr;  // null: the world
  std::unique_ptr<btTypedConstraint> constraint;
  bool framesValid = false;
  btTransform frameA, frameB;
};

struct PairKey {
  std::uint64_t first = 0, second = 0;
  bool trigger = false;
  auto operator<=>(const PairKey&) const = default;
};

struct PairState {
  Ref<Collider> first, second;
  bool trigger = false;
};

class PhysicsWorld {
public:
  PhysicsWorld();
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Membership, driven by the components.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ShapeChanged(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void RebuildBody(BodyNode& node);  // kinematic switch, detectCollisions, constraints
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void JointChanged(Joint& j);
  // Takes every Bullet object out and forgets the components (the engine went away).
  void DetachAll();
  void RefreshCompound(BodyNode& node);  // mass or children changed

  void SyncTransforms();
  void Step(float dt);
  void SendMessages();
  std::vector<physics::PairInfo> Pairs() const;

  // Queries (they sync first).
  bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, QueryTriggerInteraction q,
               RaycastHit* hit, const ColliderNode* only = nullptr);
  std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                     QueryTriggerInteraction q);
  bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                  QueryTriggerInteraction q, RaycastHit* hit);
  std::vector<Ref<Collider>> Overlap(btCollisionShape& shape, const btTransform& pose, int layerMask,
                                     QueryTriggerInteraction q, bool stopAtFirst);
  // The same colliders in the same order, written into out (cleared first; its capacity is reused).
  void OverlapInto(btCollisionShape& shape, const btTransform& pose, int layerMask, QueryTriggerInteraction q,
                   std::vector<Ref<Collider>>& out);

  // Settings.
  btVector3 gravity{0.0f, -9.81f, 0.0f};
  bool queriesHitTriggers = true;
  bool autoSyncTransforms = true;
  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(int a, int b) const { return (collideMask_[a & 31] >> (b & 31)) & 1u; }

  // Helpers for the components.
  btTransform ShapePose(const ColliderNode& n) const;  // world pose of the collider's shape frame
  static btTransform TransformPose(const Transform& t);
  void MoveBodyTo(BodyNode& node, const btTransform& pose);
  bool BroadphaseAllows(const ObjectTag& a, const ObjectTag& b) const;
  bool Admits(const ColliderNode& c, int layerMask, bool triggers) const;
  bool HitTriggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
  }
  static ColliderNode* Resolve(const btCollisionObject* object, int childIndex);
  btDiscreteDynamicsWorld& world() { return *world_; }
  float lastStep() const { return lastStep_; }

private:
  struct Filter;
  void Place(ColliderNode& n);  // into the world as own object or compound child, from the transforms
  void Unplace(ColliderNode& n);
  void BuildBody(BodyNode& node, const btVector3& velocity, const btVector3& angular);
  void TearDownBody(BodyNode& node);
  void AttachToNearestBody(ColliderNode& n);
  BodyNode* NearestBody(const Collider& c) const;
  void AdoptColliders(BodyNode& node);
  void RefreshObject(ColliderNode& n);
  void DropPairs(std::uint64_t sequence);
  void BuildJoint(JointNode& j);
  void DestroyConstraint(JointNode& j);
  void DropJointsOf(BodyNode& node, bool forgetFrames);
  void RebuildPendingJoints();
  void SyncBody(BodyNode& b);
  void SyncCollider(ColliderNode& n);
  bool ClipRay(const btVector3& from, const btVector3& dir, float& length) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<Filter> filter_;

  std::vector<std::unique_ptr<ColliderNode>> colliders_;  // creation order
  std::vector<std::unique_ptr<BodyNode>> bodies_;         // creation order
  std::vector<std::unique_ptr<JointNode>> joints_;        // creation order
  struct SyncEntry {
    Transform* transform;
    std::uint64_t version;
    ColliderNode* collider;
    BodyNode* body;
  };
  std::vector<SyncEntry> sync_;  // bodies first, then colliders, each in creation order
  std::uint64_t syncedWriteCount_ = ~std::uint64_t{0};
  std::size_t syncedEntryCount_ = 0;
  // The contact pass's maps and lists take their nodes from here: a steady pass does not touch the heap.
  std::pmr::unsynchronized_pool_resource messagePool_;
  std::pmr::map<PairKey, PairState> pairs_{&messagePool_};
  struct WrittenBody {
    int depth;
    std::uint32_t order;
    BodyNode* body;
  };
  std::vector<WrittenBody> written_;  // bodies whose pose the step writes back
  std::set<std::pair<std::uint64_t, std::uint64_t>> jointIgnored_;  // body sequences, low first
  std::array<std::uint32_t, 32> collideMask_{};
  bool jointsDirty_ = false;
  float lastStep_ = 0.02f;

  void AddSync(Transform* t, ColliderNode* c, BodyNode* b);
  void RemoveSync(const void* node);
  void MarkSynced();
};

PhysicsWorld& World();
PhysicsWorld* WorldIfAny();
void ResetWorld();

// Reaches the private node pointers of the components.
struct PhysicsAccess {
  static ColliderNode*& Node(Collider& c) { return c.node_; }
  static BodyNode*& Node(Rigidbody& r) { return r.node_; }
  static JointNode*& Node(Joint& j) { return j.node_; }
  static ColliderNode* Node(const Collider& c) { return c.node_; }
  static BodyNode* Node(const Rigidbody& r) { return r.node_; }
  static Vector3& PendingVelocity(Rigidbody& r) { return r.pendingVelocity_; }
  static Vector3& PendingAngularVelocity(Rigidbody& r) { return r.pendingAngularVelocity_; }
  static void SetBroken(Joint& j) { j.broken_ = true; }
  static bool Participating(const Collider& c) { return c.participating_; }
};

}  // namespace engine::detail
