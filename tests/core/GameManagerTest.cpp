/*
 * Runs GameManager through start-up, scene-name parsing, progress counts, unlock rules and the
 * choice of the next unlock message. MakeGameManager from the fixture fills in the settings while
 * the object is still inactive, so flags that start-up should load have to be stored before it is
 * called. Progress is made by writing completion flags straight to the preferences, and the
 * manager counts them on request, so flags written after start-up still show up. The expected
 * numbers rest on five worlds of eight levels with nine challenges each, 360 in all.
 */
#include "core/GameManager.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"

namespace {

using engine::LogLevel;
namespace keys = texts::cloudkeys;

// The thresholds never fall from one entry to the next, and the first two share the value 5, so a
// tie can only be settled by position. kWorldUnlock[0] belongs to world 2, which makes the key
// index the world number minus 2.
std::vector<UnlockMessage> Messages() {
  return {{std::string(keys::kTier2Unlock), 5, "Tier 2", "", "", "", ""},
          {std::string(keys::kWorldUnlock[0]), 5, "World 2", "", "", "", ""},
          {std::string(keys::kWorldUnlock[1]), 20, "World 3", "", "", "", ""},
          {std::string(keys::kTier3Unlock), 30, "Tier 3", "", "", "", ""},
          {std::string(keys::kWorldUnlock[2]), 40, "World 4", "", "", "", ""},
          {std::string(keys::kWorldUnlock[3]), 60, "World 5", "", "", "", ""}};
}

// Sets the flags 1 to count and clears none, so a later call with a larger count adds to the
// earlier one and a count of 0 does nothing.
void Complete(int world, int level, int count) {
  for (int n = 1; n <= count; ++n) PrefsBool::SetBool(GameManager::CompletionKey(world, level, n), true);
}

class GameManagerTest : public CoreFixture {};

TEST_F(GameManagerTest, StartUpKeepsTheFirstInstanceAndLoadsSettings) {
  PrefsBool::SetLocalBool(texts::devicekeys::kEffectsSound, true);
  auto game = MakeGameManager(Messages());
  EXPECT_EQ(GameManager::Instance(), game);
  EXPECT_TRUE(game->EffectsSoundOn);
  EXPECT_FALSE(game->AmbientSoundOn);  // never stored: off, not on
  EXPECT_EQ(engine::Application::targetFrameRate(), 60);
  EXPECT_EQ(game->MessageLookup.size(), Messages().size());

  // A value changed at run time marks the first manager. If the second one took over, Instance()
  // would differ or this 4 would be lost.
  game->CurrentWorld = 4;
  auto second = MakeGameManager();
  Step(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(GameManager::Instance(), game);
  EXPECT_EQ(game->CurrentWorld, 4);
}

TEST_F(GameManagerTest, DuplicateMessageKeyIsLoggedAndStartUpGoesOn) {
  auto messages = Messages();
  messages.push_back({std::string(keys::kTier2Unlock), 99, "Again", "", "", "", ""});
  PrefsBool::SetLocalBool(texts::devicekeys::kAmbientSound, true);
  auto game = MakeGameManager(messages);
  // The first entry wins: the requirement stays 5, not the 99 of the repeated key. The ambient
  // switch is checked as well, to show that the settings are still loaded after the error.
  EXPECT_EQ(game->MessageLookup.at(std::string(keys::kTier2Unlock)).requiredChallenges, 5);
  EXPECT_TRUE(game->AmbientSoundOn);
  EXPECT_TRUE(log().Contains(LogLevel::Error, std::string(texts::logs::kDuplicateMessageKey) + "unlock.tier2"));
  ExpectErrors(1);
}

TEST_F(GameManagerTest, SceneNameGivesWorldLevelAndMedal) {
  // Medals sit at (world - 1) * 8 + (level - 1), so 3-7 is index 22, 3-8 is 23, 4-1 is 24 and 4-2
  // is 25.
  std::vector<int> medals(40, 1);
  medals[22] = 3;
  medals[23] = 0;
  medals[24] = 5;
  medals[25] = 4;
  auto game = MakeGameManager({}, medals);
  struct Case {
    const char* scene;
    int world, level, medal, logLines;
  };
  // A part that can't be used becomes 1 and logs one line: 4-9 turns into 4-1, and x-y into 1-1
  // with two lines. The stored medals 0 and 5 lie outside 1 to 4 and both give the current medal
  // 4.
  const Case cases[] = {{"3-7", 3, 7, 3, 0}, {"3-8", 3, 8, 4, 0}, {"4-9", 4, 1, 4, 1}, {"x-y", 1, 1, 1, 2}};
  for (const auto& c : cases) {
    EnterScene(c.scene);
    // Cleared after the scene change, so that only lines from ParseSceneName are counted.
    log().Clear();
    game->ParseSceneName();
    EXPECT_EQ(game->CurrentWorld, c.world) << c.scene;
    EXPECT_EQ(game->CurrentLevel, c.level) << c.scene;
    EXPECT_EQ(game->CurrentMedal, c.medal) << c.scene;
    EXPECT_EQ(log().Count(LogLevel::Log), c.logLines) << c.scene;
  }
  // The sprite goes by the stored medal, not by the corrected one: 0 and 5 give medal_none here
  // although CurrentMedal was 4 for the same levels.
  EXPECT_EQ(game->GetMedalSpriteName(3, 8), "medals/medal_none");
  EXPECT_EQ(game->GetMedalSpriteName(4, 1), "medals/medal_none");
  EXPECT_EQ(game->GetMedalSpriteName(4, 2), "medals/medal_4");
  EXPECT_EQ(game->GetMedalSpriteName(3, 7), "medals/medal_3");
  game->CurrentWorld = 4;
  game->CurrentLevel = 8;
  EXPECT_EQ(game->GetLevelKey(), "4-8");
  EXPECT_EQ(game->GetLevelName(2, 3), "Level 10");
}

TEST_F(GameManagerTest, ProgressCountsAndPercents) {
  auto game = MakeGameManager(Messages());
  EXPECT_EQ(game->GetTotalCompleted(), 0);
  EXPECT_EQ(game->GetLevelPercent(1, 1), 0);
  // Before tier 2 opens only three challenges per level count as remaining, hence 3 for a level
  // and 8 * 3 = 24 for a world.
  EXPECT_EQ(game->GetLevelRemaining(1, 1), 3);
  EXPECT_EQ(game->GetWorldRemaining(1), 24);

  Complete(2, 3, 7);
  EXPECT_EQ(game->GetLevelCompletedCount(2, 3), 7);
  EXPECT_EQ(game->GetLevelNotCompletedCount(2, 3), 2);
  // Percentages are cut off, not rounded: 7 of 9 is 77.7 and gives 77.
  EXPECT_EQ(game->GetLevelPercent(2, 3), 77);
  PrefsBool::SetBool(keys::kTier2Unlock, true);
  // With tier 2 open six challenges count, and seven are done, so the result is 6 - 7 = -1.
  // Callers have to expect a negative number.
  EXPECT_EQ(game->GetLevelRemaining(2, 3), -1);

  const int percents[] = {0, 11, 22, 33, 44, 55, 66, 77, 88, 100};
  for (int n = 0; n <= 9; ++n) {
    Complete(5, 1, n);
    EXPECT_EQ(game->GetLevelPercent(5, 1), percents[n]) << n;
  }
  for (int level = 2; level <= 4; ++level) Complete(5, level, 9);
  EXPECT_EQ(game->GetWorldCompletedCount(5), 36);
  EXPECT_EQ(game->GetWorldPercent(5), 50);
  EXPECT_EQ(game->CountWorldCompleted(2), 7);
  EXPECT_EQ(game->GetTotalCompleted(), 43);
  // One of 72 challenges is 1.38 percent, cut to 1.
  PrefsBool::SetBool("1-1-9", true);
  EXPECT_EQ(game->GetWorldPercent(1), 1);

  game->SetCurrentBestScore(1234);
  EXPECT_EQ(game->GetBestScore(1, 1), 1234);
  EXPECT_EQ(game->GetBestScore(1, 2), 0);
}

TEST_F(GameManagerTest, UnlocksAndRequirements) {
  auto game = MakeGameManager(Messages());
  // World numbers outside 2 to 5 have no unlock key and count as open.
  for (int w : {0, 1, 6}) EXPECT_TRUE(game->IsWorldUnlocked(w)) << w;
  EXPECT_FALSE(game->IsWorldUnlocked(2));
  EXPECT_FALSE(game->IsTierUnlocked(3));
  game->UnlockWorld(1);
  EXPECT_FALSE(PrefsBool::GetBool(keys::kWorldUnlock[0]));
  game->UnlockWorld(3);
  EXPECT_TRUE(game->IsWorldUnlocked(3));

  PrefsBool::SetBool(keys::kUnlockAll, true);
  for (int w = 2; w <= 5; ++w) EXPECT_TRUE(game->IsWorldUnlocked(w));
  EXPECT_TRUE(game->IsTierUnlocked(2) && game->IsTierUnlocked(3));
  EXPECT_FALSE(GameManager::AreOutfitsUnlocked());

  EXPECT_EQ(game->GetWorldRequirement(1), 0);
  EXPECT_EQ(game->GetWorldRequirement(3), 20);
  // Numbers past the end take the last requirement, 60 for worlds and 30 for tiers.
  EXPECT_EQ(game->GetWorldRequirement(9), 60);
  EXPECT_EQ(game->GetTierRequirement(1), 0);
  EXPECT_EQ(game->GetTierRequirement(2), 5);
  EXPECT_EQ(game->GetTierRequirement(7), 30);
}

TEST_F(GameManagerTest, FirstDueUnlockMessageInArrayOrder) {
  auto game = MakeGameManager(Messages());
  // The result is an index into Messages, and 999 means that nothing is due. A message is due when
  // its threshold is reached and its own key is not yet set.
  EXPECT_EQ(game->FindNextUnlockMessage(4), 999);
  EXPECT_EQ(game->FindNextUnlockMessage(5), 0);
  PrefsBool::SetBool(game->Messages[0].key, true);  // the card was shown
  EXPECT_EQ(game->FindNextUnlockMessage(5), 1);
  PrefsBool::SetBool(game->Messages[1].key, true);
  EXPECT_EQ(game->FindNextUnlockMessage(25), 2);
  // Even with every threshold reached, the earliest unset entry is returned, so messages come up
  // one at a time.
  EXPECT_EQ(game->FindNextUnlockMessage(360), 2);
  for (const auto& m : game->Messages) PrefsBool::SetBool(m.key, true);
  EXPECT_EQ(game->FindNextUnlockMessage(360), 999);
}

}  // namespace
