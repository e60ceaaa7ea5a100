#include "ui/HudController.h"

#include "bike/CrashDetector.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/LevelMenuController.h"
#include "ui/ScreenGroups.h"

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
      .Method("PopChallengeIconOnce", &HudController::PopChallengeIconOnce);
}

void TutorialController::OnSteerInput() { steerTipShown = true; }

void TutorialController::OnTrickInput() { TrickTipShown = true; }

void TutorialController::OnTrickInputAgain() {
  if (TrickTipShown) TrickTipAgainShown = true;
}

void TutorialController::DismissStartTip() { startTipDismissed = true; }

void TutorialController::OnAirTrickTip() { ++airTrickTips; }

// The hold lesson ends frozen: the next tip starts from a still picture.
void TutorialController::OnHoldGaugeFull() {
  ++holdGaugeFulls;
  engine::Time::set_timeScale(0.0f);
}

void TutorialController::OnFinish() { ++finishes; }

void TutorialController::OnFail() { ++fails; }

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
      .Method("OnFail", &TutorialController::OnFail);
}

void LevelHintPanel::ShowTrickZoneHint() { ++trickZoneHints; }

void LevelHintPanel::Reflect(engine::TypeBuilder<LevelHintPanel>& type) {
  type.Method("ShowTrickZoneHint", &LevelHintPanel::ShowTrickZoneHint);
}
