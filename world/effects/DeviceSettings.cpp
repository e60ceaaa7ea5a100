/*
 * Applies device, frame rate and gravity settings when their components start. ResolutionManager
 * keeps one persistent instance and scales the screen from Awake, while the other components each
 * act once in Start. Device checks compare the engine's generation number with a short list of
 * models.
 */
#include "world/effects/DeviceSettings.h"

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"

namespace {

engine::Ref<ResolutionManager>& InstanceSlot() {
  static engine::Ref<ResolutionManager> instance;
  return instance;
}

bool GenerationIs(std::initializer_list<DeviceGeneration> models) {
  const int generation = engine::iOS::Device::generation();
  for (DeviceGeneration m : models)
    if (generation == static_cast<int>(m)) return true;
  return false;
}

}  // namespace

engine::Ref<ResolutionManager> ResolutionManager::Instance() { return InstanceSlot(); }

void ResolutionManager::Awake() {
  engine::Ref<ResolutionManager> existing = InstanceSlot();
  // A duplicate removes its whole object and returns before ApplyResolution, which scales the
  // current screen size and could otherwise shrink it twice.
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  InstanceSlot() = engine::Ref<ResolutionManager>(this);
  // Empties the slot on a static reset, so the next Awake can claim it.
  engine::AddStaticReset([] { InstanceSlot() = {}; });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));
  ApplyResolution();
}

void ResolutionManager::ApplyResolution() {
  const float w = static_cast<float>(engine::Screen::width());
  const float h = static_cast<float>(engine::Screen::height());
  using G = DeviceGeneration;
  // The casts drop fractions: 2048 x 1536 halves to 1024 x 768, while a width of 1136 divided by
  // 1.5 gives 757. Unlisted models keep their resolution.
  if (GenerationIs({G::IPadAir1, G::IPadMini1, G::IPadMini2}))
    engine::Screen::SetResolution(static_cast<int>(w * 0.5f), static_cast<int>(h * 0.5f), true, 60);
  else if (GenerationIs({G::IPhone5s, G::IPadMini3}))
    engine::Screen::SetResolution(static_cast<int>(w / 1.5f), static_cast<int>(h / 1.5f), true, 60);
}

void OldDeviceDisabler::Start() {
  using G = DeviceGeneration;
  // Not the same list as in ApplyResolution: IPhoneSE1 appears only here.
  if (GenerationIs({G::IPhone5s, G::IPhoneSE1, G::IPadMini2})) gameObject()->SetActive(false);
}

void FrameRateSetter::Start() { engine::Application::set_targetFrameRate(TargetFrameRate); }

void FrameRateSetter::Reflect(engine::TypeBuilder<FrameRateSetter>& type) {
  type.Field("TargetFrameRate", &FrameRateSetter::TargetFrameRate);
}

void GravitySetter::Start() { engine::Physics::set_gravity(Gravity); }

void GravitySetter::Reflect(engine::TypeBuilder<GravitySetter>& type) { type.Field("Gravity", &GravitySetter::Gravity); }
