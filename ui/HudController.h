#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {
class GameObject;
class TMP_Text;
namespace ui {
class Canvas;
class CanvasGroup;
class Image;
class Selectable;
}  // namespace ui
}  // namespace engine
class AmbienceAudio;
class BikeState;
class BlinkingText;
class CrashResetController;
class LevelHintPanel;
class LevelMenuController;
class PanelTween;
class PauseMenu;
class TrickPopup;
class TutorialController;
class UISlideIn;
class UISounds;

// Runs a level: the game state at every step of a run, pause and resume, the restarts, the scene loads
// that leave the level and the crash; and the heads-up display with its texts, message line and icons.
class HudController : public engine::MonoBehaviour {
public:
  // Run flow.
  engine::Ref<LevelMenuController> LevelMenu;
  engine::Ref<::TrickPopup> TrickPopup;
  engine::Ref<UISlideIn> ButtonsSlide;
  engine::Ref<engine::ui::Selectable> HudButton1, HudButton2, HudButton3;
  engine::Ref<::PauseMenu> PauseMenu;
  engine::Ref<engine::ui::Canvas> HudCanvas;
  engine::Ref<engine::ui::CanvasGroup> HudCanvasGroup;
  engine::Ref<CrashResetController> CrashReset;
  engine::Ref<::BikeState> BikeState;
  engine::Ref<AmbienceAudio> Ambience;
  engine::Ref<engine::GameObject> TutorialObject;
  engine::Ref<TutorialController> Tutorial;
  engine::Ref<engine::Behaviour> PauseBackdrop;
  engine::Ref<LevelHintPanel> HintPanel;
  bool HasCrashedThisLoad = false;
  bool IsRestartPending = false;

  // Texts, message line and challenge icons.
  engine::Ref<engine::TMP_Text> LevelLabel, ScoreText, ComboText, DistanceText, TotalDistanceText;
  engine::Ref<UISlideIn> DistanceSlide;
  engine::Ref<BlinkingText> DistanceBlink;
  engine::Ref<engine::TMP_Text> TrickText;
  engine::Ref<engine::TMP_Text> MessageText;
  engine::Ref<PanelTween> MessageTween;
  engine::Ref<engine::ui::Image> ChallengeIcon, ChallengeIconOnce;
  engine::Ref<UISounds> Sounds;
  int Score = 0;
  int ComboPoints = 0;
  float ComboMultiplier = 1.0f;
  bool IsComboShown = false;
  float ShownDistance = 0.0f;
  float ShownTotalDistance = 0.0f;
  bool IsDistanceLabelShown = false;
  bool IsMessageVisible = false;
  float MessageShownAt = 0.0f;
  float NextMessageTime = 0.0f;
  bool IsIconOncePopped = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  void SetGameState(int state);
  void SetPlaying();
  void Play();
  void OpenMenu();
  void Pause();
  void PauseFromButton();
  void PauseImmediate();
  void Resume();
  void OnFocusLost();
  void OnFocusReturned();
  void OnFocusRegained();
  void OnCrash();
  // Part of every run reset; virtual so a test can watch the reset's order.
  virtual void Restart();
  void RestartFromMenu();
  void RestartOnce();
  void CloseEndScreens();
  void NextLevel();
  void LoadCurrentLevel();
  void GoHome();
  void LoadTutorialLevel1();
  void LoadTutorialLevel2();
  void LoadSceneB();
  void ShowHud();
  void HideHud();
  void HideHudInstant();
  void FadeHudIn();
  void FadeHudOut();
  void SlideButtonsIn();
  void SlideButtonsOut();
  void ShowLevelMenuObject();
  void HideLevelMenuAfter(float seconds);
  void DisableHudCanvas();
  void DisableBackdropUnlessCrashed();

  void SetScore(int score);
  void ShowCombo(int points, float multiplier);
  void ResetCombo();
  void ShowMessage(const std::string& text, bool restart, float holdSeconds);
  void PostMessage(const std::string& text);
  void ShowTrickText();
  void PopChallengeIcon();
  void PopChallengeIconOnce();
  void HideHint();
  void RefreshStatText();
  void RefreshComboText();
  void RefreshDistanceText();
  void CheckMessageTimeout();
  void ShowDistanceLabel();
  void HideDistanceLabel();
  void FadeOutComboText();
  void ShowComboText();
  void ClearScore();
  void FadeOutTrickText();
  void HideTrickText();
  void ResetChallengeIcon();
  void ResetChallengeIconOnce();

  engine::Coroutine LoadSceneRoutine(std::string scene, float seconds);
  engine::Coroutine RestartRoutine();
  engine::Coroutine RetryRoutine();
  engine::Coroutine BackdropOffRoutine();
  engine::Coroutine HideAfterRoutine(float seconds);
  engine::Coroutine DelayedMessageRoutine(std::string text);
  engine::Coroutine TrickTextHideRoutine();

  static void Reflect(engine::TypeBuilder<HudController>& type);

private:
  void SetPlayingUnlessHeld();
  void FadeHud(float alpha, float duration, bool disableWhenDone);
  void ClearRunTexts();
  bool InTutorialLevel() const;
};

// The tutorial's flags and tip steps that the player input, the run hub and the HUD use.
class TutorialController : public engine::MonoBehaviour {
public:
  bool IsFirstLevel = false;
  bool LessonActive = false;
  bool TrickTipShown = false;
  bool TrickTipAgainShown = false;
  bool steerTipShown = false;
  bool startTipDismissed = false;
  int airTrickTips = 0;
  int holdGaugeFulls = 0;
  int finishes = 0;
  int fails = 0;
  int openingTaps = 0;
  int startTipDismissals = 0;  // by the pause button or the pause view
  bool startMarkerHidden = false;
  int secondLevelStartTips = 0;

  void OnSteerInput();
  void OnTrickInput();
  void OnTrickInputAgain();
  void DismissStartTip();
  void OnAirTrickTip();
  void OnHoldGaugeFull();
  void OnFinish();
  void OnFail();
  void CountOpeningTap();
  void DismissStartTipFromButton();
  void DismissStartTipOnPause();
  void HideStartMarker();
  void ShowSecondLevelStartTip();

  static void Reflect(engine::TypeBuilder<TutorialController>& type);
};

// The level hint banner on the HUD canvas; the trick zone asks it for its hint after a bad take-off.
class LevelHintPanel : public engine::MonoBehaviour {
public:
  int trickZoneHints = 0;
  bool shown = false;
  bool firstStartHint = false;

  void ShowTrickZoneHint();
  void ShowNextHint(bool firstStart);
  void Hide();

  static void Reflect(engine::TypeBuilder<LevelHintPanel>& type);
};
