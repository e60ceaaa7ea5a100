#include "ui/LevelInfoPanel.h"

#include "core/ChallengeDatabase.h"
#include "core/GameManager.h"

void LevelInfoPanel::SetSecondObjectActive(bool active) { secondObjectActive = active; }

void LevelInfoPanel::SetFirstEntryObjectActive(bool active) { firstEntryObjectActive = active; }

void LevelInfoPanel::Show(int world, int level) {
  shownWorld = world;
  shownLevel = level;
  if (auto database = ChallengeDatabase::Instance())
    shownTier = database->GetCurrentTier(GameManager::Instance()->GetLevelKey());
}

void LevelInfoPanel::ShowAnimated(int world, int level) { Show(world, level); }

void LevelInfoPanel::SetMedalVisible(int medal, bool on) {
  if (medal < 1 || medal > 3) return;
  medals[static_cast<std::size_t>(medal - 1)] = on;
}

void LevelInfoPanel::RevealMedals(bool m1, bool m2, bool m3) {
  const std::array<bool, 3> earned = {m1, m2, m3};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!earned[k]) continue;
    medals[k] = true;
    ++medalsRevealed;
  }
}

void LevelInfoPanel::RefreshCompletion() { ++completionRefreshes; }

void LevelInfoPanel::Refresh() { Show(shownWorld, shownLevel); }

void LevelInfoPanel::SlideChallengesOut() { challengesShown = false; }

void LevelInfoPanel::SlideChallengesIn() { challengesShown = true; }

void LevelInfoPanel::AdvanceToTier2() {
  if (shownTier != 2) shownTier = 2;
}

void LevelInfoPanel::AdvanceToTier3() {
  if (shownTier != 3) shownTier = 3;
}

void LevelInfoPanel::RelayoutChallenges() {}

// The count-up comes with the results panel; the run's evaluation follows its end.
void LevelInfoPanel::ShowScore(int value) {
  score = value;
  onScoreCounted.Invoke();
}

void LevelInfoPanel::Reflect(engine::TypeBuilder<LevelInfoPanel>& type) {
  type.Field("onScoreCounted", &LevelInfoPanel::onScoreCounted)
      .Method("Refresh", &LevelInfoPanel::Refresh)
      .Method("SlideChallengesOut", &LevelInfoPanel::SlideChallengesOut)
      .Method("SlideChallengesIn", &LevelInfoPanel::SlideChallengesIn)
      .Method("AdvanceToTier2", &LevelInfoPanel::AdvanceToTier2)
      .Method("AdvanceToTier3", &LevelInfoPanel::AdvanceToTier3)
      .Method("ShowScore", &LevelInfoPanel::ShowScore);
}
