/*
 * Holds the camera driver's state as pairs: a smoothed value and the velocity that its smoothing
 * carries from frame to frame. The two belong together, so setting a value by hand without
 * clearing its velocity lets the old motion go on. The update steps are private because they rely
 * on the order in which Update calls them.
 */
#pragma once
#include <array>

#include "engine/Coroutine.h"
#include "engine/LayerMask.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::vcam {
class CinemachineComposer;
class CinemachineTransposer;
class CinemachineVirtualCamera;
}  // namespace engine::vcam
class BikeState;
class CameraYawFollow;
class PlayerInput;

// The riding camera's driver: smooths the follow offset, screen position, yaw damping, field of view and
// dutch from the run record and the player's lean, and writes them into its virtual camera every frame.
class RiderAnimationDriver : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  engine::Ref<engine::vcam::CinemachineVirtualCamera> virtualCamera;
  engine::Ref<engine::vcam::CinemachineTransposer> transposer;
  engine::Ref<engine::vcam::CinemachineComposer> composer;
  engine::Ref<PlayerInput> playerInput;
  engine::Ref<CameraYawFollow> cameraYawFollow;
  // Measured at the end of a frame and added to the height in the next.
  float groundLift = 0.0f, groundLiftVelocity = 0.0f;
  float offsetY = 0.0f, offsetYVelocity = 0.0f;
  float offsetZ = -7.0f, offsetZVelocity = 0.0f;
  float offsetX = 0.0f, offsetXVelocity = 0.0f;
  float fieldOfView = 0.0f, fieldOfViewVelocity = 0.0f;
  // Feeds the side offset, screen X and dutch; never written to the camera itself.
  float steer = 0.0f, steerVelocity = 0.0f;
  float screenY = 0.0f, screenYVelocity = 0.0f;
  float screenX = 0.0f, screenXVelocity = 0.0f;
  float yawDamping = 0.0f, yawDampingVelocity = 0.0f;
  float dutch = 0.0f, dutchVelocity = 0.0f;
  // Used only as one end of the ground probe's midpoint.
  engine::Ref<engine::Transform> followTransform;
  engine::LayerMask groundMask;

  void Start() override;
  void Update() override;
  // Needs the camera references that Start finds.
  virtual void ResetDriver();
  engine::Coroutine ApplyRoutine();

  static void Reflect(engine::TypeBuilder<RiderAnimationDriver>& type);

private:
  void UpdateSteer();
  void UpdateOffsetX();
  void UpdateScreenX();
  void UpdateOffsetY();
  void UpdateOffsetZ();
  void UpdateFieldOfView();
  void UpdateScreenY();
  void UpdateYawDamping();
  void UpdateDutch();
  void UpdateGroundLift();

  std::array<float*, 8> DampingFields() const;

  // True from the moment the damping is zeroed until the coroutine resumes.
  bool cutRunning_ = false;
};
