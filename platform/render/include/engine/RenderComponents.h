#pragma once
// Small scene components of the rendering module: sprite renderers, level-of-detail groups, camera
// skyboxes and occlusion areas.
#include <vector>

#include "engine/Color.h"
#include "engine/Reflection.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/TerrainData.h"

namespace engine {

class Camera;
class Material;

// A terrain drawn from its height field at its object's position (no rotation or scale of its own);
// its collider, a TerrainCollider on the same object, shares the data.
class Terrain : public Behaviour {
public:
  Ref<TerrainData> terrainData() const { return terrainData_; }
  void set_terrainData(Ref<TerrainData> data) { terrainData_ = data; }
  Ref<Material> materialTemplate() const { return materialTemplate_; }
  void set_materialTemplate(Ref<Material> m) { materialTemplate_ = m; }
  // -1: no lightmap; 254 and 255 are reserved for "not lightmapped" by the baking tools.
  int lightmapIndex() const { return lightmapIndex_; }
  void set_lightmapIndex(int index) { lightmapIndex_ = index; }
  // (scale x, scale y, offset x, offset y) from terrain coordinates into the lightmap.
  Vector4 lightmapScaleOffset() const { return lightmapScaleOffset_; }
  void set_lightmapScaleOffset(Vector4 v) { lightmapScaleOffset_ = v; }
  // The terrain's surface height (world y) under a world position; the base height outside it.
  float SampleHeight(Vector3 worldPosition) const;
  // The first enabled terrain of an active object, in creation order (null when none).
  static Ref<Terrain> activeTerrain();

  static void Reflect(TypeBuilder<Terrain>& t);

  Ref<TerrainData> terrainData_;
  Ref<Material> materialTemplate_;
  int lightmapIndex_ = -1;
  Vector4 lightmapScaleOffset_ = Vector4(1.0f, 1.0f, 0.0f, 0.0f);
};

// Draws a sprite as a quad; its bounds are the sprite's.
class SpriteRenderer : public Renderer {
public:
  Ref<Sprite> sprite() const { return sprite_; }
  void set_sprite(Ref<Sprite> s) { sprite_ = s; }
  Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void set_flipX(bool v) { flipX_ = v; }
  bool flipY() const { return flipY_; }
  void set_flipY(bool v) { flipY_ = v; }
  Bounds localBounds() const override { return sprite_ ? sprite_->bounds() : Bounds{}; }

  static void Reflect(TypeBuilder<SpriteRenderer>& t);

private:
  Ref<Sprite> sprite_;
  Color color_ = Color::white();
  bool flipX_ = false, flipY_ = false;
};

struct LOD {
  float screenRelativeTransitionHeight = 0.0f;
  std::vector<Ref<Renderer>> renderers;
};

// Shows one level of its renderers per camera: the forced one, or else the first whose transition height
// the group's height on screen (its size over the view's height at its distance) reaches; below the last
// level nothing of the group is drawn.
class LODGroup : public Component {
public:
  std::vector<LOD> GetLODs() const { return lods_; }
  const std::vector<LOD>& lods() const { return lods_; }
  void SetLODs(std::vector<LOD> lods) { lods_ = std::move(lods); }
  int lodCount() const { return static_cast<int>(lods_.size()); }
  float size() const { return size_; }
  void set_size(float s) { size_ = s; }
  Vector3 localReferencePoint() const { return reference_; }
  void set_localReferencePoint(Vector3 p) { reference_ = p; }
  bool enabled() const { return enabled_; }
  void set_enabled(bool v) { enabled_ = v; }
  // A negative index returns to the automatic choice; an index past the last level shows nothing.
  void ForceLOD(int index) { forced_ = index < 0 ? -1 : index; }
  int forcedLOD() const { return forced_; }
  // The level a camera shows (-1: none).
  int ActiveLOD(const Camera& camera) const;

  static void Reflect(TypeBuilder<LODGroup>& t);

private:
  std::vector<LOD> lods_;
  Vector3 reference_;
  float size_ = 1.0f;
  int forced_ = -1;
  bool enabled_ = true;
};

// The sky a camera clears to when its clear flags are Skybox, in place of the render settings' one.
class Skybox : public Behaviour {
public:
  Ref<Material> material() const { return material_; }
  void set_material(Ref<Material> m) { material_ = m; }
  static void Reflect(TypeBuilder<Skybox>& t) { t.Field("material", &Skybox::material_); }

private:
  Ref<Material> material_;
};

// A volume for occlusion culling; the stand-in keeps its box only.
class OcclusionArea : public Component {
public:
  Vector3 center() const { return center_; }
  void set_center(Vector3 c) { center_ = c; }
  Vector3 size() const { return size_; }
  void set_size(Vector3 s) { size_ = s; }
  static void Reflect(TypeBuilder<OcclusionArea>& t) {
    t.Field("center", &OcclusionArea::center_).Field("size", &OcclusionArea::size_);
  }

private:
  Vector3 center_;
  Vector3 size_{1.0f, 1.0f, 1.0f};
};

namespace detail {
// The renderers that LOD groups hide from this camera, sorted (the culling's lookup).
const std::vector<const Renderer*>& RenderersHiddenByLod(const Camera& camera);
}  // namespace detail

}  // namespace engine
