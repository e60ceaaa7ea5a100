#pragma once
#include <string>

#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;

// Keeps the moving-bike object found at start.
class FindTarget : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> TargetObject;

  void Start() override;

  static void Reflect(engine::TypeBuilder<FindTarget>& type);
};

// Moves straight toward its target at FollowSpeed units per second.
class SmoothFollowTarget : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target;
  float FollowSpeed = 1.0f;

  void Update() override;

  static void Reflect(engine::TypeBuilder<SmoothFollowTarget>& type);
};

// Sits beside its target, half the target's width out (mirrored to the other side on request).
class SideOffset : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target;
  bool Mirror = false;

  void Update() override;

  static void Reflect(engine::TypeBuilder<SideOffset>& type);
};

// Jumps to its target's pose when asked.
class SnapToTarget : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target;

  void Snap();

  static void Reflect(engine::TypeBuilder<SnapToTarget>& type);
};

// Moves to its target once, in its first frame.
class ResetToTarget : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target;
  bool IsPending = true;

  void Update() override;

  static void Reflect(engine::TypeBuilder<ResetToTarget>& type);
};

// Carries the follow object's pose, less an offset, while the bike is on the ground.
class FollowBike : public engine::MonoBehaviour {
public:
  engine::Vector3 Offset = engine::Vector3::zero();
  engine::Ref<engine::Transform> followTransform;
  engine::Ref<BikeState> bikeState;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<FollowBike>& type);
};

// Sits on its target with a local offset.
class AttachToTarget : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target;
  engine::Vector3 Offset = engine::Vector3::zero();

  void Update() override;

  static void Reflect(engine::TypeBuilder<AttachToTarget>& type);
};

// Follows the bike while riding and the crash target once crashed.
class TargetSwitchFollower : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> RideTarget;
  engine::Ref<engine::Transform> CrashTarget;
  engine::Ref<BikeState> bikeState;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<TargetSwitchFollower>& type);
};

// Follows a named child of the bike root closely, with a sideways bob and offsets in the bike's frame.
class SmoothFollower : public engine::MonoBehaviour {
public:
  bool IsFollowing = false;
  std::string ChildName;
  float UpOffset = 0.0f;
  float SideShift = 0.0f;
  float BobPhase = 0.0f;
  float BobFrequency = 0.0f;
  float BobAmplitude = 0.0f;
  engine::Vector3 SmoothedPosition = engine::Vector3::zero();
  engine::Vector3 Velocity = engine::Vector3::zero();
  bool IsSnapped = false;
  engine::Ref<engine::Transform> Target;
  engine::Ref<engine::Transform> BikeTransform;

  void Start() override;
  void Update() override;
  void Snap();
  void SnapOnce();
  void ClearSnap();

  static void Reflect(engine::TypeBuilder<SmoothFollower>& type);
};
