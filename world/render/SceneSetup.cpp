/*
 * Applies a level's fog and ambient light and holds a few independent scene helpers.
 * EnvironmentPreset finds the environment object by name and passes its values to the FogSettings
 * there, which stores them and writes them to the global render settings in its next Update. The
 * other components keep a single instance alive, give an object a collider from its own mesh, and
 * force the detail level by camera distance.
 */
#include "world/render/SceneSetup.h"

#include "core/GameTexts.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/RenderSettings.h"
#include "engine/Renderer.h"
#include "engine/Transform.h"

engine::Ref<SceneSingleton> SceneSingleton::Instance;

// Clearing IsApplied is what makes Update write the values. Changing the fields alone has no
// effect while the flag is true, and of several calls before one Update only the last shows.
void FogSettings::SetValues(engine::Color ambient, engine::Color fog, float density) {
  AmbientColor = ambient;
  FogColor = fog;
  FogDensity = density;
  IsApplied = false;
}

void FogSettings::Update() {
  if (IsApplied) return;
  engine::RenderSettings::set_ambientSkyColor(AmbientColor);
  // Fog is switched on even when the density is 0.
  engine::RenderSettings::set_fog(true);
  engine::RenderSettings::set_fogColor(FogColor);
  engine::RenderSettings::set_fogMode(engine::FogMode::ExponentialSquared);
  engine::RenderSettings::set_fogDensity(FogDensity);
  IsApplied = true;
}

void FogSettings::Reflect(engine::TypeBuilder<FogSettings>& type) {
  type.Field("AmbientColor", &FogSettings::AmbientColor)
      .Field("FogColor", &FogSettings::FogColor)
      .Field("FogDensity", &FogSettings::FogDensity)
      .Field("IsApplied", &FogSettings::IsApplied);
}

// Without the environment object, or without FogSettings on it, the call does nothing.
void EnvironmentPreset::Apply() {
  auto environment = engine::GameObject::Find(texts::world::kEnvironment);
  if (!environment) return;
  if (auto fog = environment->GetComponent<FogSettings>()) fog->SetValues(AmbientColor, FogColor, FogDensity);
}

void EnvironmentPreset::Reflect(engine::TypeBuilder<EnvironmentPreset>& type) {
  type.Field("AmbientColor", &EnvironmentPreset::AmbientColor)
      .Field("FogColor", &EnvironmentPreset::FogColor)
      .Field("FogDensity", &EnvironmentPreset::FogDensity)
      .Method("Apply", &EnvironmentPreset::Apply);
}

void SceneSingleton::Awake() {
  // The first instance to wake stays. A later one removes its whole game object, including the
  // other components on it.
  if (Instance && Instance.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  Instance = engine::Ref<SceneSingleton>(this);
}

void AddMeshCollider::Start() {
  engine::Ref<engine::Mesh> mesh;
  if (auto filter = GetComponent<engine::MeshFilter>()) mesh = filter->sharedMesh();
  // A skinned renderer takes precedence when both components exist, even if its mesh is empty, in
  // which case no collider is added.
  if (auto skinned = GetComponent<engine::SkinnedMeshRenderer>()) mesh = skinned->sharedMesh();
  if (!mesh) return;
  auto collider = GetComponent<engine::MeshCollider>();
  if (!collider) collider = gameObject()->AddComponent<engine::MeshCollider>();
  collider->set_sharedMesh(engine::Ref<engine::Object>(mesh));
}

void DistanceLod::Start() { Group = GetComponent<engine::LODGroup>(); }

void DistanceLod::Update() {
  auto camera = engine::Camera::main();
  if (!camera || !Group) return;
  const float d = engine::Vector3::Distance(camera->transform().position(), transform().position());
  // 0 forces the first level and -1 releases the forcing. The comparison is strict, so at exactly
  // Distance the group already chooses for itself.
  Group->ForceLOD(d < Distance ? 0 : -1);
}

void DistanceLod::Reflect(engine::TypeBuilder<DistanceLod>& type) { type.Field("Distance", &DistanceLod::Distance); }

void RegisterSceneSetupTypes(engine::TypeRegistry& registry) {
  registry.Register<FogSettings>("FogSettings");
  registry.Register<EnvironmentPreset>("EnvironmentPreset");
  registry.Register<SceneSingleton>("SceneSingleton");
  registry.Register<AddMeshCollider>("AddMeshCollider");
  registry.Register<DistanceLod>("DistanceLod");
}
