/*
 * Holds the bike's motion state between fixed steps, next to the tuning values it is computed from
 * and the saved copies that a restart puts back. Movement passes mainly through velocity, in units
 * per second, and stepMotion, in units per step; timeFactor and slowFactor scale both. Other code
 * enters through calls such as Launch, Bump and BeginRide and hears back through onTakeOff and
 * onLand.
 */
#pragma once
#include "engine/Coroutine.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Physics.h"
#include "engine/UnityEvent.h"

class BikeState;
class ChallengeManager;
class CrashDetector;

// The only integrator of the bike's motion: moves its own transform each fixed step by a velocity,
// a per-step travel and two ground rays, and raises the take-off and landing events.
class BikePhysics : public engine::MonoBehaviour {
public:
  // Slow motion of the jump: 1 is normal time, and it eases toward 0.5 near the top.
  float timeFactor = 1.0f;
  float timeFactorVelocity = 0.0f;
  // Added to velocity.y, so a negative value pulls the bike down.
  float gravity = 0.0f;
  float groundGravity = 0.0f;
  float risingGravity = 0.0f;
  float fallingGravity = 0.0f;
  float drag = 0.0f;
  float trickDrag = 0.0f;
  bool isHeld = false;
  // Contact distance and also the gap at which a riding bike is held over the ground; it has to
  // stay below groundRayLength, or the ray misses the ground under a riding bike.
  float landingDistance = 0.5f;
  float groundRayLength = 0.8f;
  engine::Vector3 velocity = engine::Vector3::zero();  // units per second
  engine::Vector3 stepDisplacement = engine::Vector3::zero();
  // Zero means that no trick surface is recorded.
  engine::Vector3 surfaceNormal = engine::Vector3::zero();
  engine::Vector3 smoothedSurfaceNormal = engine::Vector3::zero();
  engine::Vector3 surfaceNormalVelocity = engine::Vector3::zero();
  bool lockYaw = false;
  float pushSpeed = 0.0f;
  engine::Vector3 previousPosition = engine::Vector3::zero();
  // Follows the contact ray under the bike, unlike BikeState's IsGrounded, which looks ahead.
  bool isOnGround = false;
  float speed = 0.0f;  // units per fixed step, not per second
  engine::Vector3 stepMotion = engine::Vector3::zero();
  engine::LayerMask groundMask;
  // 1 is full movement and 0 a standstill; velocity itself is left as it is.
  float slowFactor = 1.0f;
  float savedGravity = 0.0f;
  engine::Vector3 savedStepDisplacement = engine::Vector3::zero();
  engine::Vector3 savedSurfaceNormal = engine::Vector3::zero();
  bool savedLockYaw = false;
  float savedPushSpeed = 0.0f;
  engine::Vector3 savedPreviousPosition = engine::Vector3::zero();
  engine::Vector3 savedStepMotion = engine::Vector3::zero();
  engine::Vector3 startPosition = engine::Vector3::zero();
  engine::Quaternion startRotation = engine::Quaternion::identity();
  engine::UnityEvent<> onTakeOff;
  engine::UnityEvent<> onLand;
  engine::Ref<BikeState> bikeState;
  engine::Ref<CrashDetector> crashDetector;
  engine::Ref<ChallengeManager> challengeManager;
  bool isStopping = false;
  float lastGroundDistance = 0.0f;
  float probeLength = 12.0f;
  float surfaceMoveFactor = 0.0f;
  engine::Vector3 surfaceForward = engine::Vector3::zero();
  engine::Vector3 surfaceRight = engine::Vector3::zero();
  float launchYaw = 0.0f;
  engine::Ref<engine::Transform> surface;
  float surfaceLocalX = 0.0f;
  bool holdAtStart = false;
  float groundHeight = 0.0f;
  float groundHeightChange = 0.0f;
  float groundHeightVelocity = 0.0f;

  float get_heading() const { return heading_; }
  void set_heading(float value) { heading_ = value; }

  void Start() override;
  void FixedUpdate() override;
  void UpdateStepMotion();
  void SelectGravity();
  void UpdateApexSlowMotion();
  void AlignToVelocity();
  engine::Vector3 GetLocalMotion() const;

  void TakeOff();
  void Launch(engine::Ref<engine::Transform> surface, bool flag, float yaw, float turnTime, float moveFactor,
              float moveDistance);
  void Bump(engine::Ref<engine::Transform> zone);
  void BeginRide();
  void TakeSnapshot();
  virtual void RestoreSnapshot();
  void StartSnapshotRoutine();

  engine::Coroutine SnapshotRoutine();
  engine::Coroutine DelayedChallengeRoutine();
  engine::Coroutine FallRoutine(float duration);
  engine::Coroutine MoveRoutine(engine::Vector3 offset);
  engine::Coroutine PushRoutine();
  engine::Coroutine StateRoutine(float amount);

  static void Reflect(engine::TypeBuilder<BikePhysics>& type);

private:
  // Stop makes FixedUpdate return before drag and the update of BikeState's velocity.
  enum class StepEnd { Continue, Stop };
  StepEnd FollowGround(const engine::RaycastHit& hit, float dist, engine::Vector3 localNormal);
  void RecordGround(const engine::RaycastHit& hit, float dist);
  StepEnd Land(const engine::RaycastHit& hit);
  void ClearSurfaceVectors();
  void StartTakeOff();

  float heading_ = 0.0f;
};
