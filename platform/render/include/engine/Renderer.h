#pragma once
#include <cstdint>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

namespace engine {

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

// Base of everything a camera draws. bounds() is valid while the renderer is disabled.
class Renderer : public Component {
public:
  bool enabled() const { return enabled_; }
  void set_enabled(bool value) { enabled_ = value; }

  Ref<Material> sharedMaterial() const { return materials_.empty() ? Ref<Material>() : materials_[0]; }
  void set_sharedMaterial(Ref<Material> m);
  const std::vector<Ref<Material>>& sharedMaterials() const { return materials_; }
  void set_sharedMaterials(std::vector<Ref<Material>> m);
  // Clones the shared material once into "<name> (Instance)", assigns it and returns it afterwards.
  Ref<Material> material();
  void set_material(Ref<Material> m) { set_sharedMaterial(m); }
  std::vector<Ref<Material>> materials();  // instances every slot not yet instanced
  void set_materials(std::vector<Ref<Material>> m) { set_sharedMaterials(std::move(m)); }

  virtual Bounds localBounds() const { return {}; }
  Bounds bounds() const;  // the world box of localBounds through the local-to-world matrix
  bool isVisible() const { return visible_; }
  bool isPartOfStaticBatch() const { return staticBatched_; }
  void MarkStaticBatched() { staticBatched_ = true; }

  bool receiveShadows() const { return receiveShadows_; }
  void set_receiveShadows(bool v) { receiveShadows_ = v; }
  ShadowCastingMode shadowCastingMode() const { return shadowCasting_; }
  void set_shadowCastingMode(ShadowCastingMode m) { shadowCasting_ = m; }
  int sortingOrder() const { return sortingOrder_; }
  void set_sortingOrder(int v) { sortingOrder_ = v; }
  int sortingLayerID() const { return sortingLayer_; }
  void set_sortingLayerID(int v) { sortingLayer_ = v; }

  void GetPropertyBlock(MaterialPropertyBlock& block) const;  // clears block, copies the renderer's in
  void SetPropertyBlock(const MaterialPropertyBlock* block);  // null or empty clears
  bool HasPropertyBlock() const { return !block_.isEmpty(); }
  const MaterialPropertyBlock& propertyBlock() const { return block_; }

  // The mesh a camera draws for this renderer (null: nothing to draw).
  virtual Ref<Mesh> drawnMesh() const { return {}; }

  // Engine state (the rendering phase).
  void SetVisibleFlag(bool v) { visible_ = v; }
  bool wasVisible = false;
  std::int64_t cullFrame = -1;

  template <class T>
  static void ReflectBase(TypeBuilder<T>& t) {
    t.Field("enabled", &Renderer::enabled_)
        .Field("materials", &Renderer::materials_)
        .Field("receiveShadows", &Renderer::receiveShadows_)
        .Field("shadowCastingMode", &Renderer::shadowCasting_)
        .Field("sortingOrder", &Renderer::sortingOrder_);
  }

protected:
  Renderer() = default;

private:
  std::vector<Ref<Material>> materials_;
  std::vector<bool> instanced_;
  MaterialPropertyBlock block_;
  ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
  int sortingOrder_ = 0;
  int sortingLayer_ = 0;
  bool enabled_ = true;
  bool receiveShadows_ = true;
  bool visible_ = false;
  bool staticBatched_ = false;
};

class MeshFilter : public Component {
public:
  Ref<Mesh> sharedMesh() const { return mesh_; }
  void set_sharedMesh(Ref<Mesh> m) { mesh_ = m; instanced_ = false; }
  Ref<Mesh> mesh();  // copies the shared mesh once, like Renderer::material()
  void set_mesh(Ref<Mesh> m) { set_sharedMesh(m); }
  static void Reflect(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::mesh_); }

private:
  Ref<Mesh> mesh_;
  bool instanced_ = false;
};

class MeshRenderer : public Renderer {
public:
  Bounds localBounds() const override;  // the bounds of the sibling MeshFilter's mesh
  Ref<Mesh> drawnMesh() const override;
  static void Reflect(TypeBuilder<MeshRenderer>& t) { ReflectBase(t); }

private:
  mutable Ref<MeshFilter> filter_;  // the sibling found last; looked up again once it is gone
};

class SkinnedMeshRenderer : public Renderer {
public:
  Ref<Mesh> sharedMesh() const { return mesh_; }
  void set_sharedMesh(Ref<Mesh> m) { mesh_ = m; }
  std::vector<Ref<Transform>> bones() const { return bones_; }
  void set_bones(std::vector<Ref<Transform>> b) { bones_ = std::move(b); }
  Ref<Transform> rootBone() const { return rootBone_; }
  void set_rootBone(Ref<Transform> t) { rootBone_ = t; }
  // Set: used as given; unset: the shared mesh's bounds.
  Bounds localBounds() const override { return hasLocalBounds_ ? localBounds_ : (mesh_ ? mesh_->bounds() : Bounds{}); }
  void set_localBounds(const Bounds& b) { localBounds_ = b; hasLocalBounds_ = true; }
  bool updateWhenOffscreen() const { return updateWhenOffscreen_; }
  void set_updateWhenOffscreen(bool v) { updateWhenOffscreen_ = v; }
  Ref<Mesh> drawnMesh() const override { return mesh_; }
  // The current pose in the renderer's local space: linear blend skinning when the mesh has weights.
  void BakeMesh(Mesh& out) const;

  static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    ReflectBase(t);
    t.Field("sharedMesh", &SkinnedMeshRenderer::mesh_)
        .Field("bones", &SkinnedMeshRenderer::bones_)
        .Field("rootBone", &SkinnedMeshRenderer::rootBone_)
        .Field("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen_);
  }

private:
  Ref<Mesh> mesh_;
  std::vector<Ref<Transform>> bones_;
  Ref<Transform> rootBone_;
  Bounds localBounds_;
  bool hasLocalBounds_ = false;
  bool updateWhenOffscreen_ = false;
};

namespace StaticBatchingUtility {
void Combine(Ref<GameObject> root);  // marks the renderers below root as batched
}

}  // namespace engine
