#pragma once
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/RenderSettings.h"
#include "engine/Texture.h"
#include "engine/Transform.h"

// Idle motion of scenery: each member applies one per-frame formula to its own object.

class Spinner : public engine::MonoBehaviour {
public:
  float Speed = 15.0f;
  bool IsSpinning = true;
  engine::Ref<engine::Transform> Target;

  void Start() override;
  void Update() override;
  void Toggle();

  static void Reflect(engine::TypeBuilder<Spinner>& type);
};

class YawSpinner : public engine::MonoBehaviour {
public:
  void Update() override;
};

// Circles (4, 2, 10) at radius 1 once every 4 pi seconds, whatever the scene sets.
class SlowOrbit : public engine::MonoBehaviour {
public:
  float Elapsed = 0.0f;
  float Angle = 0.0f;
  float Radius = 1.0f;
  engine::Vector3 Centre = engine::Vector3(4.0f, 2.0f, 10.0f);

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<SlowOrbit>& type);
};

// Follows a noise target near the world origin and stays inside +-Limit.
class NoiseDrift : public engine::MonoBehaviour {
public:
  float FollowSpeed = 5.0f;
  engine::Vector3 Amplitude = engine::Vector3(0.1f, 0.1f, 0.1f);
  engine::Vector3 Frequency = engine::Vector3(5.0f, 5.0f, 5.0f);
  engine::Vector3 Limit = engine::Vector3(0.5f, 0.5f, 0.5f);

  void Update() override;

  static void Reflect(engine::TypeBuilder<NoiseDrift>& type);
};

class PerlinWobble : public engine::MonoBehaviour {
public:
  engine::Vector3 StartPosition = engine::Vector3::zero();
  float Seed = 0.0f;

  void Start() override;
  void Update() override;
};

// Circles the world origin with a sprite-sheet animation and a bobbing height.
class SkyDrift : public engine::MonoBehaviour {
public:
  float OrbitSpeed = 0.0f;
  int StartFrame = 0;
  float Columns = 6.0f;
  float Rows = 1.0f;
  float FramesPerSecond = 1.0f;
  float BobPhase = 0.0f;
  float BobHeight = 0.0f;
  float BobSpeed = 0.0f;
  float BaseHeight = 0.0f;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<SkyDrift>& type);
};

// Accelerates along world forward; moves by its speed every frame (so with the frame rate).
class ConstantMover : public engine::MonoBehaviour {
public:
  float Speed = 0.01f;
  float Acceleration = 1.0f;

  void Update() override;

  static void Reflect(engine::TypeBuilder<ConstantMover>& type);
};

class LevelTimeRotator : public engine::MonoBehaviour {
public:
  engine::Vector3 Speed = engine::Vector3::one();
  engine::Vector3 Phase = engine::Vector3::one();
  engine::Vector3 Amplitude = engine::Vector3::one();

  void Update() override;

  static void Reflect(engine::TypeBuilder<LevelTimeRotator>& type);
};

class Wobble : public engine::MonoBehaviour {
public:
  void Update() override;
};

class Sway : public engine::MonoBehaviour {
public:
  float Amplitude = 2.0f;

  void Update() override;

  static void Reflect(engine::TypeBuilder<Sway>& type);
};

class SineRotator : public engine::MonoBehaviour {
public:
  float Phase = 0.0f;
  float Amplitude = 0.02f;
  float Frequency = 1.0f;
  engine::Vector3 Angles = engine::Vector3::zero();

  void Update() override;

  static void Reflect(engine::TypeBuilder<SineRotator>& type);
};

// Cycles the cookie texture of the light on its object.
class AnimatedCookie : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::Texture>> Textures;
  float FramesPerSecond = 15.0f;
  int Order = 0;  // 0 forward, 1 backward, 2 random
  int Index = 0;
  engine::Ref<engine::Light> CookieLight;

  void Start() override;
  engine::Coroutine CycleRoutine();

  static void Reflect(engine::TypeBuilder<AnimatedCookie>& type);

private:
  void Show();
};

void RegisterMotionTypes(engine::TypeRegistry& registry);
