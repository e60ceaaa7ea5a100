#pragma once
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::vcam {
class CinemachineVirtualCameraBase;
}

// Sets a virtual camera's look-at and follow targets at start from two object names.
class VirtualCameraTargets : public engine::MonoBehaviour {
public:
  std::string LookAtName;
  std::string FollowName;

  void Start() override;

  static void Reflect(engine::TypeBuilder<VirtualCameraTargets>& type);
};

// Makes the rig cut instead of blend when a run restarts.
class CameraRefresher : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::vcam::CinemachineVirtualCameraBase>> Cameras;
  engine::Ref<engine::Behaviour> Brain;

  virtual void Refresh();
  engine::Coroutine RefreshRoutine();

  static void Reflect(engine::TypeBuilder<CameraRefresher>& type);

private:
  void RestartBrainAndCameras();
};
