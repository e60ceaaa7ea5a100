#pragma once
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikePhysics;
class BikeState;
class CrashDetector;

// The bike the player sees: follows the physics bike smoothly, turns toward its direction of travel,
// tilts the model to the ground under the wheels and straightens it after the finishing obstacle.
class BikeModelFollower : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> target;
  engine::Ref<BikePhysics> bikePhysics;
  engine::Vector3 positionVelocity = engine::Vector3::zero();
  engine::Vector3 currentPosition = engine::Vector3::zero();
  engine::Vector3 followDelta = engine::Vector3::zero();
  engine::Quaternion targetRotation = engine::Quaternion::identity();
  engine::Ref<BikeState> bikeState;
  engine::Ref<CrashDetector> crashDetector;
  engine::Ref<engine::Transform> wheelA, wheelB;
  engine::LayerMask groundMask;
  float rotationSmoothTime = 0.0f;
  float rotationSmoothTimeVelocity = 0.0f;
  engine::Vector3 startPosition = engine::Vector3::zero();
  engine::Quaternion startRotation = engine::Quaternion::identity();
  float pitchVelocity = 0.0f, yawVelocity = 0.0f, rollVelocity = 0.0f;
  engine::Ref<engine::Transform> model;
  engine::Ref<engine::Transform> tiltPivot;
  float tilt = 0.0f;
  float tiltVelocity = 0.0f;
  float tiltTarget = 0.0f;

  // The start pose is taken before any start step, so that a reset in the first frame finds it.
  void Awake() override { StoreStartPose(); }
  void Start() override;
  // The bike has moved in this frame's fixed steps by then.
  void Update() override { Follow(); }
  void StoreStartPose();
  virtual void ResetToStart();
  void Follow();
  void AlignToGround();

  static void Reflect(engine::TypeBuilder<BikeModelFollower>& type);

private:
  void UpdateSmoothTime();
  void Flatten();
  void ApplyTilt();
  void CrashTest();
};
