/*
 * Places the rig on its target and eases its yaw toward the value other scripts set, with a full
 * reset once the run stops. The offset angle is only smoothed here, not applied to this transform.
 */
#include "world/camera/CameraYawFollow.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

void CameraYawFollow::Start() { bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot); }

void CameraYawFollow::LateUpdate() {
  // The reset zeroes TargetYaw, so it does not repeat until a new yaw is set.
  if (!bikeState->IsRunning && TargetYaw != 0.0f) ResetFollow();
  CurrentYaw = MathUtils::SmoothDampAngle(CurrentYaw, TargetYaw, YawVelocity, SmoothTime);
  engine::Transform& self = transform();
  self.set_position(Target->position());
  const engine::Vector3 e = self.eulerAngles();
  self.set_eulerAngles(engine::Vector3(e.x, CurrentYaw, e.z));
  // Overrides the yaw written above, while CurrentYaw keeps easing in the background.
  if (CopyTargetRotation) self.set_eulerAngles(Target->eulerAngles());
  OffsetAngle = MathUtils::SmoothDampAngle(OffsetAngle, TargetOffsetAngle, OffsetAngleVelocity, SmoothTime);
}

void CameraYawFollow::ResetFollow() {
  TargetYaw = 0.0f;
  CurrentYaw = 0.0f;
  // Cleared too, or the next smoothing would carry on with the old speed.
  YawVelocity = 0.0f;
  TargetOffsetAngle = 0.0f;
  OffsetAngle = 0.0f;
  OffsetAngleVelocity = 0.0f;
}

void CameraYawFollow::Reflect(engine::TypeBuilder<CameraYawFollow>& type) {
  type.Field("TargetYaw", &CameraYawFollow::TargetYaw)
      .Field("SmoothTime", &CameraYawFollow::SmoothTime)
      .Field("Target", &CameraYawFollow::Target)
      .Field("TargetOffsetAngle", &CameraYawFollow::TargetOffsetAngle)
      .Field("CopyTargetRotation", &CameraYawFollow::CopyTargetRotation)
      .Method("ResetFollow", &CameraYawFollow::ResetFollow);
}
