#pragma once
#include "engine/AnimationCurve.h"
#include "engine/Animator.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class PlayerInput;

// Drives the rider model from the run record and the input: the animator's states and blend values,
// the spinning wheels, the lean bone and the two manual bones; switches the animator off at a crash.
class RiderAnimationController : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Animator> riderAnimator;
  engine::Ref<BikeState> bikeState;
  engine::Ref<PlayerInput> playerInput;
  engine::Ref<engine::Transform> airReference;
  engine::Ref<engine::Transform> leanBone;
  engine::Ref<engine::Transform> wheelTransformX;
  engine::Ref<engine::Transform> wheelTransformZ;
  float wheelAngle = 0.0f;
  float bodyHeight = 0.0f, bodyHeightVelocity = 0.0f;
  float rotationPose = 0.0f, rotationPoseVelocity = 0.0f;
  float rotationRate = 0.0f, rotationRateVelocity = 0.0f;
  float blendA = 0.0f, blendAVelocity = 0.0f;
  float blendB = 0.0f, blendBVelocity = 0.0f;
  float lean = 0.0f, leanVelocity = 0.0f;
  float idleSway = 0.0f, idleSwayVelocity = 0.0f;
  engine::AnimationCurve rotationPoseCurve;
  engine::AnimationCurve blendBCurve;
  engine::AnimationCurve steerCurve;
  engine::AnimationCurve grabCurve;
  engine::AnimationCurve railCurve;
  engine::AnimationCurve groundHeightCurve;
  engine::AnimationCurve airHeightCurve;
  engine::Ref<engine::Transform> manualBone;
  bool manualPoseActive = false;
  float manualAngle = 0.0f, manualAngleVelocity = 0.0f;
  engine::Ref<engine::Transform> noseManualBone;
  bool noseManualPoseActive = false;
  float noseManualAngle = 0.0f, noseManualAngleVelocity = 0.0f;
  float grabTime = 0.0f;
  bool grabLatched = false;
  float previousGroundHeightChange = 0.0f;
  float heldBump = 0.0f;
  bool obstacleHit = false;

  void Start() override;
  void Update() override;
  void StartRiding();
  void StartManual();
  void StartNoseManual();
  void OnObstacleCrash();
  void Freeze();
  void Resume();
  virtual void ResetAnimator();
  void PlayLanding();
  void ResetAirPose();
  void ClearPoseSmoothing();
  void FireCueTrigger();
  void ApplyBlendTargets();
  void OnManualPoseReleased();
  bool WantsManualPose() const;
  bool WantsNoseManualPose() const;

  // The pose steps of the frame step.
  void UpdateGroundLean();
  void UpdateAirIdle();
  void UpdateRotationRate();
  void UpdateRotationPose();
  void UpdateAirPose();
  void UpdateRailPose();
  void SettleRate();
  void SettlePose();
  void DecayBlend();
  void UpdateAirPoseWeight();
  void UpdateBodyHeight();

  engine::Coroutine LandingVariantRoutine();
  engine::Coroutine DelayedFlagRoutine();

  static void Reflect(engine::TypeBuilder<RiderAnimationController>& type);

private:
  void AutoResume();
  void ClearManualFlags();
  void EnableAnimator();
  void DisableAnimator();
  void UpdateManualPoses();
  // One manual pose machine: its bone, flag, angle and velocity; the target by the run record.
  void UpdateManualPose(bool nose, engine::Transform& bone, bool& active, float& angle, float& velocity);
  bool EitherStickPressed() const;
};
