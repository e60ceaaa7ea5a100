#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector3.h"

// The engine's iOS device generation numbers of the models the game treats apart.
enum class DeviceGeneration {
  IPadMini1 = 15,
  IPhone5s = 18,
  IPadAir1 = 19,
  IPadMini2 = 20,
  IPadMini3 = 23,
  IPhoneSE1 = 29,
};

// Lowers the rendering resolution once per process on a few older models.
class ResolutionManager : public engine::MonoBehaviour {
public:
  static engine::Ref<ResolutionManager> Instance();
  static void ApplyResolution();

  void Awake() override;

  static void Reflect(engine::TypeBuilder<ResolutionManager>&) {}
};

// Switches its own object off on three older models.
class OldDeviceDisabler : public engine::MonoBehaviour {
public:
  void Start() override;

  static void Reflect(engine::TypeBuilder<OldDeviceDisabler>&) {}
};

// Sets the engine's target frame rate at start.
class FrameRateSetter : public engine::MonoBehaviour {
public:
  int TargetFrameRate = 60;

  void Start() override;

  static void Reflect(engine::TypeBuilder<FrameRateSetter>& type);
};

// Sets the scene's physics gravity at start.
class GravitySetter : public engine::MonoBehaviour {
public:
  engine::Vector3 Gravity = engine::Vector3(0.0f, -9.81f, 0.0f);

  void Start() override;

  static void Reflect(engine::TypeBuilder<GravitySetter>& type);
};
