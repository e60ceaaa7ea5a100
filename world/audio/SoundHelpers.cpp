/*
 * Plays click sounds and random start sounds when the game's effects setting allows it, and keeps
 * one object alive across scene loads. Both sound classes read the setting at the moment of
 * playing, so a change needs no notification. The persistent object registers itself in a shared
 * slot during Awake.
 */
#include "world/audio/SoundHelpers.h"

#include "core/GameManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/Selectable.h"

namespace {

// Without a GameManager the effects count as switched off.
bool EffectsSoundOn() {
  auto game = GameManager::Instance();
  return game && game->EffectsSoundOn;
}

engine::Ref<PersistentSingleton>& InstanceSlot() {
  static engine::Ref<PersistentSingleton> instance;
  return instance;
}

}  // namespace

void ButtonClickSound::Start() { Control = GetComponent<engine::ui::Selectable>(); }

void ButtonClickSound::OnClick() {
  if (Control && !Control->enabled()) return;
  if (EffectsSoundOn()) PlayClick();
}

void ButtonClickSound::PlayClick() {
  // Checks the setting again because this method can also be called directly, past OnClick.
  if (!EffectsSoundOn() || !Source || !Clip) return;
  Source->PlayOneShot(Clip);
}

void ButtonClickSound::Reflect(engine::TypeBuilder<ButtonClickSound>& type) {
  type.Field("Source", &ButtonClickSound::Source)
      .Field("Clip", &ButtonClickSound::Clip)
      .Method("OnClick", &ButtonClickSound::OnClick)
      .Method("PlayClick", &ButtonClickSound::PlayClick);
}

void RandomSoundPlayer::Start() {
  if (!EffectsSoundOn()) return;
  if (Clips.empty()) {
    engine::Debug::LogError("RandomSoundPlayer: no clips", gameObject()->path());
    return;
  }
  // The upper bound is exclusive: three clips give index 0, 1 or 2.
  const int index = engine::Random::Range(0, static_cast<int>(Clips.size()));
  if (Source && Clips[static_cast<std::size_t>(index)]) Source->PlayOneShot(Clips[static_cast<std::size_t>(index)]);
}

void RandomSoundPlayer::Reflect(engine::TypeBuilder<RandomSoundPlayer>& type) {
  type.Field("Source", &RandomSoundPlayer::Source).Field("Clips", &RandomSoundPlayer::Clips);
}

engine::Ref<PersistentSingleton> PersistentSingleton::Instance() { return InstanceSlot(); }

void PersistentSingleton::Awake() {
  engine::Ref<PersistentSingleton> existing = InstanceSlot();
  // A second copy removes its whole object and returns before it can replace the registered one.
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  InstanceSlot() = engine::Ref<PersistentSingleton>(this);
  engine::AddStaticReset([] { InstanceSlot() = {}; });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));
}
