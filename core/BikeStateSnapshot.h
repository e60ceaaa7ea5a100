#pragma once
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikePhysics;
class CameraYawFollow;

// A development tool on the bike root: the R key captures the bike's motion state, and while the
// setting is on every run reset resumes from it.
class BikeStateSnapshot : public engine::MonoBehaviour {
public:
  bool enabledRestore = false;
  float gravity = 0.0f;
  engine::Vector3 stepDisplacement = engine::Vector3::zero();
  engine::Vector3 surfaceNormal = engine::Vector3::zero();
  bool lockYaw = false;
  float pushSpeed = 0.0f;
  engine::Vector3 savedPreviousPosition = engine::Vector3::zero();
  engine::Vector3 savedStepMotion = engine::Vector3::zero();
  engine::Vector3 position = engine::Vector3::zero();
  engine::Vector3 velocity = engine::Vector3::zero();
  engine::Quaternion rotation = engine::Quaternion::identity();
  float heading = 0.0f;
  float cameraYaw = 0.0f;
  engine::Ref<BikePhysics> bikePhysics;
  engine::Ref<CameraYawFollow> cameraYawFollow;
  bool captured = false;

  void Start() override;
  void Update() override;
  void Capture();
  virtual void Restore();

  static void Reflect(engine::TypeBuilder<BikeStateSnapshot>& type);
};
