#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;

// The camera rig's follow frame: sits on the followed transform and turns to a smoothed yaw that trick
// surfaces, trick zones and the level's camera settings choose; smooths a second offset angle beside it.
class CameraYawFollow : public engine::MonoBehaviour {
public:
  float TargetYaw = 0.0f;
  float SmoothTime = 0.5f;
  engine::Ref<engine::Transform> Target;
  float CurrentYaw = 0.0f;
  float YawVelocity = 0.0f;
  float TargetOffsetAngle = 0.0f;
  float OffsetAngle = 0.0f;
  float OffsetAngleVelocity = 0.0f;
  bool CopyTargetRotation = false;
  engine::Ref<BikeState> bikeState;

  void Start() override;
  // Late, so that the values written in this frame's updates are followed at once.
  void LateUpdate() override;
  virtual void ResetFollow();

  static void Reflect(engine::TypeBuilder<CameraYawFollow>& type);
};
