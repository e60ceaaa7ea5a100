/*
 * Declares the bike's sound component. Update refreshes the motion values and then runs the four
 * private loop updates that read them, so those updates depend on being called after the refresh.
 * The public Play methods can be called at any time, since each checks its sound switch and its
 * source first.
 */
#pragma once
#include <vector>

#include "engine/Audio.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikePhysics;
class BikeState;
class PlayerInput;

// The sound of the bike and rider: four loops driven by speed, lean and the run record, the trick loop
// that the combo scorer starts and stops, and one-shots picked at random from their groups.
class BikeAudio : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioSource> WindSource;
  engine::Ref<engine::AudioSource> RollingSource;
  engine::Ref<engine::AudioSource> SkidSource;
  engine::Ref<engine::AudioSource> EffectsSource;
  engine::Ref<engine::AudioSource> ManualSource;
  engine::Ref<engine::AudioSource> TrickLoopSource;
  engine::Ref<engine::AudioSource> ComboSource;

  // Can be assigned through reflection; Start searches for the moving body only when this is
  // empty.
  engine::Ref<BikePhysics> Physics;
  // State and Input are not reflected and are filled by Start. Update does nothing without State,
  // but copes without Input.
  engine::Ref<BikeState> State;
  engine::Ref<PlayerInput> Input;

  std::vector<engine::Ref<engine::AudioClip>> TrickClips;
  std::vector<engine::Ref<engine::AudioClip>> SpinClips;
  std::vector<engine::Ref<engine::AudioClip>> FlipClips;
  // Chosen when the run record's GroundKind is 1; the next field serves GroundKind 0.
  engine::Ref<engine::AudioClip> RollingClipKind1;
  engine::Ref<engine::AudioClip> RollingClipKind0;
  std::vector<engine::Ref<engine::AudioClip>> EffectClips;
  std::vector<engine::Ref<engine::AudioClip>> CrashClips;
  std::vector<engine::Ref<engine::AudioClip>> ObstacleClips;
  engine::Ref<engine::AudioClip> ComboClip;

  float Speed = 0.0f;
  float VerticalSpeed = 0.0f;
  float LeanAmount = 0.0f;
  // The smoothed volume and its rate of change form one pair that UpdateSkid carries between
  // frames.
  float SkidVolume = 0.0f;
  float SkidVolumeVelocity = 0.0f;

  void Start() override;
  void Update() override;

  void PlayTrickLoop();
  void StopTrickLoop();
  void PlayComboSound();
  void PlayTrickSound();
  void PlayCrashSound();
  void PlayHitSound();
  void PlaySpinSound();
  void PlayFlipSound();
  void PlayObstacleSound();
  void PlayEffectSound();

  static void Reflect(engine::TypeBuilder<BikeAudio>& type);

private:
  float LoopPitch() const;
  void UpdateRolling();
  void UpdateWind();
  void UpdateSkid();
  void UpdateManual();
  // Does not check any sound switch itself, so callers do that first. An empty group or a missing
  // EffectsSource makes it a no-op.
  void PlayFromGroup(const std::vector<engine::Ref<engine::AudioClip>>& group, float volumeScale = 1.0f);
};
