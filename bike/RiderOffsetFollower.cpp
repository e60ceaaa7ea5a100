/*
 * Update eases the target's local position, then LateUpdate measures the world gap from this
 * transform to the target and spreads it over the bones. The weight fades the pull out during
 * tricks and crashes, and in other states if the flags ask for it.
 */
#include "bike/RiderOffsetFollower.h"

#include <cmath>

#include "bike/BikeState.h"
#include "core/MathUtils.h"
#include "engine/Transform.h"

using engine::Vector3;

namespace {
constexpr int kTrickWithOffset = 3;
}

void RiderOffsetFollower::Start() { targetStartPosition = target->localPosition(); }

void RiderOffsetFollower::Update() {
  const bool trickPose = bikeState->LastComboTrickId == kTrickWithOffset && poseMode == 0;
  const Vector3 aim = trickPose ? targetStartPosition + Vector3(0.0f, 0.05f, -0.05f) : targetStartPosition;
  // A fixed share per frame, not per second.
  target->set_localPosition(Vector3::Lerp(target->localPosition(), aim, 0.1f));
}

void RiderOffsetFollower::LateUpdate() {
  const BikeState& s = *bikeState;
  // The first matching case wins: not ready drops the weight with zero smoothing time, a release
  // uses the fast time, and plain flight keeps full weight but reaches it faster.
  float aim = 1.0f, time = slowTime;
  if (!s.IsRiderReady && dropWhenNotReady) {
    aim = 0.0f;
    time = 0.0f;
  } else if (s.IsObstacleCrashed || (releaseInAir && s.IsAirborne) || s.IsTrickAnimating || s.IsTrickUnfinished) {
    aim = 0.0f;
    time = fastTime;
  } else if (s.IsAirborne) {
    time = fastTime;
  }
  weight = MathUtils::SmoothDamp(weight, aim, weightVelocity, time);
  offset = target->position() - transform().position();
  // Also guards the division by the bone count below.
  if (bones.empty()) return;
  // Each bone gets an equal part. If four bones are nested and listed parent first, each also
  // carries its parents' shifts, so the last one moves the whole weighted gap.
  const Vector3 share = offset * weight / static_cast<float>(bones.size());
  // A NaN share would spoil the bone positions, so the animated pose stays for this frame.
  if (std::isnan(share.x) || std::isnan(share.y) || std::isnan(share.z)) return;
  for (auto& bone : bones) bone->set_position(bone->position() + share);
}

void RiderOffsetFollower::Reflect(engine::TypeBuilder<RiderOffsetFollower>& type) {
  type.Field("poseMode", &RiderOffsetFollower::poseMode)
      .Field("target", &RiderOffsetFollower::target)
      .Field("bones", &RiderOffsetFollower::bones)
      .Field("bikeState", &RiderOffsetFollower::bikeState)
      .Field("releaseInAir", &RiderOffsetFollower::releaseInAir)
      .Field("dropWhenNotReady", &RiderOffsetFollower::dropWhenNotReady)
      .Field("fastTime", &RiderOffsetFollower::fastTime)
      .Field("slowTime", &RiderOffsetFollower::slowTime);
}
