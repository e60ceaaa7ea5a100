#pragma once
#include <string>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class CrashDetector;
class LevelMenuController;
class PauseMenu;

// The HUD's run-flow steps that the bike's run hub and crash call.
class HudController : public engine::MonoBehaviour {
public:
  engine::Ref<CrashDetector> crashDetector;
  engine::Ref<LevelMenuController> levelMenu;
  engine::Ref<PauseMenu> pauseMenu;
  bool hintVisible = true;
  int score = 0;
  int comboPoints = 0;
  float comboMultiplier = 1.0f;
  std::string message;
  int trickTextShown = 0;
  std::string lastMessage;
  int messagesPosted = 0;
  int challengeIconPops = 0;
  int challengeIconOncePops = 0;

  void Start() override;
  void HideHint();
  virtual void Restart();
  void OnCrash();
  void SetScore(int value);
  void OnFocusLost();
  void OnFocusReturned();
  void OnFocusRegained();
  void ShowCombo(int points, float multiplier);
  void ResetCombo();
  void ShowMessage(const std::string& text, bool highlight, int slot);
  void ShowTrickText();
  void PostMessage(const std::string& text);
  void PopChallengeIcon();
  void PopChallengeIconOnce();

  static void Reflect(engine::TypeBuilder<HudController>& type);
};

// The tutorial's flags and tip steps that the player input and the run hub use.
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

  void OnSteerInput();
  void OnTrickInput();
  void OnTrickInputAgain();
  void DismissStartTip();
  void OnAirTrickTip();
  void OnHoldGaugeFull();
  void OnFinish();
  void OnFail();

  static void Reflect(engine::TypeBuilder<TutorialController>& type);
};

// The level hint banner on the HUD canvas; the trick zone asks it for its hint after a bad take-off.
class LevelHintPanel : public engine::MonoBehaviour {
public:
  int trickZoneHints = 0;

  void ShowTrickZoneHint();

  static void Reflect(engine::TypeBuilder<LevelHintPanel>& type);
};
