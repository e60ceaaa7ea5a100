#pragma once
// Queries, settings and module entry points of the physics layer (Bullet underneath, never exposed).
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Collider.h"
#include "engine/Joint.h"
#include "engine/Rigidbody.h"

namespace engine {

class Engine;
class TypeRegistry;

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Vector3 point = Vector3(0.0f, 0.0f, 0.0f);
  Vector3 normal = Vector3(0.0f, 0.0f, 0.0f);
  float distance = 0.0f;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<Transform> transform;  // the body's transform when there is one, else the collider's
  int triangleIndex = -1;    // mesh hits only
  Vector2 textureCoord = Vector2(0.0f, 0.0f);
  Vector2 lightmapCoord = Vector2(0.0f, 0.0f);
};

struct ContactPoint {
  Vector3 point = Vector3(0.0f, 0.0f, 0.0f);
  Vector3 normal = Vector3(0.0f, 0.0f, 0.0f);  // points from the other collider toward this one
  float separation = 0.0f;
  Ref<Collider> thisCollider, otherCollider;
};

// What a collision message receives: the other side of the pair.
class Collision {
public:
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<GameObject> gameObject;
  Ref<Transform> transform;
  std::vector<ContactPoint> contacts;
  Vector3 relativeVelocity = Vector3(0.0f, 0.0f, 0.0f);  // other's velocity minus this one's, before the step
  Vector3 impulse = Vector3(0.0f, 0.0f, 0.0f);
  int contactCount() const { return static_cast<int>(contacts.size()); }
  ContactPoint GetContact(int index) const;  // IndexOutOfRange outside [0, contactCount)
};

class Physics {
public:
  static constexpr int IgnoreRaycastLayer = 1 << 2;
  static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
  static constexpr int AllLayers = ~0;

  static Vector3 gravity();
  static void set_gravity(Vector3 g);
  static bool queriesHitTriggers();
  static void set_queriesHitTriggers(bool value);
  static bool autoSyncTransforms();
  static void set_autoSyncTransforms(bool value);

  static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Ray ray, float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Raycast(Ray ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                      int layerMask = DefaultRaycastLayers,
                      QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // One hit per collider, in collider creation order (not sorted by distance).
  static std::vector<RaycastHit> RaycastAll(Ray ray, float maxDistance = Mathf::Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                                            int layerMask = DefaultRaycastLayers,
                                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Fills results with the first hits of RaycastAll's order; returns how many were written.
  static int RaycastNonAlloc(Ray ray, std::vector<RaycastHit>& results, float maxDistance = Mathf::Infinity,
                             int layerMask = DefaultRaycastLayers,
                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(Vector3 start, Vector3 end, int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool Linecast(Vector3 start, Vector3 end, RaycastHit& hit, int layerMask = DefaultRaycastLayers,
                       QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders that overlap the sphere at the origin are not hit.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                         float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool SphereCast(Ray ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                         int layerMask = DefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Colliders intersecting the volume, in creation order.
  static std::vector<Ref<Collider>> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // OverlapSphere into a caller's buffer (cleared first, capacity reused); returns the count.
  static int OverlapSphereNonAlloc(Vector3 center, float radius, std::vector<Ref<Collider>>& results,
                                   int layerMask = AllLayers,
                                   QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static std::vector<Ref<Collider>> OverlapBox(Vector3 center, Vector3 halfExtents,
                                               Quaternion orientation = Quaternion::identity(),
                                               int layerMask = AllLayers,
                                               QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool CheckSphere(Vector3 position, float radius, int layerMask = DefaultRaycastLayers,
                          QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  // The layer collision matrix (project settings plus these calls); applies to collisions and triggers.
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
  static void SyncTransforms();
  // One step outside the frame loop (tools, benchmarks): sync, simulate, write back, send the messages.
  static void Simulate(float step);
};

namespace physics {

// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, Rigidbody, HingeJoint,
// CharacterJoint and FixedJoint with their serialized fields.
void RegisterTypes(TypeRegistry& registry);
// Resets the physics world from the project settings and adds the fixed-step hooks (simulation in P3c,
// messages in P3d) to the engine. Call once per Engine, after constructing it.
void Install(Engine& engine);

// One overlapping pair as the message pass sees it (tests, debugging).
struct PairInfo {
  Ref<Collider> first, second;  // first: the trigger, or the earlier-created collider
  bool trigger = false;
};
std::vector<PairInfo> CurrentPairs();

}  // namespace physics
}  // namespace engine
