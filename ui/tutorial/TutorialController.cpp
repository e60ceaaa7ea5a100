/*
 * Leads the player through the tutorial as a chain of tip groups, where a step closes the previous
 * group, shows the next and arms its button. OnFinish holds the bike for the steering, stick and
 * trick tips, and ResumeAfterTrickTips lets it ride on; OnFail slows time for the hold gauge, and
 * ResumeAfterHoldTip restores it. One-time flags together with IsShowing keep input events from
 * advancing a tip out of turn. Saved flags decide whether a level starts with its lesson or with a
 * short start tip.
 */
#include "ui/tutorial/TutorialController.h"

#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/CrashResetController.h"
#include "bike/PlayerInput.h"
#include "bike/TrickAnimator.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"
#include "engine/vcam/Cinemachine.h"
#include "ui/HudController.h"
#include "ui/SmallButtons.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/SimpleTweens.h"

// Everything is found and hidden here, before Start, because Start already shows the first tips.
void TutorialController::Awake() {
  Bike = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  Combo = engine::FindComponent<ComboScorer>(texts::objects::kBikeRoot);
  TrickAnim = engine::FindComponent<TrickAnimator>(texts::objects::kLevelManager);
  Challenges = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  HideAllTips();
}

// OpeningTips is the one group whose state depends on the level. StartTips is not touched here,
// and the buttons are made non-interactable without delay.
void TutorialController::HideAllTips() {
  OpeningTips->gameObject()->SetActive(IsFirstLevel);
  for (const auto* group : {&OpeningPageTwo, &OpeningPageThree, &SteerTips, &StickTips, &TrickTips,
                            &TrickSummaryTips, &HoldTips})
    (*group)->gameObject()->SetActive(false);
  for (const auto* button : {&SteerTipButton, &StickTipButton, &AirTrickTipButton, &TrickSummaryButton,
                             &TrickSummaryPageTwoButton, &HoldTipButton})
    SetButton(*button, false, 0.0f);
}

void TutorialController::Start() {
  auto game = GameManager::Instance();
  if (IsFirstLevel) {
    // RestartFirstLevel clears this flag, which is how a player gets the opening pages again.
    if (PrefsBool::GetBool(texts::cloudkeys::kTutorialOpeningSeen)) {
      SkipOpening();
      Show(*StartTips);
    } else {
      ShowOpeningTip();
      // Saved as soon as the opening appears, so a player who leaves halfway gets the start tip
      // next time.
      PrefsBool::SetBool(texts::cloudkeys::kTutorialOpeningSeen, true);
    }
  }
  if (IsSecondLevel) {
    const bool visited = PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited);
    // A repeat visit needs no lesson: the start tip shows, the marker goes and tricks are not
    // locked here.
    if (visited && !game->ReturnToLevelMenu) {
      Show(*StartTips);
      HideStartMarker();
      return;
    }
    // On a first visit tricks stay locked until a later step, such as ResumeAfterHoldTip, clears
    // the lock.
    if (!visited) Input->tricksLocked = true;
    // With ReturnToLevelMenu set the visit is not recorded here, so ShowSecondLevelStartTip can
    // still find the flag unset and record it then.
    if (!game->ReturnToLevelMenu) PrefsBool::SetBool(texts::cloudkeys::kTutorialLevel2Visited, true);
  }
}

void TutorialController::Update() {
  if (IsFirstLevel) CheckAirTrickTip();
}

void TutorialController::OnApplicationPause(bool paused) {
  if (paused) {
    // Only the slow-motion point's scale: the player's own pause and the gauge's freeze stay as they are.
    if (engine::Time::timeScale() == kSlowMotion) {
      // Remembers that this pause did the freezing, so coming back restores slow motion only in
      // that case. A scale of 0 or 1 does not match the test and is left alone in both directions.
      FrozenByPause = true;
      engine::Time::set_timeScale(0.0f);
    }
  } else if (FrozenByPause) {
    engine::Time::set_timeScale(kSlowMotion);
    FrozenByPause = false;
  }
}

// --- The opening pages -------------------------------------------------------------------------------

void TutorialController::ShowOpeningTip() {
  HudPartA->set_enabled(false);
  HudPartB->set_enabled(false);
  OpeningTips->PlayStep(0);
  // Stays set through the opening and the stop point, until ResumeAfterTrickTips or SkipTutorial
  // clears it.
  LessonActive = true;
  SetGameState(kTipState);
  PlayTipSound();
}

void TutorialController::ShowOpeningPageTwo() {
  OpeningTips->PlayStepThenDeactivate(1, 1.0f);
  Show(*OpeningPageTwo);
  PlayNextSound();
}

void TutorialController::CountOpeningTap() { ++OpeningTapCount; }

void TutorialController::ShowOpeningPageThree() {
  // Needs two counted taps: with a count of 0 or 1 the call does nothing, and from 2 on page three
  // opens.
  if (OpeningTapCount <= 1) return;
  OpeningPageTwo->PlayStepThenDeactivate(1, 1.0f);
  Show(*OpeningPageThree);
  PlayTipSound();
  // A tap meant for page two must not land on page three's button.
  OpeningButtonBlocker->set_enabled(false);
  // After half a second EnableOpeningButton switches the component back on.
  engine::tween::DOVirtual::DelayedCall(0.5f, this, &TutorialController::EnableOpeningButton, true);
}

void TutorialController::EnableOpeningButton() { OpeningButtonBlocker->set_enabled(true); }

// Ends the opening and starts the run, but not the lesson: LessonActive stays set because the stop
// point is still ahead.
void TutorialController::Continue() {
  // Stops the page's entry tweens first, so they do not work against the closing step.
  OpeningPageThree->KillAll();
  OpeningPageThree->PlayStepThenDeactivate(1, 0.5f);
  SlideHudButtonsIn();
  HudPartA->set_enabled(true);
  HudPartB->set_enabled(true);
  engine::FindComponent<CrashResetController>(texts::objects::kBikeRoot)->StartRun();
  // The bike rides on its own to the stop point; steering and swipes wait for the lesson.
  Input->tricksLocked = true;
  SetGameState(kRidingState);
  PlayContinueSound();
}

// Used when the opening was already seen. The pages never played, so the group is switched off
// directly instead of playing a closing step, and the controls are free from the start.
void TutorialController::SkipOpening() {
  OpeningTips->gameObject()->SetActive(false);
  if (GuideObject) engine::Object::Destroy(GuideObject);
  SlideHudButtonsIn();
  HudPartA->set_enabled(true);
  HudPartB->set_enabled(true);
  Input->tricksLocked = false;
  Input->ShowLeftStick();
  Input->ShowRightStick();
  Hud->FadeHudIn();
  Bike->IsFinished = false;
}

// Leaves an opening that is already on screen. Unlike SkipOpening it plays the closing step and
// also undoes what ShowOpeningTip set, namely LessonActive and the tip state.
void TutorialController::SkipTutorial() {
  if (GuideObject) engine::Object::Destroy(GuideObject);
  OpeningTips->PlayStepThenDeactivate(1, 0.5f);
  SlideHudButtonsIn();
  HudPartA->set_enabled(true);
  HudPartB->set_enabled(true);
  Input->tricksLocked = false;
  LessonActive = false;
  SetGameState(kRidingState);
  Input->ShowLeftStick();
  Input->ShowRightStick();
  Hud->FadeHudIn();
  Bike->IsFinished = false;
  PlayNextSound();
}

// --- The stop point: steering, sticks and tricks -----------------------------------------------------

void TutorialController::OnFinish() {
  // A crashed bike gets no lesson; stopping it here would hold it at the tip.
  if (Bike->IsCrashed) return;
  Input->ReleaseSticks();
  Hud->FadeHudOut();
  // Holds the bike at the stop point until ResumeAfterTrickTips clears it.
  Bike->IsFinished = true;
  TipCameraA->set_enabled(true);
  // The camera with the highest priority takes the view, so raising this number moves the shot and
  // setting it back to 0 releases it.
  TipCameraA->Priority = kTipCameraUp;
  Show(*SteerTips);
  // WaitRoutine lifts the trick lock one second later, so the lock set in Continue still covers
  // the tip's first moment.
  StartCoroutine("WaitRoutine");
  Input->HideRightStick();
  SetGameState(kTipState);
  PlayTipSound();
}

// The first steering input while the tip is visible advances it and arms its button. Earlier
// inputs are dropped, not remembered, and later ones stop at the flag.
void TutorialController::OnSteerInput() {
  if (SteerTipShown || !IsShowing(SteerTips)) return;
  SteerTipShown = true;
  SteerTips->PlayStep(1);
  SetButton(SteerTipButton, true, 0.5f);
}

void TutorialController::ShowStickTip() {
  // Drops tricks queued during the steering tip, so they do not play out under the next one.
  TrickAnim->ClearQueue();
  SteerTips->PlayStepThenDeactivate(2, 0.5f);
  Show(*StickTips);
  SetButton(StickTipButton, true, 0.5f);
  PlayTipSound();
}

void TutorialController::ShowTrickTip() {
  StickTips->PlayStepThenDeactivate(1, 0.5f);
  Show(*TrickTips);
  // Hands the view from camera A to camera B by swapping their priorities.
  TipCameraA->Priority = 0;
  TipCameraB->Priority = kTipCameraUp;
  Input->ReleaseSticks();
  Input->HideLeftStick();
  // The left stick goes at once, while the right one returns half a second later through
  // EnableInputRoutine, once the tip has had time to appear.
  StartCoroutine("EnableInputRoutine");
  PlayTipSound();
}

// First of three stages on the same group: this plays step 1, OnTrickInputAgain step 2 and
// OnAirTrickTip step 3. Each stage requires the flags of those before it.
void TutorialController::OnTrickInput() {
  if (TrickTipShown || !IsShowing(TrickTips)) return;
  TrickTipShown = true;
  TrickTips->PlayStep(1);
}

void TutorialController::OnTrickInputAgain() {
  if (TrickTipAgainShown || !TrickTipShown || !IsShowing(TrickTips)) return;
  TrickTipAgainShown = true;
  TrickTips->PlayStep(2);
}

// Counts only when both trick inputs were made and the bike has stopped rotating, so a call in the
// middle of a flip or spin changes nothing.
void TutorialController::OnAirTrickTip() {
  if (!TrickTipShown || !TrickTipAgainShown || AirTrickTipShowing || !IsShowing(TrickTips) || IsBikeRotating()) return;
  TrickTips->KillAll();
  TrickTips->PlayStep(3);
  SetButton(AirTrickTipButton, true, 0.3f);
  AirTrickTipShowing = true;
}

// Runs every frame in the first level. Going back to step 2 and clearing AirTrickTipShowing lets
// OnAirTrickTip pass its guard again, so the tip and its button can come and go several times.
void TutorialController::CheckAirTrickTip() {
  if (!AirTrickTipShowing || !IsBikeRotating() || !IsShowing(TrickTips)) return;
  // A new rotation takes the tip back: it shows again when that one completes.
  TrickTips->KillAll();
  TrickTips->PlayStep(2);
  SetButton(AirTrickTipButton, false, 0.0f);
  AirTrickTipShowing = false;
}

void TutorialController::ShowTrickSummary() {
  Input->HideRightStick();
  // Step 4 closes the group; steps 0 to 3 are its entry, the two inputs and the air trick.
  TrickTips->PlayStepThenDeactivate(4, 0.5f);
  Show(*TrickSummaryTips);
  SetButton(TrickSummaryButton, true, 0.5f);
  PlayTipSound();
}

void TutorialController::ShowTrickSummaryPageTwo() {
  Input->ReleaseSticks();
  TrickSummaryTips->PlayStep(1);
  SetButton(TrickSummaryPageTwoButton, true, 0.5f);
}

// Undoes the stop point: both sticks, the HUD and the bike return, and camera B gives up the view.
// Camera A needs nothing here, since ShowTrickTip already lowered it.
void TutorialController::ResumeAfterTrickTips() {
  Input->ReleaseSticks();
  TipCameraB->Priority = 0;
  Input->ShowLeftStick();
  Input->ShowRightStick();
  Hud->FadeHudIn();
  Bike->IsFinished = false;
  // The steering lesson's trick played out while the bike hung at the stop point; left marked
  // unfinished it would crash the rider at the next landing.
  if (!Bike->IsTrickAnimating) Bike->IsTrickUnfinished = false;
  TrickSummaryTips->PlayStep(2);
  // Completions and the combo from the lesson are cleared, so the run that follows starts without
  // them.
  Challenges->ClearRunCompletions();
  Combo->ClearCombo();
  LessonActive = false;
  Input->tricksLocked = false;
  SetGameState(kRidingState);
  PlayNextSound();
}

// --- The slow-motion point: the hold gauge -----------------------------------------------------------

void TutorialController::OnFail() {
  if (Bike->IsCrashed) return;
  Input->ReleaseSticks();
  Hud->FadeHudOut();
  engine::Time::set_timeScale(kSlowMotion);
  Input->HideLeftStick();
  Input->HideRightStick();
  Show(*HoldTips);
  SetGameState(kTipState);
  PlayTipSound();
}

void TutorialController::OnHoldGaugeFull() {
  // Goes from slow motion to a full stop, so the ride waits while the button is up.
  // ResumeAfterHoldTip must follow to start time again.
  engine::Time::set_timeScale(0.0f);
  ShowHoldTipButton();
}

void TutorialController::ShowHoldTipButton() {
  HoldTips->PlayStep(1);
  SetButton(HoldTipButton, true, 0.5f);
}

void TutorialController::ResumeAfterHoldTip() {
  Input->ReleaseSticks();
  // Back to full speed whether time was slowed by OnFail or stopped by the full gauge.
  engine::Time::set_timeScale(1.0f);
  TipCameraA->Priority = 0;
  Input->tricksLocked = false;
  Input->ShowLeftStick();
  Input->ShowRightStick();
  Hud->FadeHudIn();
  Bike->IsFinished = false;
  HoldTips->PlayStepThenDeactivate(2, 0.5f);
  SetGameState(kRidingState);
  PlayNextSound();
}

// --- Start tip, start marker and the restarts ---------------------------------------------------------

void TutorialController::DismissStartTip() {
  // The flag is set only if the tip was active, so a call before it appears does not use up the
  // one dismissal.
  if (StartTipDismissed || !StartTips->gameObject()->activeSelf()) return;
  StartTipDismissed = true;
  StartTips->KillAll();
  StartTips->PlayStepThenDeactivate(1, 0.5f);
}

// This and the button version share one guard, so whichever trigger comes first closes the tip and
// the other does nothing.
void TutorialController::DismissStartTipOnPause() { DismissStartTip(); }

void TutorialController::DismissStartTipFromButton() { DismissStartTip(); }

// Measures from the level load, not from its own start: begun at 0.4 s it waits about 0.6 s, and
// begun after 1 s it does not wait. A tip that is already inactive is left alone.
engine::Coroutine TutorialController::TimedTipRoutine() {
  while (engine::Time::timeSinceLevelLoad() < 1.0f) co_yield nullptr;
  if (StartTips->gameObject()->activeSelf()) StartTips->PlayStepThenDeactivate(1, 0.5f);
}

// On a first visit this only records the visit; the tip shows and the marker goes when the flag is
// already set.
void TutorialController::ShowSecondLevelStartTip() {
  if (!PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited)) {
    PrefsBool::SetBool(texts::cloudkeys::kTutorialLevel2Visited, true);
    return;
  }
  Show(*StartTips);
  if (auto marker = engine::GameObject::Find(texts::objects::kTutorialStartMarker)) marker->SetActive(false);
}

void TutorialController::HideStartMarker() {
  if (!IsSecondLevel) return;
  // The marker may not be found, in which case there is nothing to hide.
  if (auto marker = engine::GameObject::Find(texts::objects::kTutorialStartMarker)) marker->SetActive(false);
}

// Works only before the run has started. Clearing the saved flag ahead of the reload makes Start
// play the opening again.
void TutorialController::RestartFirstLevel() {
  if (Bike->IsRunning) return;
  StartTips->PlayStep(1);
  PrefsBool::SetBool(texts::cloudkeys::kTutorialOpeningSeen, false);
  Hud->LoadTutorialLevel1();
}

void TutorialController::RestartSecondLevel() {
  if (Bike->IsRunning) return;
  StartTips->PlayStep(1);
  // The reloaded level then counts as a first visit, so Start locks tricks again.
  PrefsBool::SetBool(texts::cloudkeys::kTutorialLevel2Visited, false);
  Hud->LoadTutorialLevel2();
}

// Waits in real time, so a changed time scale does not lengthen the lock.
engine::Coroutine TutorialController::WaitRoutine() {
  co_yield engine::WaitForSecondsRealtime{1.0f};
  Input->tricksLocked = false;
}

engine::Coroutine TutorialController::EnableInputRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.5f};
  Input->ShowRightStick();
}

// --- Helpers --------------------------------------------------------------------------------------------

bool TutorialController::IsBikeRotating() const { return Bike->IsSpinning || Bike->IsFlipping; }

// The object is activated before its entry step plays, since HideAllTips leaves most groups
// inactive.
void TutorialController::Show(UITweenGroup& group) {
  group.gameObject()->SetActive(true);
  group.PlayStep(0);
}

// An inactive parent or a disabled group also counts as not showing. A group that is closing still
// counts until its object is deactivated.
bool TutorialController::IsShowing(const engine::Ref<UITweenGroup>& group) {
  return group->gameObject()->activeInHierarchy() && group->enabled();
}

void TutorialController::SetButton(const engine::Ref<DelayedInteractable>& button, bool interactable, float delay) {
  button->Set(interactable, delay);
}

void TutorialController::SlideHudButtonsIn() {
  // A HUD without a button strip has nothing to slide; the lesson goes on.
  if (!Hud->ButtonsSlide) return;
  // The strip is put at its start position first, so the slide begins there wherever it stood
  // before.
  Hud->ButtonsSlide->SetStart();
  Hud->ButtonsSlide->SlideIn();
}

void TutorialController::SetGameState(int state) { Hud->SetGameState(state); }

void TutorialController::Play(const engine::Ref<engine::AudioClip>& clip) {
  // The setting is read at each sound, so switching effects off takes hold with the next tip.
  if (GameManager::Instance()->EffectsSoundOn) Audio->PlayOneShot(clip);
}

void TutorialController::PlayTipSound() { Play(TipSound); }
void TutorialController::PlayNextSound() { Play(NextSound); }
void TutorialController::PlayContinueSound() { Play(ContinueSound); }

// The coroutines are started by the names registered here, so renaming one means changing its
// StartCoroutine string as well.
void TutorialController::Reflect(engine::TypeBuilder<TutorialController>& type) {
  type.Field("IsFirstLevel", &TutorialController::IsFirstLevel)
      .Field("IsSecondLevel", &TutorialController::IsSecondLevel)
      .Field("HudPartA", &TutorialController::HudPartA)
      .Field("HudPartB", &TutorialController::HudPartB)
      .Field("Hud", &TutorialController::Hud)
      .Field("Input", &TutorialController::Input)
      .Field("OpeningTips", &TutorialController::OpeningTips)
      .Field("OpeningPageTwo", &TutorialController::OpeningPageTwo)
      .Field("OpeningPageThree", &TutorialController::OpeningPageThree)
      .Field("SteerTips", &TutorialController::SteerTips)
      .Field("StickTips", &TutorialController::StickTips)
      .Field("TrickTips", &TutorialController::TrickTips)
      .Field("TrickSummaryTips", &TutorialController::TrickSummaryTips)
      .Field("HoldTips", &TutorialController::HoldTips)
      .Field("StartTips", &TutorialController::StartTips)
      .Field("TipCameraA", &TutorialController::TipCameraA)
      .Field("TipCameraB", &TutorialController::TipCameraB)
      .Field("GuideObject", &TutorialController::GuideObject)
      .Field("SteerTipButton", &TutorialController::SteerTipButton)
      .Field("StickTipButton", &TutorialController::StickTipButton)
      .Field("AirTrickTipButton", &TutorialController::AirTrickTipButton)
      .Field("TrickSummaryButton", &TutorialController::TrickSummaryButton)
      .Field("TrickSummaryPageTwoButton", &TutorialController::TrickSummaryPageTwoButton)
      .Field("HoldTipButton", &TutorialController::HoldTipButton)
      .Field("OpeningButtonBlocker", &TutorialController::OpeningButtonBlocker)
      .Field("Audio", &TutorialController::Audio)
      .Field("TipSound", &TutorialController::TipSound)
      .Field("NextSound", &TutorialController::NextSound)
      .Field("ContinueSound", &TutorialController::ContinueSound)
      .Method("OnSteerInput", &TutorialController::OnSteerInput)
      .Method("OnTrickInput", &TutorialController::OnTrickInput)
      .Method("OnTrickInputAgain", &TutorialController::OnTrickInputAgain)
      .Method("OnAirTrickTip", &TutorialController::OnAirTrickTip)
      .Method("OnHoldGaugeFull", &TutorialController::OnHoldGaugeFull)
      .Method("OnFinish", &TutorialController::OnFinish)
      .Method("OnFail", &TutorialController::OnFail)
      .Method("DismissStartTip", &TutorialController::DismissStartTip)
      .Method("DismissStartTipOnPause", &TutorialController::DismissStartTipOnPause)
      .Method("DismissStartTipFromButton", &TutorialController::DismissStartTipFromButton)
      .Method("HideStartMarker", &TutorialController::HideStartMarker)
      .Method("ShowSecondLevelStartTip", &TutorialController::ShowSecondLevelStartTip)
      .Method("CountOpeningTap", &TutorialController::CountOpeningTap)
      .Method("ShowOpeningPageTwo", &TutorialController::ShowOpeningPageTwo)
      .Method("ShowOpeningPageThree", &TutorialController::ShowOpeningPageThree)
      .Method("EnableOpeningButton", &TutorialController::EnableOpeningButton)
      .Method("Continue", &TutorialController::Continue)
      .Method("SkipTutorial", &TutorialController::SkipTutorial)
      .Method("ShowStickTip", &TutorialController::ShowStickTip)
      .Method("ShowTrickTip", &TutorialController::ShowTrickTip)
      .Method("ShowTrickSummary", &TutorialController::ShowTrickSummary)
      .Method("ShowTrickSummaryPageTwo", &TutorialController::ShowTrickSummaryPageTwo)
      .Method("ResumeAfterTrickTips", &TutorialController::ResumeAfterTrickTips)
      .Method("ShowHoldTipButton", &TutorialController::ShowHoldTipButton)
      .Method("ResumeAfterHoldTip", &TutorialController::ResumeAfterHoldTip)
      .Method("RestartFirstLevel", &TutorialController::RestartFirstLevel)
      .Method("RestartSecondLevel", &TutorialController::RestartSecondLevel)
      .CoroutineMethod("WaitRoutine", &TutorialController::WaitRoutine)
      .CoroutineMethod("EnableInputRoutine", &TutorialController::EnableInputRoutine)
      .CoroutineMethod("TimedTipRoutine", &TutorialController::TimedTipRoutine);
}
