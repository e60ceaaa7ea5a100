/*
 * Drives the bike's sound from its motion and its BikeState. Each frame Update copies speed,
 * vertical speed and lean into fields, and then the rolling, wind, skid and manual updates turn
 * those fields and the state flags into volume, pitch and playback. One-shot requests come in
 * through the Play methods, most of which choose a random clip through PlayFromGroup. The four
 * loops and the group sounds obey the ambient switch, while starting the trick loop and the combo
 * sound obeys the effects switch.
 */
#include "world/audio/BikeAudio.h"

#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/PlayerInput.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Random.h"

using engine::Mathf;

namespace {

// Read at every call: a switch changed in the settings takes effect on the next frame or request.
bool AmbientSoundOn() {
  // With no GameManager, sound counts as switched off.
  auto game = GameManager::Instance();
  return game && game->AmbientSoundOn;
}

bool EffectsSoundOn() {
  auto game = GameManager::Instance();
  return game && game->EffectsSoundOn;
}

void StopIfPlaying(engine::AudioSource* source) {
  if (source && source->isPlaying()) source->Stop();
}

}  // namespace

void BikeAudio::Start() {
  State = GetComponent<BikeState>();
  Input = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
  // A bike root without the scene reference still finds its own moving body.
  if (!Physics)
    Physics = engine::FindComponent<BikePhysics>(std::string(texts::objects::kBikeRoot) + "/" +
                                                 std::string(texts::objects::kBikeBody));
}

void BikeAudio::Update() {
  if (!State || !Physics) return;
  // Once the run is finished the loops are no longer adjusted and keep the volume and pitch they
  // last had.
  if (State->IsFinished) return;
  Speed = Physics->velocity.magnitude();
  VerticalSpeed = Physics->velocity.y;
  // The sign is dropped so that leaning left or right has the same effect on pitch; without input
  // the lean counts as zero.
  LeanAmount = Input ? Mathf::Abs(Input->smoothLean) : 0.0f;
  UpdateRolling();
  UpdateWind();
  UpdateSkid();
  UpdateManual();
}

// Lean raises the pitch, climbing raises it and falling lowers it. A lean of 1 while climbing at 3
// gives 0.05 + 1 + 0.02 = 1.07; on the flat a lean of 2 already reaches the 1.1 cap, and falling
// at 15 without lean reaches the 0.9 floor.
float BikeAudio::LoopPitch() const { return Mathf::Clamp(LeanAmount / 20.0f + 1.0f + VerticalSpeed / 150.0f, 0.9f, 1.1f); }

void BikeAudio::UpdateRolling() {
  engine::AudioSource* source = RollingSource.get();
  if (!source) return;
  if (!AmbientSoundOn()) {
    StopIfPlaying(source);
    return;
  }
  // The clip is compared first so that Play runs on a change of ground and not on every frame. A
  // GroundKind other than 0 or 1 keeps the current clip.
  if (State->GroundKind == 1 && source->clip != RollingClipKind1) {
    source->clip = RollingClipKind1;
    source->Play();
  } else if (State->GroundKind == 0 && source->clip != RollingClipKind0) {
    source->clip = RollingClipKind0;
    // This value lasts only in the air or after an obstacle crash, where the fade below takes it
    // to 0.45 in the same frame; the other branches overwrite it.
    source->set_volume(0.5f);
    source->Play();
  }
  // Tested ahead of IsCrashed, so a crash that happens in the air fades the sound out instead of
  // cutting it.
  if (State->IsAirborne || State->IsObstacleCrashed) {
    // The decay is per frame, not per second: ten frames leave about 35 percent of the volume.
    source->set_volume(source->volume() * 0.9f);
  } else if (State->IsCrashed) {
    source->set_volume(0.0f);
  } else {
    // A speed of 15 gives half volume.
    source->set_volume(Speed / 30.0f);
    source->set_pitch(LoopPitch());
  }
}

void BikeAudio::UpdateWind() {
  engine::AudioSource* source = WindSource.get();
  if (!source) return;
  if (!AmbientSoundOn()) {
    StopIfPlaying(source);
    return;
  }
  if (State->IsAirborne || State->IsObstacleCrashed) {
    // Each frame closes a tenth of the gap to a faint 0.02, so 0.5 becomes 0.452; the wind never
    // fades to full silence in the air.
    source->set_volume(Mathf::Lerp(source->volume(), 0.02f, 0.1f));
  } else if (State->IsCrashed) {
    source->set_volume(0.0f);
  } else {
    // Full volume comes at speed 40, and 20 gives 0.5.
    source->set_volume(Mathf::Clamp(Speed / 40.0f, 0.0f, 1.0f));
    source->set_pitch(LoopPitch());
  }
}

void BikeAudio::UpdateSkid() {
  engine::AudioSource* source = SkidSource.get();
  if (!source) return;
  // The skid loop stops with the switch like the other loops; its smoothed volume is kept.
  if (!AmbientSoundOn()) {
    StopIfPlaying(source);
    return;
  }
  // Only the upward part of a jump is silent; once the bike starts to fall, the target follows
  // speed again and the skid is back up before landing.
  const bool rising = State->IsAirborne && State->Velocity.y > 0.0f;
  const bool silent = State->IsCrashed || State->IsObstacleCrashed || rising;
  const float target = silent ? 0.0f : Mathf::Clamp(Speed / 130.0f, 0.0f, 1.0f);
  // Fading out is slow and coming back is quick: smoothing time 1.0 against 0.15.
  const float smoothTime = silent ? 1.0f : 0.15f;
  // SkidVolumeVelocity carries the damper's rate of change from frame to frame, so it must persist
  // and not be reset between calls.
  SkidVolume = MathUtils::SmoothDamp(SkidVolume, target, SkidVolumeVelocity, smoothTime);
  source->set_volume(SkidVolume);
}

void BikeAudio::UpdateManual() {
  engine::AudioSource* source = ManualSource.get();
  if (!source) return;
  if (!AmbientSoundOn()) {
    StopIfPlaying(source);
    return;
  }
  // The run record's ground-trick flag is the one a manual raises.
  const bool inManual = State->IsGroundTrickActive;
  if (inManual && !State->IsCrashed) {
    // Play on a source that is already running would restart the loop on every frame of the
    // manual.
    if (!source->isPlaying()) source->Play();
  } else {
    StopIfPlaying(source);
  }
}

void BikeAudio::PlayFromGroup(const std::vector<engine::Ref<engine::AudioClip>>& group, float volumeScale) {
  if (!EffectsSource || group.empty()) return;
  // The result is used as an index unchanged, which relies on the integer Range leaving out its
  // upper bound: three clips give 0, 1 or 2.
  const int index = engine::Random::Range(0, static_cast<int>(group.size()));
  // An empty slot in the group can be picked, and that request then makes no sound.
  if (const auto& clip = group[static_cast<std::size_t>(index)]) EffectsSource->PlayOneShot(clip, volumeScale);
}

void BikeAudio::PlayTrickLoop() {
  if (EffectsSoundOn() && TrickLoopSource) TrickLoopSource->Play();
}

// Stops whatever the switch says: a loop started before the player switched sound off must end.
void BikeAudio::StopTrickLoop() {
  if (TrickLoopSource) TrickLoopSource->Stop();
}

void BikeAudio::PlayComboSound() {
  if (EffectsSoundOn() && ComboSource && ComboClip) ComboSource->PlayOneShot(ComboClip);
}

void BikeAudio::PlayTrickSound() {
  if (AmbientSoundOn()) PlayFromGroup(TrickClips);
}

void BikeAudio::PlayCrashSound() {
  if (AmbientSoundOn()) PlayFromGroup(CrashClips);
}

void BikeAudio::PlayHitSound() {
  // A hit shares the crash clips and differs just by its volume scale, a fifth of the normal one.
  if (AmbientSoundOn()) PlayFromGroup(CrashClips, 0.2f);
}

void BikeAudio::PlaySpinSound() {
  if (AmbientSoundOn()) PlayFromGroup(SpinClips);
}

void BikeAudio::PlayFlipSound() {
  if (AmbientSoundOn()) PlayFromGroup(FlipClips);
}

void BikeAudio::PlayObstacleSound() {
  if (AmbientSoundOn()) PlayFromGroup(ObstacleClips);
}

void BikeAudio::PlayEffectSound() {
  if (AmbientSoundOn()) PlayFromGroup(EffectClips);
}

void BikeAudio::Reflect(engine::TypeBuilder<BikeAudio>& type) {
  type.Field("WindSource", &BikeAudio::WindSource)
      .Field("RollingSource", &BikeAudio::RollingSource)
      .Field("SkidSource", &BikeAudio::SkidSource)
      .Field("EffectsSource", &BikeAudio::EffectsSource)
      .Field("ManualSource", &BikeAudio::ManualSource)
      .Field("TrickLoopSource", &BikeAudio::TrickLoopSource)
      .Field("ComboSource", &BikeAudio::ComboSource)
      .Field("Physics", &BikeAudio::Physics)
      .Field("TrickClips", &BikeAudio::TrickClips)
      .Field("SpinClips", &BikeAudio::SpinClips)
      .Field("FlipClips", &BikeAudio::FlipClips)
      .Field("RollingClipKind1", &BikeAudio::RollingClipKind1)
      .Field("RollingClipKind0", &BikeAudio::RollingClipKind0)
      .Field("EffectClips", &BikeAudio::EffectClips)
      .Field("CrashClips", &BikeAudio::CrashClips)
      .Field("ObstacleClips", &BikeAudio::ObstacleClips)
      .Field("ComboClip", &BikeAudio::ComboClip)
      .Method("PlayTrickLoop", &BikeAudio::PlayTrickLoop)
      .Method("StopTrickLoop", &BikeAudio::StopTrickLoop)
      .Method("PlayComboSound", &BikeAudio::PlayComboSound)
      .Method("PlayTrickSound", &BikeAudio::PlayTrickSound)
      .Method("PlayCrashSound", &BikeAudio::PlayCrashSound)
      .Method("PlayHitSound", &BikeAudio::PlayHitSound)
      .Method("PlaySpinSound", &BikeAudio::PlaySpinSound)
      .Method("PlayFlipSound", &BikeAudio::PlayFlipSound)
      .Method("PlayObstacleSound", &BikeAudio::PlayObstacleSound)
      .Method("PlayEffectSound", &BikeAudio::PlayEffectSound);
}
