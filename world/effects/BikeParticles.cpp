/*
 * Switches the bike's trails and particles according to the state it reads from BikeState each
 * frame. BikeParticles handles ground contact, jumps, crashes and resets, picks materials by
 * medal, and passes the current speed on to SpeedParticles. SpeedStretchParticles reads the bike's
 * state by itself and needs no call from the hub. The hub's coroutines are started by the names
 * registered in Reflect, so those strings must stay in step.
 */
#include "world/effects/BikeParticles.h"

#include "bike/BikeState.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace {

engine::Ref<BikeState> BikeStateOfRoot() { return engine::FindComponent<BikeState>(texts::objects::kBikeRoot); }

void SetRendererMaterial(const engine::Ref<engine::ParticleSystem>& particles, const engine::Ref<engine::Material>& m) {
  if (!particles) return;
  if (auto renderer = particles->gameObject()->GetComponent<engine::ParticleSystemRenderer>()) renderer->set_sharedMaterial(m);
}

}  // namespace

void BikeParticles::Start() {
  SpeedEffect = engine::FindComponent<SpeedParticles>(texts::objects::kSpeedFx);
  State = GetComponent<BikeState>();
  auto game = GameManager::Instance();
  if (game) ApplyMedalStyle(game->GetCurrentMedal());
}

void BikeParticles::ApplyMedalStyle(int code) {
  // Any code outside 1 to 4 leaves the present materials in place, which also keeps the array
  // index within 0 to 3.
  if (code < 1 || code > 4) return;
  const auto i = static_cast<std::size_t>(code - 1);
  if (GroundTrail) GroundTrail->TrailData.TrailMaterial = TrailMaterials[i];
  if (TrickTrail) TrickTrail->TrailData.TrailMaterial = TrailMaterials[i];
  SetRendererMaterial(BurstParticles, BurstMaterials[i]);
  SetRendererMaterial(GroundParticles, GroundMaterials[i]);
}

// Reads State without a test, so callers must have made sure it is set; Update and PlayGroundBurst
// do so first.
bool BikeParticles::RunOn() const { return State->IsRunning; }

void BikeParticles::Update() {
  if (!State) return;
  if (State->IsRunning && !State->IsCrashed) {
    if (State->IsAirborne) {
      if (!IsAirRoutineRunning) {
        // The flag stays set after the routine ends and is cleared on the ground, so one jump
        // starts the routine once.
        IsAirRoutineRunning = true;
        StartCoroutine("AirRoutine");
      }
    } else {
      // Landing within the routine's 0.05 seconds cancels it, so a hop of 0.03 seconds doesn't
      // interrupt the trails.
      if (IsAirRoutineRunning) StopCoroutine("AirRoutine");
      IsAirRoutineRunning = false;
      UpdateGroundEffects();
    }
  } else if (GroundTrail && GroundTrail->Emit) {
    // The clear leaves emission on, so switching it off has to come second. Once GroundTrail's
    // Emit is off, this branch isn't entered again until the trail restarts.
    ClearTrails();
    SetTrailsEmitting(false);
    if (GroundParticles) GroundParticles->Stop();
  }
  if (SpeedEffect) SpeedEffect->UpdateRate(State->Velocity.magnitude());
}

void BikeParticles::UpdateGroundEffects() {
  if (!GroundTrail) return;
  // The ground trail and its particles run on GroundKind 1 alone. Testing Emit first means Play
  // and Stop are called on a change, not every frame.
  if (!GroundTrail->Emit && RunOn() && State->GroundKind == 1) {
    GroundTrail->Emit = true;
    if (GroundParticles) GroundParticles->Play();
  } else if (GroundTrail->Emit && State->GroundKind != 1) {
    GroundTrail->Emit = false;
    if (GroundParticles) GroundParticles->Stop();
  }
  // Set on each grounded frame, so the trick trail shows while a trick id is present; in the air
  // it keeps its last value until AirRoutine switches it off.
  if (TrickTrail) TrickTrail->Emit = State->CurrentTrickId != 0;
}

engine::Coroutine BikeParticles::AirRoutine() {
  const float start = engine::Time::timeSinceLevelLoad();
  while (engine::Time::timeSinceLevelLoad() - start < 0.05f) co_yield nullptr;
  SetTrailsEmitting(false);
}

void BikeParticles::ResetEffects() { StartCoroutine("ResetRoutine"); }

engine::Coroutine BikeParticles::ResetRoutine() {
  // Two frames pass before the clearing, so whatever is emitted in between is removed too.
  co_yield nullptr;
  co_yield nullptr;
  for (auto* particles : {&BurstParticles, &GroundParticles, &ExtraParticles})
    if (*particles) (*particles)->Clear();
  ClearTrails();
}

void BikeParticles::PlayGroundBurst() {
  if (State && RunOn() && State->GroundKind == 1 && BurstParticles) BurstParticles->Play();
}

void BikeParticles::StopGroundParticles() {
  if (GroundParticles) GroundParticles->Stop();
}

void BikeParticles::SetTrailsEmitting(bool on) {
  if (GroundTrail) GroundTrail->Emit = on;
  if (TrickTrail) TrickTrail->Emit = on;
}

// The kit's clear leaves the emit switch as its argument says; on.
void BikeParticles::ClearTrails() {
  if (GroundTrail) GroundTrail->ClearSystem(true);
  if (TrickTrail) TrickTrail->ClearSystem(true);
}

void BikeParticles::Reflect(engine::TypeBuilder<BikeParticles>& type) {
  type.Field("BurstParticles", &BikeParticles::BurstParticles)
      .Field("GroundParticles", &BikeParticles::GroundParticles)
      .Field("ExtraParticles", &BikeParticles::ExtraParticles)
      .Field("GroundTrail", &BikeParticles::GroundTrail)
      .Field("TrickTrail", &BikeParticles::TrickTrail)
      .Field("TrailMaterials", &BikeParticles::TrailMaterials)
      .Field("BurstMaterials", &BikeParticles::BurstMaterials)
      .Field("GroundMaterials", &BikeParticles::GroundMaterials)
      .Method("ResetEffects", &BikeParticles::ResetEffects)
      .Method("PlayGroundBurst", &BikeParticles::PlayGroundBurst)
      .Method("StopGroundParticles", &BikeParticles::StopGroundParticles)
      .CoroutineMethod("AirRoutine", &BikeParticles::AirRoutine)
      .CoroutineMethod("ResetRoutine", &BikeParticles::ResetRoutine);
}

void SpeedParticles::Start() { State = BikeStateOfRoot(); }

void SpeedParticles::UpdateRate(float speed) {
  if (!Particles || !State) return;
  // At speed 10 the start speed is 70 and the rate 60; at rest they are 50 and 0. After either
  // kind of crash only the rate drops to zero, so particles already in flight finish their lives.
  if (!State->IsObstacleCrashed && !State->IsCrashed) {
    Particles->main().set_startSpeed(2.0f * speed + 50.0f);
    Particles->emission().set_rateOverTime(speed * 6.0f);
  } else {
    Particles->emission().set_rateOverTime(0.0f);
  }
}

void SpeedParticles::Update() {
  engine::Ref<engine::Transform> parent = transform().parent();
  if (!parent) return;
  // Setting world angles every frame drops the parent's pitch and roll and faces the effect
  // against its heading: a parent yaw of 90 gives -90.
  transform().set_eulerAngles(engine::Vector3(0.0f, parent->eulerAngles().y - 180.0f, 0.0f));
}

void SpeedParticles::Reflect(engine::TypeBuilder<SpeedParticles>& type) {
  type.Field("Particles", &SpeedParticles::Particles).Method("UpdateRate", &SpeedParticles::UpdateRate);
}

void SpeedStretchParticles::Start() {
  Particles = GetComponent<engine::ParticleSystem>();
  ParticleRenderer = GetComponent<engine::ParticleSystemRenderer>();
  State = BikeStateOfRoot();
  // Nothing is emitted before the first Update has judged the bike's state.
  if (Particles) Particles->emission().set_rateOverTime(0.0f);
}

void SpeedStretchParticles::Update() {
  if (!Particles || !ParticleRenderer || !State) return;
  const float s = State->Velocity.magnitude();
  const float x = s - 5.0f;
  if (State->IsRunning && !State->IsCrashed) {
    // At speed 15, x is 10, which gives a rate of 100, a start speed of 15 and a length scale of
    // 30.
    float rate = s < 5.0f ? 0.0f : x * 10.0f;
    float startSpeed = s;
    const float y = State->Velocity.y;
    if (State->IsAirborne && y < 0.0f) {
      // In a fall y is negative, so subtracting it adds the fall speed: at speed 15 with y at -5,
      // the start speed becomes 20 and the rate 2000.
      startSpeed = s - y;
      rate = x * 200.0f;
    }
    Particles->emission().set_rateOverTime(rate);
    Particles->main().set_startSpeed(startSpeed);
    ParticleRenderer->lengthScale = x * 3.0f;
  } else {
    // When the bike isn't running or has crashed, all three values go to zero, so no stretch is
    // left from the last ride.
    Particles->emission().set_rateOverTime(0.0f);
    Particles->main().set_startSpeed(0.0f);
    ParticleRenderer->lengthScale = 0.0f;
  }
}

void SpeedStretchParticles::Reflect(engine::TypeBuilder<SpeedStretchParticles>&) {}

void ParticleBurst::Start() { Particles = GetComponent<engine::ParticleSystem>(); }

// Does nothing until Start has found a particle system on the same object.
void ParticleBurst::Play() {
  if (Particles) Particles->Play();
}

void ParticleBurst::Reflect(engine::TypeBuilder<ParticleBurst>& type) { type.Method("Play", &ParticleBurst::Play); }
