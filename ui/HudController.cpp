/*
 * Runs the in-level screen: it moves the shared GameState between playing, menu, pause, crash and
 * level change, and keeps the score, combo, distance, trick and message texts up to date. Bike
 * state flows in by polling: three repeating refreshes read BikeState and write the labels, while
 * the crash arrives as an event. Menu calls change GameState, the time scale, the HUD fade and the
 * rider together, and the slower steps run as named coroutines or delayed calls. Since a pause
 * stops scaled time, the waits and fades that must go on during it use real time. The tutorial and
 * hint classes at the end only record which steps were called.
 */
#include "ui/HudController.h"

#include <charconv>

#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "bike/CrashResetController.h"
#include "bike/TrickPopup.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/Application.h"
#include "engine/GameCenterKit.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "engine/Time.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/LevelMenuController.h"
#include "ui/ScreenGroups.h"
#include "ui/hud/HudWidgets.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/SimpleTweens.h"
#include "world/audio/AmbienceAudio.h"

namespace {

namespace hud = texts::hudtexts;
using engine::tween::DOFade;
using engine::tween::DOKill;
using engine::tween::DOScale;

// The game manager must exist before the first HUD call, as the pointer is used without a test.
GameManager& Game() { return *GameManager::Instance(); }

// Counts from the scene load and follows the time scale, so message and trick text times stand
// still while the game is paused.
float LevelTime() { return engine::Time::timeSinceLevelLoad(); }

// One decimal, invariant; short enough to stay in the string's own buffer.
std::string Tenths(float value) {
  char buffer[32];
  // to_chars writes no terminating zero; ptr marks the end of the digits, so the string is built
  // from the range. 12.34 becomes "12.3".
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1).ptr;
  return std::string(buffer, end);
}

std::string Integer(int value) {
  // The longest 32-bit int, the minus sign included, takes 11 characters, so 16 are enough.
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace

// Both parts are looked up on the bike root before Start, whose refreshes and crash listener
// depend on the bike.
void HudController::Awake() {
  CrashReset = engine::FindComponent<CrashResetController>(texts::objects::kBikeRoot);
  BikeState = engine::FindComponent<::BikeState>(texts::objects::kBikeRoot);
  engine::Resources::UnloadUnusedAssets();
}

void HudController::Start() {
  // Playing is the default; the level menu branch below puts the state back to 0.
  Game().GameState = 2;
  TutorialObject = engine::GameObject::Find(texts::objects::kTutorial);
  // Tutorial stays empty in a scene with no tutorial object, so the calls on it are kept behind a
  // tutorial level test.
  if (TutorialObject) Tutorial = TutorialObject->GetComponent<TutorialController>();
  HudCanvas = engine::FindComponent<engine::ui::Canvas>(texts::objects::kHudCanvas);
  HudCanvasGroup = HudCanvas->GetComponent<engine::ui::CanvasGroup>();
  Ambience = engine::Object::FindObjectOfType<AmbienceAudio>();
  MessageTween = MessageText->GetComponent<PanelTween>();
  engine::FindComponent<CrashDetector>(texts::objects::kBikeRoot)->onCrash.AddListener(this, &HudController::OnCrash);
  // NextLevel and GoHome set this flag before loading, and the tutorial loads clear it. With the
  // flag the scene opens on the level menu and waits for Play; without it the run starts by itself
  // after one second.
  if (Game().ReturnToLevelMenu) {
    Game().GameState = 0;
    HideHud();
    HudCanvasGroup->set_interactable(false);
    LevelMenu->ShowLevelMenu();
  } else {
    engine::tween::DOVirtual::DelayedCall(1.0f, this, &HudController::SetPlayingUnlessHeld, true);
    SlideButtonsIn();
    LevelMenu->ShowMenuCanvas();
  }
  // About 15 refreshes a second instead of one per frame, which saves text rebuilding. The methods
  // are given by name, so a rename has to be made here and in Reflect alike.
  InvokeRepeating("RefreshStatText", 0.0f, 0.066f);
  InvokeRepeating("RefreshComboText", 0.0f, 0.066f);
  InvokeRepeating("RefreshDistanceText", 0.0f, 0.066f);
  // RefreshStatText writes only when the distance changes, so the label needs a first text of its
  // own.
  TotalDistanceText->set_text(std::string(hud::kTotalDistanceInitial));
  LevelLabel->set_text(std::string(hud::kLevelPrefix) + Game().GetLevelKey());
  ResetChallengeIcon();
  ResetChallengeIconOnce();
}

void HudController::Update() { CheckMessageTimeout(); }

void HudController::OnApplicationPause(bool paused) {
  if (!paused && !engine::services::GameCenterKit::IsPlayerAuthenticated())
    engine::services::GameCenterKit::Authenticate(true);
  // One member pointer serves both directions: leaving the app pauses the rider, coming back
  // resumes it. The state test below keeps a return to the app from resuming a running rider while
  // the game is in pause state 4.
  const auto rider = paused ? &CrashResetController::PauseRider : &CrashResetController::ResumeRider;
  if (BikeState->IsObstacleCrashed) (CrashReset.get()->*rider)();
  if (BikeState->IsRunning && Game().GameState == 2) (CrashReset.get()->*rider)();
}

// Guards the calls on Tutorial, which is set only where the scene has a tutorial object.
bool HudController::InTutorialLevel() const {
  const std::string key = Game().GetLevelKey();
  return key == texts::scenes::kTutorialLevel1 || key == texts::scenes::kTutorialLevel2;
}

// ---------------------------------------------------------------------------------------------
// Run flow

void HudController::SetGameState(int state) { Game().GameState = state; }

void HudController::SetPlaying() { Game().GameState = 2; }

// The delayed "playing" of the start and of Play must not undo a pause, a crash, the results or a
// level change that came first.
void HudController::SetPlayingUnlessHeld() {
  const int state = Game().GameState;
  // The delayed call ignores the time scale, so it also fires during a pause. If Play is followed
  // by a pause 0.2 s later, the call at 0.5 s finds state 4 and leaves it.
  if (state == 4 || state == 5 || state == 6 || state == 8) return;
  SetPlaying();
}

// Leaves the level menu for the run. The state turns to 2 only half a second later, so Pause,
// which needs state 2, does nothing while the menu is still closing.
void HudController::Play() {
  LevelMenu->HideLevelMenu();
  ShowHud();
  HudCanvasGroup->set_interactable(true);
  engine::tween::DOVirtual::DelayedCall(0.5f, this, &HudController::SetPlayingUnlessHeld, true);
  if (Game().GetLevelKey() == texts::scenes::kTutorialLevel2) Tutorial->ShowSecondLevelStartTip();
}

void HudController::OpenMenu() {
  if (BikeState->IsObstacleCrashed) return;
  Game().GameState = 3;
  // A hide still waiting from HideLevelMenuAfter would switch off the menu object that is about to
  // be shown.
  StopCoroutine("HideAfterRoutine");
  HideHud();
  PauseBackdrop->set_enabled(true);
  LevelMenu->ShowMenuView();
  HideDistanceLabel();
}

// Works only from state 2, and not while a run is on with the rider not ready. A second call
// therefore finds state 4 and does nothing.
void HudController::Pause() {
  if (Game().GameState != 2) return;
  if (BikeState->IsRunning && !BikeState->IsRiderReady) return;
  // A resume leaves a routine that takes the backdrop away half a second later. If a new pause
  // comes within that time, the routine would remove the backdrop behind the open pause menu.
  StopCoroutine("BackdropOffRoutine");
  StopCoroutine("HideAfterRoutine");
  HideHud();
  PauseBackdrop->set_enabled(true);
  Game().GameState = 4;
  // Stops scaled time; the HUD fade begun above still finishes because FadeHud runs on unscaled
  // time.
  engine::Time::set_timeScale(0.0f);
  LevelMenu->ShowPauseMenu();
  Ambience->TransitionToPaused();
  CrashReset->PauseRider();
  if (InTutorialLevel()) Tutorial->DismissStartTip();
}

// The same steps as Pause, but without its state and rider tests and with the HUD gone at once
// instead of fading.
void HudController::PauseFromButton() {
  StopCoroutine("BackdropOffRoutine");
  StopCoroutine("HideAfterRoutine");
  HideHudInstant();
  PauseBackdrop->set_enabled(true);
  Game().GameState = 4;
  engine::Time::set_timeScale(0.0f);
  LevelMenu->ShowPauseMenuFromButton();
  CrashReset->PauseRider();
  Ambience->TransitionToPaused();
  if (InTutorialLevel()) Tutorial->DismissStartTip();
}

// A quick retry rather than a lasting pause: the game freezes behind a blur, and RetryRoutine
// resets the run 0.4 s later and sets state 2 again. State 4 in between turns away a second call.
// It is refused after a crash or while the rider is not ready.
void HudController::PauseImmediate() {
  if (!BikeState->IsRiderReady || BikeState->IsCrashed || BikeState->IsObstacleCrashed) return;
  if (Game().GameState != 2) return;
  Game().GameState = 4;
  LevelMenu->ShowBackdropBlur();
  StartCoroutine("RetryRoutine");
  engine::Time::set_timeScale(0.0f);
  // A queued message belongs to the run being thrown away.
  StopCoroutine("DelayedMessageRoutine");
}

// The state stays 4: the scene's own control sets the next one.
void HudController::Resume() {
  // Only state 4 can be resumed, so a late call cannot restart time or the rider in another state.
  if (Game().GameState != 4) return;
  Ambience->TransitionToNormal();
  ShowHud();
  StartCoroutine("BackdropOffRoutine");
  engine::Time::set_timeScale(1.0f);
  LevelMenu->HidePauseMenu();
  CrashReset->ResumeRider();
}

// Opens the overlay without changing GameState or the time scale itself. Multi-touch stays off
// until OnFocusRegained turns it on again, so the two calls belong together.
void HudController::OnFocusLost() {
  if (BikeState->IsRunning && !BikeState->IsRiderReady) return;
  if (InTutorialLevel()) Tutorial->DismissStartTip();
  PauseMenu->Open();
  engine::Input::set_multiTouchEnabled(false);
  Ambience->TransitionToPaused();
  CrashReset->PauseRider();
}

// The overlay stays until its resume control is used.
void HudController::OnFocusReturned() {}

void HudController::OnFocusRegained() {
  PauseMenu->Close();
  engine::Input::set_multiTouchEnabled(true);
  CrashReset->ResumeRider();
  Ambience->TransitionToNormal();
}

// Called through the listener added in Start. The queued message is stopped so that it does not
// appear over the crash menu.
void HudController::OnCrash() {
  Game().GameState = 5;
  StopCoroutine("DelayedMessageRoutine");
  HideHud();
  LevelMenu->ShowCrashMenu();
  // The start marker has to be hidden only at the first crash of a scene load. Restart reads the
  // same flag to choose the hint.
  if (HasCrashedThisLoad) return;
  HasCrashedThisLoad = true;
  if (InTutorialLevel()) Tutorial->HideStartMarker();
}

// Zeroes both the numbers and their labels. Without ResetCombo the combo text and the trick popup
// would stay on screen until something else hid them.
void HudController::ClearRunTexts() {
  Score = 0;
  ComboPoints = 0;
  ComboMultiplier = 1.0f;
  ShownDistance = 0.0f;
  SetScore(0);
  ResetCombo();
}

void HudController::Restart() {
  engine::Time::set_timeScale(1.0f);
  StopCoroutine("DelayedMessageRoutine");
  HideTrickText();
  TrickPopup->StopHideTimer();
  TrickPopup->HideLabel();
  ClearRunTexts();
  // The running step is killed before the reset, or it would go on moving the line away from its
  // start.
  MessageTween->Kill();
  MessageTween->ResetToStart();
  IsMessageVisible = false;
  // The first-start hint is asked for only in the first tutorial level, and only until the first
  // crash of this load.
  HintPanel->ShowNextHint(Game().GetLevelKey() == texts::scenes::kTutorialLevel1 && !HasCrashedThisLoad);
  ResetChallengeIcon();
  ResetChallengeIconOnce();
  engine::GC::Collect();
}

void HudController::RestartFromMenu() {
  LevelMenu->CloseEndScreens();
  StartCoroutine("RestartRoutine");
}

// The pending flag swallows repeated taps: RestartRoutine clears it after its half second wait, so
// a second tap within that time starts no second routine.
void HudController::RestartOnce() {
  if (IsRestartPending || !BikeState->IsRunning) return;
  IsRestartPending = true;
  LevelMenu->CloseEndScreensKeepView();
  StartCoroutine("RestartRoutine");
}

void HudController::CloseEndScreens() { LevelMenu->CloseEndScreens(); }

void HudController::NextLevel() {
  // Level 8 is the last: from 7 the number goes up to 8, and from 8 the call does nothing.
  if (Game().CurrentLevel > 7) return;
  // Must come before the delayed load below is created, since killing all tweens would remove that
  // call too.
  engine::tween::DOTween::KillAll();
  engine::Time::set_timeScale(1.0f);
  LevelMenu->PrepareNextLevel();
  Game().CurrentLevel += 1;
  Game().ReturnToLevelMenu = true;
  Ambience->FadeOut();
  engine::tween::DOVirtual::DelayedCall(0.5f, this, &HudController::LoadCurrentLevel, true);
  // State 8 keeps Pause from acting during the half second before the load, as Pause needs state
  // 2.
  Game().GameState = 8;
  ResetCombo();
}

// Scene names are world, separator, level: world 2 and level 5 give "2", the separator and "5".
// CurrentLevel must already hold the new number.
void HudController::LoadCurrentLevel() {
  engine::tween::DOTween::KillAll();
  engine::SceneManager::LoadScene(Integer(Game().CurrentWorld) + texts::level::kSeparator + Integer(Game().CurrentLevel));
}

void HudController::GoHome() {
  engine::tween::DOTween::KillAll();
  Game().ReturnToLevelMenu = true;
  // A coroutine is not a tween, so KillAll cannot drop it. It counts unscaled time, so leaving
  // from the pause menu works although time is stopped.
  StartCoroutine("LoadSceneRoutine", std::string(texts::scenes::kMainMenu), 1.0f);
  LevelMenu->PrepareHome();
  Ambience->FadeOut();
  ResetCombo();
}

// With the flag cleared, the new scene's Start takes its direct branch and skips the level menu.
void HudController::LoadTutorialLevel1() {
  Game().ReturnToLevelMenu = false;
  engine::Time::set_timeScale(1.0f);
  StartCoroutine("LoadSceneRoutine", std::string(texts::scenes::kTutorialLevel1), 1.0f);
  LevelMenu->PrepareTutorialLoad();
  Ambience->FadeOut();
}

void HudController::LoadTutorialLevel2() {
  Game().ReturnToLevelMenu = false;
  engine::Time::set_timeScale(1.0f);
  StartCoroutine("LoadSceneRoutine", std::string(texts::scenes::kTutorialLevel2), 1.0f);
  LevelMenu->PrepareTutorialLoad();
  Ambience->FadeOut();
}

// Loads at once, with no wait and no sound fade. The time scale is put back first, because it
// outlives a scene load.
void HudController::LoadSceneB() {
  engine::Time::set_timeScale(1.0f);
  engine::SceneManager::LoadScene(texts::scenes::kHub);
}

// A fade that outlives a later opposite request would undo it: each fade kills the running ones first.
void HudController::FadeHud(float alpha, float duration, bool disableWhenDone) {
  DOKill(*HudCanvasGroup);
  auto fade = DOFade(*HudCanvasGroup, alpha, duration);
  // The callback goes with the fade: when ShowHud kills a running hide, the canvas is not switched
  // off afterwards.
  if (disableWhenDone) fade.OnComplete(this, &HudController::DisableHudCanvas);
  // Unscaled time, because the pause methods set the time scale to 0 right after starting the
  // fade.
  fade.SetUpdate(true);
}

// The canvas is enabled before the fade, since a finished hide has switched it off and a fade
// alone would show nothing.
void HudController::ShowHud() {
  HudCanvasGroup->set_blocksRaycasts(true);
  HudCanvasGroup->set_interactable(true);
  HudCanvas->set_enabled(true);
  FadeHud(1.0f, 0.25f, false);
  SlideButtonsIn();
}

// Touches are blocked at once, while the picture still needs 0.25 s to fade, so a fading button
// cannot be pressed.
void HudController::HideHud() {
  HudCanvasGroup->set_blocksRaycasts(false);
  HudCanvasGroup->set_interactable(false);
  FadeHud(0.0f, 0.25f, true);
  SlideButtonsOut();
}

void HudController::HideHudInstant() {
  HudCanvasGroup->set_blocksRaycasts(false);
  HudCanvasGroup->set_interactable(false);
  FadeHud(0.0f, 0.0f, true);
  ButtonsSlide->SetStart();
}

// Changes only the alpha and the buttons, as does FadeHudOut, so the two work as a pair. After
// HideHud, use ShowHud: this call does not enable the canvas or raycasts again.
void HudController::FadeHudIn() {
  FadeHud(1.0f, 0.25f, false);
  SlideButtonsIn();
}

void HudController::FadeHudOut() {
  FadeHud(0.0f, 0.25f, false);
  SlideButtonsOut();
}

// Off, then on again: the pass refreshes the buttons' look.
void HudController::SlideButtonsIn() {
  ButtonsSlide->SlideIn();
  for (bool on : {false, true}) {
    HudButton2->set_interactable(on);
    HudButton1->set_interactable(on);
    HudButton3->set_interactable(on);
  }
}

void HudController::SlideButtonsOut() {
  ButtonsSlide->SlideOut();
  HudButton2->set_interactable(false);
  HudButton1->set_interactable(false);
  HudButton3->set_interactable(false);
}

void HudController::ShowLevelMenuObject() { LevelMenu->gameObject()->SetActive(true); }

void HudController::HideLevelMenuAfter(float seconds) { StartCoroutine("HideAfterRoutine", seconds); }

void HudController::DisableHudCanvas() { HudCanvas->set_enabled(false); }

// Tests the crash when the wait is over, not when it began, so a crash during the half second
// keeps the backdrop.
void HudController::DisableBackdropUnlessCrashed() {
  if (!BikeState->IsCrashed) PauseBackdrop->set_enabled(false);
}

// The scene name is taken by value because the coroutine runs on after the caller's string is
// gone. With 0.4 s frames the sum goes 0.4, 0.8, 1.2, so a one second wait takes three frames.
engine::Coroutine HudController::LoadSceneRoutine(std::string scene, float seconds) {
  // The test comes before the sum, so at least one frame passes.
  for (float waited = 0.0f; waited < seconds; waited += engine::Time::unscaledDeltaTime()) co_yield nullptr;
  engine::Resources::UnloadUnusedAssets();
  // The new scene would otherwise start frozen when the load was begun from a pause.
  engine::Time::set_timeScale(1.0f);
  engine::tween::DOTween::KillAll();
  engine::SceneManager::LoadScene(scene);
}

// Shared by RestartFromMenu and RestartOnce. The wait is in real time so that it also ends when
// the time scale is 0.
engine::Coroutine HudController::RestartRoutine() {
  StopCoroutine("DelayedMessageRoutine");
  co_yield engine::WaitForSecondsRealtime{0.5f};
  IsRestartPending = false;
  ClearRunTexts();
  engine::Time::set_timeScale(1.0f);
  // The run is reset after the texts are cleared and time runs again, and the HUD comes back last,
  // so it does not show the old score.
  CrashReset->ResetRun();
  HideTrickText();
  ShowHud();
}

// Second half of PauseImmediate. The wait must be in real time, since that method has just stopped
// scaled time.
engine::Coroutine HudController::RetryRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.4f};
  engine::Time::set_timeScale(1.0f);
  CrashReset->ResetRun();
  LevelMenu->HideBackdrop();
  Game().GameState = 2;
  ResetCombo();
}

engine::Coroutine HudController::BackdropOffRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.5f};
  DisableBackdropUnlessCrashed();
}

engine::Coroutine HudController::HideAfterRoutine(float seconds) {
  // Scaled time: the countdown stands still while the game is paused.
  co_yield engine::WaitForSeconds{seconds};
  LevelMenu->gameObject()->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Texts, message line and challenge icons

void HudController::SetScore(int score) {
  Score = score;
  ScoreText->set_text(Integer(score));
}

// Stores only the numbers; RefreshComboText writes the label at its next tick, up to 0.066 s
// later. The fade starts only when the label is hidden, so a growing combo does not restart it on
// each call.
void HudController::ShowCombo(int points, float multiplier) {
  if (!IsComboShown) {
    // Also removes a fade-out still waiting in its 0.5 s delay, which would otherwise hide the new
    // combo.
    DOKill(*ComboText);
    DOFade(*ComboText, 1.0f, 0.2f);
    IsComboShown = true;
  }
  ComboPoints = points;
  ComboMultiplier = multiplier;
}

void HudController::ResetCombo() {
  // The fade is killed first, or it would overwrite the alpha of 0 set below.
  DOKill(*ComboText);
  ComboText->set_text(std::string());
  ComboPoints = 0;
  ComboMultiplier = 1.0f;
  ComboText->set_alpha(0.0f);
  IsComboShown = false;
  TrickPopup->HideNow();
}

void HudController::ShowComboText() {
  DOKill(*ComboText);
  DOFade(*ComboText, 1.0f, 0.2f);
  IsComboShown = true;
}

void HudController::FadeOutComboText() {
  DOFade(*ComboText, 0.0f, 0.2f).SetDelay(0.5f);
  // Cleared at once, not when the fade ends: RefreshComboText tests this flag and would otherwise
  // start another fade at each tick.
  IsComboShown = false;
}

// Zeroes the numbers but does not touch the combo label's alpha or the trick popup. The label's
// text is emptied by the next RefreshComboText, which finds less than one point.
void HudController::ClearScore() {
  Score = 0;
  ComboPoints = 0;
  ComboMultiplier = 1.0f;
  ShownDistance = 0.0f;
  SetScore(0);
}

// A held message keeps the line: a direct show before its hold time has passed is dropped.
void HudController::ShowMessage(const std::string& text, bool restart, float holdSeconds) {
  const float now = LevelTime();
  // A message shown at 10.0 with a hold of 0.5 sets the limit to 10.5: a call at 10.3 is dropped
  // and one at 10.5 passes.
  if (now < NextMessageTime) return;
  if (restart) {
    MessageTween->Kill();
    MessageTween->ResetToStart();
    MessageTween->PlayStep(0);
  }
  // Both times are renewed even for an empty text, which keeps the line's present words and lets
  // them stay longer.
  NextMessageTime = now + holdSeconds;
  MessageShownAt = now;
  // The entry step plays only when the line is hidden. A new text without restart just replaces
  // the words in place.
  if (!IsMessageVisible && !text.empty()) {
    MessageTween->Kill();
    MessageTween->ResetToStart();
    MessageTween->PlayStep(0);
    IsMessageVisible = true;
  }
  if (!text.empty()) MessageText->set_text(text);
}

// Waits for a free line where ShowMessage would drop the text. While a message is visible, the
// routine comes back here every half second until the line is free.
void HudController::PostMessage(const std::string& text) {
  if (IsMessageVisible) {
    StartCoroutine("DelayedMessageRoutine", text);
  } else {
    ShowMessage(text, true, 0.5f);
  }
}

// For a message shown at 10.0, the line is freed just after 10.6. A post at 10.2 tries again at
// 10.7 and is shown then. OnCrash and Restart stop this routine.
engine::Coroutine HudController::DelayedMessageRoutine(std::string text) {
  co_yield engine::WaitForSeconds{0.5f};
  PostMessage(text);
}

void HudController::CheckMessageTimeout() {
  // The 0.6 s is longer than the 0.5 s hold used by PostMessage, so once the line is hidden, such
  // a hold has passed and the next post is not dropped.
  if (LevelTime() - MessageShownAt > 0.6f && IsMessageVisible) {
    MessageTween->SetStep(0);
    MessageTween->PlayStep(1);
    IsMessageVisible = false;
  }
}

void HudController::ShowTrickText() {
  TrickText->set_alpha(0.0f);
  DOFade(*TrickText, 1.0f, 0.2f).SetDelay(0.1f);
  // The old countdown is stopped first, or it would fade out the new text too early.
  StopCoroutine("TrickTextHideRoutine");
  StartCoroutine("TrickTextHideRoutine");
}

// The label stays 0.75 s of level time after the latest show.
engine::Coroutine HudController::TrickTextHideRoutine() {
  // Shown at 10.0, the text is fully visible at about 10.3, starts to fade at the first frame from
  // 10.75 on and is gone 0.2 s later.
  const float shownAt = LevelTime();
  while (LevelTime() - shownAt < 0.75f) co_yield nullptr;
  DOFade(*TrickText, 0.0f, 0.2f);
}

void HudController::HideTrickText() {
  StopCoroutine("TrickTextHideRoutine");
  TrickText->set_alpha(0.0f);
}

void HudController::FadeOutTrickText() { DOFade(*TrickText, 0.0f, 0.2f); }

void HudController::PopChallengeIcon() {
  Sounds->PlayChallengeSound();
  ChallengeIcon->set_enabled(true);
  engine::Transform& icon = ChallengeIcon->transform();
  // The fade acts on the image and the scaling on its transform. They are separate tween targets,
  // so both have to be killed before a new pop.
  DOKill(*ChallengeIcon);
  DOKill(icon);
  // Only the alpha is changed; the icon keeps its tint.
  engine::Color c = ChallengeIcon->color();
  c.a = 0.0f;
  ChallengeIcon->set_color(c);
  DOScale(icon, 0.0f, 0.0f);
  auto fades = engine::tween::DOTween::Sequence();
  fades.Append(DOFade(*ChallengeIcon, 0.2f, 0.3f).SetUpdate(true));
  fades.Append(DOFade(*ChallengeIcon, 0.0f, 0.1f).SetUpdate(true));
  // The alpha rises to 0.2 in 0.3 s and is back at 0 after 0.4 s, while the icon grows until 0.6
  // s. The reset hangs on the scaling because that ends last.
  DOScale(icon, 2.5f, 0.6f).OnComplete(this, &HudController::ResetChallengeIcon).SetUpdate(true);
}

void HudController::PopChallengeIconOnce() {
  // Calls during a running pop are ignored. ResetChallengeIconOnce clears the flag, either when
  // the scaling ends or at a restart.
  if (IsIconOncePopped) return;
  ChallengeIconOnce->set_enabled(true);
  auto fades = engine::tween::DOTween::Sequence();
  fades.Append(DOFade(*ChallengeIconOnce, 0.2f, 0.3f).SetUpdate(true));
  fades.Append(DOFade(*ChallengeIconOnce, 0.0f, 0.1f).SetUpdate(true));
  DOScale(ChallengeIconOnce->transform(), 2.5f, 0.6f)
      .OnComplete(this, &HudController::ResetChallengeIconOnce)
      .SetUpdate(true);
  IsIconOncePopped = true;
}

// The rest state is scale zero and disabled. It is reached at the end of a pop, and also from
// Start and Restart, where a pop may still be running and its tweens must go.
void HudController::ResetChallengeIcon() {
  ChallengeIcon->transform().set_localScale(engine::Vector3::zero());
  ChallengeIcon->set_enabled(false);
  DOFade(*ChallengeIcon, 0.0f, 0.0f);
  DOKill(ChallengeIcon->transform());
  DOKill(*ChallengeIcon);
}

void HudController::ResetChallengeIconOnce() {
  IsIconOncePopped = false;
  ChallengeIconOnce->transform().set_localScale(engine::Vector3::zero());
  ChallengeIconOnce->set_enabled(false);
  DOKill(*ChallengeIconOnce);
  DOKill(ChallengeIconOnce->transform());
  DOFade(*ChallengeIconOnce, 0.0f, 0.0f);
}

void HudController::HideHint() { HintPanel->Hide(); }

void HudController::RefreshStatText() {
  const float total = BikeState->TotalSurfaceDistance;
  // An exact comparison is enough here: the stored value is a plain copy, so it differs only when
  // the bike's total has changed.
  if (total == ShownTotalDistance) return;
  ShownTotalDistance = total;
  TotalDistanceText->set_text(Tenths(total) + std::string(hud::kDistanceSuffix));
}

void HudController::RefreshDistanceText() {
  ShownDistance = BikeState->SurfaceDistance;
  DistanceText->set_text(std::string(hud::kDistancePrefix) + Tenths(ShownDistance) + std::string(hud::kDistanceSuffix));
  // The label appears only in the air and past 2.0, but leaves on landing whatever the distance:
  // 1.8 in the air stays hidden, 2.4 shows it. The flag lets each slide start once per change
  // instead of at every tick.
  if (!IsDistanceLabelShown) {
    if (ShownDistance > 2.0f && BikeState->IsAirborne) ShowDistanceLabel();
  } else if (!BikeState->IsAirborne) {
    HideDistanceLabel();
  }
}

void HudController::RefreshComboText() {
  const bool scoredTrickRuns = ComboPoints != 0 && BikeState->IsTrickAnimating;
  // The label stays while the bike is in the air, a manual is held or a scored trick still plays.
  // The fade starts once all three are over.
  if (!scoredTrickRuns && !BikeState->IsAirborne && IsComboShown && !BikeState->IsManualHeld) FadeOutComboText();
  if (ComboPoints < 1) {
    ComboText->set_text(std::string());
  } else if (ComboMultiplier > 1.0f) {
    ComboText->set_text(Integer(ComboPoints) + std::string(hud::kComboSeparator) + Tenths(ComboMultiplier));
  } else {
    ComboText->set_text(Integer(ComboPoints));
  }
}

void HudController::ShowDistanceLabel() {
  IsDistanceLabelShown = true;
  DistanceBlink->FadeUp();
  DistanceSlide->SlideIn();
}

// Sets the flag as well, so after OpenMenu has hidden the label, RefreshDistanceText can show it
// again in the next jump.
void HudController::HideDistanceLabel() {
  IsDistanceLabelShown = false;
  DistanceBlink->FadeDown();
  DistanceSlide->SlideOut();
}

// Ties names to members. The strings given to InvokeRepeating, StartCoroutine and StopCoroutine
// must match the names here. References that Awake and Start look up themselves, such as BikeState
// and HudCanvas, are not listed.
void HudController::Reflect(engine::TypeBuilder<HudController>& type) {
  type.Field("LevelMenu", &HudController::LevelMenu)
      .Field("TrickPopup", &HudController::TrickPopup)
      .Field("ButtonsSlide", &HudController::ButtonsSlide)
      .Field("HudButton1", &HudController::HudButton1)
      .Field("HudButton2", &HudController::HudButton2)
      .Field("HudButton3", &HudController::HudButton3)
      .Field("PauseMenu", &HudController::PauseMenu)
      .Field("PauseBackdrop", &HudController::PauseBackdrop)
      .Field("HintPanel", &HudController::HintPanel)
      .Field("LevelLabel", &HudController::LevelLabel)
      .Field("ScoreText", &HudController::ScoreText)
      .Field("ComboText", &HudController::ComboText)
      .Field("DistanceText", &HudController::DistanceText)
      .Field("TotalDistanceText", &HudController::TotalDistanceText)
      .Field("DistanceSlide", &HudController::DistanceSlide)
      .Field("DistanceBlink", &HudController::DistanceBlink)
      .Field("TrickText", &HudController::TrickText)
      .Field("MessageText", &HudController::MessageText)
      .Field("ChallengeIcon", &HudController::ChallengeIcon)
      .Field("ChallengeIconOnce", &HudController::ChallengeIconOnce)
      .Field("Sounds", &HudController::Sounds)
      .Method("SetGameState", &HudController::SetGameState)
      .Method("SetPlaying", &HudController::SetPlaying)
      .Method("Play", &HudController::Play)
      .Method("OpenMenu", &HudController::OpenMenu)
      .Method("Pause", &HudController::Pause)
      .Method("PauseFromButton", &HudController::PauseFromButton)
      .Method("PauseImmediate", &HudController::PauseImmediate)
      .Method("Resume", &HudController::Resume)
      .Method("OnFocusLost", &HudController::OnFocusLost)
      .Method("OnFocusReturned", &HudController::OnFocusReturned)
      .Method("OnFocusRegained", &HudController::OnFocusRegained)
      .Method("OnCrash", &HudController::OnCrash)
      .Method("Restart", &HudController::Restart)
      .Method("RestartFromMenu", &HudController::RestartFromMenu)
      .Method("RestartOnce", &HudController::RestartOnce)
      .Method("CloseEndScreens", &HudController::CloseEndScreens)
      .Method("NextLevel", &HudController::NextLevel)
      .Method("LoadCurrentLevel", &HudController::LoadCurrentLevel)
      .Method("GoHome", &HudController::GoHome)
      .Method("LoadTutorialLevel1", &HudController::LoadTutorialLevel1)
      .Method("LoadTutorialLevel2", &HudController::LoadTutorialLevel2)
      .Method("LoadSceneB", &HudController::LoadSceneB)
      .Method("ShowHud", &HudController::ShowHud)
      .Method("HideHud", &HudController::HideHud)
      .Method("HideHudInstant", &HudController::HideHudInstant)
      .Method("FadeHudIn", &HudController::FadeHudIn)
      .Method("FadeHudOut", &HudController::FadeHudOut)
      .Method("ShowLevelMenuObject", &HudController::ShowLevelMenuObject)
      .Method("HideLevelMenuAfter", &HudController::HideLevelMenuAfter)
      .Method("DisableHudCanvas", &HudController::DisableHudCanvas)
      .Method("DisableBackdropUnlessCrashed", &HudController::DisableBackdropUnlessCrashed)
      .Method("SetScore", &HudController::SetScore)
      .Method("ResetCombo", &HudController::ResetCombo)
      .Method("PostMessage", &HudController::PostMessage)
      .Method("ShowTrickText", &HudController::ShowTrickText)
      .Method("PopChallengeIcon", &HudController::PopChallengeIcon)
      .Method("PopChallengeIconOnce", &HudController::PopChallengeIconOnce)
      .Method("HideHint", &HudController::HideHint)
      .Method("RefreshStatText", &HudController::RefreshStatText)
      .Method("RefreshComboText", &HudController::RefreshComboText)
      .Method("RefreshDistanceText", &HudController::RefreshDistanceText)
      .Method("ShowComboText", &HudController::ShowComboText)
      .Method("ClearScore", &HudController::ClearScore)
      .Method("FadeOutTrickText", &HudController::FadeOutTrickText)
      .Method("HideTrickText", &HudController::HideTrickText)
      .Method("ResetChallengeIcon", &HudController::ResetChallengeIcon)
      .Method("ResetChallengeIconOnce", &HudController::ResetChallengeIconOnce)
      .CoroutineMethod("LoadSceneRoutine", &HudController::LoadSceneRoutine)
      .CoroutineMethod("RestartRoutine", &HudController::RestartRoutine)
      .CoroutineMethod("RetryRoutine", &HudController::RetryRoutine)
      .CoroutineMethod("BackdropOffRoutine", &HudController::BackdropOffRoutine)
      .CoroutineMethod("HideAfterRoutine", &HudController::HideAfterRoutine)
      .CoroutineMethod("DelayedMessageRoutine", &HudController::DelayedMessageRoutine)
      .CoroutineMethod("TrickTextHideRoutine", &HudController::TrickTextHideRoutine);
}

// ---------------------------------------------------------------------------------------------
// Stand-ins of the tutorial and the hint banner: the steps the HUD and the bike call.

void TutorialController::OnSteerInput() { steerTipShown = true; }

void TutorialController::OnTrickInput() { TrickTipShown = true; }

// Counts only after a first trick input, so the two tips keep their order.
void TutorialController::OnTrickInputAgain() {
  if (TrickTipShown) TrickTipAgainShown = true;
}

void TutorialController::DismissStartTip() { startTipDismissed = true; }

void TutorialController::OnAirTrickTip() { ++airTrickTips; }

// The hold lesson ends frozen: the next tip starts from a still picture.
void TutorialController::OnHoldGaugeFull() {
  ++holdGaugeFulls;
  // Nothing in this class starts time again; HudController does so when it resumes, restarts or
  // loads a level.
  engine::Time::set_timeScale(0.0f);
}

void TutorialController::OnFinish() { ++finishes; }

void TutorialController::OnFail() { ++fails; }

void TutorialController::CountOpeningTap() { ++openingTaps; }

// Shares its counter with DismissStartTipOnPause, while DismissStartTip sets a separate flag.
void TutorialController::DismissStartTipFromButton() { ++startTipDismissals; }

void TutorialController::DismissStartTipOnPause() { ++startTipDismissals; }

void TutorialController::HideStartMarker() { startMarkerHidden = true; }

void TutorialController::ShowSecondLevelStartTip() { ++secondLevelStartTips; }

// HideStartMarker and ShowSecondLevelStartTip are not listed, as HudController calls them directly
// and not by name.
void TutorialController::Reflect(engine::TypeBuilder<TutorialController>& type) {
  type.Field("IsFirstLevel", &TutorialController::IsFirstLevel)
      .Field("LessonActive", &TutorialController::LessonActive)
      .Method("OnSteerInput", &TutorialController::OnSteerInput)
      .Method("OnTrickInput", &TutorialController::OnTrickInput)
      .Method("OnTrickInputAgain", &TutorialController::OnTrickInputAgain)
      .Method("DismissStartTip", &TutorialController::DismissStartTip)
      .Method("OnAirTrickTip", &TutorialController::OnAirTrickTip)
      .Method("OnHoldGaugeFull", &TutorialController::OnHoldGaugeFull)
      .Method("OnFinish", &TutorialController::OnFinish)
      .Method("OnFail", &TutorialController::OnFail)
      .Method("CountOpeningTap", &TutorialController::CountOpeningTap);
}

void LevelHintPanel::ShowTrickZoneHint() { ++trickZoneHints; }

// The argument comes from Restart and is stored anew on each call, so after a crash the
// first-start mark is gone.
void LevelHintPanel::ShowNextHint(bool firstStart) {
  shown = true;
  firstStartHint = firstStart;
}

// Clears only the visible flag; firstStartHint keeps its value until the next hint.
void LevelHintPanel::Hide() { shown = false; }

void LevelHintPanel::Reflect(engine::TypeBuilder<LevelHintPanel>& type) {
  type.Method("ShowTrickZoneHint", &LevelHintPanel::ShowTrickZoneHint)
      .Method("ShowNextHint", &LevelHintPanel::ShowNextHint)
      .Method("Hide", &LevelHintPanel::Hide);
}
