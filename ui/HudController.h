#pragma once
#include <string>

#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class CrashDetector;
class LevelMenuController;
class PauseMenu;
class UISlideIn;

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

  // The run-flow steps the tutorial uses.
  engine::Ref<UISlideIn> ButtonsSlide;
  void SetGameState(int state);
  void FadeHudIn();
  void FadeHudOut();
  void LoadTutorialLevel1();
  void LoadTutorialLevel2();

  static void Reflect(engine::TypeBuilder<HudController>& type);
};

// A selectable whose interactable state is set now or after a real-time delay.
class DelayedInteractable : public engine::MonoBehaviour {
public:
  bool targetInteractable = false;

  void Set(bool interactable, float delay);
  engine::Coroutine SetRoutine(float delay);

  static void Reflect(engine::TypeBuilder<DelayedInteractable>& type);
};
