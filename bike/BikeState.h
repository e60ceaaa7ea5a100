/*
 * Gathers what is known about the current bike run in one component, so that motion, timing and
 * other gameplay code can meet in plain fields. BikePhysics writes the ground and speed values as
 * it steps, the timers write theirs each frame, and a second small component hands out a reference
 * to the record.
 */
#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The record of one run on the bike root: public fields that the gameplay classes read and write,
// a reset of the whole record, two scene-wired flag setters and four frame timers.
class BikeState : public engine::MonoBehaviour {
public:
  bool IsCrashed = false;
  int Score = 0;
  float TotalSurfaceDistance = 0.0f;
  std::string ZoneTrickName;
  // 0 for an object with the ground tag, 1 for anything else the contact ray hits.
  int GroundKind = 0;
  bool IsRunning = false;
  bool IsRiderReady = false;
  bool HasStarted = false;
  bool IsObstacleCrashed = false;
  bool IsTrickAnimating = false;
  int LastComboTrickId = 0;
  bool IsFlipping = false;
  bool IsSpinning = false;
  bool IsTrickUnfinished = false;
  float FlipAngle = 0.0f;
  float PreviousSpinAngle = 0.0f;
  float SpinAngle = 0.0f;
  float SpinRate = 0.0f;
  float FlipRate = 0.0f;
  bool IsManualHeld = false;
  int ManualType = 0;
  bool ManualReleased = false;
  int CurrentTrickId = 0;
  bool AreTricksEnabled = false;
  bool IsInContact = false;
  bool IsGroundTrickActive = false;
  bool IsAirborne = false;
  engine::Vector3 Velocity = engine::Vector3::zero();
  float VelocityMagnitudeChange = 0.0f;
  // Smoothed rise of the ground between accepted hits; negative when going downhill.
  float GroundHeightChange = 0.0f;
  float SpeedChange = 0.0f;
  bool ReachedGoal = false;
  // Height of the last ground contact, updated while riding too and not just on landing.
  float LandingHeight = 0.0f;
  // Seconds, positive in the air and negative on the ground.
  float AirTime = 0.0f;
  float SurfaceDistance = 0.0f;
  // Tells whether the probe ahead of the bike found ground, not whether the bike touches it.
  bool IsGrounded = true;
  int RideMode = 0;
  bool IsOnTrickSurface = false;
  bool SurfaceOption = false;
  float TargetYaw = 0.0f;  // 999 means none; only the reset writes 999
  float TimeSinceManualA = 10.0f;
  float TimeSinceManualB = 10.0f;
  // Points to the bike's rear along the ground; zero means not known yet.
  engine::Vector3 GroundForward = engine::Vector3::zero();
  float GroundBumpRate = 0.0f;
  float FallHeight = 999.0f;  // 999 = unset
  bool IsBelowFallHeight = false;
  engine::Vector3 SurfaceStartPoint = engine::Vector3::zero();
  engine::Vector3 SurfaceEndPoint = engine::Vector3::zero();
  bool InCrashZone = false;
  bool InTrickZone = false;
  bool IsRiderAnimatorOn = true;
  float RiderBlendTargetA = 0.0f;
  float RiderBlendTargetB = 0.0f;
  int LandingVariant = 0;
  bool IsRagdollActive = false;
  int CrashReason = 0;
  bool InZoneB = false;
  float SpeedReadout = 0.0f;
  float AirPoseWeight = 0.0f;
  bool IsLandingBlocked = false;
  bool AreTricksAllowedHere = false;
  bool StickWindowActive = false;
  bool IsSimpleRiderLevel = false;
  bool IsFinished = false;
  bool PhotoTakenThisJump = false;
  bool PhotoTakenThisRun = false;

  virtual void ResetState();
  void RestartTimerA();
  void RestartTimerB();
  void MarkCrashed();
  void SetAirborne(bool airborne);

  engine::Coroutine AirTimeRoutine();
  engine::Coroutine GroundTimeRoutine();
  engine::Coroutine SinceTimerARoutine();
  engine::Coroutine SinceTimerBRoutine();

  static void Reflect(engine::TypeBuilder<BikeState>& type);

private:
  // Takes the field by reference so that one loop serves four timers; pass only members of this
  // object.
  engine::Coroutine CountFromZero(float& timer, float direction);
};

// Keeps the run record of the bike root object, found by name at start.
class BikeStateLink : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;

  void Start() override;
};
