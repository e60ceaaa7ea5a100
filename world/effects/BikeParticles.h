#pragma once
#include <array>

#include "engine/Coroutine.h"
#include "engine/Fx.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class SpeedParticles;

// The hub of the bike's particle effects and its two kit trails; their look follows the level's medal.
class BikeParticles : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> State;
  engine::Ref<engine::ParticleSystem> BurstParticles;
  engine::Ref<engine::ParticleSystem> GroundParticles;
  engine::Ref<engine::ParticleSystem> ExtraParticles;
  engine::Ref<engine::fx::KitTrail> GroundTrail;
  engine::Ref<engine::fx::KitTrail> TrickTrail;
  // One material per medal code 1 to 4, code c at element c - 1.
  std::array<engine::Ref<engine::Material>, 4> TrailMaterials;
  std::array<engine::Ref<engine::Material>, 4> BurstMaterials;
  std::array<engine::Ref<engine::Material>, 4> GroundMaterials;
  engine::Ref<SpeedParticles> SpeedEffect;
  bool IsAirRoutineRunning = false;

  void Start() override;
  void Update() override;

  void ApplyMedalStyle(int code);
  void UpdateGroundEffects();
  virtual void ResetEffects();
  void PlayGroundBurst();
  void StopGroundParticles();

  engine::Coroutine AirRoutine();
  engine::Coroutine ResetRoutine();

  static void Reflect(engine::TypeBuilder<BikeParticles>& type);

private:
  bool RunOn() const;
  void SetTrailsEmitting(bool on);
  void ClearTrails();
};

// Streaks whose emission and start speed follow the bike's speed, emitted backwards along its heading.
class SpeedParticles : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ParticleSystem> Particles;
  engine::Ref<BikeState> State;

  void Start() override;
  void Update() override;
  void UpdateRate(float speed);

  static void Reflect(engine::TypeBuilder<SpeedParticles>& type);
};

// Stretched particles that grow with speed and with a fall.
class SpeedStretchParticles : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ParticleSystem> Particles;
  engine::Ref<engine::ParticleSystemRenderer> ParticleRenderer;
  engine::Ref<BikeState> State;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<SpeedStretchParticles>& type);
};

// Plays its own particle system on request.
class ParticleBurst : public engine::MonoBehaviour {
public:
  engine::Ref<engine::ParticleSystem> Particles;

  void Start() override;
  void Play();

  static void Reflect(engine::TypeBuilder<ParticleBurst>& type);
};
