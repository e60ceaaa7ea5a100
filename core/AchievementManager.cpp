#include "core/AchievementManager.h"

#include "engine/Core.h"
#include "engine/GameObject.h"

namespace {
engine::Ref<AchievementManager>& StaticInstance() {
  static engine::Ref<AchievementManager> instance;
  return instance;
}
}  // namespace

engine::Ref<AchievementManager> AchievementManager::Instance() { return StaticInstance(); }

void AchievementManager::set_Instance(engine::Ref<AchievementManager> instance) { StaticInstance() = instance; }

void AchievementManager::Awake() {
  engine::Ref<AchievementManager> existing = Instance();
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  set_Instance(engine::Ref<AchievementManager>(this));
  engine::AddStaticReset([] { StaticInstance() = {}; });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));
}

void AchievementManager::AddSpin() { ++levelSpins; }

void AchievementManager::AddFlip() { ++levelFlips; }

void AchievementManager::Reflect(engine::TypeBuilder<AchievementManager>& type) {
  type.Method("AddSpin", &AchievementManager::AddSpin).Method("AddFlip", &AchievementManager::AddFlip);
}
