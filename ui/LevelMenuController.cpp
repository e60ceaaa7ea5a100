#include "ui/LevelMenuController.h"

#include "bike/BikeState.h"
#include "core/AchievementManager.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Conversions.h"
#include "engine/GameObject.h"
#include "engine/tween/Tween.h"
#include "ui/LevelInfoPanel.h"
#include "ui/ScreenGroups.h"
#include "world/photo/PhotoCapture.h"

void LevelMenuController::Awake() {
  BikeState = engine::FindComponent<::BikeState>(texts::objects::kBikeRoot);
}

void LevelMenuController::ShowCrashMenu() {
  InfoPanel->Refresh();
  engine::tween::DOVirtual::DelayedCall(1.0f, this, &LevelMenuController::ShowCrashView, true);
}

void LevelMenuController::ShowCrashView() { Challenges->ShowRunResult(); }

// The share button of the photo panel: the photo camera is looked up at every share.
void LevelMenuController::SharePhoto() {
  engine::FindComponent<PhotoCapture>(texts::objects::kPhotoCamera)->SharePhoto();
}

void LevelMenuController::EndRun() {
  Challenges->SaveCompletions();
  Challenges->ReportRunAchievements();
  Challenges->ShowNextUnlock();
}

// Showing a card stores its message's flag, which is how worlds and tiers open.
void LevelMenuController::ShowUnlockCard(int messageIndex) {
  const UnlockMessage& message = engine::at(GameManager::Instance()->Messages, messageIndex);
  shownCard = messageIndex;
  PrefsBool::SetBool(message.key, true);
}

void LevelMenuController::CloseUnlockCard() {
  if (shownCard < 0) return;
  shownCard = -1;
  StartResults();
}

void LevelMenuController::StartResults() { StartCoroutine("ResultsRoutine"); }

engine::Coroutine LevelMenuController::ResultsRoutine() {
  Screens->ResetAll();
  co_yield engine::WaitForSeconds{0.3f};
  if (BikeState->Score != 0) {
    ShowResults();
  } else {
    ShowNoScoreResults();
  }
}

void LevelMenuController::ShowResults() {
  ++resultsShown;
  Screens->ShowResultsView();
  AchievementManager::Instance()->AddPoints(BikeState->Score);
  InfoPanel->ShowScore(BikeState->Score);
}

void LevelMenuController::ShowNoScoreResults() {
  ++noScoreResultsShown;
  Screens->ShowNoScoreView();
  Challenges->ShowRunResult();
}

void LevelMenuController::PulseNextButton() {
  if (GameManager::Instance()->CurrentLevel == 8) {
    ++lastLevelPulses;
  } else {
    ++nextLevelPulses;
  }
}

void LevelMenuController::Reflect(engine::TypeBuilder<LevelMenuController>& type) {
  type.Field("Challenges", &LevelMenuController::Challenges)
      .Field("InfoPanel", &LevelMenuController::InfoPanel)
      .Field("Screens", &LevelMenuController::Screens)
      .Method("ShowCrashMenu", &LevelMenuController::ShowCrashMenu)
      .Method("EndRun", &LevelMenuController::EndRun)
      .Method("SharePhoto", &LevelMenuController::SharePhoto)
      .Method("CloseUnlockCard", &LevelMenuController::CloseUnlockCard)
      .Method("StartResults", &LevelMenuController::StartResults)
      .Method("ShowResults", &LevelMenuController::ShowResults)
      .Method("ShowNoScoreResults", &LevelMenuController::ShowNoScoreResults)
      .Method("PulseNextButton", &LevelMenuController::PulseNextButton)
      .CoroutineMethod("ResultsRoutine", &LevelMenuController::ResultsRoutine);
}
