/*
 * Declares the component behind the rider's ground tricks and surface riding. Its state falls into
 * groups: the surface being ridden, the balance over a ledge, the left and right turn boosts, and
 * the flags of the two ground tricks. Work that spans time is declared as coroutines, next to
 * plain methods for single events and steps. When a take-off matches, both kinds of take-off
 * volume call EnterTrickSurface; TrickSurface then calls LaunchFrom as well, in that order, while
 * TrickZone stops after the first.
 */
#pragma once
#include <array>

#include "engine/AnimationCurve.h"
#include "engine/Coroutine.h"
#include "engine/LayerMask.h"
#include "engine/Math.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class BikePhysics;
class BikeState;
class ComboScorer;
class PlayerInput;
class RiderAnimationController;
class TrickEventBridge;

// Everything the rider does with the sticks on the ground: manuals, the two quick-press ground
// tricks and the riding control (steering, surface speed, speed decay, ledge tipping, surface entry).
class TrickController : public engine::MonoBehaviour {
public:
  float speedGain = 0.0f;
  float maxSpeed = 0.0f;
  float stepStartSpeed = 0.0f;
  float turnRate = 0.0f;
  engine::Ref<BikePhysics> bikePhysics;
  int rideMode = 0;
  engine::Ref<BikeState> bikeState;
  engine::Ref<PlayerInput> playerInput;
  engine::Ref<RiderAnimationController> riderAnimation;
  engine::Ref<ComboScorer> comboScorer;
  engine::Ref<TrickEventBridge> trickEventBridge;
  engine::AnimationCurve speedCurve;
  engine::Ref<engine::Transform> currentSurface;
  engine::Vector3 surfaceStartLocal = engine::Vector3::zero();
  float totalTurn = 0.0f;
  engine::LayerMask edgeMask;
  float tiltRate = 0.0f;
  // Each end of the bike has its own time, index, first-probe flag and rate. They match the
  // reference parameters of EdgeScan, so one scan function can serve both ends without mixing
  // their results.
  float backEdgeTime = 0.0f;
  float frontEdgeTime = 0.0f;
  int backEdgeIndex = 0;
  int frontEdgeIndex = 0;
  bool backOnFirstProbe = false;
  bool frontOnFirstProbe = false;
  float backEdgeRate = 0.0f;
  float frontEdgeRate = 0.0f;
  float edgeBalance = 0.0f;
  float edgeBalanceVelocity = 0.0f;
  float leftTurnBoost = 0.0f;
  float leftTurnBoostVelocity = 0.0f;
  float rightTurnBoost = 0.0f;
  float rightTurnBoostVelocity = 0.0f;
  float turnBoostTarget = 2.0f;
  bool manualEndPending = false;
  bool groundTricksUnlocked = false;
  bool rightTrickEnding = false;
  bool leftTrickEnding = false;
  bool groundTrickPending = false;

  // Distances along the travel axis at which the ledge probes start (back ones with a minus sign).
  static constexpr std::array<float, 6> kProbeOffsets = {0.2f, 0.45f, 0.7f, 0.95f, 1.2f, 1.45f};

  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  virtual void ResetTricks();
  void OnLeftQuickPress();
  void OnRightQuickPress();
  void OnStickPressed();
  void OnSticksReleased();
  void OnTakeOff();
  void OnLanding();
  // The velocity is in world space: the volumes pass their recorded one, turned to the way the
  // volume faces now. They use mode 0, with a factor of 0.5 from TrickSurface and 0.75 or 0.9 from
  // TrickZone.
  void EnterTrickSurface(int mode, engine::Ref<engine::Transform> surface, engine::Vector3 velocity, float factor);
  // TrickSurface passes the z over x slope between its two markers as moveFactor, and the bike's
  // sideways offset from the recorded start as moveDistance. If a marker is missing, they are 1
  // and 0.
  void LaunchFrom(engine::Ref<engine::Transform> ramp, bool flag, float yaw, float turnTime, float moveFactor,
                  float moveDistance);
  void StartGroundTrick(int id);
  void CancelPendingGroundTrick();
  void EndManual();
  void EndGroundTrick();
  void DropGroundTrick();
  void CheckGroundTrickEnd();
  void InitRide();
  void UpdateSurfaceDistance();
  void SetHeading(float yaw);
  void UpdateEdgeBalance();
  void SteerStep();
  void SurfaceSpeedStep();
  static bool IsNearZero(float x);
  static int HitLayer(const engine::RaycastHit& hit);
  static engine::Vector3 ToLocalDirection(engine::Vector3 v, const engine::Transform& t);

  engine::Coroutine DelayedStopRoutine();
  engine::Coroutine DelayedTrickRoutine(int id);
  engine::Coroutine LeftTrickEndRoutine(float delay);
  engine::Coroutine RightTrickEndRoutine(float delay);
  engine::Coroutine TimerRoutine();
  engine::Coroutine SurfaceRotateRoutine();

  static void Reflect(engine::TypeBuilder<TrickController>& type);

private:
  void StartManualIfRequested(bool requested, int type, int id);
  void UpdateTurnBoosts();
  void AirSpeedDecay();
  void StopGroundTrickRoutines();
  void LoadGroundTrickAbility();
  // One end scan of the ledge probes; sign -1 for the back of the bike, +1 for the front.
  void EdgeScan(float sign, int& index, float& time, bool& onFirstProbe, float& rate);
  void EndGroundTrickWith(bool onGround);
};
