/*
 * Gives the bike its sounds, trails, particle resets, vibration and wear. The parts do not call
 * each other; a missing clip, trail or effect is skipped rather than treated as an error. The
 * trail and particle resets start coroutines by name, so those names must match the ones
 * registered in Reflect.
 */
#include "world/BikeEffects.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Haptics.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/Transform.h"

namespace {
// Without a GameManager the bike's clips stay silent.
bool AmbientSoundOn() {
  auto game = GameManager::Instance();
  return game && game->AmbientSoundOn;
}
}  // namespace

void BikeAudio::PlayObstacleSound() {
  if (AmbientSoundOn() && effectSource && obstacleClip) effectSource->PlayOneShot(obstacleClip);
}

void BikeAudio::PlayCrashSound() {
  if (!AmbientSoundOn() || !effectSource) return;
  if (auto clip = RandomCrashClip()) effectSource->PlayOneShot(clip);
}

void BikeAudio::PlayHitSound() {
  if (!AmbientSoundOn() || !effectSource) return;
  // Draws from the same clips as a crash, at a fifth of the volume.
  if (auto clip = RandomCrashClip()) effectSource->PlayOneShot(clip, 0.2f);
}

void BikeAudio::PlayFlipSound() { ++flipSounds; }
void BikeAudio::PlaySpinSound() { ++spinSounds; }
void BikeAudio::PlayTrickSound() { ++trickSounds; }
void BikeAudio::PlayComboSound() { ++comboSounds; }
void BikeAudio::PlayTrickLoop() { trickLoopOn = true; }
void BikeAudio::StopTrickLoop() { trickLoopOn = false; }

engine::Ref<engine::AudioClip> BikeAudio::RandomCrashClip() const {
  // An empty list has no valid index to draw, so callers test for the empty reference. The integer
  // Range excludes its upper bound: four clips give 0 to 3.
  if (crashClips.empty()) return {};
  return crashClips[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(crashClips.size())))];
}

void BikeAudio::Reflect(engine::TypeBuilder<BikeAudio>& type) {
  type.Field("effectSource", &BikeAudio::effectSource)
      .Field("obstacleClip", &BikeAudio::obstacleClip)
      .Field("crashClips", &BikeAudio::crashClips)
      .Method("PlayObstacleSound", &BikeAudio::PlayObstacleSound)
      .Method("PlayCrashSound", &BikeAudio::PlayCrashSound)
      .Method("PlayHitSound", &BikeAudio::PlayHitSound);
}

void BikeTrailEffects::ResetTrails() {
  SnapAndClear();
  // Drops a second pass still waiting, so repeated resets leave one pending.
  StopCoroutine("ResetAgainRoutine");
  StartCoroutine("ResetAgainRoutine");
}

engine::Coroutine BikeTrailEffects::ResetAgainRoutine() {
  co_yield nullptr;
  SnapAndClear();
}

void BikeTrailEffects::SnapAndClear() {
  // Followers jump before the trails are cleared, or the jump itself would remain as a streak. The
  // shorter list sets the number of pairs.
  for (std::size_t i = 0; i < followers.size() && i < targets.size(); ++i)
    if (followers[i] && targets[i]) followers[i]->set_position(targets[i]->position());
  for (auto& trail : trails)
    if (trail) trail->Clear();
}

void BikeTrailEffects::Reflect(engine::TypeBuilder<BikeTrailEffects>& type) {
  type.Field("followers", &BikeTrailEffects::followers)
      .Field("targets", &BikeTrailEffects::targets)
      .Field("trails", &BikeTrailEffects::trails)
      .Method("ResetTrails", &BikeTrailEffects::ResetTrails)
      .CoroutineMethod("ResetAgainRoutine", &BikeTrailEffects::ResetAgainRoutine);
}

void BikeParticles::ResetEffects() { StartCoroutine("ClearEffectsRoutine"); }

engine::Coroutine BikeParticles::ClearEffectsRoutine() {
  for (auto& effect : effects)
    if (effect) effect->Clear();
  // No step waits here; co_return is what makes the function a coroutine.
  co_return;
}

void BikeParticles::Reflect(engine::TypeBuilder<BikeParticles>& type) {
  type.Field("effects", &BikeParticles::effects)
      .Method("ResetEffects", &BikeParticles::ResetEffects)
      .CoroutineMethod("ClearEffectsRoutine", &BikeParticles::ClearEffectsRoutine);
}

// Vibration counts as on when no choice has been stored.
void HapticFeedback::Start() { vibrationOn = PrefsBool::GetLocalBoolOrDefault(texts::devicekeys::kVibration, true); }

void HapticFeedback::CrashImpact() {
  if (vibrationOn) engine::services::Haptics::Impact(engine::services::Haptics::kHeavy);
}

void MaterialWear::AddCrashWear() {
  ++crashCount;
  // Wear stops at 1, after about ten crashes at 0.1 each, while crashCount goes on.
  wear = engine::Mathf::Clamp01(wear + wearPerCrash);
}

void MaterialWear::Reflect(engine::TypeBuilder<MaterialWear>& type) {
  type.Field("wearPerCrash", &MaterialWear::wearPerCrash).Method("AddCrashWear", &MaterialWear::AddCrashWear);
}
