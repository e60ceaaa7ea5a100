/*
 * Moves the visible bike after its target with damped position and rotation, then tilts the model
 * to the ground found by a ray under each wheel. Follow does this once per frame: it updates the
 * smoothing time first, because the rotation step uses it, and aligns to the ground last. The
 * damping velocities live in fields between frames, so a jump in pose has to reset them, as
 * ResetToStart does for position, pitch and yaw.
 */
#include "bike/BikeModelFollower.h"

#include <cmath>

#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "core/MathUtils.h"
#include "engine/Mathf.h"
#include "engine/Physics.h"
#include "engine/Transform.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Vector3;

void BikeModelFollower::Start() {
  bikeState = transform().root()->GetComponent<BikeState>();
  crashDetector = transform().root()->GetComponent<CrashDetector>();
}

void BikeModelFollower::StoreStartPose() {
  startPosition = transform().position();
  startRotation = transform().rotation();
}

void BikeModelFollower::Follow() {
  const BikeState& state = *bikeState;
  if (!state.IsRunning || state.IsFinished) return;
  UpdateSmoothTime();
  engine::Transform& self = transform();

  currentPosition = self.position();
  followDelta = target->position() - currentPosition;
  // Flattens the look direction in a fall: a gap of -1.0 in height counts as -0.8. The position
  // below still follows the full gap.
  if (state.IsAirborne && state.Velocity.y < 0.0f) followDelta.y /= 1.25f;
  self.set_position(Vector3::SmoothDamp(self.position(), target->position(), positionVelocity, 0.033f));

  // On the ground a gap of 0.4 or less leaves the rotation alone. A zero gap gives no direction to
  // look along.
  if ((followDelta.magnitude() > 0.4f || state.IsAirborne) && followDelta != Vector3::zero()) {
    targetRotation = target->rotation();
    if (!state.IsOnTrickSurface) {
      const Vector3 d = followDelta - bikePhysics->stepMotion / 3.0f;
      targetRotation = Quaternion::LookRotation(d, targetRotation * Vector3::up());
    }
    const Vector3 own = self.localEulerAngles();
    const Vector3 aim = targetRotation.eulerAngles();
    const float x = MathUtils::SmoothDampAngle(own.x, aim.x, pitchVelocity, rotationSmoothTime);
    const float y = MathUtils::SmoothDampAngle(own.y, aim.y, yawVelocity, rotationSmoothTime);
    float roll = 0.0f;
    // Leans the bike 5 degrees while it moves down a trick surface, to the side chosen by
    // SurfaceOption.
    if (state.IsOnTrickSurface && state.Velocity.y < 0.0f) roll = state.SurfaceOption ? -5.0f : 5.0f;
    float z = MathUtils::SmoothDampAngle(own.z, aim.z + roll, rollVelocity, state.IsAirborne ? 0.4f : 0.2f);
    if (!state.IsAirborne) {
      // Brings the roll into -180 to 180 first, so that the scaling pulls toward level: 350
      // becomes -10 and then -9.5, whereas 350 * 0.95 = 332.5 would roll further away.
      if (z < 0.0f) z += 360.0f;
      if (z > 180.0f) z = -(360.0f - z);
      // Pulls the roll 5 % toward level every grounded frame, on top of the smoothing.
      z *= 0.95f;
    }
    // One NaN angle drops the whole turn for this frame, as a stored NaN would be read back in the
    // next.
    if (!std::isnan(x) && !std::isnan(y) && !std::isnan(z)) self.set_eulerAngles(Vector3(x, y, z));
  }

  if (state.IsObstacleCrashed && !state.IsCrashed) {
    const Vector3 e = self.localEulerAngles();
    self.set_localEulerAngles(Vector3(Mathf::LerpAngle(e.x, 0.0f, 0.1f), e.y, Mathf::LerpAngle(e.z, 0.0f, 0.1f)));
  }

  // A blocked landing suspends the alignment only on the ground.
  if (state.IsRiderReady && !(state.IsLandingBlocked && !state.IsAirborne) && !state.IsCrashed) AlignToGround();
}

// Sets the slow 0.2 s at once in the air, but eases back to 0.05 s on the ground, so the rotation
// does not stiffen abruptly at touchdown.
void BikeModelFollower::UpdateSmoothTime() {
  if (bikeState->IsAirborne) {
    rotationSmoothTime = 0.2f;
    rotationSmoothTimeVelocity = 0.0f;
  } else {
    rotationSmoothTime = MathUtils::SmoothDamp(rotationSmoothTime, 0.05f, rotationSmoothTimeVelocity, 0.2f);
  }
}

void BikeModelFollower::AlignToGround() {
  // ApplyTilt converts into the model's own frame, so last frame's tilt must be gone first.
  model->set_localEulerAngles(Vector3::zero());
  engine::RaycastHit a, b;
  // The rays start 0.75 above the wheels and so reach 0.5 below them. If either one misses, the
  // model levels out.
  if (!engine::Physics::Raycast(wheelA->position() + Vector3::up() * 0.75f, Vector3::down(), a, 1.25f, groundMask) ||
      !engine::Physics::Raycast(wheelB->position() + Vector3::up() * 0.75f, Vector3::down(), b, 1.25f, groundMask)) {
    Flatten();
    CrashTest();
    return;
  }
  // A dot product below 0.8 means the two surfaces differ by more than about 37 degrees.
  if (Vector3::Dot(b.normal, a.normal) < 0.8f) {
    Flatten();
    return;
  }
  // Wheel B on nearly level ground with wheel A on a slope, say normals of 1.0 and 0.95 in y, also
  // counts as no common plane.
  if (b.normal.y > 0.997f && Mathf::Abs(a.normal.y - b.normal.y) > 0.04f && !bikeState->IsObstacleCrashed) {
    Flatten();
    return;
  }
  // Angle is unsigned, so the ray lengths supply the sign: 10 degrees with wheel A further from
  // the ground becomes -10.
  const float angle = Vector3::Angle(b.point - a.point, tiltPivot->forward());
  tiltTarget = a.distance > b.distance ? -angle : angle;
  tilt = MathUtils::SmoothDampAngle(tilt, tiltTarget, tiltVelocity, 0.033f);
  ApplyTilt();
}

void BikeModelFollower::Flatten() {
  tiltTarget = 0.0f;
  tilt = MathUtils::SmoothDampAngle(tilt, 0.0f, tiltVelocity, 0.2f);
  ApplyTilt();
}

// Turns the tilt about the pivot's sideways axis into the model's local axes.
void BikeModelFollower::ApplyTilt() {
  model->set_localEulerAngles(model->InverseTransformDirection(tiltPivot->TransformDirection(tilt, 0.0f, 0.0f)));
}

// Losing the ground after an obstacle crash forces the full crash, unless IsCrashed is already
// set.
void BikeModelFollower::CrashTest() {
  if (bikeState->IsObstacleCrashed && !bikeState->IsCrashed) crashDetector->ForceCrash();
}

void BikeModelFollower::ResetToStart() {
  transform().SetPositionAndRotation(startPosition, startRotation);
  tiltTarget = 0.0f;
  tilt = 0.0f;
  tiltVelocity = 0.0f;
  model->set_localEulerAngles(Vector3::zero());
  targetRotation = startRotation;
  // Leftover velocity would carry the bike away from the start pose in the next smoothing step.
  positionVelocity = Vector3::zero();
  pitchVelocity = 0.0f;
  yawVelocity = 0.0f;
}

void BikeModelFollower::Reflect(engine::TypeBuilder<BikeModelFollower>& type) {
  type.Field("target", &BikeModelFollower::target)
      .Field("bikePhysics", &BikeModelFollower::bikePhysics)
      .Field("wheelA", &BikeModelFollower::wheelA)
      .Field("wheelB", &BikeModelFollower::wheelB)
      .Field("groundMask", &BikeModelFollower::groundMask)
      .Field("rotationSmoothTime", &BikeModelFollower::rotationSmoothTime)
      .Field("model", &BikeModelFollower::model)
      .Field("tiltPivot", &BikeModelFollower::tiltPivot)
      .Method("StoreStartPose", &BikeModelFollower::StoreStartPose)
      .Method("ResetToStart", &BikeModelFollower::ResetToStart)
      .Method("AlignToGround", &BikeModelFollower::AlignToGround);
}
