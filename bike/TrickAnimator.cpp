/*
 * Queues air tricks picked by stick angle, plays them on the rider's animator one at a time, and
 * feeds the clips' events back into the shared run state. A stick press appends an id and a speed;
 * Update takes the front entry once the bike is airborne and no trick is running, sets the
 * animator parameters and scores it. BikeState's IsTrickAnimating is the lock between the two
 * classes: Update raises it and the bridge's end events lower it, which lets the next entry start.
 */
#include "bike/TrickAnimator.h"

#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/PlayerInput.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"
#include "ui/HudController.h"
#include "ui/hud/HudWidgets.h"

namespace {
namespace rider = texts::rider;
}  // namespace

void TrickAnimator::Start() {
  playerInput = GetComponent<PlayerInput>();
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) {
    bikeState = root->GetComponent<BikeState>();
    comboScorer = root->GetComponent<ComboScorer>();
  }
  if (auto model = engine::GameObject::Find(texts::objects::kRiderModel)) riderAnimator = model->GetComponent<engine::Animator>();
  if (auto promptObject = engine::GameObject::Find(texts::objects::kTrickPrompt))
    prompt = promptObject->GetComponent<PulseToggleButton>();
  // playerInput is used without a null test, so PlayerInput has to sit on the same object; the
  // prompt may be missing.
  playerInput->onTrickAngle.AddListener(this, &TrickAnimator::OnStickPressed);
  playerInput->onTrickAngleEnd.AddListener(this, &TrickAnimator::OnStickReleased);
  if (prompt && !PrefsBool::GetBool(texts::cloudkeys::kTrickPromptAbility) && !PrefsBool::GetBool(texts::cloudkeys::kUnlockAll))
    prompt->gameObject()->SetActive(false);
}

bool TrickAnimator::PromptOn() const { return prompt && prompt->IsOn; }

void TrickAnimator::OnStickPressed() {
  if (playerInput->LeftStickHoldsManual()) return;
  requested = true;
  const bool armed = PromptOn();
  const int id = armed ? SectorTrickA(playerInput->trickAngle) : SectorTrickB(playerInput->trickAngle);
  if (armed) prompt->SetState(false);
  // The two queues are parallel: each push, erase and clear has to touch both.
  trickQueue.push_back(id);
  speedQueue.push_back(1.0f);
  stickHeld = true;
}

void TrickAnimator::OnStickReleased() {
  stickHeld = false;
  if (riderAnimator->GetBool(rider::kTrickTrigger)) riderAnimator->SetBool(rider::kTrickTrigger, false);
}

void TrickAnimator::Update() {
  BikeState& state = *bikeState;
  engine::Animator& animator = *riderAnimator;
  // CurrentTrickId is set during a ground trick, and then the air trick logic stands still,
  // including trickAnglesEnabled.
  if (state.CurrentTrickId != 0) return;
  playerInput->trickAnglesEnabled = state.IsAirborne;
  // After a quick flick the stick is up before its trick starts, so the trigger raised below is
  // lowered here in the next update.
  if (!stickHeld && animator.GetBool(rider::kTrickTrigger)) animator.SetBool(rider::kTrickTrigger, false);
  if (state.IsCrashed || !state.IsAirborne) {
    // ResetTricks leaves requested set during a crash, so this repeats until the first grounded
    // update after the crash flag clears, which resets the animator.
    if (requested) {
      ClearQueue();
      ResetTricks();
    }
    return;
  }
  if (state.IsTrickAnimating && !state.IsTrickUnfinished) state.IsTrickUnfinished = true;
  if (state.IsTrickAnimating) return;
  if (!trickQueue.empty()) {
    animator.SetBool(rider::kTrickTrigger, true);
    animator.SetBool(rider::kIdle, false);
    // For 0.2 s the guard keeps the branch below from zeroing the trick index, even if the trick
    // is reported finished by then.
    triggerGuard = true;
    engine::tween::DOVirtual::DelayedCall(0.2f, this, &TrickAnimator::ClearTriggerGuard, true);
    // Raised at once, not by the clip, or the next update would start another queued trick over
    // this one.
    state.IsTrickAnimating = true;
    state.IsTrickUnfinished = true;
    const int id = trickQueue.front();
    animator.SetInteger(rider::kTrickIndex, AnimationIndexOf(id));
    animator.SetFloat(rider::kTrickSpeed, speedQueue.front());
    comboScorer->AddTrick(id);
    trickQueue.erase(trickQueue.begin());
    speedQueue.erase(speedQueue.begin());
  } else if (animator.GetInteger(rider::kTrickIndex) != 0 && !triggerGuard) {
    animator.SetInteger(rider::kTrickIndex, 0);
  }
}

void TrickAnimator::ClearQueue() {
  trickQueue.clear();
  speedQueue.clear();
}

// The pulse and the guard are reset in any case, but during a crash the animator parameters stay
// as they are. The queue is not emptied here; Update calls ClearQueue first.
void TrickAnimator::ResetTricks() {
  if (prompt && prompt->isActiveAndEnabled()) prompt->StartPulse();
  triggerGuard = false;
  if (bikeState->IsCrashed) return;
  engine::Animator& animator = *riderAnimator;
  requested = false;
  animator.SetBool(rider::kTrickTrigger, false);
  animator.SetInteger(rider::kTrickIndex, 0);
  animator.SetFloat(rider::kTrickSpeed, 1.0f);
  animator.SetBool(rider::kIdle, true);
}

void TrickAnimator::StopPrompt() {
  if (prompt && prompt->gameObject()->activeSelf()) prompt->SetState(false);
}

void TrickAnimator::ShowPromptIfEnabled() {
  if (prompt && PrefsBool::GetBool(texts::cloudkeys::kTrickPromptAbility)) prompt->gameObject()->SetActive(true);
}

void TrickAnimator::OnApplicationPause(bool paused) { OnPauseChanged(paused); }

void TrickAnimator::OnPauseChanged(bool paused) {
  if (!paused && prompt && prompt->isActiveAndEnabled()) prompt->StartPulse();
}

void TrickAnimator::ClearTriggerGuard() { triggerGuard = false; }

int TrickAnimator::AnimationIndexOf(int id) {
  // Ids without their own case play index 1, so a new trick needs an entry here. Indices 6 and 8
  // belong to ids 30 and 29; the ids 6 and 8 themselves fall to the default.
  switch (id) {
    case 1: case 2: case 3: case 4: case 5: case 7: case 9: case 10:
    case 11: case 12: case 13: case 14: case 15: case 16: return id;
    case 29: return 8;
    case 30: return 6;
    case 41: return 17;
    case 42: return 18;
    case 47: return 19;
    default: return 1;
  }
}

namespace {
// Sector of a stick angle: 0 right, then clockwise in steps of 45 degrees (1 down-right ... 7 up-right).
int SectorOf(float a) {
  // Sector 0 spans the wrap at 360, hence the two-sided test; a negative angle such as -1 lands
  // here too.
  if (a >= 337.5f || a <= 22.5f) return 0;
  if (a < 67.5f) return 1;
  if (a < 112.5f) return 2;
  if (a < 157.5f) return 3;
  if (a < 202.5f) return 4;
  if (a < 247.5f) return 5;
  if (a < 292.5f) return 6;
  return 7;
}
// Both tables are indexed by sector, so their order is fixed. Angle 90 is sector 2: armed it gives
// id 41, played as index 17, otherwise id 3, played as index 3.
constexpr int kArmedSet[8] = {42, 47, 41, 15, 9, 16, 12, 13};
constexpr int kNormalSet[8] = {1, 14, 3, 7, 2, 10, 4, 5};
}  // namespace

int TrickAnimator::SectorTrickA(float angle) { return kArmedSet[SectorOf(angle)]; }
int TrickAnimator::SectorTrickB(float angle) { return kNormalSet[SectorOf(angle)]; }

void TrickAnimator::Reflect(engine::TypeBuilder<TrickAnimator>& type) {
  type.Method("OnStickPressed", &TrickAnimator::OnStickPressed)
      .Method("OnStickReleased", &TrickAnimator::OnStickReleased)
      .Method("ClearQueue", &TrickAnimator::ClearQueue)
      .Method("ResetTricks", &TrickAnimator::ResetTricks)
      .Method("StopPrompt", &TrickAnimator::StopPrompt)
      .Method("ShowPromptIfEnabled", &TrickAnimator::ShowPromptIfEnabled)
      .Method("OnPauseChanged", &TrickAnimator::OnPauseChanged)
      .Method("ClearTriggerGuard", &TrickAnimator::ClearTriggerGuard);
}

void TrickEventBridge::Start() {
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) {
    bikeState = root->GetComponent<BikeState>();
    comboScorer = root->GetComponent<ComboScorer>();
  }
  if (auto manager = engine::GameObject::Find(texts::objects::kLevelManager))
    trickAnimator = manager->GetComponent<TrickAnimator>();
}

void TrickEventBridge::OnTrickFinished() {
  bikeState->IsTrickAnimating = false;
  comboScorer->CancelCombo();
}

void TrickEventBridge::OnTrickSafe() { bikeState->IsTrickUnfinished = false; }

void TrickEventBridge::OnTrickLevelUp() { comboScorer->LevelUpTrick(); }

void TrickEventBridge::OnRiderReady() { bikeState->IsRiderReady = true; }

void TrickEventBridge::OnCrashCheck() {
  // routineTime above 0 marks that the points routine has run since the last reset; without it
  // there is nothing to cancel.
  if (bikeState->IsCrashed && routineTime > 0.0f) {
    comboScorer->CancelCombo();
    routineTime = 0.0f;
    StopCoroutine("ContactPointsRoutine");
  }
}

void TrickEventBridge::StartContactPoints() {
  // One instance at most: a second event while it runs would add its points twice.
  if (contactRoutine_.running()) return;
  contactRoutine_ = StartCoroutine("ContactPointsRoutine");
}

// TrickController calls this at the end of a ground trick, with bank false when a take-off cut it
// short. It lowers the IsTrickAnimating flag that the controller raised; while that is up, no
// manual or air trick can start.
void TrickEventBridge::OnManualEnded(bool bank) {
  bikeState->IsTrickAnimating = false;
  bikeState->IsTrickUnfinished = false;
  comboScorer->FinishGroundTrick(bank);
}

void TrickEventBridge::ResetBridge() {
  comboScorer->CancelCombo();
  routineTime = 0.0f;
  StopCoroutine("ContactPointsRoutine");
}

engine::Coroutine TrickEventBridge::ContactPointsRoutine() {
  // Never ends by itself; it runs until it is stopped by name.
  for (;;) {
    routineTime += engine::Time::deltaTime();
    // The fraction is dropped each frame: at 60 frames per second 33.3 becomes 33, about 1980
    // points a second.
    comboScorer->AddPoints(static_cast<int>(engine::Time::deltaTime() * 2000.0f));
    co_yield nullptr;
  }
}

void TrickEventBridge::Reflect(engine::TypeBuilder<TrickEventBridge>& type) {
  type.Method("OnTrickFinished", &TrickEventBridge::OnTrickFinished)
      .Method("OnTrickSafe", &TrickEventBridge::OnTrickSafe)
      .Method("OnTrickLevelUp", &TrickEventBridge::OnTrickLevelUp)
      .Method("OnRiderReady", &TrickEventBridge::OnRiderReady)
      .Method("OnCrashCheck", &TrickEventBridge::OnCrashCheck)
      .Method("StartContactPoints", &TrickEventBridge::StartContactPoints)
      .Method("OnManualEnded", &TrickEventBridge::OnManualEnded)
      .Method("ResetBridge", &TrickEventBridge::ResetBridge)
      .CoroutineMethod("ContactPointsRoutine", &TrickEventBridge::ContactPointsRoutine);
}
