/*
 * Supplies fixed cross-section outlines by number, and turns a list of world points into a flat
 * strip mesh. The outlines sit in one table built on first use. For a strip, the points are added
 * first, then ClosePolygon moves the object to their centre, repeats the first point and calls
 * BuildMesh, which hands a new mesh to the object's MeshFilter. BuildMesh subtracts the object's
 * position from the points, so the object has to be in place before it runs.
 */
#include "world/render/ProfileShapes.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/GameTexts.h"
#include "engine/Log.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

using engine::Vector2;
using engine::Vector3;

namespace {

const std::array<std::vector<Vector2>, 9>& Profiles() {
  static const std::array<std::vector<Vector2>, 9> table = [] {
    std::array<std::vector<Vector2>, 9> t;
    t[0] = {{-1, 0}, {1, 0}};
    t[1] = {{-1, 0.08f}, {-0.4f, 0}, {0.4f, 0}, {1, 0.08f}};
    // The first and last points are doubled, so this outline has ten entries but eight distinct
    // positions, and index 6 is x = 1.1.
    t[2] = {{-3, 2.8f}, {-3, 2.8f}, {-1.8f, 1.7f}, {-1.1f, 0.4f}, {-1, 0}, {1, 0}, {1.1f, 0.4f}, {1.8f, 1.7f}, {3, 2.8f}, {3, 2.8f}};
    t[3] = {{-1, 0}, {-0.75f, 0}, {-0.5f, 0}, {-0.175f, 0}, {0.175f, 0}, {0.5f, 0}, {0.75f, 0}, {1, 0}};
    for (float x : {-1.1f, -0.9f, -0.7f, -0.5f, -0.3f, -0.1f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f}) t[4].push_back({x, 0});
    t[5] = {{-1, 0.08f}, {-0.8f, 0.07f}, {-0.6f, 0.04f}, {-0.4f, 0.02f}, {-0.2f, 0}, {0, 0},
            {0.2f, 0},   {0.4f, 0.02f},  {0.6f, 0.04f},  {0.8f, 0.07f},  {1, 0.08f}};
    t[6] = {{-1.1f, 0.5f}, {-0.8f, 0.2f}, {-0.6f, 0},    {-0.4f, -0.1f}, {-0.2f, -0.1f}, {0, -0.1f},
            {0.2f, -0.1f}, {0.4f, -0.1f}, {0.6f, 0},     {0.8f, 0.2f},   {1.1f, 0.5f}};
    t[7] = {{-1, 0}, {-0.33f, 0}, {0.33f, 0}, {1, 0}};
    for (float x : {-1.0f, -0.8f, -0.6f, -0.4f, -0.2f, 0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) t[8].push_back({x, 0});
    return t;
  }();
  return table;
}

}  // namespace

std::vector<Vector2> ProfileShapes::GetProfile(int type) {
  if (type < 0 || type > 8) {
    engine::Debug::Log(std::string(texts::rendering::kUnknownProfile) + std::to_string(type));
    // The fallback keeps the index inside the nine table entries.
    type = 0;
  }
  return Profiles()[static_cast<std::size_t>(type)];
}

// Types 0, 1 and 7 have two or four points and so give 0, while type 3 gives 0.75. A type outside
// the table logs twice: once in GetProfile, then here because the fallback profile has just two
// points.
float ProfileShapes::SeventhPointX(int type) {
  const std::vector<Vector2> profile = GetProfile(type);
  if (profile.size() < 7) {
    engine::Debug::Log(std::string(texts::rendering::kUnknownProfile) + std::to_string(type));
    return 0.0f;
  }
  return profile[6].x;
}

// This is the middle of the bounding box in x and z, not the average of the points: x values 2, 3
// and 10 give 6. The height stays that of the object.
Vector3 PolygonMesh::GetCenter() const {
  const Vector3 own = transform().position();
  if (Points.empty()) return own;
  float minX = Points[0].x, maxX = minX, minZ = Points[0].z, maxZ = minZ;
  for (const Vector3& p : Points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z);
    maxZ = std::max(maxZ, p.z);
  }
  return {(minX + maxX) / 2.0f, own.y, (minZ + maxZ) / 2.0f};
}

// Each call appends another copy of the first point, so an outline that is already closed should
// be refreshed through BuildMesh or Rebuild.
void PolygonMesh::ClosePolygon() {
  transform().set_position(GetCenter());
  if (!Points.empty()) Points.push_back(Points.front());
  BuildMesh();
}

void PolygonMesh::BuildMesh() {
  const std::size_t n = Points.size();
  const Vector3 o = transform().position();
  std::vector<Vector3> vertices;
  std::vector<Vector2> uv;
  std::vector<int> triangles;
  // A single point has no direction: it builds the empty mesh, like no points.
  if (n >= 2) {
    float u = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
      // In a closed outline the last point equals the first, so the neighbours across the seam are
      // Points[n - 2] and Points[1]. Both ends then get the same direction and the strip meets
      // without a gap.
      const Vector3 before = i == 0 ? Points[n - 2] : Points[i - 1];
      const Vector3 after = i < n - 1 ? Points[i + 1] : Points[1];
      const Vector3 d = after - before;
      // A quarter turn of the direction in the ground plane, ignoring slope: d = (2, 0, 0) gives
      // (0, 0, 1). A negative Width puts the band on the other side.
      const Vector3 side = Vector3(-d.z, 0.0f, d.x).normalized();
      const Vector3 offset = Points[i] + side * Width;
      vertices.push_back(Points[i] - o);
      vertices.push_back(offset - o);
      // u grows with the distance walked, so the texture keeps its scale on long and short edges;
      // a closed square of side 10 gets 0, 10, 20, 30, 40.
      if (i > 0) u += Vector3::Distance(Points[i], Points[i - 1]);
      uv.push_back({u, 0.0f});
      uv.push_back({u, 1.0f});
    }
    // Each point added two vertices, so one step of 2 is one quad between neighbouring points.
    // Four points give eight vertices and k = 0, 2, 4, which is three quads.
    for (int k = 0; k < static_cast<int>(2 * n) - 3; k += 2) {
      triangles.insert(triangles.end(), {k, k + 1, k + 3, k, k + 3, k + 2});
    }
  }
  engine::Ref<engine::Mesh> mesh = engine::Object::New<engine::Mesh>();
  mesh->set_vertices(std::move(vertices));
  mesh->set_triangles(std::move(triangles));
  mesh->set_uv(std::move(uv));
  mesh->RecalculateNormals();
  mesh->RecalculateBounds();
  GetComponent<engine::MeshFilter>()->set_sharedMesh(mesh);
}

void PolygonMesh::Reflect(engine::TypeBuilder<PolygonMesh>& type) {
  type.Field("Points", &PolygonMesh::Points)
      .Field("Width", &PolygonMesh::Width)
      .Method("ClosePolygon", &PolygonMesh::ClosePolygon)
      .Method("BuildMesh", &PolygonMesh::BuildMesh)
      .Method("Rebuild", &PolygonMesh::Rebuild)
      .Method("ClearPoints", &PolygonMesh::ClearPoints)
      .Requires<engine::MeshFilter>();
}
