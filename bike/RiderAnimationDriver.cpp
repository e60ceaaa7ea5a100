/*
 * Turns the run's motion and the player's lean into camera framing. On running, unpaused frames
 * each step picks a target for the current situation (airborne, manual held or plain riding),
 * eases a stored value toward it with its own velocity, and writes most results straight into the
 * transposer, composer or lens. Steer and ground lift reach the camera only through other steps,
 * so the step order matters. A reset puts stored values and camera back to the opening framing
 * together, and a coroutine makes hard cuts by zeroing the damping for a moment.
 */
#include "bike/RiderAnimationDriver.h"

#include "bike/BikeState.h"
#include "bike/PlayerInput.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "engine/vcam/Cinemachine.h"
#include "world/camera/CameraYawFollow.h"

using engine::Mathf;
using engine::Vector3;

namespace {
constexpr int kPausedState = 4;
}

// The three camera references must be found before ResetDriver runs, because it writes through
// them.
void RiderAnimationDriver::Start() {
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  virtualCamera = GetComponent<engine::vcam::CinemachineVirtualCamera>();
  transposer = virtualCamera->GetCinemachineComponent<engine::vcam::CinemachineTransposer>();
  composer = virtualCamera->GetCinemachineComponent<engine::vcam::CinemachineComposer>();
  playerInput = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
  followTransform = engine::Ref<engine::Transform>(&engine::GameObject::Find(texts::objects::kBikeFollow)->transform());
  cameraYawFollow = engine::FindComponent<CameraYawFollow>(texts::objects::kCameraRig);
  ResetDriver();
}

// Steer goes first because the side offset, screen X and dutch read it in the same frame. Ground
// lift goes last, so UpdateOffsetY adds the value from the previous frame. While paused, finished
// or not running, nothing is touched, and the smoothing later resumes from where it stood.
void RiderAnimationDriver::Update() {
  // Levels started on their own (tests, the runner's play) have no game manager: never paused then.
  if (auto game = GameManager::Instance(); game && game->GameState == kPausedState) return;
  if (bikeState->IsFinished || !bikeState->IsRunning) return;
  UpdateSteer();
  UpdateOffsetX();
  UpdateScreenX();
  UpdateOffsetY();
  UpdateOffsetZ();
  UpdateFieldOfView();
  UpdateScreenY();
  UpdateYawDamping();
  UpdateDutch();
  UpdateGroundLift();
}

// Steer is the lean with its sign turned: a lean of 1 pulls it toward -1. In the air it fades to 0
// whatever the input. Within 0.1 of centre the shorter time applies, so the camera straightens
// faster than it swings out.
void RiderAnimationDriver::UpdateSteer() {
  if (bikeState->IsAirborne) {
    steer = MathUtils::SmoothDamp(steer, 0.0f, steerVelocity, 1.0f);
    return;
  }
  const float lean = playerInput->lean;
  steer = MathUtils::SmoothDamp(steer, -lean, steerVelocity, -0.1f < lean && lean < 0.1f ? 0.5f : 1.0f);
}

// With steer at -1 the target is -0.7 in plain riding, but -0.4 in a manual, where steer counts
// half. The clamped result is stored back, so the next frame starts from within -3 to 3.
void RiderAnimationDriver::UpdateOffsetX() {
  const BikeState& s = *bikeState;
  if (!s.IsAirborne && s.IsManualHeld) {
    offsetX = MathUtils::SmoothDamp(offsetX, steer * 0.5f + 0.1f, offsetXVelocity, 0.5f);
  } else if (s.IsAirborne) {
    offsetX = MathUtils::SmoothDamp(offsetX, 0.3f, offsetXVelocity, 1.0f);
  } else {
    offsetX = MathUtils::SmoothDamp(offsetX, steer + 0.3f, offsetXVelocity, 0.5f);
  }
  offsetX = Mathf::Clamp(offsetX, -3.0f, 3.0f);
  transposer->m_FollowOffset.x = offsetX;
}

void RiderAnimationDriver::UpdateScreenX() {
  // Screen X is a fraction with 0.5 as the centre: steer of -1 aims at 0.3 and steer of 1 at 0.7.
  const float aim = bikeState->IsAirborne ? 0.5f : steer / 5.0f + 0.5f;
  screenX = MathUtils::SmoothDamp(screenX, aim, screenXVelocity, 0.5f);
  composer->m_ScreenX = screenX;
}

void RiderAnimationDriver::UpdateOffsetY() {
  const BikeState& s = *bikeState;
  const float c = Mathf::Clamp(s.Velocity.y, -10.0f, 10.0f);
  if (s.IsAirborne) {
    // Falling raises the camera and rising lowers it: at -10 the target is 13.25, at 10 it is
    // 3.25. The clamp on vertical speed keeps the target in that range, and the long smoothing
    // time keeps short hops from reaching it.
    offsetY = MathUtils::SmoothDamp(offsetY, 8.25f - 0.5f * c, offsetYVelocity, 3.0f);
  } else {
    const float aim = s.IsManualHeld ? 0.0f : (c > 3.0f ? 1.0f : -0.25f);
    offsetY = MathUtils::SmoothDamp(offsetY, aim, offsetYVelocity, 0.5f);
  }
  // Halves the distance every frame, whatever the frame time.
  Vector3& follow = transposer->m_FollowOffset;
  // The y offset in the transposer is itself smoothing state, read back here, so this is a second
  // easing on top of offsetY. Another writer of that field would shift the starting point of the
  // next frame.
  follow.y = Mathf::Lerp(follow.y, offsetY + groundLift + cameraYawFollow->OffsetAngle, 0.5f);
}

void RiderAnimationDriver::UpdateOffsetZ() {
  const BikeState& s = *bikeState;
  float aim = -3.5f, time = 1.0f;
  if (!s.IsAirborne) {
    aim = s.IsManualHeld ? -4.0f : (s.Velocity.y < 0.0f ? -2.5f : -3.0f);
    time = 0.5f;
  }
  offsetZ = MathUtils::SmoothDamp(offsetZ, aim, offsetZVelocity, time);
  transposer->m_FollowOffset.z = offsetZ;
}

// The view widens with speed: at 20 with no speed change, the target is 85 on the ground and 95 in
// plain flight. A trick, spin or flip takes 10 off in the air until the fall passes 4. Above 25
// the base drops by 5 but the speed change counts double; the smoothing hides that step.
void RiderAnimationDriver::UpdateFieldOfView() {
  const BikeState& s = *bikeState;
  const float v = s.Velocity.magnitude();
  const float vy = s.Velocity.y;
  float aim = 0.0f, time = 1.0f;
  if (s.IsAirborne) {
    const bool turning = s.IsTrickAnimating || s.IsSpinning || s.IsFlipping;
    aim = turning && vy > -4.0f ? v + 65.0f : v + 75.0f;
    time = 0.8f;
  } else if (s.IsManualHeld) {
    aim = v + 60.0f + s.VelocityMagnitudeChange;
  } else if (v > 25.0f) {
    aim = 1.5f * v + 50.0f + 2.0f * s.VelocityMagnitudeChange;
  } else {
    aim = 1.5f * v + 55.0f + s.VelocityMagnitudeChange;
  }
  fieldOfView = MathUtils::SmoothDamp(fieldOfView, aim, fieldOfViewVelocity, time);
  // Only the written value is clamped; the stored one may run past the limits and needs time to
  // come back.
  virtualCamera->m_Lens.FieldOfView = Mathf::Clamp(fieldOfView, 25.0f, 110.0f);
}

void RiderAnimationDriver::UpdateScreenY() {
  const BikeState& s = *bikeState;
  const float vy = s.Velocity.y;
  float aim = s.IsAirborne ? 0.35f : 0.6f;
  // Descending overrides both base targets. On the ground any downward speed is enough, while in
  // the air it takes more than 4, so the top of a jump keeps 0.35.
  if ((s.IsAirborne && vy < -4.0f) || (!s.IsAirborne && vy < 0.0f)) aim = 0.7f;
  screenY = MathUtils::SmoothDamp(screenY, aim, screenYVelocity, 1.25f);
  composer->m_ScreenY = screenY;
}

void RiderAnimationDriver::UpdateYawDamping() {
  yawDamping = MathUtils::SmoothDamp(yawDamping, bikeState->RideMode == 0 ? 2.0f : 1.0f, yawDampingVelocity, 1.0f);
  transposer->m_YawDamping = yawDamping;
}

void RiderAnimationDriver::UpdateDutch() {
  dutch = MathUtils::SmoothDamp(dutch, bikeState->IsAirborne ? 0.0f : steer * -2.0f, dutchVelocity, 0.5f);
  virtualCamera->m_Lens.Dutch = dutch;
}

// Casts down from midway between the camera and the follow point, so ground rising between them
// lifts the camera. The lift grows with the square of how far the ground reaches into the 1.5 ray:
// a hit at 1.0 gives 2, at 0.5 gives 8. A miss or flight lets it sink back over a longer time.
void RiderAnimationDriver::UpdateGroundLift() {
  const Vector3 origin = (transform().position() + followTransform->position()) * 0.5f;
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(origin, Vector3::down(), hit, 1.5f, groundMask) && !bikeState->IsAirborne) {
    const float d = 1.5f - hit.distance;
    groundLift = MathUtils::SmoothDamp(groundLift, d * d * 8.0f, groundLiftVelocity, 1.0f);
  } else {
    groundLift = MathUtils::SmoothDamp(groundLift, 0.0f, groundLiftVelocity, 2.0f);
  }
}

// Stored values and camera fields must be set to the same numbers, or the next frame would ease
// away from the reset framing. Clearing the velocities stops old motion from carrying over.
void RiderAnimationDriver::ResetDriver() {
  offsetY = 0.0f;
  offsetYVelocity = 0.0f;
  offsetZ = -7.0f;
  offsetZVelocity = 0.0f;
  offsetX = 0.5f;
  offsetXVelocity = 0.0f;
  fieldOfView = 30.0f;
  fieldOfViewVelocity = 0.0f;
  steer = 0.0f;
  steerVelocity = 0.0f;
  screenY = 0.4f;
  screenYVelocity = 0.0f;
  screenX = 0.5f;
  screenXVelocity = 0.0f;
  yawDamping = 2.0f;
  yawDampingVelocity = 0.0f;
  groundLift = 0.0f;
  groundLiftVelocity = 0.0f;
  dutch = 0.0f;
  dutchVelocity = 0.0f;
  transposer->m_YawDamping = 2.0f;
  composer->m_ScreenY = 0.4f;
  composer->m_ScreenX = 0.5f;
  virtualCamera->m_Lens.FieldOfView = Mathf::Clamp(30.0f, 30.0f, 90.0f);
  transposer->m_FollowOffset = Vector3(0.5f, 0.0f, -7.0f);
  virtualCamera->m_Lens.Dutch = 0.0f;
  // Tells Cinemachine to drop its previous state, so it does not damp from the old camera position
  // to the new one.
  virtualCamera->PreviousStateIsValid = false;
}

// Saving and restoring match by index, so both depend on this fixed order.
std::array<float*, 8> RiderAnimationDriver::DampingFields() const {
  engine::vcam::CinemachineTransposer& body = *transposer;
  engine::vcam::CinemachineComposer& aim = *composer;
  return {&body.m_YawDamping, &body.m_RollDamping, &body.m_PitchDamping, &body.m_XDamping,
          &body.m_YDamping,   &body.m_ZDamping,    &aim.m_HorizontalDamping, &aim.m_VerticalDamping};
}

// Zeroes the eight damping values, gives up control once so the camera can jump to its place, then
// puts the saved values back.
engine::Coroutine RiderAnimationDriver::ApplyRoutine() {
  // A second cut while one runs would save the zeros and keep them for good.
  if (cutRunning_) co_return;
  cutRunning_ = true;
  std::array<float, 8> saved{};
  {
    const std::array<float*, 8> fields = DampingFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      saved[i] = *fields[i];
      *fields[i] = 0.0f;
    }
  }
  co_yield nullptr;
  cutRunning_ = false;
  // The pointers are fetched anew after the wait; only the saved numbers live across it.
  const std::array<float*, 8> fields = DampingFields();
  for (std::size_t i = 0; i < fields.size(); ++i) *fields[i] = saved[i];
  virtualCamera->PreviousStateIsValid = false;
}

void RiderAnimationDriver::Reflect(engine::TypeBuilder<RiderAnimationDriver>& type) {
  type.Field("offsetZ", &RiderAnimationDriver::offsetZ)
      .Field("groundMask", &RiderAnimationDriver::groundMask)
      .Method("ResetDriver", &RiderAnimationDriver::ResetDriver)
      .CoroutineMethod("ApplyRoutine", &RiderAnimationDriver::ApplyRoutine);
}
