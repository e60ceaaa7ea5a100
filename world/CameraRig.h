#pragma once
#include <vector>

#include "engine/Camera.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/vcam/Cinemachine.h"

// The camera rig's yaw follower: smooths the rig's yaw and a second offset angle toward their targets.
class CameraYawFollow : public engine::MonoBehaviour {
public:
  float TargetYaw = 0.0f;
  float SmoothTime = 0.5f;
  float TargetOffsetAngle = 0.0f;
  float OffsetAngle = 0.0f;
  float CurrentYaw = 0.0f;
  float YawVelocity = 0.0f;
  float OffsetAngleVelocity = 0.0f;

  void LateUpdate() override;
  virtual void ResetFollow();

  static void Reflect(engine::TypeBuilder<CameraYawFollow>& type);
};

// Selects one of the virtual cameras by priority (10 for the active one, 0 for the others).
class CameraModeSwitcher : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::vcam::CinemachineVirtualCameraBase>> cameras;
  int mode = 0;

  void ResetToFirstCamera();

  static void Reflect(engine::TypeBuilder<CameraModeSwitcher>& type);
};

// Switches a camera and a behaviour off and on again, so that they pick up the restarted scene.
class CameraRefresher : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Camera> targetCamera;
  engine::Ref<engine::Behaviour> targetBehaviour;

  virtual void Refresh();

  static void Reflect(engine::TypeBuilder<CameraRefresher>& type);
};
