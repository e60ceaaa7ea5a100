/*
 * Answers how high a terrain is at a point, which level of detail a group shows to a camera and
 * which renderers that choice hides, and lists the fields open to reflection. RenderersHiddenByLod
 * asks ActiveLOD for each enabled group on an active object, then takes the renderers of the shown
 * levels away from those of the other levels.
 */
#include "engine/RenderComponents.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Mathf.h"

namespace engine {

float Terrain::SampleHeight(Vector3 worldPosition) const {
  const Vector3 base = transform().position();
  const TerrainData* data = terrainData_.get();
  if (!data) return base.y;
  const Vector3 size = data->size();
  // Negated tests, so that a NaN size also returns the base height instead of becoming a divisor.
  if (!(size.x > 0.0f) || !(size.z > 0.0f)) return base.y;
  return base.y + data->GetInterpolatedHeight((worldPosition.x - base.x) / size.x, (worldPosition.z - base.z) / size.z);
}

Ref<Terrain> Terrain::activeTerrain() {
  for (const Ref<Terrain>& t : Object::FindObjectsOfType<Terrain>())
    if (t && t->isActiveAndEnabled()) return t;
  return {};
}

void Terrain::Reflect(TypeBuilder<Terrain>& t) {
  t.Field("terrainData", &Terrain::terrainData_)
      .Field("materialTemplate", &Terrain::materialTemplate_)
      .Field("lightmapIndex", &Terrain::lightmapIndex_)
      .Field("lightmapScaleOffset", &Terrain::lightmapScaleOffset_);
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
  ReflectBase(t);
  t.Field("sprite", &SpriteRenderer::sprite_)
      .Field("color", &SpriteRenderer::color_)
      .Field("flipX", &SpriteRenderer::flipX_)
      .Field("flipY", &SpriteRenderer::flipY_);
}

// A forced level wins; one past the last level gives -1, which shows none. Otherwise the group's
// world size is divided by the height the camera sees at its distance, and the first level whose
// threshold is not above that ratio is taken, so levels must run from the highest threshold down.
// With size 2, scale 1 and orthographic size 5 the ratio is 2 / 10 = 0.2, and thresholds 0.5 and
// 0.1 pick level 1.
int LODGroup::ActiveLOD(const Camera& camera) const {
  const int count = lodCount();
  if (forced_ >= 0) return forced_ < count ? forced_ : -1;
  if (count == 0) return -1;
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const float worldSize =
      size_ * Mathf::Max(std::fabs(scale.x), Mathf::Max(std::fabs(scale.y), std::fabs(scale.z)));
  float viewHeight;
  if (camera.orthographic()) {
    viewHeight = 2.0f * camera.orthographicSize();
  } else {
    const float distance = Vector3::Distance(t.TransformPoint(reference_), camera.transform().position());
    viewHeight = 2.0f * distance * Mathf::Tan(camera.fieldOfView() * 0.5f * Mathf::Deg2Rad);
  }
  const float relative = viewHeight > 0.0f ? worldSize / viewHeight : std::numeric_limits<float>::infinity();
  for (int i = 0; i < count; ++i)
    if (relative >= lods_[static_cast<std::size_t>(i)].screenRelativeTransitionHeight) return i;
  return -1;
}

void LODGroup::Reflect(TypeBuilder<LODGroup>& t) {
  t.Field("lods", &LODGroup::lods_)
      .Field("size", &LODGroup::size_)
      .Field("localReferencePoint", &LODGroup::reference_)
      .Field("enabled", &LODGroup::enabled_)
      .Method("ForceLOD", &LODGroup::ForceLOD);
}

namespace detail {

// The result refers to a static buffer that the next call overwrites, so use or copy it before
// then.
const std::vector<const Renderer*>& RenderersHiddenByLod(const Camera& camera) {
  // Reused buffers: a steady frame allocates nothing.
  static std::vector<const Renderer*> hidden, shown, out;
  hidden.clear();
  shown.clear();
  out.clear();
  for (LODGroup* group : engine::detail::AllObjectsOfType<LODGroup>()) {
    if (!engine::detail::IsFindable(*group) || group->isMarkedForDestroy() || !group->enabled()) continue;
    const GameObject* go = group->ownerUnchecked();
    if (!go || !go->activeInHierarchy()) continue;
    const int active = group->ActiveLOD(camera);
    const std::vector<LOD>& lods = group->lods();
    for (int i = 0; i < static_cast<int>(lods.size()); ++i)
      for (const Ref<Renderer>& r : lods[static_cast<std::size_t>(i)].renderers)
        if (const Renderer* p = r.get()) (i == active ? shown : hidden).push_back(p);
  }
  if (hidden.empty()) return out;
  // A renderer of the shown level that is also in a hidden one stays shown.
  std::sort(hidden.begin(), hidden.end());
  // set_difference needs both ranges sorted in the same order.
  std::sort(shown.begin(), shown.end());
  std::set_difference(hidden.begin(), hidden.end(), shown.begin(), shown.end(), std::back_inserter(out));
  return out;
}

}  // namespace detail
}  // namespace engine
