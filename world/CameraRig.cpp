/*
 * Turns the camera rig smoothly toward a target yaw, gives the first virtual camera priority and
 * restarts camera components. Callers set the targets, and LateUpdate closes in on them frame by
 * frame.
 */
#include "world/CameraRig.h"

#include "core/MathUtils.h"
#include "engine/Transform.h"

void CameraYawFollow::LateUpdate() {
  // The velocities live in fields because the smoothing carries them from one frame to the next.
  CurrentYaw = MathUtils::SmoothDampAngle(CurrentYaw, TargetYaw, YawVelocity, SmoothTime);
  // This angle is only stored here; the rotation below takes the yaw alone.
  OffsetAngle = MathUtils::SmoothDampAngle(OffsetAngle, TargetOffsetAngle, OffsetAngleVelocity, SmoothTime);
  const engine::Vector3 e = transform().eulerAngles();
  transform().set_eulerAngles(engine::Vector3(e.x, CurrentYaw, e.z));
}

void CameraYawFollow::ResetFollow() {
  // Velocities go to zero as well, or the old motion would carry the yaw away from its target. The
  // transform itself turns at the next LateUpdate.
  TargetYaw = 0.0f;
  CurrentYaw = 0.0f;
  YawVelocity = 0.0f;
  TargetOffsetAngle = 0.0f;
  OffsetAngle = 0.0f;
  OffsetAngleVelocity = 0.0f;
}

void CameraYawFollow::Reflect(engine::TypeBuilder<CameraYawFollow>& type) {
  type.Field("TargetYaw", &CameraYawFollow::TargetYaw)
      .Field("SmoothTime", &CameraYawFollow::SmoothTime)
      .Field("TargetOffsetAngle", &CameraYawFollow::TargetOffsetAngle)
      .Method("ResetFollow", &CameraYawFollow::ResetFollow);
}

void CameraModeSwitcher::ResetToFirstCamera() {
  for (std::size_t i = 0; i < cameras.size(); ++i)
    if (cameras[i]) cameras[i]->Priority = i == 0 ? 10 : 0;
}

void CameraModeSwitcher::Reflect(engine::TypeBuilder<CameraModeSwitcher>& type) {
  type.Field("cameras", &CameraModeSwitcher::cameras)
      .Field("mode", &CameraModeSwitcher::mode)
      .Method("ResetToFirstCamera", &CameraModeSwitcher::ResetToFirstCamera);
}

void CameraRefresher::Refresh() {
  if (targetCamera) {
    targetCamera->set_enabled(false);
    targetCamera->set_enabled(true);
  }
  if (targetBehaviour) {
    targetBehaviour->set_enabled(false);
    targetBehaviour->set_enabled(true);
  }
}

void CameraRefresher::Reflect(engine::TypeBuilder<CameraRefresher>& type) {
  type.Field("targetCamera", &CameraRefresher::targetCamera)
      .Field("targetBehaviour", &CameraRefresher::targetBehaviour)
      .Method("Refresh", &CameraRefresher::Refresh);
}
