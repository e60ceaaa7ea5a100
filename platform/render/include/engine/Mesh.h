#pragma once
// Attribute arrays are copied in and out; an attribute whose length differs from the vertex count is
// refused with an error log. Indices are 32-bit.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Color.h"
#include "engine/Matrix4x4.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace engine {

struct BoneWeight {
  float weight0 = 0, weight1 = 0, weight2 = 0, weight3 = 0;
  int boneIndex0 = 0, boneIndex1 = 0, boneIndex2 = 0, boneIndex3 = 0;
};

class Mesh;

struct CombineInstance {
  Ref<Mesh> mesh;
  int subMeshIndex = 0;
  Matrix4x4 transform = Matrix4x4::identity();
};

class Mesh : public Object {
public:
  Mesh() = default;

  int vertexCount() const { return static_cast<int>(vertices_.size()); }
  std::vector<Vector3> vertices() const { return vertices_; }
  // A new vertex count drops the other attributes that no longer fit; refused (error log) when the
  // triangles index beyond the new count.
  void set_vertices(std::vector<Vector3> vertices);
  std::vector<Vector3> normals() const { return normals_; }
  void set_normals(std::vector<Vector3> normals);
  std::vector<Vector4> tangents() const { return tangents_; }
  void set_tangents(std::vector<Vector4> tangents);
  std::vector<Vector2> uv() const { return uv_; }
  void set_uv(std::vector<Vector2> uv);
  std::vector<Vector2> uv2() const { return uv2_; }
  void set_uv2(std::vector<Vector2> uv);
  std::vector<Vector2> uv3() const { return uv3_; }
  void set_uv3(std::vector<Vector2> uv);
  std::vector<Color> colors() const { return colors_; }
  void set_colors(std::vector<Color> colors);
  // As set_colors, into the storage the mesh already has (no allocation once the count is reached).
  void SetColors(std::span<const Color> colors);
  std::vector<Color32> colors32() const;
  void set_colors32(std::span<const Color32> colors);
  std::vector<BoneWeight> boneWeights() const { return boneWeights_; }
  void set_boneWeights(std::vector<BoneWeight> weights);
  std::vector<Matrix4x4> bindposes() const { return bindposes_; }
  void set_bindposes(std::vector<Matrix4x4> poses) { bindposes_ = std::move(poses); }

  // All submeshes concatenated; setting makes one submesh. Refused (error log) when not a multiple of
  // three or an index is outside the vertices.
  std::vector<int> triangles() const;
  void set_triangles(std::vector<int> triangles);
  int subMeshCount() const { return static_cast<int>(submeshes_.size()); }
  void set_subMeshCount(int count);  // new submeshes are empty; dropped ones lose their triangles
  void SetTriangles(std::vector<int> triangles, int submesh, bool calculateBounds = true);
  std::vector<int> GetTriangles(int submesh) const;  // IndexOutOfRange outside [0, subMeshCount)

  Bounds bounds() const { return bounds_; }
  void set_bounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  void RecalculateNormals();  // area-weighted face normals per vertex, normalised; zero stays zero
  void Clear(bool keepVertexLayout = true);
  void MarkDynamic() { dynamic_ = true; }
  bool isDynamic() const { return dynamic_; }
  void CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes = true, bool useMatrices = true);

  // Read access without copies (engine internals, benchmarks).
  const std::vector<Vector3>& vertexData() const { return vertices_; }
  const std::vector<std::vector<int>>& submeshData() const { return submeshes_; }
  const std::vector<Vector3>& normalData() const { return normals_; }
  const std::vector<Vector2>& uvData() const { return uv_; }
  const std::vector<Vector2>& uv2Data() const { return uv2_; }
  const std::vector<Color>& colorData() const { return colors_; }
  // Grows with every change of the vertex or index data (drawing backends re-upload on a change).
  std::uint64_t revision() const { return revision_; }

protected:
  Object* CloneObject() const override { return new Mesh(*this); }

private:
  Mesh(const Mesh&) = default;
  template <class V>
  bool AcceptAttribute(const V& values, const char* name) const;
  void Changed();
  bool IndicesFit(const std::vector<int>& triangles, std::size_t vertexCount, const char* what) const;

  std::vector<Vector3> vertices_, normals_;
  std::vector<Vector4> tangents_;
  std::vector<Vector2> uv_, uv2_, uv3_;
  std::vector<Color> colors_;
  std::vector<BoneWeight> boneWeights_;
  std::vector<Matrix4x4> bindposes_;
  std::vector<std::vector<int>> submeshes_ = {{}};
  Bounds bounds_;
  bool dynamic_ = false;
  std::uint64_t revision_ = 0;
};

}  // namespace engine
