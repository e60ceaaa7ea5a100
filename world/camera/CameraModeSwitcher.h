#pragma once
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::vcam {
class CinemachineVirtualCameraBase;
}
class BikeState;
class SnapToTarget;

// Camera modes by the virtual camera they raise; the scene data and the switcher keep the numbers.
enum class CameraMode { First = 0, Ride = 1, None = 2, Ragdoll = 3, ObstacleCrash = 4, Fifth = 5 };

// Chooses every frame which of the five virtual cameras is live (priority 10, the others 0) from the run
// state, and raises the first camera again at every landing.
class CameraModeSwitcher : public engine::MonoBehaviour {
public:
  engine::Ref<engine::vcam::CinemachineVirtualCameraBase> FirstCamera, RideCamera, RagdollCamera, ObstacleCrashCamera,
      FifthCamera;
  int Mode = 0;
  engine::Vector3 StartPosition = engine::Vector3::zero();
  engine::Quaternion StartRotation = engine::Quaternion::identity();
  engine::Ref<BikeState> bikeState;
  engine::Ref<SnapToTarget> RagdollSnap;

  void Start() override;
  void Update() override;
  void SetMode(int mode);
  void ResetToFirstCamera();

  static void Reflect(engine::TypeBuilder<CameraModeSwitcher>& type);

private:
  void Apply(CameraMode mode);
};
