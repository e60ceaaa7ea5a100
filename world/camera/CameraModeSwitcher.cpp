/*
 * Maps the bike's run state to a camera mode and raises the matching virtual camera by priority.
 * Update tests the states in a fixed order and acts only when the wanted mode differs from Mode,
 * so a state that holds does not reapply its camera. Apply both switches the cameras and records
 * the mode, while SetMode only switches.
 */
#include "world/camera/CameraModeSwitcher.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/vcam/Cinemachine.h"
#include "world/camera/Followers.h"

void CameraModeSwitcher::Start() {
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  Mode = 0;
  SetMode(0);
  // Saved so that a return to the state before the run can put the first camera back where it
  // stood at start.
  StartPosition = FirstCamera->transform().position();
  StartRotation = FirstCamera->transform().rotation();
}

void CameraModeSwitcher::Update() {
  const BikeState& state = *bikeState;
  const int ride = static_cast<int>(CameraMode::Ride);
  // During a run an obstacle crash is tested first and also blocks the ragdoll branch, so it wins
  // when both flags are set.
  if (state.HasStarted && state.IsObstacleCrashed && Mode != static_cast<int>(CameraMode::ObstacleCrash)) {
    Apply(CameraMode::ObstacleCrash);
    return;
  }
  if (!state.HasStarted && Mode != static_cast<int>(CameraMode::First)) {
    Apply(CameraMode::First);
    FirstCamera->transform().SetPositionAndRotation(StartPosition, StartRotation);
    return;
  }
  if (state.IsRagdollActive && !state.IsObstacleCrashed && Mode != static_cast<int>(CameraMode::Ragdoll)) {
    // The snap comes before the priority change, so its pose is in place when the ragdoll camera
    // is raised.
    RagdollSnap->Snap();
    Apply(CameraMode::Ragdoll);
    return;
  }
  if (state.IsRagdollActive || state.IsObstacleCrashed || !state.HasStarted || Mode == ride) return;
  Apply(CameraMode::Ride);
}

void CameraModeSwitcher::Apply(CameraMode mode) {
  SetMode(static_cast<int>(mode));
  Mode = static_cast<int>(mode);
}

void CameraModeSwitcher::SetMode(int mode) {
  if (mode < static_cast<int>(CameraMode::First) || mode > static_cast<int>(CameraMode::Fifth)) return;
  // Slots in mode order; mode 2 raises none of them.
  engine::vcam::CinemachineVirtualCameraBase* slots[] = {FirstCamera.get(), RideCamera.get(), nullptr,
                                                     RagdollCamera.get(), ObstacleCrashCamera.get(), FifthCamera.get()};
  // Mode 3 sets the fourth slot to 10 and the other assigned cameras to 0.
  for (int i = 0; i < 6; ++i)
    if (slots[i]) slots[i]->Priority = i == mode ? 10 : 0;
}

void CameraModeSwitcher::ResetToFirstCamera() { SetMode(static_cast<int>(CameraMode::First)); }

void CameraModeSwitcher::Reflect(engine::TypeBuilder<CameraModeSwitcher>& type) {
  type.Field("FirstCamera", &CameraModeSwitcher::FirstCamera)
      .Field("RideCamera", &CameraModeSwitcher::RideCamera)
      .Field("RagdollCamera", &CameraModeSwitcher::RagdollCamera)
      .Field("ObstacleCrashCamera", &CameraModeSwitcher::ObstacleCrashCamera)
      .Field("FifthCamera", &CameraModeSwitcher::FifthCamera)
      .Field("RagdollSnap", &CameraModeSwitcher::RagdollSnap)
      .Method("SetMode", &CameraModeSwitcher::SetMode)
      .Method("ResetToFirstCamera", &CameraModeSwitcher::ResetToFirstCamera);
}
