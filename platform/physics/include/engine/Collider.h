#pragma once
// Colliders over Bullet. A collider takes part while it is enabled on an object active in the hierarchy;
// it follows its transform (position, rotation, lossy scale) with no call from game code.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

template <class T> class TypeBuilder;

class Rigidbody;
struct RaycastHit;
namespace detail {
struct ColliderNode;
struct PhysicsAccess;
}  // namespace detail

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

class Collider : public Behaviour {
public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void set_isTrigger(bool value);
  // The nearest Rigidbody on this object or an ancestor (null when static).
  Ref<Rigidbody> attachedRigidbody() const;
  // World-space axis-aligned bounds; zero bounds while the collider takes no part.
  Bounds bounds() const;
  // The point on the collider nearest to position; position itself when inside (and for concave meshes).
  Vector3 ClosestPoint(Vector3 position) const;
  // Ray against this collider alone (same rules as Physics::Raycast, masks and triggers aside).
  bool Raycast(Ray ray, RaycastHit& hit, float maxDistance) const;

  virtual ColliderKind kind() const = 0;
  // Engine state: whether the collider is in the physics world now.
  bool inPhysicsWorld() const { return node_ != nullptr; }

protected:
  Collider() = default;
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;
  // A field that changes the shape was written at run time.
  void ShapeChanged();

  bool isTrigger_ = false;

private:
  friend struct detail::PhysicsAccess;
  detail::ColliderNode* node_ = nullptr;
  bool participating_ = false;  // enabled on an active object (it may still be refused as malformed)
};

class BoxCollider : public Collider {
public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 v) { center_ = v; ShapeChanged(); }
  Vector3 size() const { return size_; }
  void set_size(Vector3 v) { size_ = v; ShapeChanged(); }
  ColliderKind kind() const override { return ColliderKind::Box; }
  static void Reflect(TypeBuilder<BoxCollider>& t);

  Vector3 center_ = Vector3(0.0f, 0.0f, 0.0f);
  Vector3 size_ = Vector3(1.0f, 1.0f, 1.0f);
};

class SphereCollider : public Collider {
public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 v) { center_ = v; ShapeChanged(); }
  float radius() const { return radius_; }
  void set_radius(float r) { radius_ = r; ShapeChanged(); }
  ColliderKind kind() const override { return ColliderKind::Sphere; }
  static void Reflect(TypeBuilder<SphereCollider>& t);

  Vector3 center_ = Vector3(0.0f, 0.0f, 0.0f);
  float radius_ = 0.5f;
};

// direction: 0 = x, 1 = y, 2 = z; height includes both caps.
class CapsuleCollider : public Collider {
public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 v) { center_ = v; ShapeChanged(); }
  float radius() const { return radius_; }
  void set_radius(float r) { radius_ = r; ShapeChanged(); }
  float height() const { return height_; }
  void set_height(float h) { height_ = h; ShapeChanged(); }
  int direction() const { return direction_; }
  void set_direction(int d) { direction_ = d; ShapeChanged(); }
  ColliderKind kind() const override { return ColliderKind::Capsule; }
  static void Reflect(TypeBuilder<CapsuleCollider>& t);

  Vector3 center_ = Vector3(0.0f, 0.0f, 0.0f);
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// Triangles in the object's local space; a triangle is front-facing where Cross(b - a, c - a) points.
struct CollisionMesh {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three indices per triangle
};

// The mesh comes from SetTriangles/set_mesh, or from `sharedMesh` (any engine asset) through the
// resolver the render module installs with SetMeshResolver. Non-convex meshes are static-only: on a
// dynamic body the convex hull is used.
class MeshCollider : public Collider {
public:
  using MeshResolver = std::function<std::shared_ptr<const CollisionMesh>(const Object& mesh)>;
  static void SetMeshResolver(MeshResolver resolver);

  bool convex() const { return convex_; }
  void set_convex(bool value) { convex_ = value; ShapeChanged(); }
  Ref<Object> sharedMesh() const { return sharedMesh_; }
  void set_sharedMesh(Ref<Object> mesh) { sharedMesh_ = mesh; mesh_.reset(); ShapeChanged(); }
  std::shared_ptr<const CollisionMesh> mesh() const;
  void set_mesh(std::shared_ptr<const CollisionMesh> mesh) { mesh_ = std::move(mesh); ShapeChanged(); }
  void SetTriangles(std::vector<Vector3> vertices, std::vector<int> triangles);
  ColliderKind kind() const override { return ColliderKind::Mesh; }
  static void Reflect(TypeBuilder<MeshCollider>& t);

  Ref<Object> sharedMesh_;
  bool convex_ = false;

private:
  std::shared_ptr<const CollisionMesh> mesh_;
};

class TerrainData;

// A terrain's height field as static triangles (two per grid cell) from its object's position; ray
// hits carry the normalised (x, z) of the hit over the terrain as texture and lightmap coordinate.
class TerrainCollider : public MeshCollider {
public:
  Ref<TerrainData> terrainData() const { return terrainData_; }
  void set_terrainData(Ref<TerrainData> data);
  // Builds the triangles again after the terrain data's heights or size changed.
  void Refresh();
  static void Reflect(TypeBuilder<TerrainCollider>& t);

  Ref<TerrainData> terrainData_;

protected:
  void OnEngineEnable() override;

private:
  int builtVersion_ = -1;
};

}  // namespace engine
