/*
 * Holds mesh geometry and guards two rules: vertex attributes are empty or as long as the vertex
 * list, and triangle indices point at existing vertices. Setters check their input against the
 * current vertices, so vertices are normally set first, then attributes and triangles. Refused
 * input is logged and leaves the geometry unchanged, whereas a bad submesh number throws. Edits
 * also give the mesh a new revision number.
 */
#include "engine/Mesh.h"

#include <algorithm>

#include "engine/Errors.h"
#include "engine/Log.h"

namespace engine {

// The counter is shared by all meshes, so two meshes never get the same number from it and a
// revision identifies one state of one mesh. Setters call this before validating, so a refused
// edit raises the revision too.
void Mesh::Changed() {
  static std::uint64_t counter = 0;
  revision_ = ++counter;
}

// An empty list is accepted and removes the attribute. With 4 vertices, lists of 0 or 4 entries
// pass and one of 3 is refused.
template <class V>
bool Mesh::AcceptAttribute(const V& values, const char* name) const {
  if (values.empty() || values.size() == vertices_.size()) return true;
  Debug::LogError(std::string("Mesh.") + name + " of mesh '" + this->name() + "': " + std::to_string(values.size()) +
                  " entries for " + std::to_string(vertices_.size()) + " vertices; refused");
  return false;
}

// The vertex count is a parameter so that set_vertices can test existing triangles against a list
// not yet stored. An empty index list passes.
bool Mesh::IndicesFit(const std::vector<int>& triangles, std::size_t vertexCount, const char* what) const {
  if (triangles.size() % 3 != 0) {
    Debug::LogError(std::string(what) + " of mesh '" + name() + "': the index count " +
                    std::to_string(triangles.size()) + " is not a multiple of 3; refused");
    return false;
  }
  for (int i : triangles) {
    // The sign is tested first, since a negative int cast to size_t would become a huge number.
    if (i < 0 || static_cast<std::size_t>(i) >= vertexCount) {
      Debug::LogError(std::string(what) + " of mesh '" + name() + "': index " + std::to_string(i) +
                      " is outside the " + std::to_string(vertexCount) + " vertices; refused");
      return false;
    }
  }
  return true;
}

// Existing triangles must fit the new list before anything is replaced. A quad using indices 0 to
// 3 cannot shrink to 3 vertices until its triangles are changed or cleared.
void Mesh::set_vertices(std::vector<Vector3> vertices) {
  Changed();
  for (const auto& sub : submeshes_) {
    if (!IndicesFit(sub, vertices.size(), "Mesh.vertices")) return;
  }
  const std::size_t n = vertices.size();
  vertices_ = std::move(vertices);
  auto fit = [n](auto& attribute) {
    // Attributes of a different length are dropped, as they could no longer be matched to
    // vertices. If the count is unchanged they are kept, even though the positions are new.
    if (attribute.size() != n) attribute.clear();
  };
  fit(normals_);
  fit(tangents_);
  fit(uv_);
  fit(uv2_);
  fit(uv3_);
  fit(colors_);
  fit(boneWeights_);
  RecalculateBounds();
}

void Mesh::set_normals(std::vector<Vector3> v) {
  Changed();
  if (AcceptAttribute(v, "normals")) normals_ = std::move(v);
}
void Mesh::set_tangents(std::vector<Vector4> v) {
  Changed();
  if (AcceptAttribute(v, "tangents")) tangents_ = std::move(v);
}
void Mesh::set_uv(std::vector<Vector2> v) {
  Changed();
  if (AcceptAttribute(v, "uv")) uv_ = std::move(v);
}
void Mesh::set_uv2(std::vector<Vector2> v) {
  Changed();
  if (AcceptAttribute(v, "uv2")) uv2_ = std::move(v);
}
void Mesh::set_uv3(std::vector<Vector2> v) {
  Changed();
  if (AcceptAttribute(v, "uv3")) uv3_ = std::move(v);
}
void Mesh::set_colors(std::vector<Color> v) {
  Changed();
  if (AcceptAttribute(v, "colors")) colors_ = std::move(v);
}
void Mesh::SetColors(std::span<const Color> v) {
  Changed();
  if (AcceptAttribute(v, "colors")) colors_.assign(v.begin(), v.end());
}
void Mesh::set_boneWeights(std::vector<BoneWeight> v) {
  Changed();
  if (AcceptAttribute(v, "boneWeights")) boneWeights_ = std::move(v);
}

std::vector<Color32> Mesh::colors32() const {
  std::vector<Color32> out;
  out.reserve(colors_.size());
  for (const Color& c : colors_) out.emplace_back(c);
  return out;
}

// Converts to float colours and goes through set_colors, so the same length check applies.
void Mesh::set_colors32(std::span<const Color32> colors) {
  Changed();
  std::vector<Color> v;
  v.reserve(colors.size());
  for (const Color32& c : colors) v.push_back(static_cast<Color>(c));
  set_colors(std::move(v));
}

// Joins the submeshes in order into a new list. The borders between them are lost, and changing
// the result does not affect the mesh.
std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  for (const auto& sub : submeshes_) out.insert(out.end(), sub.begin(), sub.end());
  return out;
}

// Collapses the mesh to a single submesh holding these indices, whatever the number before. Use
// SetTriangles to change one submesh and keep the rest.
void Mesh::set_triangles(std::vector<int> triangles) {
  Changed();
  if (!IndicesFit(triangles, vertices_.size(), "Mesh.triangles")) return;
  submeshes_.assign(1, std::move(triangles));
  RecalculateBounds();
}

void Mesh::set_subMeshCount(int count) {
  Changed();
  if (count < 0) {
    Debug::LogError("Mesh.subMeshCount of mesh '" + name() + "': " + std::to_string(count) + " is negative");
    return;
  }
  // Growing adds empty submeshes; shrinking discards those at the end along with their triangles.
  submeshes_.resize(static_cast<std::size_t>(count));
}

// The submesh must already exist, so raise subMeshCount first. A number out of range throws, while
// unsuitable indices are logged and leave the old triangles in place.
void Mesh::SetTriangles(std::vector<int> triangles, int submesh, bool calculateBounds) {
  Changed();
  if (submesh < 0 || submesh >= subMeshCount())
    throw IndexOutOfRange("Mesh.SetTriangles: submesh " + std::to_string(submesh) + " outside [0, " +
                          std::to_string(subMeshCount()) + ")");
  if (!IndicesFit(triangles, vertices_.size(), "Mesh.SetTriangles")) return;
  submeshes_[static_cast<std::size_t>(submesh)] = std::move(triangles);
  if (calculateBounds) RecalculateBounds();
}

std::vector<int> Mesh::GetTriangles(int submesh) const {
  if (submesh < 0 || submesh >= subMeshCount())
    throw IndexOutOfRange("Mesh.GetTriangles: submesh " + std::to_string(submesh) + " outside [0, " +
                          std::to_string(subMeshCount()) + ")");
  return submeshes_[static_cast<std::size_t>(submesh)];
}

// Covers all vertices, including those no triangle uses. With x running from -1 to 3, the centre
// is 1 and the size 4. A mesh without vertices gets default bounds.
void Mesh::RecalculateBounds() {
  if (vertices_.empty()) {
    bounds_ = Bounds();
    return;
  }
  Vector3 lo = vertices_[0], hi = vertices_[0];
  for (const Vector3& v : vertices_) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  bounds_ = Bounds((lo + hi) * 0.5f, hi - lo);
}

// Adds each triangle's normal to its three corners and normalises the sums, so vertices shared by
// several triangles are shaded smoothly. Corners that should stay sharp need separate vertices. A
// vertex used by no triangle keeps a zero sum going into the normalisation.
void Mesh::RecalculateNormals() {
  Changed();
  std::vector<Vector3> sums(vertices_.size(), Vector3::zero());
  for (const auto& sub : submeshes_) {
    for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
      const auto a = static_cast<std::size_t>(sub[i]), b = static_cast<std::size_t>(sub[i + 1]),
                 c = static_cast<std::size_t>(sub[i + 2]);
      // The cross product's length is twice the area: the area weighting comes with it.
      const Vector3 n = Vector3::Cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      sums[a] += n;
      sums[b] += n;
      sums[c] += n;
    }
  }
  for (Vector3& n : sums) n = n.normalized();
  normals_ = std::move(sums);
}

// Leaves one empty submesh rather than none, so SetTriangles with submesh 0 works right
// afterwards. Bind poses survive if keepVertexLayout is true.
void Mesh::Clear(bool keepVertexLayout) {
  Changed();
  vertices_.clear();
  normals_.clear();
  tangents_.clear();
  uv_.clear();
  uv2_.clear();
  uv3_.clear();
  colors_.clear();
  boneWeights_.clear();
  if (!keepVertexLayout) bindposes_.clear();
  submeshes_.assign(1, {});
  bounds_ = Bounds();
}

// Replaces this mesh with the joined instances. The result is collected in local lists and stored
// at the end, so this mesh may itself be among the sources.
void Mesh::CombineMeshes(std::span<const CombineInstance> combine, bool mergeSubMeshes, bool useMatrices) {
  Changed();
  struct {
    std::vector<Vector3> vertices_, normals_;
    std::vector<Vector4> tangents_;
    std::vector<Vector2> uv_, uv2_;
    std::vector<Color> colors_;
  } result;
  std::vector<std::vector<int>> subs;
  bool anyNormals = false, anyUv = false, anyUv2 = false, anyColors = false, anyTangents = false;
  // A first pass finds which attributes occur at all. If one source has an attribute, the others
  // must supply filler values, or the combined list would be shorter than the vertex list.
  for (const CombineInstance& ci : combine) {
    if (!ci.mesh) continue;
    anyNormals |= !ci.mesh->normals_.empty();
    anyUv |= !ci.mesh->uv_.empty();
    anyUv2 |= !ci.mesh->uv2_.empty();
    anyColors |= !ci.mesh->colors_.empty();
    anyTangents |= !ci.mesh->tangents_.empty();
  }
  for (const CombineInstance& ci : combine) {
    if (!ci.mesh) {
      Debug::LogError("Mesh.CombineMeshes: a combine instance has no mesh; skipped");
      continue;
    }
    const Mesh& m = *ci.mesh;
    if (ci.subMeshIndex < 0 || ci.subMeshIndex >= m.subMeshCount()) {
      Debug::LogError("Mesh.CombineMeshes: submesh " + std::to_string(ci.subMeshIndex) + " of mesh '" + m.name() +
                      "' does not exist; skipped");
      continue;
    }
    // Indices of this source shift by the vertices already collected: after a first mesh with 4
    // vertices, index 2 of the second becomes 6.
    const int base = static_cast<int>(result.vertices_.size());
    const Matrix4x4 t = useMatrices ? ci.transform : Matrix4x4::identity();
    // All vertices of the source are copied, even if the chosen submesh uses few of them, so its
    // indices need just the one shift.
    const std::size_t n = m.vertices_.size();
    for (std::size_t i = 0; i < n; ++i) {
      result.vertices_.push_back(t.MultiplyPoint3x4(m.vertices_[i]));
      if (anyNormals) result.normals_.push_back(m.normals_.empty() ? Vector3::zero() : t.MultiplyVector(m.normals_[i]).normalized());
      if (anyTangents) result.tangents_.push_back(m.tangents_.empty() ? Vector4() : m.tangents_[i]);
      if (anyUv) result.uv_.push_back(m.uv_.empty() ? Vector2() : m.uv_[i]);
      if (anyUv2) result.uv2_.push_back(m.uv2_.empty() ? Vector2() : m.uv2_[i]);
      if (anyColors) result.colors_.push_back(m.colors_.empty() ? Color::white() : m.colors_[i]);
    }
    std::vector<int> tris = m.submeshes_[static_cast<std::size_t>(ci.subMeshIndex)];
    for (int& index : tris) index += base;
    if (mergeSubMeshes) {
      if (subs.empty()) subs.emplace_back();
      subs[0].insert(subs[0].end(), tris.begin(), tris.end());
    } else {
      // Without merging, an instance gets its own submesh. Skipped instances get none, so submesh
      // numbers can differ from positions in the input.
      subs.push_back(std::move(tris));
    }
  }
  // Keeps at least one submesh when there was nothing to combine.
  if (subs.empty()) subs.emplace_back();
  vertices_ = std::move(result.vertices_);
  normals_ = std::move(result.normals_);
  tangents_ = std::move(result.tangents_);
  uv_ = std::move(result.uv_);
  uv2_ = std::move(result.uv2_);
  // Neither uv3 nor bone weights are gathered from the sources, and the old lists belong to the
  // replaced vertices, so both are emptied.
  uv3_.clear();
  colors_ = std::move(result.colors_);
  boneWeights_.clear();
  submeshes_ = std::move(subs);
  RecalculateBounds();
}

}  // namespace engine
