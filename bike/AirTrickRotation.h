#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

class BikeAudio;
class BikePhysics;
class BikeState;
class ComboScorer;
class HudController;
class PlayerInput;
class TutorialController;

// Turns swipes into the bike model's two air rotations: the spin about its vertical axis and the
// flip about its sideways axis, each with a rate, a first-direction lock and a stop at a whole turn.
class AirTrickRotation : public engine::MonoBehaviour {
public:
  float spinBaseRate = 220.0f;
  float flipBaseRate = 220.0f;
  engine::Ref<engine::Transform> spinPivot;
  engine::Ref<engine::Transform> flipPivot;
  engine::Ref<BikePhysics> bikePhysics;
  engine::Ref<BikeState> bikeState;
  engine::Ref<PlayerInput> playerInput;
  float spinAngle = 0.0f;
  float spinTotal = 0.0f;
  float spinRate = 0.0f;
  float flipAngle = 0.0f;
  float flipTurns = 0.0f;
  float flipRate = 0.0f;
  int spinLock = 0;
  int flipLock = 0;
  engine::Ref<ComboScorer> comboScorer;
  float heldSwipeSpeed = 0.0f;
  int heldSwipeCode = 0;
  float recentSwipeSpeed = 0.0f;
  int recentSwipeCode = 0;
  int spinSwipes = 0;
  int flipSwipes = 0;
  float trackedEulerX = 0.0f;
  float trackedDelta = 0.0f;
  bool spinStopping = false;
  bool flipStopping = false;
  engine::Ref<engine::GameObject> trackedObject;
  engine::Ref<HudController> hud;
  engine::Ref<TutorialController> tutorial;
  engine::Ref<BikeAudio> bikeAudio;
  float previousUpAngle = 0.0f;
  bool freeSpinStop = true;

  float get_SpinRate() const { return spinRate; }
  void set_SpinRate(float value) { spinRate = value; }
  float get_FlipRate() const { return flipRate; }
  void set_FlipRate(float value) { flipRate = value; }

  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void CheckStops();
  void OnSwipe(int code, float speed);
  void AirSwipe(int code, float speed);
  void OnTakeOff();
  void OnLand();
  virtual void ResetRotation();
  void ShowTrickText();
  void SetSpinLock(int code);
  void SetFlipLock(int code);
  void FlipStep();
  void SpinStep();
  void CountFlipTurns();
  void FlipStopCheck();
  void SpinStopCheck();
  void OnSpinStopped();
  void OnFlipStopped();
  void MirrorToBikeState();
  void RelaxPivots();
  static float Wrap180(float angle);

  engine::Coroutine ClearInputRoutineA();
  engine::Coroutine ClearInputRoutineB();
  engine::Coroutine NextFrameRoutine();

  static void Reflect(engine::TypeBuilder<AirTrickRotation>& type);

private:
  // A stop tween ends with the jump: landing, take-off and the reset kill it uncompleted.
  void KillStopTweens();
  engine::tween::Tween spinStopTween_;
  engine::tween::Tween flipStopTween_;
};
