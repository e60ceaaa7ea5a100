/*
 * Provides mesh building and curve helpers. Combine gathers the vertices, indices and texture
 * coordinates of several meshes into one list each and puts the result on a new object.
 * BakeDepthColors casts rays down from each vertex twice, first to find the lowest terrain point
 * and then to scale the distances into vertex colours. The Bezier functions are pure calculations
 * without state.
 */
#include "world/render/MeshTools.h"

#include <algorithm>

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

using engine::Vector2;
using engine::Vector3;

engine::Ref<engine::GameObject> MeshCombiner::Combine() {
  std::vector<Vector3> vertices;
  std::vector<int> triangles;
  std::vector<Vector2> uv, uv2;
  int base = 0;
  // With false, filters on inactive objects are left out.
  for (const auto& filter : gameObject()->GetComponentsInChildren<engine::MeshFilter>(false)) {
    const engine::Ref<engine::Mesh> m = filter->sharedMesh();
    // A filter without a mesh, or with fewer texture coordinates than vertices, would misalign the lists.
    if (!m || m->uvData().size() < m->vertexData().size()) continue;
    const engine::Transform& t = filter->transform();
    // Takes exactly one coordinate per vertex, so uv stays as long as vertices even when the mesh
    // holds more.
    uv.insert(uv.end(), m->uvData().begin(), m->uvData().begin() + static_cast<std::ptrdiff_t>(m->vertexCount()));
    for (const Vector3& v : m->vertexData()) {
      // The second channel keeps the vertex's local x and y, which the world position no longer
      // shows.
      uv2.emplace_back(v.x, v.y);
      // TransformVector applies rotation and scale but not position, hence the addition.
      vertices.push_back(t.TransformVector(v) + t.position());
    }
    // Indices count from the start of their own mesh: after a first mesh of 24 vertices, index 0
    // of the second becomes 24. So base may grow only after this loop.
    for (int k : m->triangles()) triangles.push_back(base + k);
    base += m->vertexCount();
  }
  engine::Ref<engine::GameObject> go = engine::GameObject::Create(std::string(texts::rendering::kCombinedMesh));
  engine::Ref<engine::Mesh> mesh = engine::Object::New<engine::Mesh>();
  mesh->set_name(std::string(texts::rendering::kCombinedMesh));
  // Vertices go in before the triangles, because the indices must refer to vertices the mesh
  // already has.
  mesh->set_vertices(std::move(vertices));
  mesh->set_triangles(std::move(triangles));
  mesh->set_uv(std::move(uv));
  mesh->set_uv2(std::move(uv2));
  mesh->RecalculateBounds();
  go->AddComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
  // No material is set here, and the source objects stay as they are; both are left to the caller.
  go->AddComponent<engine::MeshRenderer>();
  return go;
}

void MeshCombiner::Reflect(engine::TypeBuilder<MeshCombiner>& type) { type.Method("Combine", &MeshCombiner::Combine); }

void MeshRebuilder::BakeDepthColors() {
  const engine::Ref<engine::MeshFilter> filter = GetComponent<engine::MeshFilter>();
  if (!filter) return;
  const engine::Ref<engine::Mesh> source = filter->sharedMesh();
  // Works on a copy, so other objects sharing the source mesh keep theirs unchanged.
  engine::Ref<engine::Mesh> copy = engine::Object::New<engine::Mesh>();
  copy->set_vertices(source->vertices());
  copy->set_triangles(source->triangles());
  copy->set_uv(source->uv());
  copy->set_uv2(source->uv2());
  copy->set_normals(std::vector<Vector3>(source->vertexData().size(), Vector3::zero()));
  // Keeps the rays from hitting this object itself; the collider stays disabled afterwards.
  if (auto collider = GetComponent<engine::Collider>()) collider->set_enabled(false);
  // Rays start 20 above the vertex and are 100 long, so they reach 80 below it.
  constexpr float kAbove = 20.0f, kLength = 100.0f;
  const int mask = 1 << texts::layers::kTerrain;
  const engine::Transform& t = transform();
  const float y0 = t.position().y;
  // Starts at world height 0 and only goes down; if all terrain hit lies above 0, the range is y0
  // itself.
  float lowest = 0.0f;
  engine::RaycastHit hit;
  for (const Vector3& v : copy->vertexData()) {
    const Vector3 w = t.TransformPoint(v);
    if (engine::Physics::Raycast(Vector3(w.x, w.y + kAbove, w.z), Vector3::down(), hit, kLength, mask))
      lowest = std::min(lowest, hit.point.y);
  }
  const float range = y0 - lowest;
  std::vector<engine::Color> colors;
  for (const Vector3& v : copy->vertexData()) {
    const Vector3 w = t.TransformPoint(v);
    if (!engine::Physics::Raycast(Vector3(w.x, w.y + kAbove, w.z), Vector3::down(), hit, kLength, mask)) {
      // A miss is black with alpha 1, while a hit stores its value in all four channels. Each
      // vertex must add one colour to keep the lists equal in length.
      colors.emplace_back(0.0f, 0.0f, 0.0f, 1.0f);
      continue;
    }
    // A range of zero or less has no scale: every hit gets 0.
    const float k = range > 0.0f ? (hit.distance - kAbove) / range : 0.0f;
    colors.emplace_back(k, k, k, k);
  }
  copy->set_colors(std::move(colors));
  // Replaces the zero normals set above with ones computed from the triangles.
  copy->RecalculateNormals();
  copy->RecalculateBounds();
  filter->set_sharedMesh(copy);
}

void MeshRebuilder::Reflect(engine::TypeBuilder<MeshRebuilder>& type) {
  type.Method("BakeDepthColors", &MeshRebuilder::BakeDepthColors);
}

// The four weights sum to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At 0 and 1 the curve meets
// p0 and p3.
Vector3 BezierCurve::PointAt(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = engine::Mathf::Clamp01(t);
  const float u = 1.0f - t;
  return p0 * (u * u * u) + p1 * (3.0f * u * u * t) + p2 * (3.0f * u * t * t) + p3 * (t * t * t);
}

// The result is not normalised: at t = 0 it is 3 * (p1 - p0), which is zero when the two points
// coincide.
Vector3 BezierCurve::DerivativeAt(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  t = engine::Mathf::Clamp01(t);
  const float u = 1.0f - t;
  return (p1 - p0) * (3.0f * u * u) + (p2 - p1) * (6.0f * u * t) + (p3 - p2) * (3.0f * t * t);
}
