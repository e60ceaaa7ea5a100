#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine::ui {
class CanvasGroup;
class Selectable;
}  // namespace engine::ui
class BikeState;
class BlurSlidePanel;
class ChallengeManager;
class LevelInfoPanel;
class MessageCardAnimated;
class PanelTween;
class PulseHint;
class ScreenGroup;
class UISlideTween;
class UISounds;

// Switches the in-level menu's screens: the level menu, pause, menu, crash view, results, unlock card and
// photo panel, and the blurred backdrop behind them. The end of a run goes through the challenge
// tracking, which calls back for the unlock card or the results.
class LevelMenuController : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Behaviour> MenuCanvas;
  engine::Ref<engine::ui::CanvasGroup> MenuCanvasGroup;
  engine::Ref<ScreenGroup> Screens;
  engine::Ref<ChallengeManager> Challenges;
  engine::Ref<LevelInfoPanel> InfoPanel;
  engine::Ref<engine::Behaviour> ViewsCanvas;
  engine::Ref<engine::Behaviour> CardCanvas;
  engine::Ref<engine::Behaviour> PhotoCanvas;
  engine::Ref<BlurSlidePanel> Backdrop;
  engine::Ref<MessageCardAnimated> UnlockCard;
  engine::Ref<PanelTween> PhotoBadge;
  engine::Ref<engine::ui::Selectable> NextButtonA, NextButtonB;
  engine::Ref<PulseHint> NextLevelPulse;
  engine::Ref<PulseHint> LastLevelPulse;
  engine::Ref<::BikeState> BikeState;
  engine::Ref<UISlideTween> PhotoSlide;
  engine::Ref<engine::Behaviour> MenuViewCanvas;
  engine::Ref<UISounds> Sounds;
  bool IsPhotoPanelShown = false;

  // Before any Start: the HUD's level start may switch the menu canvas on at once.
  void Awake() override;

  // The HUD's run flow.
  void ShowMenuCanvas();
  void ShowLevelMenu();
  void HideLevelMenu();
  void ShowPauseMenu();
  void ShowPauseMenuFromButton();
  void ShowMenuView();
  void HidePauseMenu();
  void ShowCrashMenu();
  void CloseEndScreens();
  void CloseEndScreensKeepView();
  void ShowBackdropBlur();
  void HideBackdrop();
  void PrepareNextLevel();
  void PrepareHome();
  void PrepareTutorialLoad();

  // The challenge tracking and the cards.
  void ShowUnlockCard(int messageIndex);
  void ShowResults();
  void ShowNoScoreResults();
  void PulseNextButton();
  void StartResults();

  // The scene's buttons.
  void EndRun();
  void FadeInMenuCanvas();
  void HideMenuCanvas();
  void RefreshInfoChallenges();
  void ShowPhotoPanel();
  void HidePhotoPanel();
  void SharePhoto();

  void ShowCrashView();
  void DisablePhotoCanvasUnlessShown();
  void StopPulses();
  void DismissTutorialTipIfShown();

  engine::Coroutine ResultsRoutine();
  engine::Coroutine PanelRoutineA();
  engine::Coroutine PanelRoutineB();
  engine::Coroutine SlideRoutine();
  engine::Coroutine BackdropRoutine();

  static void Reflect(engine::TypeBuilder<LevelMenuController>& type);

  // Real-time delays before the photo badge plays its out-step: after the results, after sharing.
  static constexpr float kBadgeDelayAfterResults = 6.0f;
  static constexpr float kBadgeDelayAfterShare = 3.0f;

private:
  void CloseEndScreensWith(bool closeViews);
};
