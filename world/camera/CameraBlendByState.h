#pragma once
#include <array>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::vcam {
class CinemachineMixingCamera;
}
class BikeState;

// Drives the mixing camera's four child weights from grounded or airborne and the vertical speed.
class CameraBlendByState : public engine::MonoBehaviour {
public:
  engine::Ref<engine::vcam::CinemachineMixingCamera> Mixer;
  engine::Ref<BikeState> bikeState;
  std::array<float, 4> WeightVelocities{};

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<CameraBlendByState>& type);
};
