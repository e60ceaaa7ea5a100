/*
 * Switches the canvases and views of a level: level menu, pause, crash, unlock card, results and
 * photo panel. EndRun saves the run's completions and goes on to the unlock step; StartResults
 * clears the card and picks the scored or the scoreless results. CloseEndScreens begins the way
 * out, and a delayed routine then turns off what is no longer needed. Steps that must wait are
 * coroutines started by name or delayed calls, and some are stopped or rechecked in case the
 * screen has changed meanwhile.
 */
#include "ui/LevelMenuController.h"

#include "bike/BikeState.h"
#include "core/AchievementManager.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/tween/UiShortcuts.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/MotionWidgets.h"
#include "ui/ScreenGroups.h"
#include "ui/hud/HudWidgets.h"
#include "ui/hud/MessageCards.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/SimpleTweens.h"
#include "world/photo/PhotoCapture.h"

namespace {

bool InTutorialLevel() {
  const std::string key = GameManager::Instance()->GetLevelKey();
  return key == texts::scenes::kTutorialLevel1 || key == texts::scenes::kTutorialLevel2;
}

}  // namespace

void LevelMenuController::Awake() {
  MenuCanvas->set_enabled(false);
  CardCanvas->set_enabled(false);
  PhotoBadge->gameObject()->SetActive(false);
  // The member has the same name as its class and hides it here, so the type needs the leading
  // colons.
  BikeState = engine::FindComponent<::BikeState>(texts::objects::kBikeRoot);
  // A world's last level has no next one, so both buttons are disabled. PulseNextButton makes the
  // same test and must stay in step with this one.
  if (GameManager::Instance()->CurrentLevel == texts::level::kLevelsPerWorld) {
    NextButtonA->set_interactable(false);
    NextButtonB->set_interactable(false);
  }
}

void LevelMenuController::ShowMenuCanvas() { MenuCanvas->set_enabled(true); }

void LevelMenuController::ShowLevelMenu() {
  MenuCanvas->set_enabled(true);
  ViewsCanvas->set_enabled(true);
  InfoPanel->SetFirstEntryObjectActive(false);
  MenuViewCanvas->set_enabled(false);
  Screens->ShowLevelMenuView();
}

void LevelMenuController::HideLevelMenu() { Screens->HideAll(); }

void LevelMenuController::ShowPauseMenu() {
  MenuCanvas->set_enabled(true);
  ViewsCanvas->set_enabled(true);
  MenuViewCanvas->set_enabled(false);
  InfoPanel->Refresh();
  Screens->ShowPauseView();
  DismissTutorialTipIfShown();
  Sounds->PlayOpenSound();
}

void LevelMenuController::ShowPauseMenuFromButton() {
  MenuCanvas->set_enabled(true);
  ViewsCanvas->set_enabled(true);
  MenuViewCanvas->set_enabled(false);
  InfoPanel->Refresh();
  Screens->ShowPauseViewQuick();
  // Looks only for the tip object, without the tutorial level check of DismissTutorialTipIfShown,
  // and calls a different dismissal.
  if (engine::GameObject::Find(texts::objects::kTutorialTip)) {
    engine::FindComponent<TutorialController>(texts::objects::kTutorial)->DismissStartTipFromButton();
  }
}

void LevelMenuController::ShowMenuView() {
  MenuCanvas->set_enabled(true);
  MenuViewCanvas->set_enabled(true);
  ViewsCanvas->set_enabled(true);
  Screens->ShowMenuView();
  Sounds->PlayOpenSound();
}

void LevelMenuController::HidePauseMenu() {
  Screens->HideAll();
  Sounds->PlayCloseSound();
}

void LevelMenuController::ShowCrashMenu() {
  MenuViewCanvas->set_enabled(false);
  InfoPanel->Refresh();
  // The panel is refreshed now, but the view and the run's result follow one second later in
  // ShowCrashView.
  engine::tween::DOVirtual::DelayedCall(1.0f, this, &LevelMenuController::ShowCrashView, true);
}

void LevelMenuController::ShowCrashView() {
  MenuCanvas->set_enabled(true);
  Sounds->PlayOpenSound();
  Screens->ShowAfterResultsView();
  Challenges->ShowRunResult();
}

void LevelMenuController::CloseEndScreens() { CloseEndScreensWith(true); }

void LevelMenuController::CloseEndScreensKeepView() { CloseEndScreensWith(false); }

// With closeViews false the views stay up for the moment, yet BackdropRoutine still turns their
// canvas off after 0.6 s. PanelRoutineA is stopped because the badge gets its step 1 right here;
// left running, it could play that step a second time.
void LevelMenuController::CloseEndScreensWith(bool closeViews) {
  CardCanvas->set_enabled(false);
  if (closeViews) Screens->HideAll();
  Backdrop->BlurIn();
  PhotoBadge->PlayStep(1);
  StartCoroutine("BackdropRoutine");
  StopCoroutine("PanelRoutineA");
  StopPulses();
}

void LevelMenuController::ShowBackdropBlur() { Backdrop->BlurIn(); }

void LevelMenuController::HideBackdrop() { Backdrop->SlideOut(); }

void LevelMenuController::PrepareNextLevel() {
  PhotoBadge->PlayStep(1);
  Backdrop->SlideIn();
}

void LevelMenuController::PrepareHome() {
  PhotoBadge->PlayStep(1);
  Backdrop->SlideIn();
}

void LevelMenuController::PrepareTutorialLoad() { Backdrop->SlideIn(); }

void LevelMenuController::ShowUnlockCard(int messageIndex) {
  ViewsCanvas->set_enabled(false);
  CardCanvas->set_enabled(true);
  UnlockCard->Show(messageIndex);
}

// The badge object is activated and reset before step 0 plays, and PanelRoutineA follows with step
// 1 after a delay. The score goes to AddPoints on each call, so call this once per run.
void LevelMenuController::ShowResults() {
  if (BikeState->PhotoTakenThisRun) {
    PhotoBadge->gameObject()->SetActive(true);
    PhotoBadge->Reset();
    PhotoBadge->PlayStep(0);
    StartCoroutine("PanelRoutineA");
  }
  Sounds->PlaySlideSound();
  Screens->ShowResultsView();
  AchievementManager::Instance()->AddPoints(BikeState->Score);
  InfoPanel->ShowScore(BikeState->Score);
}

// With no score there is no count-up to wait for, so the run's result is shown at once.
void LevelMenuController::ShowNoScoreResults() {
  MenuCanvas->set_enabled(true);
  Screens->ShowNoScoreView();
  Challenges->ShowRunResult();
}

void LevelMenuController::PulseNextButton() {
  if (GameManager::Instance()->CurrentLevel == texts::level::kLevelsPerWorld) {
    LastLevelPulse->StartPulse();
  } else {
    NextLevelPulse->StartPulse();
  }
}

void LevelMenuController::StartResults() { StartCoroutine("ResultsRoutine"); }

// At most one card per run end: the results follow the card, a further due card waits for a later run.
void LevelMenuController::EndRun() {
  // The views canvas may have been switched off by ShowUnlockCard or BackdropRoutine. Completions
  // are saved ahead of the two calls that follow, so keep this order.
  ViewsCanvas->set_enabled(true);
  Challenges->SaveCompletions();
  Challenges->ReportRunAchievements();
  Challenges->ShowNextUnlock();
}

void LevelMenuController::FadeInMenuCanvas() {
  // Alpha starts from 0 only if the canvas was off. If it is already on, the fade continues from
  // its present alpha, which avoids a flicker.
  if (!MenuCanvas->enabled()) MenuCanvasGroup->set_alpha(0.0f);
  MenuCanvas->set_enabled(true);
  engine::tween::DOFade(*MenuCanvasGroup, 1.0f, 0.15f).SetUpdate(true);
}

void LevelMenuController::HideMenuCanvas() { MenuCanvas->set_enabled(false); }

void LevelMenuController::RefreshInfoChallenges() { InfoPanel->ShowCurrentTier(); }

void LevelMenuController::ShowPhotoPanel() {
  // Both badge routines are stopped so that a pending step 1 does not play while the photo panel
  // is open.
  PhotoCanvas->set_enabled(true);
  StopCoroutine("PanelRoutineA");
  StopCoroutine("PanelRoutineB");
  PhotoSlide->SlideIn();
  IsPhotoPanelShown = true;
}

// The canvas stays on for 0.5 s so that the slide out can be seen. If the panel is opened again
// within that time, IsPhotoPanelShown is true once more and the delayed call leaves the canvas on.
void LevelMenuController::HidePhotoPanel() {
  StartCoroutine("PanelRoutineB");
  PhotoSlide->SlideOut();
  IsPhotoPanelShown = false;
  engine::tween::DOVirtual::DelayedCall(0.5f, this, &LevelMenuController::DisablePhotoCanvasUnlessShown, true);
}

// Closing is left to SlideRoutine, which waits one frame after the share call before it hides the
// panel.
void LevelMenuController::SharePhoto() {
  engine::FindComponent<PhotoCapture>(texts::objects::kPhotoCamera)->SharePhoto();
  StartCoroutine("SlideRoutine");
}

void LevelMenuController::DisablePhotoCanvasUnlessShown() {
  if (!IsPhotoPanelShown) PhotoCanvas->set_enabled(false);
}

// Stops both pulses, since nothing records which of them PulseNextButton started.
void LevelMenuController::StopPulses() {
  NextLevelPulse->StopPulse();
  LastLevelPulse->StopPulse();
}

void LevelMenuController::DismissTutorialTipIfShown() {
  if (!InTutorialLevel() || !engine::GameObject::Find(texts::objects::kTutorialTip)) return;
  engine::FindComponent<TutorialController>(texts::objects::kTutorial)->DismissStartTipOnPause();
}

// Turns the views back on after an unlock card and resets them while the card still shows, then
// removes the card 0.3 s later. This wait uses game time, unlike the real-time waits below, so it
// does not advance at time scale 0.
engine::Coroutine LevelMenuController::ResultsRoutine() {
  ViewsCanvas->set_enabled(true);
  Screens->ResetAll();
  co_yield engine::WaitForSeconds{0.3f};
  CardCanvas->set_enabled(false);
  if (BikeState->Score != 0) {
    ShowResults();
  } else {
    ShowNoScoreResults();
  }
}

engine::Coroutine LevelMenuController::PanelRoutineA() {
  co_yield engine::WaitForSecondsRealtime{kBadgeDelayAfterResults};
  PhotoBadge->PlayStep(1);
}

engine::Coroutine LevelMenuController::PanelRoutineB() {
  co_yield engine::WaitForSecondsRealtime{kBadgeDelayAfterShare};
  PhotoBadge->PlayStep(1);
}

engine::Coroutine LevelMenuController::SlideRoutine() {
  co_yield nullptr;
  HidePhotoPanel();
}

// The 0.6 s leave room for the blur and the badge's step started by CloseEndScreensWith before the
// badge object and the views canvas are switched off.
engine::Coroutine LevelMenuController::BackdropRoutine() {
  co_yield engine::WaitForSecondsRealtime{0.6f};
  Backdrop->SlideOut();
  ViewsCanvas->set_enabled(false);
  PhotoBadge->gameObject()->SetActive(false);
}

// The coroutine entries must match the strings passed to StartCoroutine and StopCoroutine. Delayed
// calls take member pointers instead, so ShowCrashView and DisablePhotoCanvasUnlessShown work
// without an entry.
void LevelMenuController::Reflect(engine::TypeBuilder<LevelMenuController>& type) {
  type.Field("MenuCanvas", &LevelMenuController::MenuCanvas)
      .Field("MenuCanvasGroup", &LevelMenuController::MenuCanvasGroup)
      .Field("Screens", &LevelMenuController::Screens)
      .Field("Challenges", &LevelMenuController::Challenges)
      .Field("InfoPanel", &LevelMenuController::InfoPanel)
      .Field("ViewsCanvas", &LevelMenuController::ViewsCanvas)
      .Field("CardCanvas", &LevelMenuController::CardCanvas)
      .Field("PhotoCanvas", &LevelMenuController::PhotoCanvas)
      .Field("Backdrop", &LevelMenuController::Backdrop)
      .Field("UnlockCard", &LevelMenuController::UnlockCard)
      .Field("PhotoBadge", &LevelMenuController::PhotoBadge)
      .Field("NextButtonA", &LevelMenuController::NextButtonA)
      .Field("NextButtonB", &LevelMenuController::NextButtonB)
      .Field("NextLevelPulse", &LevelMenuController::NextLevelPulse)
      .Field("LastLevelPulse", &LevelMenuController::LastLevelPulse)
      .Field("PhotoSlide", &LevelMenuController::PhotoSlide)
      .Field("MenuViewCanvas", &LevelMenuController::MenuViewCanvas)
      .Field("Sounds", &LevelMenuController::Sounds)
      .Field("IsPhotoPanelShown", &LevelMenuController::IsPhotoPanelShown)
      .Method("ShowMenuCanvas", &LevelMenuController::ShowMenuCanvas)
      .Method("ShowLevelMenu", &LevelMenuController::ShowLevelMenu)
      .Method("HideLevelMenu", &LevelMenuController::HideLevelMenu)
      .Method("ShowPauseMenu", &LevelMenuController::ShowPauseMenu)
      .Method("ShowMenuView", &LevelMenuController::ShowMenuView)
      .Method("HidePauseMenu", &LevelMenuController::HidePauseMenu)
      .Method("CloseEndScreens", &LevelMenuController::CloseEndScreens)
      .Method("CloseEndScreensKeepView", &LevelMenuController::CloseEndScreensKeepView)
      .Method("ShowUnlockCard", &LevelMenuController::ShowUnlockCard)
      .Method("ShowResults", &LevelMenuController::ShowResults)
      .Method("ShowNoScoreResults", &LevelMenuController::ShowNoScoreResults)
      .Method("PulseNextButton", &LevelMenuController::PulseNextButton)
      .Method("StartResults", &LevelMenuController::StartResults)
      .Method("EndRun", &LevelMenuController::EndRun)
      .Method("FadeInMenuCanvas", &LevelMenuController::FadeInMenuCanvas)
      .Method("HideMenuCanvas", &LevelMenuController::HideMenuCanvas)
      .Method("RefreshInfoChallenges", &LevelMenuController::RefreshInfoChallenges)
      .Method("ShowPhotoPanel", &LevelMenuController::ShowPhotoPanel)
      .Method("HidePhotoPanel", &LevelMenuController::HidePhotoPanel)
      .Method("SharePhoto", &LevelMenuController::SharePhoto)
      .CoroutineMethod("ResultsRoutine", &LevelMenuController::ResultsRoutine)
      .CoroutineMethod("PanelRoutineA", &LevelMenuController::PanelRoutineA)
      .CoroutineMethod("PanelRoutineB", &LevelMenuController::PanelRoutineB)
      .CoroutineMethod("SlideRoutine", &LevelMenuController::SlideRoutine)
      .CoroutineMethod("BackdropRoutine", &LevelMenuController::BackdropRoutine);
}
