#pragma once
#include <array>

#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class ParticleSystem;
class Rigidbody;
}  // namespace engine
class BikeState;
class EmptyMarkerA;

// Crash types of the velocity hand-over; the run record's crash reason carries the numbers.
enum class RagdollCrashType { Contact = 1, Fling = 2, Slump = 3, Quiet = 4, Fall = 5 };

// The rider's physics ragdoll of 13 bodies: parked far away while riding, it samples the animated pose
// every physics step and takes the pose and its velocities over in the frame of a crash.
class RiderRagdoll : public engine::MonoBehaviour {
public:
  static constexpr int kParts = 13;
  static constexpr engine::Vector3 kParkPosition{-1000.0f, 1000.0f, 0.0f};

  engine::Ref<engine::GameObject> riderModel;
  std::array<engine::Ref<engine::Rigidbody>, kParts> parts;
  std::array<engine::Ref<engine::Transform>, 1> attachedTransforms;
  engine::Ref<EmptyMarkerA> marker;
  engine::Ref<BikeState> bikeState;
  engine::Ref<engine::Transform> followTransform;
  engine::Vector3 riderModelStartPosition = engine::Vector3::zero();
  std::array<engine::Vector3, kParts> previousPoints{};
  std::array<engine::Vector3, kParts> points{};
  std::array<engine::Vector3, kParts> pointVelocities{};
  engine::Quaternion previousRotationA = engine::Quaternion::identity(), rotationA = engine::Quaternion::identity();
  engine::Quaternion previousRotationB = engine::Quaternion::identity(), rotationB = engine::Quaternion::identity();
  engine::Ref<engine::ParticleSystem> burstParticles;
  engine::Ref<engine::ParticleSystem> trailParticles;

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  virtual void ResetRagdoll();
  void SwitchToRagdoll(int crashType);

  static void Reflect(engine::TypeBuilder<RiderRagdoll>& type);

private:
  void ParkRagdoll();
  void SetDynamic();
  void ApplyFallDrag();
  void SamplePoints();
  void SampleRotations();
  void ShiftPoints();
  void TrackVelocities();
  static engine::Vector3 AngularVelocity(engine::Quaternion previous, engine::Quaternion current);
  engine::Transform& Source(int poseSource) const;  // numbered 1-14
};
