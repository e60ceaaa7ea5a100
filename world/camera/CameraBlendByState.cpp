/*
 * Smooths four mixing-camera weights each frame toward a target of one for the child that matches
 * the bike's motion and zero for the rest.
 */
#include "world/camera/CameraBlendByState.h"

#include "engine/Transform.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/vcam/Cinemachine.h"

void CameraBlendByState::Start() {
  Mixer = GetComponent<engine::vcam::CinemachineMixingCamera>();
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

void CameraBlendByState::Update() {
  const BikeState& state = *bikeState;
  const bool air = state.IsAirborne;
  const float vy = state.Velocity.y;
  // The four cases exclude each other, so one target is raised at a time: airborne at a vertical
  // speed of 3 picks the last.
  const bool targets[4] = {!air && vy < 2.0f, !air && vy >= 2.0f, air && vy > 5.0f, air && vy <= 5.0f};
  engine::vcam::CinemachineMixingCamera& mixer = *Mixer;
  for (int child = 0; child < 4; ++child) {
    const float weight = MathUtils::SmoothDamp(mixer.GetWeight(child), targets[child] ? 1.0f : 0.0f,
                                               WeightVelocities[static_cast<std::size_t>(child)], 1.0f);
    mixer.SetWeight(child, weight);
  }
}

void CameraBlendByState::Reflect(engine::TypeBuilder<CameraBlendByState>&) {}
