#include "world/camera/Followers.h"

#include "engine/Transform.h"

void SmoothFollower::Snap() {
  Velocity = engine::Vector3::zero();
  if (!Target) return;
  SmoothedPosition = Target->position();
  transform().set_position(SmoothedPosition);
}

void SmoothFollower::SnapOnce() {
  if (IsSnapped) return;
  Snap();
  IsSnapped = true;
}

void SmoothFollower::ClearSnap() { IsSnapped = false; }

void SmoothFollower::Reflect(engine::TypeBuilder<SmoothFollower>& type) {
  type.Field("Target", &SmoothFollower::Target)
      .Method("Snap", &SmoothFollower::Snap)
      .Method("SnapOnce", &SmoothFollower::SnapOnce)
      .Method("ClearSnap", &SmoothFollower::ClearSnap);
}
