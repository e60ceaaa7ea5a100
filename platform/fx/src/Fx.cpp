/*
 * Simulates particle systems and trails as plain bookkeeping: a particle is only its remaining
 * lifetime, and a trail is a list of timestamped points. Components join a registry for their type
 * when enabled and leave it when disabled or destroyed. Once installed on the Effects phase,
 * AdvanceAll walks the registries each time the hook runs, handing particle systems the frame's
 * delta and trails the current time. The module classes write straight into their system's
 * settings, which the next advance reads. RegisterTypes exposes the same settings by name.
 */
#include "engine/Fx.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/detail/Participants.h"
#include "engine/Transform.h"

namespace engine {

namespace {


// The registry is a function-local static, so it is built on first use and does not depend on the
// initialization order of other source files.
detail::Participants<ParticleSystem>& Systems() {
  static detail::Participants<ParticleSystem> p;
  return p;
}
detail::Participants<TrailRenderer>& Trails() {
  static detail::Participants<TrailRenderer> p;
  return p;
}
detail::Participants<fx::KitTrail>& KitTrails() {
  static detail::Participants<fx::KitTrail> p;
  return p;
}

// Records a point when the transform moved far enough; drops points older than the lifetime.
template <class P>
void TrackPoints(std::vector<P>& points, bool emitting, Vector3 position, float now, float lifetime, float minDistance) {
  // Expiry comes before the emitting test, so a trail that stopped emitting still fades out. A
  // point exactly as old as the lifetime stays: born at 1.0 with lifetime 0.5, it goes once now
  // exceeds 1.5.
  std::erase_if(points, [&](const P& p) { return now - p.born > lifetime; });
  if (!emitting) return;
  // Distance is measured from the last recorded point, not from last frame's position, so slow
  // movement adds up: at 0.04 a frame with minDistance 0.1, the third frame records a point. An
  // empty list takes a point even when nothing moved.
  if (points.empty() || Vector3::Distance(points.back().position, position) >= minDistance) points.push_back(P{position, now});
}

}  // namespace

// ---- modules

float MainModule::duration() const { return ps_->mainSettings.duration; }
void MainModule::set_duration(float v) { ps_->mainSettings.duration = v; }
bool MainModule::loop() const { return ps_->mainSettings.loop; }
void MainModule::set_loop(bool v) { ps_->mainSettings.loop = v; }
float MainModule::startLifetime() const { return ps_->mainSettings.startLifetime; }
// Affects particles spawned later; live ones keep the remaining life they already have.
void MainModule::set_startLifetime(float v) { ps_->mainSettings.startLifetime = v; }
float MainModule::startSpeed() const { return ps_->mainSettings.startSpeed; }
void MainModule::set_startSpeed(float v) { ps_->mainSettings.startSpeed = v; }
float MainModule::startSize() const { return ps_->mainSettings.startSize; }
void MainModule::set_startSize(float v) { ps_->mainSettings.startSize = v; }
Color MainModule::startColor() const { return ps_->mainSettings.startColor; }
void MainModule::set_startColor(Color v) { ps_->mainSettings.startColor = v; }
float MainModule::gravityModifier() const { return ps_->mainSettings.gravityModifier; }
void MainModule::set_gravityModifier(float v) { ps_->mainSettings.gravityModifier = v; }
ParticleSystemSimulationSpace MainModule::simulationSpace() const { return ps_->mainSettings.simulationSpace; }
void MainModule::set_simulationSpace(ParticleSystemSimulationSpace v) { ps_->mainSettings.simulationSpace = v; }
int MainModule::maxParticles() const { return ps_->mainSettings.maxParticles; }
// Lowering the limit removes no live particles; Spawn just adds none until enough have died.
void MainModule::set_maxParticles(int v) { ps_->mainSettings.maxParticles = v < 0 ? 0 : v; }
bool MainModule::playOnAwake() const { return ps_->mainSettings.playOnAwake; }
void MainModule::set_playOnAwake(bool v) { ps_->mainSettings.playOnAwake = v; }

bool EmissionModule::enabled() const { return ps_->emissionSettings.enabled; }
void EmissionModule::set_enabled(bool v) { ps_->emissionSettings.enabled = v; }
float EmissionModule::rateOverTime() const { return ps_->emissionSettings.rateOverTime; }
void EmissionModule::set_rateOverTime(float v) { ps_->emissionSettings.rateOverTime = v; }
float EmissionModule::rateOverDistance() const { return ps_->emissionSettings.rateOverDistance; }
void EmissionModule::set_rateOverDistance(float v) { ps_->emissionSettings.rateOverDistance = v; }

bool ShapeModule::enabled() const { return ps_->shapeEnabled; }
void ShapeModule::set_enabled(bool v) { ps_->shapeEnabled = v; }

// ---- particle system

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  if (!withChildren) return f(*this);
  for (const Ref<ParticleSystem>& ps : GetComponentsInChildren<ParticleSystem>(true))
    if (ParticleSystem* p = ps.get()) f(*p);
}

// Covers three cases: a paused system resumes exactly where it was, one that is already emitting
// is left alone, and otherwise emission starts. The clock and the carries are reset only when
// coming from a full stop.
void ParticleSystem::PlaySelf() {
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_ && emitting_) return;
  if (!playing_) {
    time_ = 0.0f;
    emitCarry_ = distanceCarry_ = 0.0f;
  }
  playing_ = emitting_ = true;
  // Starting from the current position keeps a move made while the system was stopped from
  // counting as travelled distance in the next advance.
  if (ownerUnchecked()) lastPosition_ = transform().position();
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.PlaySelf(); });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    // Pausing an idle system would make the next Play merely clear the flag instead of starting
    // it, so only playing systems are marked.
    if (p.playing_) p.paused_ = true;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& p) {
    p.emitting_ = false;
    // Left paused, the remaining particles would never age, because EngineAdvance returns early
    // for a paused system.
    p.paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.particles_.clear();
    // With particles still alive the system keeps playing until EngineAdvance sees the last one
    // expire.
    if (p.particles_.empty()) p.playing_ = false;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  // Leaves the play state alone: an emitting system goes on emitting, and one that no longer emits
  // ends at its next unpaused advance.
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Spawn(int count) {
  const int room = mainSettings.maxParticles - particleCount();
  const int n = std::min(count, room);
  // Room is negative when the limit was lowered below the live count or is itself negative.
  // Returning here also keeps a negative limit away from the unsigned casts below.
  if (n <= 0) return;
  // Room for the most this system can hold, taken once rather than grown emission by emission.
  if (particles_.capacity() < static_cast<std::size_t>(mainSettings.maxParticles))
    particles_.reserve(std::min<std::size_t>(static_cast<std::size_t>(mainSettings.maxParticles), 4096));
  for (int i = 0; i < n; ++i) particles_.push_back(mainSettings.startLifetime);
}

// Works on a stopped system without starting it: EngineAdvance ages particles before it looks at
// playing_, so these still expire.
void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  Spawn(count);
}

void ParticleSystem::EngineAdvance(float dt) {
  // Written as a negated comparison so that a NaN step is rejected along with zero and negative
  // ones.
  if (paused_ || !(dt > 0.0f)) return;
  // Ageing comes before spawning, so a new particle keeps its full lifetime through the frame that
  // creates it.
  for (float& life : particles_) life -= dt;
  std::erase_if(particles_, [](float life) { return life <= 0.0f; });
  if (!playing_) return;
  if (emitting_) {
    const float duration = mainSettings.duration > 0.0f ? mainSettings.duration : 0.0f;
    float emitTime = dt;
    // The last step of a one-shot system emits only for the time left. With duration 5, time_ 4.9
    // and dt 0.2, emitTime is about 0.1, so a rate of 10 adds about 1 particle instead of 2.
    if (!mainSettings.loop && time_ + dt >= duration) emitTime = std::max(0.0f, duration - time_);
    if (emissionSettings.enabled) {
      // The fraction is carried between frames, or low rates would never emit. At rate 10 and dt
      // 0.016 each frame adds 0.16; the seventh reaches 1.12, spawns one and keeps 0.12.
      emitCarry_ += Mathf::Max(emissionSettings.rateOverTime, 0.0f) * emitTime;
      const Vector3 position = transform().position();
      distanceCarry_ += Mathf::Max(emissionSettings.rateOverDistance, 0.0f) * Vector3::Distance(position, lastPosition_);
      lastPosition_ = position;
      // The two carries are floored separately, so 0.6 from time and 0.6 from distance spawn
      // nothing yet.
      const auto whole = static_cast<int>(std::floor(emitCarry_)) + static_cast<int>(std::floor(distanceCarry_));
      emitCarry_ -= std::floor(emitCarry_);
      distanceCarry_ -= std::floor(distanceCarry_);
      // The whole parts are already taken off the carries, so particles refused by maxParticles
      // are dropped, not postponed.
      Spawn(whole);
    }
    time_ += dt;
    if (!mainSettings.loop && time_ >= duration) {
      time_ = duration;
      emitting_ = false;
    } else if (mainSettings.loop && duration > 0.0f) {
      // The remainder keeps the overshoot: 2.1 with duration 2 continues at 0.1. The duration test
      // above avoids fmod by zero, which would give NaN.
      time_ = std::fmod(time_, duration);
    }
  }
  // Playing ends only after the last particle is gone, which can be well after emission stopped.
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::OnEngineEnable() {
  Systems().Add(this);
  // Starts this system alone; others in the hierarchy start from their own enable callback, by
  // their own playOnAwake.
  if (mainSettings.playOnAwake) Play(false);
}

void ParticleSystem::OnEngineDisable() {
  // Clearing as well as stopping makes playing_ false, so a later Play begins with a fresh clock
  // and carries.
  Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
  Systems().Remove(this);
}

// Repeats the removal done on disable, so the registry does not keep a pointer to a destroyed
// component.
void ParticleSystem::OnEngineDestroy() { Systems().Remove(this); }

// ---- trails

Bounds ParticleSystemRenderer::localBounds() const {
  const Ref<ParticleSystem> ps = GetComponent<ParticleSystem>();
  if (!ps) return {};
  const ParticleMainSettings& m = ps->mainSettings;
  // Farthest straight-line travel plus half a particle. Speed 5, lifetime 2 and size 1 give 10.5,
  // so the box is 21 wide. Gravity is not included, and fabs lets a negative speed count as
  // distance too.
  const float reach = std::fabs(m.startSpeed) * Mathf::Max(m.startLifetime, 0.0f) + std::fabs(m.startSize) * 0.5f;
  return Bounds(Vector3::zero(), Vector3(reach, reach, reach) * 2.0f);
}

void TrailRenderer::Clear() { points_.clear(); }

Bounds TrailRenderer::localBounds() const {
  if (points_.empty()) return {};
  const Transform& t = transform();
  // Points are stored in world space and converted here. Seeding the box with the first point
  // keeps the local origin out of it unless the trail passes there.
  Bounds b(t.InverseTransformPoint(points_.front().position), Vector3::zero());
  for (const Point& p : points_) b.Encapsulate(t.InverseTransformPoint(p.position));
  return b;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  // The test comes before the cast, since a negative index would turn into a huge unsigned one.
  if (index < 0 || index >= positionCount())
    throw IndexOutOfRange(fmt::format("TrailRenderer.GetPosition: index {} outside [0, {})", index, positionCount()));
  return points_[static_cast<std::size_t>(index)].position;
}

void TrailRenderer::EngineAdvance(float now) {
  // Points do not expire while the renderer is disabled; overdue ones go in the first advance
  // after it is enabled again.
  if (!enabled()) return;
  TrackPoints(points_, emitting, transform().position(), now, time, minVertexDistance);
}

void TrailRenderer::OnEngineEnable() { Trails().Add(this); }
void TrailRenderer::OnEngineDisable() { Trails().Remove(this); }
void TrailRenderer::OnEngineDestroy() { Trails().Remove(this); }

namespace fx {

// Emptying the trail and setting Emit together lets a caller restart it without a line joining the
// old and new positions.
void KitTrail::ClearSystem(bool emitState) {
  points_.clear();
  Emit = emitState;
}

void KitTrail::EngineAdvance(float now) {
  TrackPoints(points_, Emit, transform().position(), now, TrailData.Lifetime, MinVertexDistance);
}

void KitTrail::OnEngineEnable() { KitTrails().Add(this); }
void KitTrail::OnEngineDisable() { KitTrails().Remove(this); }
void KitTrail::OnEngineDestroy() { KitTrails().Remove(this); }

}  // namespace fx

// ---- module

namespace {

// Both times are read once, so every component in the pass works with the same values.
void AdvanceAll() {
  const float dt = Time::deltaTime();
  const float now = Time::time();
  Systems().Run([dt](ParticleSystem& p) { p.EngineAdvance(dt); });
  Trails().Run([now](TrailRenderer& t) { t.EngineAdvance(now); });
  KitTrails().Run([now](fx::KitTrail& t) { t.EngineAdvance(now); });
}

}  // namespace

void fx::RegisterTypes(TypeRegistry& registry) {
  registry.RegisterEnum<ParticleSystemSimulationSpace>("ParticleSystemSimulationSpace",
      {{"Local", ParticleSystemSimulationSpace::Local}, {"World", ParticleSystemSimulationSpace::World},
       {"Custom", ParticleSystemSimulationSpace::Custom}});
  registry.RegisterEnum<ParticleSystemRenderMode>("ParticleSystemRenderMode",
      {{"Billboard", ParticleSystemRenderMode::Billboard}, {"Stretch", ParticleSystemRenderMode::Stretch},
       {"HorizontalBillboard", ParticleSystemRenderMode::HorizontalBillboard},
       {"VerticalBillboard", ParticleSystemRenderMode::VerticalBillboard}, {"Mesh", ParticleSystemRenderMode::Mesh}});
  // Fields are registered as member pointers, so a value written through them does not pass the
  // setters, such as the clamp in set_maxParticles.
  registry.RegisterStruct<ParticleMainSettings>("ParticleMainSettings")
      .Field("duration", &ParticleMainSettings::duration)
      .Field("loop", &ParticleMainSettings::loop)
      .Field("startLifetime", &ParticleMainSettings::startLifetime)
      .Field("startSpeed", &ParticleMainSettings::startSpeed)
      .Field("startSize", &ParticleMainSettings::startSize)
      .Field("startColor", &ParticleMainSettings::startColor)
      .Field("gravityModifier", &ParticleMainSettings::gravityModifier)
      .Field("simulationSpace", &ParticleMainSettings::simulationSpace)
      .Field("maxParticles", &ParticleMainSettings::maxParticles)
      .Field("playOnAwake", &ParticleMainSettings::playOnAwake);
  registry.RegisterStruct<ParticleEmissionSettings>("ParticleEmissionSettings")
      .Field("enabled", &ParticleEmissionSettings::enabled)
      .Field("rateOverTime", &ParticleEmissionSettings::rateOverTime)
      .Field("rateOverDistance", &ParticleEmissionSettings::rateOverDistance);
  registry.RegisterStruct<fx::KitTrail::Data>("KitTrailData")
      .Field("TrailMaterial", &fx::KitTrail::Data::TrailMaterial)
      .Field("Lifetime", &fx::KitTrail::Data::Lifetime);
  registry.Register<ParticleSystem, Component>("ParticleSystem")
      .Field("main", &ParticleSystem::mainSettings)
      .Field("emission", &ParticleSystem::emissionSettings)
      .Field("shapeEnabled", &ParticleSystem::shapeEnabled);
  {
    auto psr = registry.Register<ParticleSystemRenderer, Renderer>("ParticleSystemRenderer");
    Renderer::ReflectBase(psr);
    psr.Field("lengthScale", &ParticleSystemRenderer::lengthScale)
        .Field("velocityScale", &ParticleSystemRenderer::velocityScale)
        .Field("renderMode", &ParticleSystemRenderer::renderMode);
  }
  {
    auto trail = registry.Register<TrailRenderer, Renderer>("TrailRenderer");
    Renderer::ReflectBase(trail);
    trail.Field("time", &TrailRenderer::time)
        .Field("emitting", &TrailRenderer::emitting)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
        .Field("startColor", &TrailRenderer::startColor)
        .Field("endColor", &TrailRenderer::endColor);
  }
  registry.Register<fx::KitTrail>("KitTrail")
      .Field("TrailData", &fx::KitTrail::TrailData)
      .Field("Emit", &fx::KitTrail::Emit)
      .Field("MinVertexDistance", &fx::KitTrail::MinVertexDistance)
      .Method("ClearSystem", &fx::KitTrail::ClearSystem);
  // Names KitTrail as its base and adds no fields of its own.
  registry.Register<fx::KitSmoke, fx::KitTrail>("KitSmoke");
}

// The hook needs no engine argument because AdvanceAll reads only the static clock and the
// registries.
void fx::Install(Engine& engine) { engine.AddPhaseHook(Phase::Effects, &AdvanceAll); }

}  // namespace engine
