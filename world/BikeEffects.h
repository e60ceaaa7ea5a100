#pragma once
#include <vector>

#include "engine/Audio.h"
#include "engine/Coroutine.h"
#include "engine/Fx.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The bike's one-shot sounds that the run and the crash play.
class BikeAudio : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioSource> effectSource;
  engine::Ref<engine::AudioClip> obstacleClip;
  std::vector<engine::Ref<engine::AudioClip>> crashClips;

  // Trick sounds: counted until the bike audio's clips and loops come with its own component.
  int flipSounds = 0;
  int spinSounds = 0;
  int trickSounds = 0;
  int comboSounds = 0;
  bool trickLoopOn = false;

  void PlayObstacleSound();
  void PlayCrashSound();
  void PlayHitSound();
  void PlayFlipSound();
  void PlaySpinSound();
  void PlayTrickSound();
  void PlayComboSound();
  void PlayTrickLoop();
  void StopTrickLoop();

  static void Reflect(engine::TypeBuilder<BikeAudio>& type);

private:
  engine::Ref<engine::AudioClip> RandomCrashClip() const;
};

// Three trails that follow bike points; the reset snaps and clears them, and again one frame later.
class BikeTrailEffects : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::Transform>> followers;
  std::vector<engine::Ref<engine::Transform>> targets;
  std::vector<engine::Ref<engine::TrailRenderer>> trails;

  virtual void ResetTrails();
  engine::Coroutine ResetAgainRoutine();

  static void Reflect(engine::TypeBuilder<BikeTrailEffects>& type);

private:
  void SnapAndClear();
};

// The bike's particle effects; the reset clears them in a coroutine.
class BikeParticles : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::ParticleSystem>> effects;

  virtual void ResetEffects();
  engine::Coroutine ClearEffectsRoutine();

  static void Reflect(engine::TypeBuilder<BikeParticles>& type);
};

// One haptic impact per crash while vibration is enabled (read once at start).
class HapticFeedback : public engine::MonoBehaviour {
public:
  bool vibrationOn = true;

  void Start() override;
  void CrashImpact();
};

// Counts crashes and raises the bike's wear.
class MaterialWear : public engine::MonoBehaviour {
public:
  int crashCount = 0;
  float wear = 0.0f;
  float wearPerCrash = 0.1f;

  void AddCrashWear();

  static void Reflect(engine::TypeBuilder<MaterialWear>& type);
};
