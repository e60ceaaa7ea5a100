#include "engine/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"

namespace engine {

namespace {
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  const Vector3 c = m.MultiplyPoint3x4(local.center);
  const Vector3 e = local.extents;
  const Vector3 world(std::fabs(m.m00) * e.x + std::fabs(m.m01) * e.y + std::fabs(m.m02) * e.z,
                      std::fabs(m.m10) * e.x + std::fabs(m.m11) * e.y + std::fabs(m.m12) * e.z,
                      std::fabs(m.m20) * e.x + std::fabs(m.m21) * e.y + std::fabs(m.m22) * e.z);
  return Bounds(c, world * 2.0f);
}
}  // namespace

void Renderer::set_sharedMaterial(Ref<Material> m) {
  if (materials_.empty()) materials_.resize(1);
  materials_[0] = m;
  instanced_.resize(materials_.size(), false);
  instanced_[0] = false;
}

void Renderer::set_sharedMaterials(std::vector<Ref<Material>> m) {
  materials_ = std::move(m);
  instanced_.assign(materials_.size(), false);
}

Ref<Material> Renderer::material() {
  if (materials_.empty()) return {};
  instanced_.resize(materials_.size(), false);
  if (!instanced_[0] && materials_[0]) {
    Ref<Material> copy = Object::New<Material>(*materials_[0]);
    copy->set_name(materials_[0]->name() + " (Instance)");
    materials_[0] = copy;
    instanced_[0] = true;
  }
  return materials_[0];
}

std::vector<Ref<Material>> Renderer::materials() {
  instanced_.resize(materials_.size(), false);
  for (std::size_t i = 0; i < materials_.size(); ++i) {
    if (instanced_[i] || !materials_[i]) continue;
    Ref<Material> copy = Object::New<Material>(*materials_[i]);
    copy->set_name(materials_[i]->name() + " (Instance)");
    materials_[i] = copy;
    instanced_[i] = true;
  }
  return materials_;
}

Bounds Renderer::bounds() const { return TransformBounds(localBounds(), transform().localToWorldMatrix()); }

void Renderer::GetPropertyBlock(MaterialPropertyBlock& block) const {
  block.Clear();
  block = block_;
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock* block) {
  if (block) {
    block_ = *block;
  } else {
    block_.Clear();
  }
}

Ref<Mesh> MeshFilter::mesh() {
  if (!instanced_ && mesh_) {
    Ref<Mesh> copy = Object::Instantiate(mesh_);
    if (copy) copy->set_name(mesh_->name() + " Instance");
    mesh_ = copy;
    instanced_ = true;
  } else if (!mesh_) {
    mesh_ = Object::New<Mesh>();
    instanced_ = true;
  }
  return mesh_;
}

Bounds MeshRenderer::localBounds() const {
  const Ref<Mesh> m = drawnMesh();
  return m ? m->bounds() : Bounds();
}

Ref<Mesh> MeshRenderer::drawnMesh() const {
  if (!filter_) filter_ = GetComponent<MeshFilter>();
  return filter_ ? filter_->sharedMesh() : Ref<Mesh>();
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
  if (!mesh_) {
    out.Clear();
    return;
  }
  const Mesh& src = *mesh_;
  const auto weights = src.boneWeights();
  const auto bindposes = src.bindposes();
  std::vector<Vector3> vertices = src.vertices();
  std::vector<Vector3> normals = src.normals();
  if (!weights.empty() && !bones_.empty()) {
    const Matrix4x4 toLocal = transform().worldToLocalMatrix();
    std::vector<Matrix4x4> skin(bones_.size(), Matrix4x4::identity());
    for (std::size_t b = 0; b < bones_.size(); ++b) {
      const Matrix4x4 bind = b < bindposes.size() ? bindposes[b] : Matrix4x4::identity();
      skin[b] = bones_[b] ? toLocal * bones_[b]->localToWorldMatrix() * bind : Matrix4x4::identity();
    }
    auto matrixOf = [&](int index) -> const Matrix4x4* {
      return index >= 0 && static_cast<std::size_t>(index) < skin.size() ? &skin[static_cast<std::size_t>(index)]
                                                                          : nullptr;
    };
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      const BoneWeight& w = weights[i];
      const std::pair<int, float> parts[4] = {
          {w.boneIndex0, w.weight0}, {w.boneIndex1, w.weight1}, {w.boneIndex2, w.weight2}, {w.boneIndex3, w.weight3}};
      Vector3 p = Vector3::zero(), n = Vector3::zero();
      for (const auto& [index, weight] : parts) {
        const Matrix4x4* m = matrixOf(index);
        if (!m || weight == 0.0f) continue;
        p += m->MultiplyPoint3x4(src.vertexData()[i]) * weight;
        if (i < normals.size()) n += m->MultiplyVector(normals[i]) * weight;
      }
      vertices[i] = p;
      if (i < normals.size()) normals[i] = n.normalized();
    }
  }
  out.Clear();
  out.set_vertices(std::move(vertices));
  out.set_normals(std::move(normals));
  out.set_uv(src.uv());
  out.set_colors(src.colors());
  out.set_subMeshCount(src.subMeshCount());
  for (int s = 0; s < src.subMeshCount(); ++s) out.SetTriangles(src.GetTriangles(s), s, false);
  out.RecalculateBounds();
}

namespace StaticBatchingUtility {
void Combine(Ref<GameObject> root) {
  if (!root) return;
  for (const Ref<Renderer>& r : root->GetComponentsInChildren<Renderer>(true)) r->MarkStaticBatched();
}
}  // namespace StaticBatchingUtility

}  // namespace engine
