#pragma once
#include <vector>

#include "engine/Animator.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class ComboScorer;
class PlayerInput;
class PulseToggleButton;

// On the level manager: turns a direction of the trick stick in the air into a trick id by 45-degree
// sectors, queues it, and starts it on the rider's animator once the previous trick has finished.
class TrickAnimator : public engine::MonoBehaviour {
public:
  engine::Ref<PlayerInput> playerInput;
  engine::Ref<BikeState> bikeState;
  engine::Ref<engine::Animator> riderAnimator;
  engine::Ref<ComboScorer> comboScorer;
  std::vector<int> trickQueue;
  std::vector<float> speedQueue;
  bool requested = false;
  engine::Ref<PulseToggleButton> prompt;
  bool stickHeld = false;
  bool triggerGuard = false;

  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnStickPressed();
  void OnStickReleased();
  void ClearQueue();
  virtual void ResetTricks();
  virtual void StopPrompt();
  virtual void ShowPromptIfEnabled();
  void OnPauseChanged(bool paused);
  void ClearTriggerGuard();

  static int AnimationIndexOf(int id);
  static int SectorTrickA(float angle);
  static int SectorTrickB(float angle);

  static void Reflect(engine::TypeBuilder<TrickAnimator>& type);

private:
  bool PromptOn() const;
};

// On the rider model beside its animator: receives the trick clips' animation events and forwards
// them to the run record and the combo scorer; carries the ground trick's end to the scorer.
class TrickEventBridge : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  engine::Ref<ComboScorer> comboScorer;
  engine::Ref<TrickAnimator> trickAnimator;
  float routineTime = 0.0f;

  void Start() override;
  void OnTrickFinished();
  void OnTrickSafe();
  void OnTrickLevelUp();
  void OnRiderReady();
  void OnCrashCheck();
  void StartContactPoints();
  void OnManualEnded(bool bank);
  virtual void ResetBridge();

  engine::Coroutine ContactPointsRoutine();

  static void Reflect(engine::TypeBuilder<TrickEventBridge>& type);

private:
  engine::CoroutineHandle contactRoutine_;
};
