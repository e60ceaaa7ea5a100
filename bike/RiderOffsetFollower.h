#pragma once
#include <vector>

#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;

// Pulls a chain of animated bones toward a target after the animation has posed them, with a weight
// that follows the rider's flags; eases the target back to its start (or to the trick-3 offset).
class RiderOffsetFollower : public engine::MonoBehaviour {
public:
  int poseMode = 0;
  engine::Vector3 offset = engine::Vector3::zero();
  engine::Ref<engine::Transform> target;
  std::vector<engine::Ref<engine::Transform>> bones;
  engine::Ref<BikeState> bikeState;
  float weight = 0.0f, weightVelocity = 0.0f;
  bool releaseInAir = false;
  bool dropWhenNotReady = false;
  float fastTime = 0.1f;
  float slowTime = 0.2f;
  engine::Vector3 targetStartPosition = engine::Vector3::zero();

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static void Reflect(engine::TypeBuilder<RiderOffsetFollower>& type);
};
