/*
 * Answers ray, sphere sweep and overlap questions against the Bullet world. A query brings Bullet
 * up to date through SyncTransforms when autoSyncTransforms is set, then runs a Bullet test with a
 * callback. QueryRules rejects whole objects before the narrow phase and single colliders after
 * it. Bullet reports an object plus an index, which PhysicsWorld::Resolve turns into a collider.
 * Ray and sweep hits arrive as fractions of the length tested, and must be scaled back to
 * distances by that same length.
 */
#include <algorithm>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cmath>
#include <map>

#include "PhysicsWorld.h"
#include "engine/TerrainData.h"
#include "engine/GameObject.h"

namespace engine::detail {
namespace {

constexpr float kInfiniteRay = 1e7f;

const ObjectTag* TagOf(const btBroadphaseProxy* proxy) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  return o ? static_cast<const ObjectTag*>(o->getUserPointer()) : nullptr;
}

// Filters in two stages: Candidate judges a whole Bullet object, Admit a single collider. A
// dynamic body passes Candidate whatever the layers of its children, so callbacks must call Admit
// again on the resolved child. When `only` is set, it replaces the layer and trigger tests.
struct QueryRules {
  const PhysicsWorld* world;
  int layerMask;
  bool triggers;
  const ColliderNode* only;

  bool Candidate(const btBroadphaseProxy* proxy) const {
    const ObjectTag* tag = TagOf(proxy);
    if (!tag) return false;
    if (tag->collider) return Admit(*tag->collider);
    return tag->body && !tag->body->kinematic && !tag->body->children.empty();
  }
  bool Admit(const ColliderNode& c) const {
    if (only) return &c == only;
    return world->Admits(c, layerMask, triggers);
  }
};

// A compound child has no Bullet object of its own, so its pose is the body's pose times its place
// in the compound. Both are read from Bullet and so match what the test hits.
btTransform ShapeWorldPose(const ColliderNode& c) {
  if (c.childIndex >= 0) return c.body->body->getWorldTransform() * c.body->compound->getChildTransform(c.childIndex);
  return c.object->getWorldTransform();
}

// Bullet reports the child index of a compound and the triangle index of a mesh in the same field.
// Missing info gives -1, which Resolve accepts for a single collider and rejects for a compound.
int ChildOrTriangle(const btCollisionWorld::LocalShapeInfo* info) { return info ? info->m_triangleIndex : -1; }

// A normal of zero length is passed on as it is, since normalizing would divide by zero. Convex
// colliders report triangle -1, because an index there may be that of a compound child.
void FillHit(RaycastHit& hit, const ColliderNode& c, const btVector3& point, const btVector3& normal, float distance,
             int triangle) {
  hit.point = FromBt(point);
  btVector3 n = normal;
  if (n.length2() > 0) n.normalize();
  hit.normal = FromBt(n);
  hit.distance = distance;
  hit.collider = Ref<Collider>(c.collider);
  hit.rigidbody = c.body ? Ref<Rigidbody>(c.body->rb) : Ref<Rigidbody>();
  hit.transform = c.body ? Ref<Transform>(c.body->transform) : Ref<Transform>(c.transform);
  hit.triangleIndex = c.convex ? -1 : triangle;
  hit.textureCoord = hit.lightmapCoord = Vector2(0.0f, 0.0f);
  if (c.kind == ColliderKind::Mesh) {
    if (const auto* terrain = dynamic_cast<const TerrainCollider*>(c.collider); terrain && terrain->terrainData_) {
      const Vector3 size = terrain->terrainData_->size();
      const Vector3 base = c.transform->position();
      // Position across the terrain as a fraction of its size: with base.x 10 and size.x 200, a
      // hit at x 60 gives 0.25.
      const Vector2 uv((hit.point.x - base.x) / size.x, (hit.point.z - base.z) / size.z);
      hit.textureCoord = hit.lightmapCoord = uv;
    }
  }
}

// Keeps the closest admitted hit, or with `all` the closest one per collider. Bullet skips hits
// beyond m_closestHitFraction, so single mode lowers it with a kept hit, while `all` leaves it
// alone to keep farther colliders in play.
struct RayCallback : btCollisionWorld::RayResultCallback {
  RayCallback(QueryRules r, const btVector3& from, const btVector3& to, bool all)
      : rules(r), from(from), to(to), all(all) {
    m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
  }
  // A ray never hits a convex collider it starts in: a collider, or a body whose every admitted
  // collider holds the start, is left out before the narrow phase.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!rules.Candidate(proxy)) return false;
    const ObjectTag* tag = TagOf(proxy);
    if (tag->collider) return !StartsInside(*tag->collider);
    for (const ColliderNode* c : tag->body->children)
      if (c && rules.Admit(*c) && !StartsInside(*c)) return true;
    return false;
  }
  bool StartsInside(const ColliderNode& c) const { return c.convex && c.ContainsWorldPoint(from, ShapeWorldPose(c)); }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    ColliderNode* c = PhysicsWorld::Resolve(r.m_collisionObject, ChildOrTriangle(r.m_localShapeInfo));
    if (!c || !rules.Admit(*c)) return m_closestHitFraction;
    // The containment test is the costly one: only a hit that could be kept pays for it.
    if (!all && r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    // needsCollision lets a body through when one admitted child does not hold the start, so the
    // child actually hit must be tested again.
    if (c->convex && c->ContainsWorldPoint(from, ShapeWorldPose(*c))) return m_closestHitFraction;
    const btVector3 normal =
        normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    const int triangle = c->convex ? -1 : ChildOrTriangle(r.m_localShapeInfo);
    if (all) {
      // One collider can report several hits, such as two triangles of a mesh, and the nearest
      // stays: fractions 0.6 and then 0.4 leave 0.4.
      auto [it, fresh] = hits.try_emplace(c->sequence, Found{c, r.m_hitFraction, normal, triangle});
      if (!fresh && r.m_hitFraction < it->second.fraction) it->second = Found{c, r.m_hitFraction, normal, triangle};
      m_collisionObject = r.m_collisionObject;
      return m_closestHitFraction;
    }
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    best = Found{c, r.m_hitFraction, normal, triangle};
    return r.m_hitFraction;
  }
  struct Found {
    ColliderNode* collider = nullptr;
    float fraction = 1.0f;
    btVector3 normal{0, 0, 0};
    int triangle = -1;
  };
  QueryRules rules;
  btVector3 from, to;
  bool all;
  Found best;
  std::map<std::uint64_t, Found> hits;  // by collider creation
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
  explicit SweepCallback(QueryRules r) : rules(r) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return rules.Candidate(proxy); }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    ColliderNode* c = PhysicsWorld::Resolve(r.m_hitCollisionObject, ChildOrTriangle(r.m_localShapeInfo));
    // A fraction of zero or less means the sphere already touches the collider at its start; such
    // colliders are passed over.
    if (!c || !rules.Admit(*c) || r.m_hitFraction <= 0.0f) return m_closestHitFraction;
    if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    best = c;
    // Despite its name, this field holds the hit point of a sweep in world space.
    point = r.m_hitPointLocal;
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    triangle = c->convex ? -1 : ChildOrTriangle(r.m_localShapeInfo);
    return r.m_hitFraction;
  }
  QueryRules rules;
  ColliderNode* best = nullptr;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};
  int triangle = -1;
};

// The collider a probe's contact touched: whichever side of the pair is not the probe.
ColliderNode* OtherThanProbe(const btCollisionObject* probe, const btCollisionObjectWrapper* w0, int index0,
                             const btCollisionObjectWrapper* w1, int index1) {
  const bool probeIsZero = w0->getCollisionObject() == probe;
  const btCollisionObject* other = probeIsZero ? w1->getCollisionObject() : w0->getCollisionObject();
  return PhysicsWorld::Resolve(other, probeIsZero ? index1 : index0);
}

// Collects colliders keyed by sequence, which removes duplicates from contacts with several points
// and yields creation order. With stopAtFirst, further objects are refused once one collider is
// found, but the object under test can still add more, such as two children of one compound.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  OverlapCallback(QueryRules r, const btCollisionObject* probe, bool stop) : rules(r), probe(probe), stopAtFirst(stop) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return !(stopAtFirst && !found.empty()) && rules.Candidate(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are a small gap apart; a positive distance is no overlap.
    if (cp.getDistance() > 0.0f) return 0;
    ColliderNode* c = OtherThanProbe(probe, w0, index0, w1, index1);
    if (c && rules.Admit(*c)) found.emplace(c->sequence, c);
    return 0;
  }
  QueryRules rules;
  const btCollisionObject* probe;
  bool stopAtFirst;
  std::map<std::uint64_t, ColliderNode*> found;
};

// Rejects a zero direction and a negative or NaN distance, and clamps the caller's maxDistance in
// place. `dir` is set only on success and has unit length, which lets a length along it serve as a
// distance.
bool PrepareRay(Vector3 direction, float& maxDistance, btVector3& dir) {
  const Vector3 d = direction.normalized();
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return false;
  if (std::isnan(maxDistance) || maxDistance < 0.0f) return false;
  if (maxDistance > kInfiniteRay) maxDistance = kInfiniteRay;
  dir = ToBt(d);
  return true;
}

}  // namespace

// Shortens the ray to the part inside the world's bounds (keeps hit fractions precise); false when the
// ray misses every object's bounds.
bool PhysicsWorld::ClipRay(const btVector3& from, const btVector3& dir, float& length) const {
  btVector3 lo, hi;
  broadphase_->getBroadphaseAabb(lo, hi);
  if (lo.x() > hi.x()) return false;
  lo -= btVector3(1, 1, 1);
  hi += btVector3(1, 1, 1);
  // Slab test: t0 to t1 is the stretch of ray inside the axes handled so far. With padded x bounds
  // of -1 and 11, a ray from x = -5 along +x enters at 4 and leaves at 16, so a length of 1e7
  // becomes 16.
  float t0 = 0.0f, t1 = length;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(dir[i]) < 1e-12f) {
      if (from[i] < lo[i] || from[i] > hi[i]) return false;
      continue;
    }
    float a = (lo[i] - from[i]) / dir[i];
    float b = (hi[i] - from[i]) / dir[i];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    if (t0 > t1) return false;
  }
  // The start stays put and just the far end moves, so distances still count from the origin.
  length = t1;
  return true;
}

// `hit` may be null when a yes or no is enough. The fraction is multiplied by the clipped length,
// not by maxDistance: fraction 0.25 of a ray clipped to 16 is a distance of 4.
bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           QueryTriggerInteraction q, RaycastHit* hit, const ColliderNode* only) {
  btVector3 dir;
  if (!PrepareRay(direction, maxDistance, dir)) return false;
  if (autoSyncTransforms) SyncTransforms();
  const btVector3 from = ToBt(origin);
  float length = maxDistance;
  if (!ClipRay(from, dir, length)) return false;
  const btVector3 to = from + dir * length;
  RayCallback cb(QueryRules{this, layerMask, HitTriggers(q), only}, from, to, false);
  world_->rayTest(from, to, cb);
  if (!cb.best.collider) return false;
  if (hit) {
    const float distance = cb.best.fraction * length;
    FillHit(*hit, *cb.best.collider, from + dir * distance, cb.best.normal, distance, cb.best.triangle);
  }
  return true;
}

// Returns one hit per collider in creation order, not by distance; a caller that needs the nearest
// first must sort.
std::vector<RaycastHit> PhysicsWorld::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                                 QueryTriggerInteraction q) {
  std::vector<RaycastHit> out;
  btVector3 dir;
  if (!PrepareRay(direction, maxDistance, dir)) return out;
  if (autoSyncTransforms) SyncTransforms();
  const btVector3 from = ToBt(origin);
  float length = maxDistance;
  if (!ClipRay(from, dir, length)) return out;
  const btVector3 to = from + dir * length;
  RayCallback cb(QueryRules{this, layerMask, HitTriggers(q), nullptr}, from, to, true);
  world_->rayTest(from, to, cb);
  out.reserve(cb.hits.size());
  for (const auto& [seq, f] : cb.hits) {
    RaycastHit hit;
    const float distance = f.fraction * length;
    FillHit(hit, *f.collider, from + dir * distance, f.normal, distance, f.triangle);
    out.push_back(hit);
  }
  return out;
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, int layerMask,
                              QueryTriggerInteraction q, RaycastHit* hit) {
  btVector3 dir;
  // The negated comparison refuses a NaN radius as well as a negative one.
  if (!PrepareRay(direction, maxDistance, dir) || !(radius >= 0.0f)) return false;
  if (autoSyncTransforms) SyncTransforms();
  const btVector3 from = ToBt(origin);
  float length = maxDistance;
  if (!ClipRay(from, dir, length)) return false;
  length += radius;
  btSphereShape sphere(radius);
  SweepCallback cb(QueryRules{this, layerMask, HitTriggers(q), nullptr});
  const btTransform start(btQuaternion::getIdentity(), from);
  const btTransform end(btQuaternion::getIdentity(), from + dir * length);
  world_->convexSweepTest(&sphere, start, end, cb, 0.0f);
  if (!cb.best) return false;
  if (hit) FillHit(*hit, *cb.best, cb.point, cb.normal, cb.m_closestHitFraction * length, cb.triangle);
  return true;
}

// The probe is a temporary Bullet object that is not added to the world, so other tests do not see
// it. The shape stays the caller's.
std::vector<Ref<Collider>> PhysicsWorld::Overlap(btCollisionShape& shape, const btTransform& pose, int layerMask,
                                                 QueryTriggerInteraction q, bool stopAtFirst) {
  if (autoSyncTransforms) SyncTransforms();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapCallback cb(QueryRules{this, layerMask, HitTriggers(q), nullptr}, &probe, stopAtFirst);
  world_->contactTest(&probe, cb);
  std::vector<Ref<Collider>> out;
  out.reserve(cb.found.size());
  for (const auto& [seq, c] : cb.found) out.emplace_back(c->collider);
  return out;
}

// Collects into a reused buffer, kept in creation order by insertion, so a query allocates nothing
// once the buffers have grown.
struct OverlapIntoCallback : btCollisionWorld::ContactResultCallback {
  OverlapIntoCallback(QueryRules r, const btCollisionObject* probe, std::vector<ColliderNode*>& found)
      : rules(r), probe(probe), found(found) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override { return rules.Candidate(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0.0f) return 0;
    ColliderNode* c = OtherThanProbe(probe, w0, index0, w1, index1);
    if (!c || !rules.Admit(*c)) return 0;
    // Finds the collider's place by sequence; if it already stands there, an earlier contact point
    // added it.
    auto at = std::lower_bound(found.begin(), found.end(), c,
                               [](const ColliderNode* a, const ColliderNode* b) { return a->sequence < b->sequence; });
    if (at == found.end() || *at != c) found.insert(at, c);
    return 0;
  }
  QueryRules rules;
  const btCollisionObject* probe;
  std::vector<ColliderNode*>& found;
};

void PhysicsWorld::OverlapInto(btCollisionShape& shape, const btTransform& pose, int layerMask,
                               QueryTriggerInteraction q, std::vector<Ref<Collider>>& out) {
  out.clear();
  if (autoSyncTransforms) SyncTransforms();
  // Shared between calls, so one call must end before another starts. The node pointers in it are
  // read within this call and cleared by the next.
  static std::vector<ColliderNode*> found;
  found.clear();
  btCollisionObject probe;
  probe.setCollisionShape(&shape);
  probe.setWorldTransform(pose);
  OverlapIntoCallback cb(QueryRules{this, layerMask, HitTriggers(q), nullptr}, &probe, found);
  world_->contactTest(&probe, cb);
  for (ColliderNode* c : found) out.emplace_back(c->collider);
}

}  // namespace engine::detail
