/*
 * Runs manuals, ground tricks, speed and steering. Update turns stick input into manuals and
 * ground tricks, whose delayed starts and ends are coroutines paired with flags, so stopping one
 * also means clearing its flag. FixedUpdate measures the edges under the bike, then applies air
 * decay, steering (rideMode 1) or surface speed (rideMode 0). The results go into the velocity and
 * speed of BikePhysics, while BikeState carries the flags shared with other components. OnTakeOff,
 * OnLanding and EnterTrickSurface move the controller between these states.
 */
#include "bike/TrickController.h"

#include <algorithm>

#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/PlayerInput.h"
#include "bike/RiderAnimationController.h"
#include "bike/TrickAnimator.h"
#include "bike/TrickIds.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "core/PrefsBool.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Mathf;
using engine::Quaternion;
using engine::Time;
using engine::Vector3;

void TrickController::Start() {
  engine::Ref<engine::Transform> root = transform().root();
  bikeState = root->GetComponent<BikeState>();
  riderAnimation = root->GetComponent<RiderAnimationController>();
  comboScorer = root->GetComponent<ComboScorer>();
  if (auto manager = engine::GameObject::Find(texts::objects::kLevelManager)) playerInput = manager->GetComponent<PlayerInput>();
  PlayerInput& input = *playerInput;
  input.onStickPressed.AddListener(this, &TrickController::OnStickPressed);
  input.onSticksReleased.AddListener(this, &TrickController::OnSticksReleased);
  input.onLeftQuickPress.AddListener(this, &TrickController::OnLeftQuickPress);
  input.onRightQuickPress.AddListener(this, &TrickController::OnRightQuickPress);
  if (auto model = engine::GameObject::Find(texts::objects::kRiderModel)) trickEventBridge = model->GetComponent<TrickEventBridge>();
  // InitRide writes to bikePhysics, which is a reflected field and not looked up here, so it must
  // be assigned before Start.
  InitRide();
  LoadGroundTrickAbility();
}

void TrickController::LoadGroundTrickAbility() {
  // Only ever turns the flag on, so calling it again from ResetTricks picks up a newly stored
  // ability and takes none away.
  if (PrefsBool::GetBool(texts::cloudkeys::kGroundTrickAbility) || PrefsBool::GetBool(texts::cloudkeys::kUnlockAll))
    groundTricksUnlocked = true;
}

void TrickController::Update() {
  BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  // A held manual beats a ground trick, whether that is still waiting to begin or already running.
  if (state.IsManualHeld && groundTrickPending) CancelPendingGroundTrick();
  if (state.IsManualHeld && state.CurrentTrickId != 0) EndGroundTrick();
  if (!input.leftPressed && !input.rightPressed) state.StickWindowActive = false;
  // A manual whose stop is pending continues when its request returns within 0.2 s.
  if (input.manualRequested && state.IsManualHeld && manualEndPending && state.ManualType == 1) {
    manualEndPending = false;
    StopCoroutine("DelayedStopRoutine");
  }
  if (input.noseManualRequested && state.IsManualHeld && manualEndPending && state.ManualType == 2) {
    manualEndPending = false;
    StopCoroutine("DelayedStopRoutine");
  }
  StartManualIfRequested(input.manualRequested, 1, trick::kManual);
  // Comes second, so when both are requested the IsManualHeld set by type 1 refuses type 2.
  StartManualIfRequested(input.noseManualRequested, 2, trick::kNoseManual);
  // The manual needs both sticks or one of the two keys. manualEndPending stops a new routine from
  // being started on every frame of the wait.
  if (!state.IsAirborne && !(input.leftPressed && input.rightPressed) && !engine::Input::GetKey(engine::KeyCode::C) &&
      !engine::Input::GetKey(engine::KeyCode::V) && state.IsManualHeld && !manualEndPending)
    StartCoroutine("DelayedStopRoutine");
  if (state.IsObstacleCrashed && state.IsManualHeld) EndManual();
  CheckGroundTrickEnd();
}

void TrickController::StartManualIfRequested(bool requested, int type, int id) {
  BikeState& state = *bikeState;
  if (state.Velocity.y < 7.0f && !state.IsObstacleCrashed && !state.IsAirborne && requested && !state.IsManualHeld &&
      state.IsRiderReady && !state.IsTrickAnimating && state.CurrentTrickId == 0 && !groundTrickPending) {
    state.IsManualHeld = true;
    state.ManualType = type;
    comboScorer->AddTrick(id);
    // A stop still pending would end the manual that has just begun.
    if (manualEndPending) {
      manualEndPending = false;
      StopCoroutine("DelayedStopRoutine");
    }
  }
}

engine::Coroutine TrickController::DelayedStopRoutine() {
  // Raised before the wait, so Update can see the pending stop and call it off.
  manualEndPending = true;
  co_yield engine::WaitForSeconds{0.2f};
  EndManual();
}

void TrickController::EndManual() {
  manualEndPending = false;
  bikeState->IsManualHeld = false;
  bikeState->ManualType = 0;
  comboScorer->FinishManual(true);
}

void TrickController::OnLeftQuickPress() {
  const BikeState& state = *bikeState;
  // A press is refused while the other side's trick is current. Each side has its own 0.3 wait:
  // TimeSinceManualA here, TimeSinceManualB on the right.
  if (groundTrickPending || state.IsGroundTrickActive || !groundTricksUnlocked || state.IsAirborne ||
      !state.IsRiderReady || !state.AreTricksEnabled || state.IsManualHeld || !state.IsRunning || state.IsCrashed ||
      state.CurrentTrickId == trick::kRightGroundTrick || state.TimeSinceManualA < 0.3f)
    return;
  riderAnimation->StartManual();
  StopGroundTrickRoutines();
  StartGroundTrick(trick::kLeftGroundTrick);
}

void TrickController::OnRightQuickPress() {
  const BikeState& state = *bikeState;
  if (groundTrickPending || state.IsGroundTrickActive || !groundTricksUnlocked || state.IsAirborne ||
      !state.IsRiderReady || !state.AreTricksEnabled || state.IsManualHeld || !state.IsRunning || state.IsCrashed ||
      state.CurrentTrickId == trick::kLeftGroundTrick || state.TimeSinceManualB < 0.3f)
    return;
  riderAnimation->StartNoseManual();
  StopGroundTrickRoutines();
  StartGroundTrick(trick::kRightGroundTrick);
}

void TrickController::StopGroundTrickRoutines() {
  StopCoroutine("LeftTrickEndRoutine");
  StopCoroutine("RightTrickEndRoutine");
  // A stopped coroutine never reaches its own reset, and a flag left up would keep
  // CheckGroundTrickEnd from ending the next trick when its stick is released.
  leftTrickEnding = rightTrickEnding = false;
}

void TrickController::StartGroundTrick(int id) {
  if (!groundTrickPending) StartCoroutine("DelayedTrickRoutine", id);
  groundTrickPending = true;
}

engine::Coroutine TrickController::DelayedTrickRoutine(int id) {
  bikeState->IsGroundTrickActive = true;
  groundTrickPending = true;
  // Real time, so a changed time scale does not stretch the wait. A take-off during it means the
  // trick is never scored.
  co_yield engine::WaitForSecondsRealtime{0.3f};
  groundTrickPending = false;
  BikeState& state = *bikeState;
  if (state.IsAirborne) {
    state.IsGroundTrickActive = false;
    co_return;
  }
  // Both sides score the same kGroundTrick; id only records which side is steering and which
  // stick's release ends it.
  comboScorer->AddTrick(trick::kGroundTrick);
  state.IsTrickAnimating = true;
  state.CurrentTrickId = id;
}

void TrickController::CancelPendingGroundTrick() {
  if (groundTrickPending) StopCoroutine("DelayedTrickRoutine");
  bikeState->IsGroundTrickActive = false;
  groundTrickPending = false;
}

// Ends the trick at once, whichever side it is on. The end routines are stopped first, or one
// still waiting would report to the bridge a second time.
void TrickController::EndGroundTrickWith(bool onGround) {
  StopCoroutine("LeftTrickEndRoutine");
  StopCoroutine("RightTrickEndRoutine");
  CancelPendingGroundTrick();
  leftTrickEnding = rightTrickEnding = false;
  bikeState->IsGroundTrickActive = false;
  bikeState->CurrentTrickId = 0;
  trickEventBridge->OnManualEnded(onGround);
}

void TrickController::EndGroundTrick() { EndGroundTrickWith(true); }

void TrickController::DropGroundTrick() { EndGroundTrickWith(false); }

void TrickController::CheckGroundTrickEnd() {
  const BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  const int id = state.CurrentTrickId;
  if (id == 0) return;
  // Letting go leaves 0.2 s before the trick ends; the ending flag keeps Update from starting the
  // routine again meanwhile.
  if (!input.rightPressed && id == trick::kRightGroundTrick && !rightTrickEnding)
    StartCoroutine("RightTrickEndRoutine", 0.2f);
  if (!input.leftPressed && id == trick::kLeftGroundTrick && !leftTrickEnding) StartCoroutine("LeftTrickEndRoutine", 0.2f);
  if (state.IsAirborne && (id == trick::kRightGroundTrick || state.IsGroundTrickActive))
    StartCoroutine("RightTrickEndRoutine", 0.0f);
  if (state.IsAirborne && (id == trick::kLeftGroundTrick || state.IsGroundTrickActive))
    StartCoroutine("LeftTrickEndRoutine", 0.0f);
}

engine::Coroutine TrickController::LeftTrickEndRoutine(float delay) {
  CancelPendingGroundTrick();
  leftTrickEnding = true;
  bikeState->IsGroundTrickActive = false;
  bikeState->RestartTimerA();
  // CurrentTrickId stays set during the wait, so SteerStep still steers as in the trick. The
  // airborne test comes after the wait, so a bike that has left the ground meanwhile reports
  // false.
  co_yield engine::WaitForSeconds{delay};
  leftTrickEnding = false;
  bikeState->CurrentTrickId = 0;
  trickEventBridge->OnManualEnded(!bikeState->IsAirborne);
}

engine::Coroutine TrickController::RightTrickEndRoutine(float delay) {
  CancelPendingGroundTrick();
  rightTrickEnding = true;
  bikeState->IsGroundTrickActive = false;
  bikeState->RestartTimerB();
  co_yield engine::WaitForSeconds{delay};
  rightTrickEnding = false;
  bikeState->CurrentTrickId = 0;
  trickEventBridge->OnManualEnded(!bikeState->IsAirborne);
}

// Closes the landing window after 0.1 s, counted in whole frames: with frames of 0.04 s it closes
// at 0.12 s. While it is open the bike neither steers nor gains surface speed.
engine::Coroutine TrickController::TimerRoutine() {
  float elapsed = 0.0f;
  while (elapsed < 0.1f) {
    co_yield nullptr;
    elapsed += Time::deltaTime();
  }
  bikeState->StickWindowActive = false;
}

void TrickController::OnTakeOff() {
  BikeState& state = *bikeState;
  state.SurfaceDistance = 0.0f;
  // Not EndManual, because a manual cut short by a take-off is finished with false. The pending
  // stop must go too, or it would finish the manual again in the air.
  if (state.IsManualHeld) {
    state.ManualReleased = true;
    state.IsManualHeld = false;
    state.ManualType = 0;
    comboScorer->FinishManual(false);
    manualEndPending = false;
    StopCoroutine("DelayedStopRoutine");
  }
  if (state.CurrentTrickId != 0 || state.IsGroundTrickActive) DropGroundTrick();
  totalTurn = 0.0f;
}

void TrickController::OnLanding() {
  BikeState& state = *bikeState;
  state.ManualReleased = false;
  if (playerInput->leftHoldTime > 0.3f || playerInput->rightHoldTime > 0.3f) {
    state.StickWindowActive = true;
    StartCoroutine("TimerRoutine");
  }
  if (state.IsOnTrickSurface) {
    BikePhysics& physics = *bikePhysics;
    // 999 stands for no target, hence the test against 998. Otherwise velocity turns by the
    // difference: launch yaw 30 and target 90 turn it by 60 degrees.
    if (state.TargetYaw <= 998.0f)
      physics.velocity = Quaternion::Euler(0.0f, state.TargetYaw - physics.launchYaw, 0.0f) * physics.velocity;
    state.TargetYaw = 999.0f;
    state.IsOnTrickSurface = false;
  }
  InitRide();
  // Needs currentSurface, which the next grounded FixedUpdate clears while the ride is running.
  UpdateSurfaceDistance();
}

void TrickController::ResetTricks() {
  manualEndPending = false;
  StopCoroutine("DelayedStopRoutine");
  EndManual();
  LoadGroundTrickAbility();
  bikePhysics->speed = 0.0f;
  bikeState->SpeedReadout = 100.0f * bikePhysics->speed;
  rideMode = 0;
  InitRide();
  backEdgeIndex = frontEdgeIndex = 0;
  backEdgeTime = frontEdgeTime = 0.0f;
  backOnFirstProbe = frontOnFirstProbe = false;
  backEdgeRate = frontEdgeRate = 0.0f;
  edgeBalance = edgeBalanceVelocity = 0.0f;
  tiltRate = 0.0f;
  leftTurnBoost = leftTurnBoostVelocity = 0.0f;
  rightTurnBoost = rightTurnBoostVelocity = 0.0f;
  bikeState->ManualReleased = false;
  EndGroundTrick();
}

void TrickController::FixedUpdate() {
  // Runs before the IsRunning test, so the edge state is updated even while the ride is stopped,
  // and before steering, which reads tiltRate.
  UpdateEdgeBalance();
  BikeState& state = *bikeState;
  BikePhysics& physics = *bikePhysics;
  if (!state.IsRunning) return;
  stepStartSpeed = physics.speed;
  if (!state.IsAirborne) currentSurface = {};
  if (state.IsAirborne) {
    AirSpeedDecay();
  } else if (Mathf::Abs(playerInput->lean) < 0.5f) {
    // With less than half lean the speed fades on each step: after ten steps about 0.66 of it is
    // left.
    physics.speed *= 0.96f;
  }
  state.SpeedReadout = physics.speed * 100.0f;
  if (!state.IsAirborne && rideMode == 1) SteerStep();
  else if (!state.IsAirborne && rideMode == 0) SurfaceSpeedStep();
  state.SpeedChange = physics.speed - stepStartSpeed;
}

void TrickController::AirSpeedDecay() {
  BikeState& state = *bikeState;
  BikePhysics& physics = *bikePhysics;
  const PlayerInput& input = *playerInput;
  UpdateSurfaceDistance();
  if (state.IsOnTrickSurface) physics.speed *= 0.99f;
  if (state.SurfaceStartPoint != Vector3::zero()) {
    const engine::Transform& bike = physics.transform();
    const float sx = bike.InverseTransformPoint(state.SurfaceStartPoint).x;
    const float ex = bike.InverseTransformPoint(state.SurfaceEndPoint).x;
    const float speed = physics.speed;
    if ((sx > -6.0f && ex > 2.0f && speed < 0.0f) || (sx < -2.0f && ex < 6.0f && speed > 0.0f)) {
      // The nearer the end, the stronger the braking: sx at -4.2 gives a factor of 0.02 + 0.977 =
      // 0.997 per step, sx at -1 gives 0.982. The clamp below keeps a more distant end from
      // speeding the bike up.
      const float g = sx > -6.0f ? sx / -210.0f : (ex < 6.0f ? ex / 210.0f : 0.0f);
      const float k = input.holdingStill ? 0.965f : 0.977f;
      physics.speed *= Mathf::Clamp(g + k, 0.0f, 1.0f);
    }
  }
  if (input.holdingStill) {
    const float vy = state.Velocity.y;
    const float d = vy > 0.0f ? 400.0f : 200.0f;
    const float c = Mathf::Clamp(vy - 3.0f, -10.0f, 10.0f) / d;
    // Falling brakes harder than rising. At speed 0.1, vy 7 gives c = 0.01 and removes 0.0015; vy
    // -7 gives c = -0.05 and 0.0075, cut to 0.0025. From vy 13 upwards c is 0.025 and nothing is
    // removed.
    float b = Mathf::Clamp((1.0f - (c + 0.975f)) * physics.speed, -0.0025f, 0.0025f);
    if (state.IsSpinning) b *= 0.5f;
    physics.speed -= b / Time::timeScale();
  } else {
    physics.speed *= 0.9985f;
  }
}

void TrickController::UpdateTurnBoosts() {
  for (auto [boost, velocity] : {std::pair<float*, float*>{&leftTurnBoost, &leftTurnBoostVelocity},
                                 std::pair<float*, float*>{&rightTurnBoost, &rightTurnBoostVelocity}}) {
    // A boost that has fallen to 0.1 drops to 0 and stays there whatever the target, until it is
    // set anew.
    if (*boost > 0.1f) *boost = MathUtils::SmoothDamp(*boost, turnBoostTarget, *velocity, 1.0f);
    else *boost = 0.0f;
  }
}

void TrickController::SteerStep() {
  const BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  BikePhysics& physics = *bikePhysics;
  float a = Mathf::Abs(physics.transform().localEulerAngles().z);
  // Folds 0 to 360 into a tilt of 0 to 180, so 350 counts as 10; scaled that is 8, or 8.8 during a
  // ground trick.
  if (a > 180.0f) a = 360.0f - a;
  a *= 0.8f;
  if (state.CurrentTrickId != 0) a *= 1.1f;
  // The edge tilt loses influence as the bike leans: at a = 8 k is 0.73, and from 30 on tiltRate
  // becomes 0.
  const float k = Mathf::Clamp(1.0f - a / 30.0f, 0.0f, 1.0f);
  float e = input.lean;
  // A ground trick replaces the player's lean: full strength to its own side, eased to 0.3 while
  // the opposite stick is pressed.
  if (state.CurrentTrickId == trick::kLeftGroundTrick) e = input.rightPressed ? -0.3f : -1.0f;
  else if (state.CurrentTrickId == trick::kRightGroundTrick) e = input.leftPressed ? 0.3f : 1.0f;
  float h = 0.0f;
  if (state.CurrentTrickId != 0) h = e < 0.0f ? leftTurnBoost : (e > 0.0f ? rightTurnBoost : 0.0f);
  UpdateTurnBoosts();
  tiltRate *= k;
  const float w = Mathf::Clamp(e + tiltRate, -1.4f, 1.4f);
  const float turn = w * Time::deltaTime() * (a + turnRate + h);
  // Counted even while the landing window blocks the turn; SurfaceRotateRoutine uses the sum.
  totalTurn += turn;
  if (state.StickWindowActive) return;
  physics.velocity = Quaternion::Euler(0.0f, turn, 0.0f) * physics.velocity;
}

void TrickController::SurfaceSpeedStep() {
  BikeState& state = *bikeState;
  if (state.IsObstacleCrashed) return;
  BikePhysics& physics = *bikePhysics;
  float g = state.StickWindowActive ? 0.0f
                                    : speedCurve.Evaluate(playerInput->smoothLean) * Time::fixedDeltaTime() * speedGain * 0.1f;
  // Pushing against the current motion works 1.5 times as strongly, so braking is quicker than
  // gaining speed.
  if ((g < 0.0f) != (physics.speed < 0.0f)) g *= 1.5f;
  physics.speed = Mathf::Clamp(physics.speed + g, -maxSpeed, maxSpeed);
  state.SpeedReadout = physics.speed * 100.0f;
}

// Tracks how far one side's row of downward rays misses the trick surface. index is the probe
// where the miss was last recorded; each call tests it and the next one, so it moves by one step
// at most. sign picks the side, and rate tells how fast the miss advances, or 0 when there is
// nothing to measure.
void TrickController::EdgeScan(float sign, int& index, float& time, bool& onFirstProbe, float& rate) {
  const engine::Transform& bike = bikePhysics->transform();
  const Vector3 position = bike.position();
  const Vector3 right = bike.right();
  const Vector3 up = bike.up();
  const Vector3 forward = bike.forward();
  rate = 0.0f;
  const int s = index;
  const int end = std::min(s + 2, 6);
  bool miss = false;
  for (int i = s; i < end; ++i) {
    const Vector3 origin = position + right * (sign * kProbeOffsets[static_cast<std::size_t>(i)]) + up + forward;
    engine::RaycastHit hit;
    const bool onSurface = engine::Physics::Raycast(origin, -up, hit, 2.0f, edgeMask) &&
                           HitLayer(hit) == texts::layers::kTrickSurface;
    if (onSurface) {
      if (i == 0) onFirstProbe = true;
    } else {
      if (!(i == index && !onFirstProbe)) {
        const float dt = Time::timeSinceLevelLoad() - time;
        // The first miss after probe 0 was on the surface only starts the clock. A later one 0.1 s
        // after the last change gives a rate of 3, or -3 on the back side; gaps up to 0.05 s give
        // none.
        if (!onFirstProbe && i != index && dt > 0.05f) rate = sign * 0.3f / dt;
        time = Time::timeSinceLevelLoad();
        index = i;
        onFirstProbe = false;
      }
      miss = true;
    }
    // Every tested probe hit, so the edge has moved back by one. At index 5 there is just one
    // probe to test, which the second case covers.
    if (!miss && s != 0 && (i == s + 1 || (i == 5 && end - s == 1))) index = std::clamp(index - 1, 0, 6);
  }
}

void TrickController::UpdateEdgeBalance() {
  const BikeState& state = *bikeState;
  BikePhysics& physics = *bikePhysics;
  // In the air or when rising fast the scans are skipped, and balance and tilt fade out over
  // several steps.
  if (state.IsAirborne || physics.velocity.y > 5.0f) {
    backEdgeIndex = frontEdgeIndex = 0;
    edgeBalance = MathUtils::SmoothDamp(edgeBalance, 0.0f, edgeBalanceVelocity, 0.1f);
    tiltRate *= 0.5f;
    return;
  }
  // Saved before the scans, which change the indices through their references; the test below uses
  // the values from before this step.
  const int backStart = backEdgeIndex;
  const int frontStart = frontEdgeIndex;
  EdgeScan(-1.0f, backEdgeIndex, backEdgeTime, backOnFirstProbe, backEdgeRate);
  EdgeScan(1.0f, frontEdgeIndex, frontEdgeTime, frontOnFirstProbe, frontEdgeRate);
  float t = 0.0f;
  if (state.IsAirborne || (backStart >= 4 && frontStart >= 4)) {
    edgeBalance = 0.0f;
    edgeBalanceVelocity = 0.0f;
  } else {
    const float b = backEdgeRate;
    const float f = frontEdgeRate;
    // The back side gives negative rates and the front positive ones. One alone is taken over
    // directly, none lets the balance fade, and two pull it towards their average.
    if (IsNearZero(b) && !IsNearZero(f)) {
      edgeBalance = f;
      edgeBalanceVelocity = 0.0f;
    } else if (IsNearZero(b) && IsNearZero(f)) {
      edgeBalance = MathUtils::SmoothDamp(edgeBalance, 0.0f, edgeBalanceVelocity, 0.1f);
    } else if (IsNearZero(f)) {
      edgeBalance = b;
      edgeBalanceVelocity = 0.0f;
    } else {
      edgeBalance = MathUtils::SmoothDamp(edgeBalance, (b + f) * 0.5f, edgeBalanceVelocity, 0.05f);
      edgeBalanceVelocity = 0.0f;
    }
    // The tilt opposes the balance: 3 gives -0.6, clamped to -0.5 and halved to -0.25, the largest
    // size before the factors below.
    t = Mathf::Clamp(edgeBalance / -5.0f, -0.5f, 0.5f) * 0.5f;
  }
  // The tilt counts only when the side the balance points to has an index at least as high as the
  // other side's.
  tiltRate = ((backEdgeIndex >= frontEdgeIndex && edgeBalance < 0.0f) ||
              (frontEdgeIndex >= backEdgeIndex && edgeBalance > 0.0f))
                 ? t
                 : 0.0f;
  if (physics.transform().forward().y > 0.2f) tiltRate *= 0.25f;
  if (state.IsObstacleCrashed) tiltRate *= 3.0f;
}

void TrickController::OnStickPressed() {
  if (!bikeState->IsAirborne) StartCoroutine("SurfaceRotateRoutine");
}

void TrickController::OnSticksReleased() {
  StopCoroutine("SurfaceRotateRoutine");
  if (!bikeState->IsAirborne) totalTurn = 0.0f;
}

engine::Coroutine TrickController::SurfaceRotateRoutine() {
  // Computed once, so each frame turns by the same angle against the turn built up so far: with a
  // totalTurn of 35 and a frame of 0.02 s that is -0.2 degrees per frame, for 0.3 s.
  const float rate =
      -20.0f * Mathf::Sign(totalTurn) * Time::deltaTime() * Mathf::Clamp(Mathf::Abs(totalTurn), 0.0f, 100.0f) / 70.0f;
  if (bikeState->IsAirborne) co_return;
  float elapsed = 0.0f;
  for (;;) {
    co_yield nullptr;
    if (bikeState->IsAirborne) co_return;
    elapsed += Time::deltaTime();
    bikePhysics->velocity = Quaternion::Euler(0.0f, rate, 0.0f) * bikePhysics->velocity;
    if (elapsed >= 0.3f) co_return;
  }
}

void TrickController::EnterTrickSurface(int mode, engine::Ref<engine::Transform> surface, Vector3 velocity, float factor) {
  BikePhysics& physics = *bikePhysics;
  engine::Transform& bike = physics.transform();
  currentSurface = surface;
  // Renewed on each mode 0 call, even without a mode change, since SurfaceDistance is measured
  // from here.
  if (mode == 0) surfaceStartLocal = surface->InverseTransformPoint(bike.position());
  if (mode == rideMode) {
    if (mode == 0) {
      physics.set_heading(surface->eulerAngles().y);
      physics.velocity = velocity;
    }
    return;
  }
  rideMode = mode;
  if (mode == 0) {
    bikeState->RideMode = 0;
    // Read before velocity is replaced below: its part along the surface's x axis becomes speed.
    // With v.x 5, factor 1 and a step of 0.02 s, speed grows by 0.1.
    const Vector3 v = surface->InverseTransformDirection(physics.velocity);
    const float yaw = surface->eulerAngles().y;
    physics.set_heading(yaw);
    physics.lockYaw = true;
    const Vector3 e = bike.eulerAngles();
    bike.set_eulerAngles(Vector3(e.x, yaw, e.z));
    physics.velocity = velocity;
    physics.speed += v.x * factor * Time::fixedDeltaTime();
    bikeState->SpeedReadout = physics.speed * 100.0f;
  } else if (mode == 1) {
    bikeState->RideMode = 1;
    physics.lockYaw = false;
  }
}

void TrickController::LaunchFrom(engine::Ref<engine::Transform> ramp, bool, float yaw, float turnTime, float moveFactor,
                                 float moveDistance) {
  bikePhysics->Launch(ramp, false, yaw, turnTime, moveFactor, moveDistance);
}

void TrickController::InitRide() {
  // rideMode and the copy in BikeState have to change together.
  rideMode = 1;
  bikeState->RideMode = 1;
  bikePhysics->lockYaw = false;
}

void TrickController::UpdateSurfaceDistance() {
  if (!currentSurface) return;
  const float x = currentSurface->InverseTransformPoint(bikePhysics->transform().position()).x;
  // A start x of 2 and a current x of 8 give 6 / 1.5 = 4. Without a surface the last distance
  // stays.
  bikeState->SurfaceDistance = Mathf::Abs(x - surfaceStartLocal.x) / 1.5f;
}

// Locks the bike's yaw and turns its whole motion, the step's own included, by the given angle.
// The lock stays until InitRide or a switch to mode 1 lifts it.
void TrickController::SetHeading(float yaw) {
  BikePhysics& physics = *bikePhysics;
  const Vector3 v = physics.velocity + physics.stepMotion;
  physics.set_heading(yaw);
  physics.lockYaw = true;
  const Vector3 rotated = Quaternion::Euler(0.0f, yaw, 0.0f) * v;
  physics.velocity = rotated;
  physics.speed -= rotated.x * Time::deltaTime();
}

bool TrickController::IsNearZero(float x) { return -0.002f < x && x < 0.002f; }

int TrickController::HitLayer(const engine::RaycastHit& hit) {
  // 999 is no valid layer number, so a hit without a collider matches no layer.
  if (!hit.collider) return 999;
  return hit.collider->gameObject()->layer();
}

Vector3 TrickController::ToLocalDirection(Vector3 v, const engine::Transform& t) { return t.InverseTransformDirection(v); }

// Coroutines are started and stopped by the names registered here, so they must match the strings
// used above.
void TrickController::Reflect(engine::TypeBuilder<TrickController>& type) {
  type.Field("speedGain", &TrickController::speedGain)
      .Field("maxSpeed", &TrickController::maxSpeed)
      .Field("turnRate", &TrickController::turnRate)
      .Field("bikePhysics", &TrickController::bikePhysics)
      .Field("speedCurve", &TrickController::speedCurve)
      .Field("edgeMask", &TrickController::edgeMask)
      .Field("leftTurnBoost", &TrickController::leftTurnBoost)
      .Field("rightTurnBoost", &TrickController::rightTurnBoost)
      .Field("turnBoostTarget", &TrickController::turnBoostTarget)
      .Method("ResetTricks", &TrickController::ResetTricks)
      .Method("OnLeftQuickPress", &TrickController::OnLeftQuickPress)
      .Method("OnRightQuickPress", &TrickController::OnRightQuickPress)
      .Method("OnStickPressed", &TrickController::OnStickPressed)
      .Method("OnSticksReleased", &TrickController::OnSticksReleased)
      .Method("OnTakeOff", &TrickController::OnTakeOff)
      .Method("OnLanding", &TrickController::OnLanding)
      .Method("SetHeading", &TrickController::SetHeading)
      .CoroutineMethod("DelayedStopRoutine", &TrickController::DelayedStopRoutine)
      .CoroutineMethod("DelayedTrickRoutine", &TrickController::DelayedTrickRoutine)
      .CoroutineMethod("LeftTrickEndRoutine", &TrickController::LeftTrickEndRoutine)
      .CoroutineMethod("RightTrickEndRoutine", &TrickController::RightTrickEndRoutine)
      .CoroutineMethod("TimerRoutine", &TrickController::TimerRoutine)
      .CoroutineMethod("SurfaceRotateRoutine", &TrickController::SurfaceRotateRoutine);
}
