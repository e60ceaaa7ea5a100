#pragma once
#include "engine/Color.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/RenderComponents.h"

// The level's fog and ambient light, and small set-up helpers of a scene.

// On the environment object: applies the last values it was given once, on the next frame.
class FogSettings : public engine::MonoBehaviour {
public:
  engine::Color AmbientColor = engine::Color::white();
  engine::Color FogColor = engine::Color::white();
  float FogDensity = 0.0f;
  bool IsApplied = true;

  void SetValues(engine::Color ambient, engine::Color fog, float density);
  void Update() override;

  static void Reflect(engine::TypeBuilder<FogSettings>& type);
};

// One look of a level (ambient light, fog colour and density), handed to the environment object at start
// and again whenever a scene event calls Apply.
class EnvironmentPreset : public engine::MonoBehaviour {
public:
  engine::Color AmbientColor = engine::Color::white();
  engine::Color FogColor = engine::Color::white();
  float FogDensity = 0.0f;

  void Start() override { Apply(); }
  void Apply();

  static void Reflect(engine::TypeBuilder<EnvironmentPreset>& type);
};

class SceneSingleton : public engine::MonoBehaviour {
public:
  static engine::Ref<SceneSingleton> Instance;

  void Awake() override;
};

class AddMeshCollider : public engine::MonoBehaviour {
public:
  void Start() override;
};

// Keeps the most detailed level while the camera is near.
class DistanceLod : public engine::MonoBehaviour {
public:
  float Distance = 10.0f;
  engine::Ref<engine::LODGroup> Group;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<DistanceLod>& type);
};

void RegisterSceneSetupTypes(engine::TypeRegistry& registry);
