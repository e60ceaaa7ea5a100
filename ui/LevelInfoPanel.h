#pragma once
#include <array>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"

// The level info panel's operations that the challenge tracking and the level menu call: which
// level and tier it shows, its three challenge medals and the end of its score count.
class LevelInfoPanel : public engine::MonoBehaviour {
public:
  int shownWorld = 0;
  int shownLevel = 0;
  int shownTier = 1;
  std::array<bool, 3> medals{};
  int medalsRevealed = 0;  // medals popped by RevealMedals since the scene loaded
  int completionRefreshes = 0;
  bool challengesShown = true;
  bool secondObjectActive = true;
  bool firstEntryObjectActive = false;
  int score = 0;
  engine::UnityEvent<> onScoreCounted;

  void SetSecondObjectActive(bool active);
  void SetFirstEntryObjectActive(bool active);
  void Show(int world, int level);
  void ShowAnimated(int world, int level);
  void SetMedalVisible(int medal, bool on);
  void RevealMedals(bool m1, bool m2, bool m3);
  void RefreshCompletion();
  void Refresh();
  void SlideChallengesOut();
  void SlideChallengesIn();
  void AdvanceToTier2();
  void AdvanceToTier3();
  void RelayoutChallenges();
  void ShowScore(int value);

  static void Reflect(engine::TypeBuilder<LevelInfoPanel>& type);
};
