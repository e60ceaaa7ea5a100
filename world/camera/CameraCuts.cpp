/*
 * Binds virtual cameras to scene objects by name and forces the camera rig to drop its history, so
 * that the next view is a cut.
 */
#include "world/camera/CameraCuts.h"

#include "engine/Transform.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/vcam/Cinemachine.h"

void VirtualCameraTargets::Start() {
  auto camera = GetComponent<engine::vcam::CinemachineVirtualCamera>();
  // Both named objects must exist when Start runs, since the lookups are dereferenced at once.
  camera->LookAt = engine::Ref<engine::Transform>(&engine::GameObject::Find(LookAtName)->transform());
  camera->Follow = engine::Ref<engine::Transform>(&engine::GameObject::Find(FollowName)->transform());
}

void VirtualCameraTargets::Reflect(engine::TypeBuilder<VirtualCameraTargets>& type) {
  type.Field("LookAtName", &VirtualCameraTargets::LookAtName).Field("FollowName", &VirtualCameraTargets::FollowName);
}

void CameraRefresher::Refresh() {
  auto camera = Brain->GetComponent<engine::Camera>();
  camera->set_enabled(false);
  camera->set_enabled(true);
  RestartBrainAndCameras();
}

// Waits one frame before the restart, and unlike Refresh leaves the Camera component alone.
engine::Coroutine CameraRefresher::RefreshRoutine() {
  co_yield nullptr;
  RestartBrainAndCameras();
}

void CameraRefresher::RestartBrainAndCameras() {
  Brain->set_enabled(false);
  Brain->set_enabled(true);
  // An invalid previous state keeps Cinemachine from damping out of the old pose.
  for (auto& camera : Cameras) camera->PreviousStateIsValid = false;
}

void CameraRefresher::Reflect(engine::TypeBuilder<CameraRefresher>& type) {
  type.Field("Cameras", &CameraRefresher::Cameras)
      .Field("Brain", &CameraRefresher::Brain)
      .Method("Refresh", &CameraRefresher::Refresh)
      .CoroutineMethod("RefreshRoutine", &CameraRefresher::RefreshRoutine);
}
