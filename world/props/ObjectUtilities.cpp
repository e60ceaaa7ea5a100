/*
 * A set of independent scene helpers: switching and moving objects, flickering sprites, checking a
 * hierarchy for batching, timed removal, measuring an area and reading baked ground light. Several
 * do their whole job in Start and keep at most a result in a field; others wait to be called
 * through their reflected methods. HierarchyStateCheck depends on StaticBatchRoot, whose enabled
 * state on an ancestor decides its answer.
 */
#include "world/props/ObjectUtilities.h"

#include "core/GameTexts.h"
#include "engine/Log.h"
#include "engine/MathText.h"
#include "engine/Physics.h"
#include "engine/Random.h"
#include "engine/RenderSettings.h"
#include "engine/Renderer.h"
#include "world/shadows/ShadowProjector.h"

using engine::Ref;
using engine::Transform;

namespace {
constexpr int kTerrainLayer = 12;
constexpr int kHighestLightmapIndex = 253;
constexpr int kFlickerEvery = 20;
}  // namespace

void ObjectToggle::Activate() {
  if (Target) Target->SetActive(true);
}

void ObjectToggle::Reflect(engine::TypeBuilder<ObjectToggle>& type) {
  type.Field("Target", &ObjectToggle::Target).Method("Activate", &ObjectToggle::Activate);
}

// Moves only an active target; while it is hidden the call is dropped and not remembered, so Show
// has to come first.
void ObjectActivator::MoveTo(engine::Vector3 position) {
  if (Target && Target->activeSelf()) Target->transform().set_position(position);
}

void ObjectActivator::Show() {
  if (Target && !Target->activeSelf()) Target->SetActive(true);
}

void ObjectActivator::Hide() {
  if (Target && Target->activeSelf()) Target->SetActive(false);
}

void ObjectActivator::Reflect(engine::TypeBuilder<ObjectActivator>& type) {
  type.Field("Target", &ObjectActivator::Target)
      .Method("MoveTo", &ObjectActivator::MoveTo)
      .Method("Show", &ObjectActivator::Show)
      .Method("Hide", &ObjectActivator::Hide);
}

// The list is taken once, so sprites created later do not flicker.
void RandomRendererToggle::Start() { Renderers = FindObjectsOfType<engine::SpriteRenderer>(); }

void RandomRendererToggle::Update() {
  for (const auto& renderer : Renderers) {
    if (!renderer) continue;  // destroyed since the start
    // The counter runs on across frames, so the toss moves through the list. With 7 sprites the
    // first toss comes at visit 21, the seventh sprite in the third frame, and the next at visit
    // 41, the sixth sprite in the sixth frame.
    if (StepCounter == kFlickerEvery) {
      StepCounter = 0;
      renderer->set_enabled(engine::Random::value() <= 0.5f);
    }
    StepCounter += 1;
  }
}

void RandomRendererToggle::Reflect(engine::TypeBuilder<RandomRendererToggle>& type) {
  type.Field("StepCounter", &RandomRendererToggle::StepCounter);
}

void EnableAllOfType::Start() {
  for (const auto& projector : FindObjectsOfType<ShadowProjector>()) projector->set_enabled(true);
}

// Nearest parent first, up to the root; the transform itself is not in the list.
std::vector<Ref<Transform>> HierarchyStateCheck::GetAncestors(const Transform& transform) {
  std::vector<Ref<Transform>> out;
  for (Ref<Transform> t = transform.parent(); t; t = t->parent()) out.push_back(t);
  return out;
}

// Appends the transform and then its descendants, depth first, without clearing the list, so the
// caller decides what it holds beforehand.
std::vector<Ref<Transform>>& HierarchyStateCheck::CollectHierarchy(Transform& transform, std::vector<Ref<Transform>>& list) {
  list.emplace_back(&transform);
  for (int i = 0; i < transform.childCount(); ++i) CollectHierarchy(*transform.GetChild(i), list);
  return list;
}

std::vector<Ref<Transform>> HierarchyStateCheck::CollectHierarchy(Transform& transform) {
  std::vector<Ref<Transform>> list;
  CollectHierarchy(transform, list);
  return list;
}

// The two checks cover different ranges: batching roots are looked for only above this object, so
// one on the object itself does not count, while the static check includes the object and
// everything below it. A disabled component answers false at once.
bool HierarchyStateCheck::IsEffective() const {
  if (!enabled()) return false;
  for (const auto& ancestor : GetAncestors(transform())) {
    for (const auto& root : ancestor->gameObject()->GetComponents<StaticBatchRoot>())
      if (root->enabled()) return false;
  }
  for (const auto& t : CollectHierarchy(transform()))
    if (t->gameObject()->isStatic()) return false;
  return true;
}

void HierarchyStateCheck::Reflect(engine::TypeBuilder<HierarchyStateCheck>& type) {
  type.Method("IsEffective", &HierarchyStateCheck::IsEffective);
}

void StaticBatchRoot::Start() { engine::StaticBatchingUtility::Combine(gameObject()); }

// The whole game object goes, with its children, not just this component.
void RemoveSelf::Start() { Destroy(Ref<engine::Object>(gameObject())); }

// Delay is in seconds and is read once here; changing it later does not move the removal.
void AutoDestroy::Start() { Destroy(Ref<engine::Object>(gameObject()), Delay); }

void AutoDestroy::Reflect(engine::TypeBuilder<AutoDestroy>& type) { type.Field("Delay", &AutoDestroy::Delay); }

// Tries a renderer first and a terrain second. On failure it returns false and Area keeps its
// earlier value, so callers must check the result.
bool AreaBounds::ComputeBounds() {
  if (!Target) return false;
  if (auto renderer = Target->GetComponent<engine::Renderer>()) {
    Area = renderer->bounds();
    return true;
  }
  if (auto terrain = Target->GetComponent<engine::Terrain>(); terrain && terrain->terrainData()) {
    const engine::Bounds local = terrain->terrainData()->bounds();
    // Renderer bounds are already in world space, but terrain data bounds are relative to the
    // terrain, so its position is added. A centre of (50, 10, 50) on a terrain at (100, 0, 0)
    // becomes (150, 10, 50).
    Area = engine::Bounds(local.center + Target->transform().position(), local.size());
    return true;
  }
  engine::Debug::Log(texts::world::kAreaBoundsMissing);
  return false;
}

void AreaBounds::Reflect(engine::TypeBuilder<AreaBounds>& type) {
  type.Field("Target", &AreaBounds::Target).Field("Area", &AreaBounds::Area).Method("ComputeBounds", &AreaBounds::ComputeBounds);
}

void GroundLightmapProbe::Start() {
  // Each early return below leaves this transparent black, which therefore stands for no sample.
  GroundColor = engine::Color(0.0f, 0.0f, 0.0f, 0.0f);
  engine::RaycastHit hit;
  // Only the hit reported by this ray is looked at, so another collider between the object and the
  // terrain ends the probe.
  if (!engine::Physics::Raycast(transform().position(), engine::Vector3::down(), hit)) return;
  if (!hit.collider || hit.collider->gameObject()->layer() != kTerrainLayer) return;
  auto terrain = hit.collider->gameObject()->GetComponent<engine::Terrain>();
  if (!terrain || terrain->lightmapIndex() > kHighestLightmapIndex) return;
  const engine::Vector4 so = terrain->lightmapScaleOffset();
  // Maps the terrain's own lightmap coordinate into its part of the shared map: x and y scale, z
  // and w offset. A coordinate of 0.5 with scale 0.25 and offset 0.5 gives 0.625.
  const float u = hit.lightmapCoord.x * so.x + so.z;
  const float v = hit.lightmapCoord.y * so.y + so.w;
  engine::Debug::Log(engine::ToStringG(u) + std::string(texts::world::kLightmapSeparator) + engine::ToStringG(v));
  const auto& maps = engine::LightmapSettings::lightmaps();
  const int index = terrain->lightmapIndex();
  // The list of maps can be shorter than the index suggests, or an entry can have no colour map.
  if (index < 0 || index >= static_cast<int>(maps.size()) || !maps[static_cast<std::size_t>(index)].lightmapColor) return;
  const auto& map = maps[static_cast<std::size_t>(index)].lightmapColor;
  // Pixels can be read by code only if the texture keeps a readable copy.
  if (!map->isReadable()) return;
  GroundColor = map->GetPixelBilinear(u, v);
}

void GroundLightmapProbe::Reflect(engine::TypeBuilder<GroundLightmapProbe>& type) {
  type.Field("GroundColor", &GroundLightmapProbe::GroundColor);
}

void EmptyGraphic::OnPopulateMesh(engine::ui::VertexHelper& vh) { vh.Clear(); }

void RegisterObjectUtilityTypes(engine::TypeRegistry& registry) {
  registry.Register<ObjectToggle>("ObjectToggle");
  registry.Register<ObjectActivator>("ObjectActivator");
  registry.Register<RandomRendererToggle>("RandomRendererToggle");
  registry.Register<EnableAllOfType>("EnableAllOfType");
  registry.Register<HierarchyStateCheck>("HierarchyStateCheck");
  registry.Register<StaticBatchRoot>("StaticBatchRoot");
  registry.Register<RemoveSelf>("RemoveSelf");
  registry.Register<AutoDestroy>("AutoDestroy");
  registry.Register<AreaBounds>("AreaBounds");
  registry.Register<GroundLightmapProbe>("GroundLightmapProbe");
  // Names Graphic as its base, since EmptyGraphic derives from that and not directly from
  // MonoBehaviour like the others.
  registry.Register<EmptyGraphic, engine::ui::Graphic>("EmptyGraphic");
}
