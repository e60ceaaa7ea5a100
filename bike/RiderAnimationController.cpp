/*
 * Drives the rider's animator parameters and a few bones from BikeState and PlayerInput. Update
 * first handles a crash or a bike that is not running, then the manual poses, then an air or
 * ground branch, and last the body height. The smoothed values are members paired with a velocity
 * and shared between branches, so each branch goes on from where the last one left off. In the air
 * the spin methods work while IsSpinning is set and the air and rail poses while it is not, so
 * they do not compete for rotationPose. ResetAnimator brings parameters, bones and smoothing back
 * for a new run.
 */
#include "bike/RiderAnimationController.h"

#include <cmath>

#include "bike/BikeState.h"
#include "bike/PlayerInput.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"

using engine::Mathf;
using engine::Time;
using engine::Vector3;
namespace rider = texts::rider;

void RiderAnimationController::Start() {
  bikeState = GetComponent<BikeState>();
  if (auto manager = engine::GameObject::Find(texts::objects::kLevelManager)) playerInput = manager->GetComponent<PlayerInput>();
}

void RiderAnimationController::Update() {
  BikeState& state = *bikeState;
  engine::Animator& animator = *riderAnimator;
  AutoResume();

  // Done before the crash and running checks, so the wheels turn in those states too. Speed 5 in a
  // 0.02 s frame gives 5 * 100 * 0.02 = 10 degrees.
  const float increment = state.Velocity.magnitude() * 100.0f * Time::deltaTime();
  wheelAngle += increment;
  if (wheelTransformX) wheelTransformX->Rotate(Vector3(increment, 0.0f, 0.0f), engine::Space::Self);
  if (wheelTransformZ) wheelTransformZ->Rotate(Vector3(0.0f, 0.0f, increment), engine::Space::Self);

  // The manual flags may stay only during a ground trick on the ground, so take-off or the end of
  // the trick clears them.
  if (!(state.IsGroundTrickActive && !state.IsAirborne) &&
      (animator.GetBool(rider::kManual) || animator.GetBool(rider::kNoseManual)))
    ClearManualFlags();

  // The animator is switched off once, on the first crashed frame. The early return skips the
  // poses, and only the lean goes on.
  if (state.IsCrashed) {
    if (state.IsRiderAnimatorOn) DisableAnimator();
    UpdateGroundLean();
    return;
  }
  if (!state.IsRiderAnimatorOn) EnableAnimator();
  if (!state.IsRunning) return;

  // obstacleHit stays set, so the trigger is set again each running frame until ResetAnimator
  // clears it.
  if (obstacleHit) animator.SetTrigger(rider::kObstacleHit);
  // The manual wins when both poses are wanted. A landing trigger stays pending until it is used,
  // so it is dropped here before it can break into the pose.
  if (WantsManualPose()) {
    animator.SetBool(rider::kManualPose, true);
    animator.SetBool(rider::kNoseManualPose, false);
    animator.ResetTrigger(rider::kLanding);
  } else if (WantsNoseManualPose()) {
    animator.SetBool(rider::kNoseManualPose, true);
    animator.SetBool(rider::kManualPose, false);
    animator.ResetTrigger(rider::kLanding);
  } else {
    animator.SetBool(rider::kManualPose, false);
    animator.SetBool(rider::kNoseManualPose, false);
  }
  UpdateManualPoses();

  if (state.IsAirborne) {
    UpdateRotationRate();
    UpdateRotationPose();
    UpdateAirIdle();
    if (!state.IsOnTrickSurface) UpdateAirPose();
    else UpdateRailPose();
  } else {
    SettleRate();
    SettlePose();
    UpdateGroundLean();
  }
  DecayBlend();
  // Comes after UpdateAirPose, which therefore works with last frame's weight, while the body
  // height below gets the new one.
  if (state.IsAirborne) UpdateAirPoseWeight();
  UpdateBodyHeight();
  animator.SetBool(rider::kAirborne, state.IsAirborne);
}

// Undoes Freeze while the bike is not running and GameState is 2. Freeze sets the speed to 0 and
// Resume to 1, so below 0.9 means frozen.
void RiderAnimationController::AutoResume() {
  auto game = GameManager::Instance();
  if (!bikeState->IsRunning && game && game->GameState == 2 && riderAnimator->speed < 0.9f) Resume();
}

// Clears one flag per call; if both are set, the next Update takes the other.
void RiderAnimationController::ClearManualFlags() {
  engine::Animator& animator = *riderAnimator;
  if (animator.GetBool(rider::kNoseManual)) animator.SetBool(rider::kNoseManual, false);
  else if (animator.GetBool(rider::kManual)) animator.SetBool(rider::kManual, false);
}

// The flag has to change together with the component, because Update looks at the flag to decide
// whether to switch.
void RiderAnimationController::EnableAnimator() {
  bikeState->IsRiderAnimatorOn = true;
  riderAnimator->set_enabled(true);
}

void RiderAnimationController::DisableAnimator() {
  bikeState->IsRiderAnimatorOn = false;
  riderAnimator->set_enabled(false);
}

// A request on the ground is enough, so the pose can start before IsManualHeld is set.
bool RiderAnimationController::WantsManualPose() const {
  const BikeState& state = *bikeState;
  return !state.IsGroundTrickActive && !state.IsObstacleCrashed &&
         ((state.IsManualHeld && state.ManualType == 1) || (playerInput->manualRequested && state.IsGrounded));
}

bool RiderAnimationController::WantsNoseManualPose() const {
  const BikeState& state = *bikeState;
  return !state.IsGroundTrickActive && !state.IsObstacleCrashed &&
         ((state.IsManualHeld && state.ManualType == 2) || (playerInput->noseManualRequested && state.IsGrounded));
}

void RiderAnimationController::UpdateManualPoses() {
  UpdateManualPose(false, *manualBone, manualPoseActive, manualAngle, manualAngleVelocity);
  UpdateManualPose(true, *noseManualBone, noseManualPoseActive, noseManualAngle, noseManualAngleVelocity);
}

// Takes one pose through three steps: the first wanted frame takes over the bone, later ones steer
// it, and the first unwanted frame hands it to a tween back to zero. The state comes in by
// reference so that both poses share this code.
void RiderAnimationController::UpdateManualPose(bool nose, engine::Transform& bone, bool& active, float& angle,
                                                float& velocity) {
  const bool wanted = nose ? WantsNoseManualPose() : WantsManualPose();
  const float vy = bikeState->Velocity.y;
  if (wanted && active) {
    // A higher vy brings the bone nearer to level. At vy = 0.2 the nose target is 45 - 20 = 25 and
    // the manual target 10 - 26 = -16. The clamps keep them within 19 to 40 and -21 to -3.
    const float target = nose ? 45.0f - Mathf::Clamp(vy * 100.0f, 5.0f, 26.0f) : Mathf::Clamp(vy * 50.0f, 5.0f, 23.0f) - 26.0f;
    angle = MathUtils::SmoothDamp(angle, target, velocity, 0.5f);
    bone.set_localEulerAngles(Vector3(angle, 0.0f, 0.0f));
  } else if (wanted) {
    active = true;
    // Stays set through the return tween and is cleared by its completion callback.
    bikeState->IsLandingBlocked = true;
    // A return tween still running would write to the same bone as the steering above.
    engine::tween::DOKill(bone, false);
    angle = velocity = 0.0f;
  } else if (active) {
    active = false;
    engine::tween::DOKill(bone, false);
    angle = velocity = 0.0f;
    const float seconds = bikeState->IsAirborne ? 0.4f : 0.2f;
    engine::tween::DOLocalRotate(bone, Vector3::zero(), seconds, engine::tween::RotateMode::Fast)
        .SetEase(engine::tween::Ease::InSine)
        .OnComplete(this, &RiderAnimationController::OnManualPoseReleased);
  }
}

// The return tween of one pose can end after the other pose has begun, so both are checked before
// landing is allowed again.
void RiderAnimationController::OnManualPoseReleased() {
  if (!WantsManualPose() && !WantsNoseManualPose()) bikeState->IsLandingBlocked = false;
}

void RiderAnimationController::StartRiding() { riderAnimator->SetBool(rider::kRiding, true); }
void RiderAnimationController::StartManual() { riderAnimator->SetBool(rider::kManual, true); }
void RiderAnimationController::StartNoseManual() { riderAnimator->SetBool(rider::kNoseManual, true); }
void RiderAnimationController::OnObstacleCrash() { obstacleHit = true; }
void RiderAnimationController::Freeze() { riderAnimator->speed = 0.0f; }
void RiderAnimationController::Resume() { riderAnimator->speed = 1.0f; }

void RiderAnimationController::PlayLanding() { StartCoroutine("LandingVariantRoutine"); }

// The yield lets a LandingVariant written later in the calling frame still count. Variants 1 to 4
// are sent as 0 to 3, and any other value leaves the integer as it was. The variant then returns
// to 2, so a landing that sets none sends 1.
engine::Coroutine RiderAnimationController::LandingVariantRoutine() {
  co_yield nullptr;
  engine::Animator& animator = *riderAnimator;
  animator.SetTrigger(rider::kLanding);
  const int variant = bikeState->LandingVariant;
  if (variant >= 1 && variant <= 4) animator.SetInteger(rider::kLandingVariant, variant - 1);
  bikeState->LandingVariant = 2;
}

// Velocities are cleared with their values, or the next SmoothDamp would carry on with the old
// movement. The animator parameters are not written here.
void RiderAnimationController::ClearPoseSmoothing() {
  rotationPose = rotationPoseVelocity = 0.0f;
  rotationRate = rotationRateVelocity = 0.0f;
  blendA = blendAVelocity = 0.0f;
  blendB = blendBVelocity = 0.0f;
  lean = leanVelocity = 0.0f;
}

// Also ends a grab, which otherwise stays latched even after the stick is let go. The value 99
// lies outside the 0 to 3 sent by LandingVariantRoutine.
void RiderAnimationController::ResetAirPose() {
  ClearPoseSmoothing();
  engine::tween::DOLocalRotate(*leanBone, Vector3::zero(), 0.4f, engine::tween::RotateMode::Fast);
  riderAnimator->SetInteger(rider::kLandingVariant, 99);
  grabTime = 0.0f;
  grabLatched = false;
}

void RiderAnimationController::FireCueTrigger() {
  if (!bikeState->IsTrickUnfinished) riderAnimator->SetTrigger(rider::kCue);
}

// Waits in real time, so the time scale does not stretch or stop the 0.4 s.
engine::Coroutine RiderAnimationController::DelayedFlagRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.4f};
  bikeState->IsTrickAnimating = true;
}

void RiderAnimationController::ResetAnimator() {
  // A delayed trick flag left running would outlive the reset and block tricks for the new run.
  StopCoroutine("DelayedFlagRoutine");
  engine::Animator& animator = *riderAnimator;
  animator.SetBool(rider::kRiding, false);
  animator.SetBool(rider::kSpare1, false);
  // A trigger stays set until a transition uses it, so one left from the old run could fire in the
  // new one.
  animator.ResetTrigger(rider::kObstacleHit);
  animator.SetBool(rider::kAirborne, false);
  animator.SetFloat(rider::kBodyHeight, 0.0f);
  animator.SetFloat(rider::kRotationPose, 0.0f);
  animator.SetFloat(rider::kRotationRate, 0.0f);
  animator.SetFloat(rider::kBlendB, 0.0f);
  animator.SetFloat(rider::kBlendA, 0.0f);
  animator.SetInteger(rider::kTrickIndex, 0);
  animator.SetBool(rider::kSpare2, false);
  animator.SetBool(rider::kTrickTrigger, false);
  animator.SetFloat(rider::kTrickSpeed, 0.0f);
  animator.ResetTrigger(rider::kCue);
  animator.ResetTrigger(rider::kLanding);
  // The middle of the range: sway is sent as (idleSway + 1) * 0.5, so this stands for no sway.
  animator.SetFloat(rider::kSway, 0.5f);
  animator.SetInteger(rider::kLandingVariant, 99);
  animator.SetBool(rider::kNoseManual, false);
  animator.SetBool(rider::kManual, false);
  animator.SetBool(rider::kIdle, true);
  animator.SetBool(rider::kManualPose, false);
  animator.SetBool(rider::kNoseManualPose, false);
  // Jumps to the start of the idle state at once instead of waiting for a transition.
  animator.Play(rider::kIdleState, 0, 0.0f);
  leanBone->set_localEulerAngles(Vector3::zero());
  manualBone->set_localEulerAngles(Vector3::zero());
  engine::tween::DOKill(*manualBone, false);
  noseManualBone->set_localEulerAngles(Vector3::zero());
  engine::tween::DOKill(*noseManualBone, false);
  // The killed tweens never reach OnManualPoseReleased, so the block is lifted here.
  bikeState->IsLandingBlocked = false;
  manualPoseActive = noseManualPoseActive = false;
  wheelAngle = 0.0f;
  obstacleHit = false;
  ClearPoseSmoothing();
}

bool RiderAnimationController::EitherStickPressed() const { return playerInput->leftPressed || playerInput->rightPressed; }

// Also runs in a crash with the animator off, where it still turns the lean bone but skips the
// animator write.
void RiderAnimationController::UpdateGroundLean() {
  const BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  if (state.StickWindowActive) return;
  const float v = state.Velocity.magnitude();
  // Speed 10 gives 0.5 and 20 or more gives 1. Below 4 it stays at 0.2, so steering still shows at
  // a standstill.
  const float speedFactor = Mathf::Clamp(v / 20.0f, 0.2f, 1.0f);
  float steerInput = input.smoothLean;
  if (state.CurrentTrickId == 7) steerInput = -1.0f;
  else if (state.CurrentTrickId == 3) steerInput = 1.0f;
  float steer = steerCurve.Evaluate(Mathf::Abs(steerInput)) * Mathf::Sign(steerInput);
  // Adds a whole unit past 1.1. PlayerInput's lean passes that after a hold of 0.8 s, so a long
  // hold steers much harder.
  if (Mathf::Abs(steerInput) > 1.1f) steer += Mathf::Sign(steerInput);
  const float steerTarget = state.IsObstacleCrashed ? 0.0f : speedFactor * 0.5f * steer;
  const bool pressed = EitherStickPressed();
  const float leanTime = pressed ? 0.5f : 0.3f;
  const float swayTime = pressed ? 0.3f : 0.2f;
  float noise = 0.0f;
  if (!state.IsManualHeld) {
    // Noise centred on zero gives a sway of up to about 0.25, or half that with a stick pressed.
    // The clamp below fades it out as the speed drops from 30 to 0.
    noise = pressed ? (Mathf::PerlinNoise(v / 30.0f + Time::time() * 0.5f, 0.0f) - 0.5f) * 0.25f
                    : (Mathf::PerlinNoise(v / 30.0f + Time::time(), 0.0f) - 0.5f) * 0.5f;
    noise *= Mathf::Clamp(v / 30.0f, 0.0f, 1.0f);
  }
  lean = MathUtils::SmoothDamp(lean, input.lean, leanVelocity, leanTime);
  idleSway = MathUtils::SmoothDamp(idleSway, steerTarget + noise, idleSwayVelocity, swayTime);
  if (state.IsRiderAnimatorOn) riderAnimator->SetFloat(rider::kSway, (idleSway + 1.0f) * 0.5f);
  // A lean of 1 turns the bone by -40 degrees, the longest hold of 1.2 by -48.
  leanBone->set_localEulerAngles(Vector3(0.0f, 0.0f, lean * -40.0f));
}

// Shares idleSway with the ground lean, so the sway does not jump on take-off. The noise reaches
// about a sixth each way, and a tenth of that once finished.
void RiderAnimationController::UpdateAirIdle() {
  const BikeState& state = *bikeState;
  float noise = (Mathf::PerlinNoise(state.Velocity.magnitude() / 30.0f + Time::time() * 0.5f, 0.0f) - 0.5f) / 3.0f;
  if (state.IsFinished) noise *= 0.1f;
  idleSway = MathUtils::SmoothDamp(idleSway, noise, idleSwayVelocity, 0.2f);
  riderAnimator->SetFloat(rider::kSway, (idleSway + 1.0f) * 0.5f);
}

void RiderAnimationController::UpdateRotationRate() {
  const BikeState& state = *bikeState;
  if (!state.IsSpinning) return;
  const float target = state.SpinRate;
  // Builds up fast and dies down softly: going from 100 to 200 uses 0.15 s, from 100 to 50 uses
  // 0.5 s.
  const float smoothTime = Mathf::Abs(target) < Mathf::Abs(rotationRate) ? 0.5f : 0.15f;
  rotationRate = MathUtils::SmoothDamp(rotationRate, target, rotationRateVelocity, smoothTime);
  riderAnimator->SetFloat(rider::kRotationRate, rotationRate);
}

void RiderAnimationController::UpdateRotationPose() {
  const BikeState& state = *bikeState;
  if (!state.IsSpinning) return;
  // The curve is read with the size of the angle, and the direction of the spin is put back as the
  // sign. SpinAngle 450 with a negative rate gives a = -90 and so minus the curve value at 90.
  float a = Mathf::Abs(std::fmod(state.SpinAngle, 360.0f));
  if (state.SpinRate < 0.0f) a = -a;
  float target = rotationPoseCurve.Evaluate(Mathf::Abs(a));
  if (a < 0.0f) target = -target;
  rotationPose = MathUtils::SmoothDamp(rotationPose, target, rotationPoseVelocity, 0.15f);
  riderAnimator->SetFloat(rider::kRotationPose, rotationPose);
}

void RiderAnimationController::UpdateAirPose() {
  const BikeState& state = *bikeState;
  const PlayerInput& input = *playerInput;
  engine::Animator& animator = *riderAnimator;
  const float b = state.SpeedReadout;
  const float w = state.AirPoseWeight;
  const float vy = state.Velocity.y;
  // A grab starts above 5 but, once latched, goes on down to 0.1, so a readout hovering around 5
  // does not switch the pose on and off.
  if (input.holdingStill && !state.IsSpinning && (Mathf::Abs(b) > 5.0f || (Mathf::Abs(b) > 0.1f && grabLatched)) &&
      !state.IsTrickAnimating) {
    // Counts only once vy is below 5 and then reaches 1 in about 0.67 s. Over that time the target
    // fades to zero and the smoothing time goes from 0.8 to 0.3 s.
    if (vy < 5.0f) grabTime += Time::deltaTime() * 1.5f;
    grabLatched = true;
    const float g = Mathf::Clamp(grabTime, 0.0f, 1.0f);
    const float smoothTime = 0.8f - 0.5f * g;
    // Both vy factors are 1 between 0 and 10. The first drops to 0 at -20, the second at 15.
    const float target = (1.0f - g) * Mathf::Clamp(vy / 20.0f + 1.0f, 0.0f, 1.0f) * Mathf::Clamp(3.0f - vy / 5.0f, 0.0f, 1.0f) *
                         (grabCurve.Evaluate(Mathf::Abs(b)) / -5.0f) * Mathf::Sign(b);
    rotationPose = MathUtils::SmoothDamp(rotationPose, target, rotationPoseVelocity, smoothTime);
    animator.SetFloat(rider::kRotationPose, rotationPose);
    rotationRate = MathUtils::SmoothDamp(rotationRate, 160.0f, rotationRateVelocity, smoothTime);
    animator.SetFloat(rider::kRotationRate, rotationRate);
  } else if (w > 0.1f && !state.IsSpinning && input.holdingStill && !grabLatched) {
    // Peaks at vy = 5 with 0.75 of the weight and is zero at -15 and 25. A latched grab cannot
    // enter here, so when it fails the test above it settles instead.
    const float target = w * Mathf::Sign(b) * (1.0f - Mathf::Clamp(Mathf::Abs((vy - 5.0f) / 20.0f), 0.0f, 1.0f)) * 0.75f;
    rotationPose = MathUtils::SmoothDamp(rotationPose, target, rotationPoseVelocity, 0.1f);
    animator.SetFloat(rider::kRotationPose, rotationPose);
    rotationRate = MathUtils::SmoothDamp(rotationRate, 160.0f, rotationRateVelocity, 0.5f);
    animator.SetFloat(rider::kRotationRate, rotationRate);
  } else if (!state.IsSpinning) {
    SettlePose();
    SettleRate();
  }
}

void RiderAnimationController::UpdateRailPose() {
  const BikeState& state = *bikeState;
  engine::Animator& animator = *riderAnimator;
  if (state.IsSpinning) return;
  // During a trick both values ease to zero. Otherwise the pose follows vy through the curve,
  // mirrored when SurfaceOption is off and doubled while holding still.
  if (state.IsTrickAnimating || state.IsTrickUnfinished) {
    rotationPose = MathUtils::SmoothDamp(rotationPose, 0.0f, rotationPoseVelocity, 0.4f);
    rotationRate = MathUtils::SmoothDamp(rotationRate, 0.0f, rotationRateVelocity, 0.4f);
  } else {
    const float vy = state.Velocity.y;
    float c = railCurve.Evaluate(vy);
    if (!state.SurfaceOption) c = -c;
    if (playerInput->holdingStill) c *= 2.0f;
    const float smoothTime = vy > 0.0f ? 0.4f : 0.35f;
    rotationPose = MathUtils::SmoothDamp(rotationPose, c, rotationPoseVelocity, smoothTime);
    rotationRate = MathUtils::SmoothDamp(rotationRate, 160.0f, rotationRateVelocity, smoothTime);
  }
  animator.SetFloat(rider::kRotationPose, rotationPose);
  animator.SetFloat(rider::kRotationRate, rotationRate);
}

// Damping alone would only creep towards zero, so values within 5 of it snap to 0. That 0 is
// written once, and the first check then skips the later frames.
void RiderAnimationController::SettleRate() {
  if (Mathf::Approximately(rotationRate, 0.0f)) return;
  if (-5.0f < rotationRate && rotationRate < 5.0f) {
    rotationRate = rotationRateVelocity = 0.0f;
  } else {
    rotationRate = MathUtils::SmoothDamp(rotationRate, 0.0f, rotationRateVelocity, 0.25f);
  }
  riderAnimator->SetFloat(rider::kRotationRate, rotationRate);
}

void RiderAnimationController::SettlePose() {
  if (Mathf::Approximately(rotationPose, 0.0f)) return;
  if (-0.01f < rotationPose && rotationPose < 0.01f) {
    rotationPose = rotationPoseVelocity = 0.0f;
  } else {
    rotationPose = MathUtils::SmoothDamp(rotationPose, 0.0f, rotationPoseVelocity, 0.25f);
  }
  riderAnimator->SetFloat(rider::kRotationPose, rotationPose);
}

// Runs on each running Update and puts the targets back, so a target set elsewhere must be applied
// through ApplyBlendTargets before then. Ten frames bring blendB down to about 0.39 of its value.
void RiderAnimationController::DecayBlend() {
  BikeState& state = *bikeState;
  blendBVelocity = 0.0f;
  blendB = blendB / 1.1f;  // per frame, not per second
  state.RiderBlendTargetA = 0.5f;
  state.RiderBlendTargetB = 0.0f;
  blendA = 0.5f;
  blendAVelocity = 0.0f;
  riderAnimator->SetFloat(rider::kBlendB, blendB);
}

// The caller sets the targets in BikeState first. The bone's whole rotation is replaced, including
// any tilt from UpdateGroundLean.
void RiderAnimationController::ApplyBlendTargets() {
  const BikeState& state = *bikeState;
  blendA = MathUtils::SmoothDamp(blendA, state.RiderBlendTargetA, blendAVelocity, 0.1f);
  blendB = MathUtils::SmoothDamp(blendB, state.RiderBlendTargetB, blendBVelocity, 0.3f);
  riderAnimator->SetFloat(rider::kBlendA, blendA);
  riderAnimator->SetFloat(rider::kBlendB, blendB);
  leanBone->set_localEulerAngles(Vector3(blendBCurve.Evaluate(blendB), 0.0f, 0.0f));
}

// Climbs by 1.5 a second while a stick is held in free air, so it is full after about 0.67 s. A
// playing trick holds it where it is; letting go of both sticks or being grounded drops it to 0 at
// once.
void RiderAnimationController::UpdateAirPoseWeight() {
  BikeState& state = *bikeState;
  float w = state.AirPoseWeight;
  const bool pressed = EitherStickPressed();
  if (!state.IsAirborne) {
    w = 0.0f;
  } else if (pressed && !state.IsGrounded && !state.IsTrickAnimating) {
    w += Time::deltaTime() * 1.5f;
  } else if (w > 0.0f && !(!state.IsGrounded && pressed)) {
    w = 0.0f;
  }
  state.AirPoseWeight = Mathf::Clamp(w, 0.0f, 1.0f);
}

void RiderAnimationController::UpdateBodyHeight() {
  BikeState& state = *bikeState;
  const float n = Mathf::PerlinNoise(Time::time() * 2.0f, 0.0f) - 0.5f;
  // A move from 0.02 to 0.05 gives 0.3. Frames without change are skipped below, so heldBump keeps
  // the last bump that was not zero.
  const float d = (state.GroundHeightChange - previousGroundHeightChange) * 10.0f;
  if (d != 0.0f) state.GroundBumpRate = d;
  if (state.GroundBumpRate != 0.0f) heldBump = state.GroundBumpRate;
  float target = 0.0f;
  if (state.IsAirborne) {
    // Maps forward().y from -1 to 1 onto 0 to 1. A rotationPose of 1.5 then halves the result, and
    // 3 or more cancels it.
    float f = (airReference->forward().y + 1.0f) * 0.5f;
    if (rotationPose != 0.0f) f *= 1.0f - Mathf::Clamp(Mathf::Abs(rotationPose) / 3.0f, 0.0f, 1.0f);
    target = airHeightCurve.Evaluate(n / 10.0f + f) - 0.5f * state.AirPoseWeight;
  } else {
    target = groundHeightCurve.Evaluate(heldBump + n / 7.0f + (1.0f - state.GroundForward.y) * 0.5f);
  }
  // The limit of 1.5 on the rate of change keeps a sudden bump from snapping the body to its new
  // height.
  bodyHeight = MathUtils::SmoothDampMax(bodyHeight, target, bodyHeightVelocity, 0.2f, 1.5f);
  riderAnimator->SetFloat(rider::kBodyHeight, bodyHeight);
  // Has to stay after the difference above, which needs last frame's value.
  previousGroundHeightChange = state.GroundHeightChange;
}

// The coroutine names are the strings passed to StartCoroutine and StopCoroutine, so they have to
// change together.
void RiderAnimationController::Reflect(engine::TypeBuilder<RiderAnimationController>& type) {
  type.Field("riderAnimator", &RiderAnimationController::riderAnimator)
      .Field("airReference", &RiderAnimationController::airReference)
      .Field("leanBone", &RiderAnimationController::leanBone)
      .Field("wheelTransformX", &RiderAnimationController::wheelTransformX)
      .Field("wheelTransformZ", &RiderAnimationController::wheelTransformZ)
      .Field("rotationPoseCurve", &RiderAnimationController::rotationPoseCurve)
      .Field("blendBCurve", &RiderAnimationController::blendBCurve)
      .Field("steerCurve", &RiderAnimationController::steerCurve)
      .Field("grabCurve", &RiderAnimationController::grabCurve)
      .Field("railCurve", &RiderAnimationController::railCurve)
      .Field("groundHeightCurve", &RiderAnimationController::groundHeightCurve)
      .Field("airHeightCurve", &RiderAnimationController::airHeightCurve)
      .Field("manualBone", &RiderAnimationController::manualBone)
      .Field("noseManualBone", &RiderAnimationController::noseManualBone)
      .Method("StartRiding", &RiderAnimationController::StartRiding)
      .Method("StartManual", &RiderAnimationController::StartManual)
      .Method("StartNoseManual", &RiderAnimationController::StartNoseManual)
      .Method("OnObstacleCrash", &RiderAnimationController::OnObstacleCrash)
      .Method("Freeze", &RiderAnimationController::Freeze)
      .Method("Resume", &RiderAnimationController::Resume)
      .Method("ResetAnimator", &RiderAnimationController::ResetAnimator)
      .Method("PlayLanding", &RiderAnimationController::PlayLanding)
      .Method("ResetAirPose", &RiderAnimationController::ResetAirPose)
      .Method("ClearPoseSmoothing", &RiderAnimationController::ClearPoseSmoothing)
      .Method("FireCueTrigger", &RiderAnimationController::FireCueTrigger)
      .Method("ApplyBlendTargets", &RiderAnimationController::ApplyBlendTargets)
      .Method("OnManualPoseReleased", &RiderAnimationController::OnManualPoseReleased)
      .CoroutineMethod("LandingVariantRoutine", &RiderAnimationController::LandingVariantRoutine)
      .CoroutineMethod("DelayedFlagRoutine", &RiderAnimationController::DelayedFlagRoutine);
}
