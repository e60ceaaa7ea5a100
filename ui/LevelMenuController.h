#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class ChallengeManager;
class LevelInfoPanel;
class ScreenGroup;

// The in-level menu's end-of-run flow: the crash view with the run's evaluation, the end of the
// run handed to the challenge tracking, the unlock card, the results and the next-level pulse.
class LevelMenuController : public engine::MonoBehaviour {
public:
  engine::Ref<ChallengeManager> Challenges;
  engine::Ref<LevelInfoPanel> InfoPanel;
  engine::Ref<ScreenGroup> Screens;
  engine::Ref<::BikeState> BikeState;
  int shownCard = -1;  // message index of the unlock card on screen, -1 for none
  int resultsShown = 0;
  int noScoreResultsShown = 0;
  int nextLevelPulses = 0;
  int lastLevelPulses = 0;

  void Awake() override;
  void ShowCrashMenu();
  void ShowCrashView();
  void EndRun();
  void SharePhoto();
  void ShowUnlockCard(int messageIndex);
  void CloseUnlockCard();
  void StartResults();
  void ShowResults();
  void ShowNoScoreResults();
  void PulseNextButton();
  engine::Coroutine ResultsRoutine();

  static void Reflect(engine::TypeBuilder<LevelMenuController>& type);
};
