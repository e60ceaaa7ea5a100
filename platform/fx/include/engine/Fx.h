#pragma once
// Particle systems and trails as recorded state, advanced in P12 on scaled time; their renderers are
// renderers like any other (materials, culling, draws). Deterministic: particle
// counts come from rates and lifetimes, never from random draws.
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Renderer.h"
#include "engine/Vector3.h"

namespace engine {

class Engine;
class TypeRegistry;
class ParticleSystem;

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };
enum class ParticleSystemRenderMode { Billboard = 0, Stretch = 1, HorizontalBillboard = 2, VerticalBillboard = 3, Mesh = 4 };

struct ParticleMainSettings {
  float duration = 5.0f;
  bool loop = true;
  float startLifetime = 5.0f;
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
  float gravityModifier = 0.0f;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  int maxParticles = 1000;
  bool playOnAwake = true;
};

struct ParticleEmissionSettings {
  bool enabled = true;
  float rateOverTime = 10.0f;
  float rateOverDistance = 0.0f;
};

// Views that write through to their system, as the engine's modules do.
class MainModule {
public:
  explicit MainModule(ParticleSystem& ps) : ps_(&ps) {}
  float duration() const;
  void set_duration(float v);
  bool loop() const;
  void set_loop(bool v);
  float startLifetime() const;
  void set_startLifetime(float v);
  float startSpeed() const;
  void set_startSpeed(float v);
  float startSize() const;
  void set_startSize(float v);
  Color startColor() const;
  void set_startColor(Color v);
  float gravityModifier() const;
  void set_gravityModifier(float v);
  ParticleSystemSimulationSpace simulationSpace() const;
  void set_simulationSpace(ParticleSystemSimulationSpace v);
  int maxParticles() const;
  void set_maxParticles(int v);  // negative values are stored as 0
  bool playOnAwake() const;
  void set_playOnAwake(bool v);

private:
  ParticleSystem* ps_;
};

class EmissionModule {
public:
  explicit EmissionModule(ParticleSystem& ps) : ps_(&ps) {}
  bool enabled() const;
  void set_enabled(bool v);
  float rateOverTime() const;
  void set_rateOverTime(float v);
  float rateOverDistance() const;
  void set_rateOverDistance(float v);

private:
  ParticleSystem* ps_;
};

class ShapeModule {
public:
  explicit ShapeModule(ParticleSystem& ps) : ps_(&ps) {}
  bool enabled() const;
  void set_enabled(bool v);

private:
  ParticleSystem* ps_;
};

class ParticleSystem : public Component {
public:
  ParticleMainSettings mainSettings;        // data fields ("main")
  ParticleEmissionSettings emissionSettings;  // data fields ("emission")
  bool shapeEnabled = true;

  MainModule main() { return MainModule(*this); }
  EmissionModule emission() { return EmissionModule(*this); }
  ShapeModule shape() { return ShapeModule(*this); }

  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  void Emit(int count);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isStopped() const { return !playing_ && !paused_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }

  void EngineAdvance(float dt);  // the P12 step

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);
  void PlaySelf();
  void Spawn(int count);
  std::vector<float> particles_;  // remaining lifetime of each live particle
  float time_ = 0.0f, emitCarry_ = 0.0f, distanceCarry_ = 0.0f;
  Vector3 lastPosition_;
  bool playing_ = false, emitting_ = false, paused_ = false;
};

// Draws its sibling particle system with its materials; the stretch settings are kept for the effects
// that write them. Its bounds reach as far as a particle can travel in its lifetime.
class ParticleSystemRenderer : public Renderer {
public:
  float lengthScale = 2.0f;
  float velocityScale = 0.0f;
  ParticleSystemRenderMode renderMode = ParticleSystemRenderMode::Billboard;
  Bounds localBounds() const override;
};

// The positions a transform passed through while emitting, dropping those older than `time`; a
// disabled renderer records nothing. Its bounds enclose the recorded positions.
class TrailRenderer : public Renderer {
public:
  float time = 5.0f;
  bool emitting = true;
  float minVertexDistance = 0.1f;
  float widthMultiplier = 1.0f;
  Color startColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
  Color endColor = Color(1.0f, 1.0f, 1.0f, 1.0f);

  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }
  Vector3 GetPosition(int index) const;  // IndexOutOfRange outside [0, positionCount)
  Bounds localBounds() const override;

  void EngineAdvance(float now);

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  struct Point {
    Vector3 position;
    float born = 0.0f;
  };
  std::vector<Point> points_;
};

namespace fx {

// The trails kit: a trail (or smoke) component with a material in its settings, an emit switch and a
// clear operation. Points are recorded like TrailRenderer's while Emit is on.
class KitTrail : public MonoBehaviour {
public:
  struct Data {
    Ref<Object> TrailMaterial;
    float Lifetime = 1.0f;
  } TrailData;
  bool Emit = true;
  float MinVertexDistance = 0.1f;

  void ClearSystem(bool emitState);  // empties the trail and sets Emit
  int pointCount() const { return static_cast<int>(points_.size()); }
  void EngineAdvance(float now);

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  struct Point {
    Vector3 position;
    float born = 0.0f;
  };
  std::vector<Point> points_;
};

// The kit's smoke trail: the same settings and operations.
class KitSmoke : public KitTrail {};

// The effect components.
void RegisterTypes(TypeRegistry& registry);
// The P12 hook that advances particle systems and trails.
void Install(Engine& engine);

}  // namespace fx

}  // namespace engine
