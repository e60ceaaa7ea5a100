/*
 * Clears the run record, sets its crash and airborne flags, and runs the frame timers that go with
 * them. SetAirborne swaps two routines that write one field, AirTime, so its sign tells air from
 * ground; the two restartable timers each have a field of their own. The four routines share one
 * counting loop and have separate names so that each can be stopped alone. BikeStateLink gives
 * another object a reference to the record.
 */
#include "bike/BikeState.h"

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using engine::Time;
using engine::Vector3;

// Not everything is cleared: fields such as ZoneTrickName, GroundKind, LandingHeight,
// SurfaceOption and IsSimpleRiderLevel keep their values. A new field that belongs to one run only
// has to be added here by hand.
void BikeState::ResetState() {
  IsCrashed = false;
  Score = 0;
  TotalSurfaceDistance = 0.0f;
  IsRunning = false;
  IsRiderReady = false;
  HasStarted = false;
  IsObstacleCrashed = false;
  IsTrickAnimating = false;
  LastComboTrickId = 0;
  IsFlipping = false;
  IsSpinning = false;
  IsTrickUnfinished = false;
  FlipAngle = 0.0f;
  PreviousSpinAngle = 0.0f;
  SpinAngle = 0.0f;
  SpinRate = 0.0f;
  FlipRate = 0.0f;
  IsManualHeld = false;
  ManualType = 0;
  ManualReleased = false;
  CurrentTrickId = 0;
  AreTricksEnabled = false;
  IsInContact = false;
  IsGroundTrickActive = false;
  IsAirborne = false;
  Velocity = Vector3::zero();
  VelocityMagnitudeChange = 0.0f;
  SpeedChange = 0.0f;
  ReachedGoal = false;
  AirTime = 0.0f;
  SurfaceDistance = 0.0f;
  IsGrounded = true;
  RideMode = 0;
  IsOnTrickSurface = false;
  // Differs from the declared default of 0, so the record before the first reset is not the same
  // as after it.
  TargetYaw = 999.0f;
  // 10 seconds reads as long ago until a restart sets the timer to 0.
  TimeSinceManualA = 10.0f;
  TimeSinceManualB = 10.0f;
  // Zero makes BikePhysics accept the next ground direction without comparing it to the old one.
  GroundForward = Vector3::zero();
  GroundBumpRate = 0.0f;
  FallHeight = 999.0f;
  IsBelowFallHeight = false;
  SurfaceStartPoint = Vector3::zero();
  SurfaceEndPoint = Vector3::zero();
  InCrashZone = false;
  InTrickZone = false;
  RiderBlendTargetA = 0.0f;
  RiderBlendTargetB = 0.0f;
  LandingVariant = 0;
  IsRagdollActive = false;
  CrashReason = 0;
  InZoneB = false;
  SpeedReadout = 0.0f;
  AirPoseWeight = 0.0f;
  // Also differs from its default: the flag is false until the first reset.
  AreTricksAllowedHere = true;
  StickWindowActive = false;
  PhotoTakenThisJump = false;
  PhotoTakenThisRun = false;
  // A timer left running would go on adding to the values just set, so all four are stopped;
  // AirTime then stays 0 until SetAirborne starts a routine again.
  StopCoroutine("AirTimeRoutine");
  StopCoroutine("GroundTimeRoutine");
  StopCoroutine("SinceTimerARoutine");
  StopCoroutine("SinceTimerBRoutine");
}

// Stopping first keeps two routines from adding to the same field, which would make it run at
// double speed.
void BikeState::RestartTimerA() {
  StopCoroutine("SinceTimerARoutine");
  StartCoroutine("SinceTimerARoutine");
}

void BikeState::RestartTimerB() {
  StopCoroutine("SinceTimerBRoutine");
  StartCoroutine("SinceTimerBRoutine");
}

// The timers are not stopped here, so AirTime goes on counting after the crash if one of its
// routines was running.
void BikeState::MarkCrashed() {
  IsRunning = false;
  IsCrashed = true;
}

// Swaps the routine that drives AirTime, and the new one starts over from 0. Call it on a change
// only, as it stops the opposite routine but not a running one of the same kind.
void BikeState::SetAirborne(bool airborne) {
  // After a crash the last airborne flag stays as it was.
  if (IsCrashed) return;
  IsAirborne = airborne;
  if (airborne) {
    StopCoroutine("GroundTimeRoutine");
    StartCoroutine("AirTimeRoutine");
  } else {
    StopCoroutine("AirTimeRoutine");
    StartCoroutine("GroundTimeRoutine");
  }
}

// Each timer starts at 0 and adds (or takes) the frame time once per frame, the starting frame's
// included, until it is stopped by name.
engine::Coroutine BikeState::CountFromZero(float& timer, float direction) {
  // timer refers to a member, so it stays valid between frames for as long as this object does.
  timer = 0.0f;
  for (;;) {
    timer += direction * Time::deltaTime();
    co_yield nullptr;
  }
}

engine::Coroutine BikeState::AirTimeRoutine() { return CountFromZero(AirTime, 1.0f); }
// Writes AirTime as well, but downward: 1.5 s on the ground reads about -1.5, which is below the
// 0.2 minimum in BikePhysics::Land.
engine::Coroutine BikeState::GroundTimeRoutine() { return CountFromZero(AirTime, -1.0f); }
engine::Coroutine BikeState::SinceTimerARoutine() { return CountFromZero(TimeSinceManualA, 1.0f); }
engine::Coroutine BikeState::SinceTimerBRoutine() { return CountFromZero(TimeSinceManualB, 1.0f); }

void BikeStateLink::Start() {
  // If the object is not found, a reference set earlier is kept.
  if (auto found = engine::FindComponent<BikeState>(texts::objects::kBikeRoot)) bikeState = found;
}

// The four routine names are the strings that StartCoroutine and StopCoroutine use above;
// CountFromZero is not registered, since it is reached only through those routines.
void BikeState::Reflect(engine::TypeBuilder<BikeState>& type) {
  type.Field("IsCrashed", &BikeState::IsCrashed)
      .Field("Score", &BikeState::Score)
      .Field("TotalSurfaceDistance", &BikeState::TotalSurfaceDistance)
      .Field("ZoneTrickName", &BikeState::ZoneTrickName)
      .Field("GroundKind", &BikeState::GroundKind)
      .Field("IsRunning", &BikeState::IsRunning)
      .Field("IsRiderReady", &BikeState::IsRiderReady)
      .Field("HasStarted", &BikeState::HasStarted)
      .Field("IsObstacleCrashed", &BikeState::IsObstacleCrashed)
      .Field("IsTrickAnimating", &BikeState::IsTrickAnimating)
      .Field("LastComboTrickId", &BikeState::LastComboTrickId)
      .Field("IsFlipping", &BikeState::IsFlipping)
      .Field("IsSpinning", &BikeState::IsSpinning)
      .Field("IsTrickUnfinished", &BikeState::IsTrickUnfinished)
      .Field("FlipAngle", &BikeState::FlipAngle)
      .Field("PreviousSpinAngle", &BikeState::PreviousSpinAngle)
      .Field("SpinAngle", &BikeState::SpinAngle)
      .Field("SpinRate", &BikeState::SpinRate)
      .Field("FlipRate", &BikeState::FlipRate)
      .Field("IsManualHeld", &BikeState::IsManualHeld)
      .Field("ManualType", &BikeState::ManualType)
      .Field("ManualReleased", &BikeState::ManualReleased)
      .Field("CurrentTrickId", &BikeState::CurrentTrickId)
      .Field("AreTricksEnabled", &BikeState::AreTricksEnabled)
      .Field("IsInContact", &BikeState::IsInContact)
      .Field("IsGroundTrickActive", &BikeState::IsGroundTrickActive)
      .Field("IsAirborne", &BikeState::IsAirborne)
      .Field("Velocity", &BikeState::Velocity)
      .Field("VelocityMagnitudeChange", &BikeState::VelocityMagnitudeChange)
      .Field("GroundHeightChange", &BikeState::GroundHeightChange)
      .Field("SpeedChange", &BikeState::SpeedChange)
      .Field("ReachedGoal", &BikeState::ReachedGoal)
      .Field("LandingHeight", &BikeState::LandingHeight)
      .Field("AirTime", &BikeState::AirTime)
      .Field("SurfaceDistance", &BikeState::SurfaceDistance)
      .Field("IsGrounded", &BikeState::IsGrounded)
      .Field("RideMode", &BikeState::RideMode)
      .Field("IsOnTrickSurface", &BikeState::IsOnTrickSurface)
      .Field("SurfaceOption", &BikeState::SurfaceOption)
      .Field("TargetYaw", &BikeState::TargetYaw)
      .Field("TimeSinceManualA", &BikeState::TimeSinceManualA)
      .Field("TimeSinceManualB", &BikeState::TimeSinceManualB)
      .Field("GroundForward", &BikeState::GroundForward)
      .Field("GroundBumpRate", &BikeState::GroundBumpRate)
      .Field("FallHeight", &BikeState::FallHeight)
      .Field("IsBelowFallHeight", &BikeState::IsBelowFallHeight)
      .Field("SurfaceStartPoint", &BikeState::SurfaceStartPoint)
      .Field("SurfaceEndPoint", &BikeState::SurfaceEndPoint)
      .Field("InCrashZone", &BikeState::InCrashZone)
      .Field("InTrickZone", &BikeState::InTrickZone)
      .Field("IsRiderAnimatorOn", &BikeState::IsRiderAnimatorOn)
      .Field("RiderBlendTargetA", &BikeState::RiderBlendTargetA)
      .Field("RiderBlendTargetB", &BikeState::RiderBlendTargetB)
      .Field("LandingVariant", &BikeState::LandingVariant)
      .Field("IsRagdollActive", &BikeState::IsRagdollActive)
      .Field("CrashReason", &BikeState::CrashReason)
      .Field("InZoneB", &BikeState::InZoneB)
      .Field("SpeedReadout", &BikeState::SpeedReadout)
      .Field("AirPoseWeight", &BikeState::AirPoseWeight)
      .Field("IsLandingBlocked", &BikeState::IsLandingBlocked)
      .Field("AreTricksAllowedHere", &BikeState::AreTricksAllowedHere)
      .Field("StickWindowActive", &BikeState::StickWindowActive)
      .Field("IsSimpleRiderLevel", &BikeState::IsSimpleRiderLevel)
      .Field("IsFinished", &BikeState::IsFinished)
      .Field("PhotoTakenThisJump", &BikeState::PhotoTakenThisJump)
      .Field("PhotoTakenThisRun", &BikeState::PhotoTakenThisRun)
      .Method("ResetState", &BikeState::ResetState)
      .Method("RestartTimerA", &BikeState::RestartTimerA)
      .Method("RestartTimerB", &BikeState::RestartTimerB)
      .Method("MarkCrashed", &BikeState::MarkCrashed)
      .Method("SetAirborne", &BikeState::SetAirborne)
      .CoroutineMethod("AirTimeRoutine", &BikeState::AirTimeRoutine)
      .CoroutineMethod("GroundTimeRoutine", &BikeState::GroundTimeRoutine)
      .CoroutineMethod("SinceTimerARoutine", &BikeState::SinceTimerARoutine)
      .CoroutineMethod("SinceTimerBRoutine", &BikeState::SinceTimerBRoutine);
}
