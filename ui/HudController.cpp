#include "ui/HudController.h"

#include "bike/CrashDetector.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/LevelMenuController.h"
#include "ui/ScreenGroups.h"
#include "ui/tween/SimpleTweens.h"

void HudController::Start() {
  if (auto found = engine::FindComponent<CrashDetector>(texts::objects::kBikeRoot)) crashDetector = found;
  if (crashDetector) crashDetector->onCrash.AddListener(this, &HudController::OnCrash);
}

void HudController::HideHint() { hintVisible = false; }

void HudController::Restart() {
  engine::Time::set_timeScale(1.0f);
  SetScore(0);
}

void HudController::OnCrash() {
  if (auto game = GameManager::Instance()) game->GameState = 5;
  if (levelMenu) levelMenu->ShowCrashMenu();
}

void HudController::SetScore(int value) { score = value; }

// The focus overlay; the rider and the ambience join when the HUD's run flow is built.
void HudController::OnFocusLost() {
  if (pauseMenu) pauseMenu->Open();
}

void HudController::OnFocusReturned() {}

void HudController::OnFocusRegained() {
  if (pauseMenu) pauseMenu->Close();
}

void HudController::ShowCombo(int points, float multiplier) {
  comboPoints = points;
  comboMultiplier = multiplier;
}

void HudController::ResetCombo() {
  comboPoints = 0;
  comboMultiplier = 1.0f;
}

void HudController::ShowMessage(const std::string& text, bool, int) { message = text; }

void HudController::ShowTrickText() { ++trickTextShown; }

void HudController::PostMessage(const std::string& text) {
  lastMessage = text;
  ++messagesPosted;
}

void HudController::PopChallengeIcon() { ++challengeIconPops; }

void HudController::PopChallengeIconOnce() { ++challengeIconOncePops; }

void HudController::Reflect(engine::TypeBuilder<HudController>& type) {
  type.Field("levelMenu", &HudController::levelMenu)
      .Field("pauseMenu", &HudController::pauseMenu)
      .Method("HideHint", &HudController::HideHint)
      .Method("Restart", &HudController::Restart)
      .Method("OnCrash", &HudController::OnCrash)
      .Method("SetScore", &HudController::SetScore)
      .Method("OnFocusLost", &HudController::OnFocusLost)
      .Method("OnFocusReturned", &HudController::OnFocusReturned)
      .Method("OnFocusRegained", &HudController::OnFocusRegained)
      .Method("ResetCombo", &HudController::ResetCombo)
      .Method("ShowTrickText", &HudController::ShowTrickText)
      .Method("PostMessage", &HudController::PostMessage)
      .Method("PopChallengeIcon", &HudController::PopChallengeIcon)
      .Method("PopChallengeIconOnce", &HudController::PopChallengeIconOnce)
      .Field("ButtonsSlide", &HudController::ButtonsSlide)
      .Method("SetGameState", &HudController::SetGameState)
      .Method("FadeHudIn", &HudController::FadeHudIn)
      .Method("FadeHudOut", &HudController::FadeHudOut)
      .Method("LoadTutorialLevel1", &HudController::LoadTutorialLevel1)
      .Method("LoadTutorialLevel2", &HudController::LoadTutorialLevel2);
}

void HudController::SetGameState(int state) { GameManager::Instance()->GameState = state; }

void HudController::FadeHudIn() {}

void HudController::FadeHudOut() {}

void HudController::LoadTutorialLevel1() {
  GameManager::Instance()->ReturnToLevelMenu = false;
  engine::Time::set_timeScale(1.0f);
  engine::SceneManager::LoadScene(texts::scenes::kTutorialLevel1);
}

void HudController::LoadTutorialLevel2() {
  GameManager::Instance()->ReturnToLevelMenu = false;
  engine::Time::set_timeScale(1.0f);
  engine::SceneManager::LoadScene(texts::scenes::kTutorialLevel2);
}

void DelayedInteractable::Set(bool interactable, float delay) {
  targetInteractable = interactable;
  StopCoroutine("SetRoutine");
  if (delay <= 0.0f) {
    if (auto s = GetComponent<engine::ui::Selectable>()) s->set_interactable(interactable);
  } else {
    StartCoroutine("SetRoutine", delay);
  }
}

engine::Coroutine DelayedInteractable::SetRoutine(float delay) {
  co_yield engine::WaitForSecondsRealtime{delay};
  if (auto s = GetComponent<engine::ui::Selectable>()) s->set_interactable(targetInteractable);
}

void DelayedInteractable::Reflect(engine::TypeBuilder<DelayedInteractable>& type) {
  type.CoroutineMethod("SetRoutine", &DelayedInteractable::SetRoutine);
}
