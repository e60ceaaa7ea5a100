#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector3.h"

// Follows a point of the bike; the light trails snap it onto its target when a run resets.
class SmoothFollower : public engine::MonoBehaviour {
public:
  engine::Vector3 SmoothedPosition = engine::Vector3::zero();
  engine::Vector3 Velocity = engine::Vector3::zero();
  bool IsSnapped = false;
  engine::Ref<engine::Transform> Target;

  void Snap();
  void SnapOnce();
  void ClearSnap();

  static void Reflect(engine::TypeBuilder<SmoothFollower>& type);
};
