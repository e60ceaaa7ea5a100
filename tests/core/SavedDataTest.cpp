/*
 * Checks the two ways saved data is removed. SaveVersionGuard compares the version stored on the
 * device with the current one and, if they differ, wipes the device, the cloud and the
 * achievements before storing the current version. ResetSavedData clears the device alone. Each
 * test first stores progress in all three places, then sets the version it needs and runs the
 * guard or the eraser.
 */
#include "core/SavedData.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/GameCenterKit.h"
#include "engine/PlayerPrefs.h"

namespace {

using engine::PlayerPrefs;
using engine::services::CloudPrefs;
using engine::services::GameCenterKit;

constexpr std::string_view kVersionKey = texts::devicekeys::kSaveVersion;

class SavedDataTest : public CoreFixture {
protected:
  // Progress as a player has it: a cloud flag (mirrored on the device), a device-only switch and
  // one reported achievement.
  void StoreProgress() {
    // Without a delay the single step below completes the sign-in, so the achievement is reported
    // for a signed-in player.
    GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 0});
    GameCenterKit::Authenticate(false);
    Step(1);
    GameCenterKit::ReportAchievement("ach.runs", 50.0f);
    PrefsBool::SetBool("1-1-1", true);
    PrefsBool::SetLocalBool(texts::devicekeys::kEffectsSound, true);
  }
  static bool AchievementsReset() {
    // Searches the recorded service calls, so a reset is noticed whatever the percentages were.
    for (const auto& call : GameCenterKit::record().calls) {
      if (call.method == "ResetAchievements") return true;
    }
    return false;
  }

  void RunGuard(bool enabled) {
    auto go = Spawn(std::string(texts::objects::kSaveVersionGuard));
    // Kept inactive until the key and the switch are set, because the guard would otherwise start
    // with its default settings.
    go->SetActive(false);
    auto guard = go->AddComponent<SaveVersionGuard>();
    guard->versionKey = std::string(kVersionKey);
    guard->guardEnabled = enabled;
    go->SetActive(true);
    Step(1);
  }
};

TEST_F(SavedDataTest, FirstStartOnADeviceOnlyStoresTheVersion) {
  StoreProgress();
  PlayerPrefs::DeleteAll();  // a new device: the cloud holds the player's progress, the device nothing
  RunGuard(true);
  // A missing version counts as a first start, not as a mismatch. Otherwise installing on a second
  // device would erase the progress held in the cloud.
  EXPECT_EQ(PlayerPrefs::GetInt(kVersionKey), texts::kSaveFormatVersion);
  EXPECT_TRUE(PrefsBool::GetBool("1-1-1"));
  EXPECT_FALSE(AchievementsReset());
}

TEST_F(SavedDataTest, CurrentVersionWipesNothing) {
  StoreProgress();
  PlayerPrefs::SetInt(kVersionKey, texts::kSaveFormatVersion);
  RunGuard(true);
  EXPECT_TRUE(PrefsBool::GetBool("1-1-1"));
  EXPECT_TRUE(PrefsBool::GetLocalBool(texts::devicekeys::kEffectsSound));
  EXPECT_FALSE(AchievementsReset());
}

TEST_F(SavedDataTest, OtherVersionWipesBothStoresAndAchievementsThenStoresTheVersion) {
  StoreProgress();
  // Any number that differs from the current version will do.
  PlayerPrefs::SetInt(kVersionKey, 7000);
  RunGuard(true);
  EXPECT_FALSE(PrefsBool::GetBool("1-1-1"));
  EXPECT_FALSE(CloudPrefs::HasKey("1-1-1"));
  EXPECT_FALSE(PlayerPrefs::HasKey(texts::devicekeys::kEffectsSound));
  EXPECT_TRUE(AchievementsReset());
  EXPECT_EQ(PlayerPrefs::GetInt(kVersionKey), texts::kSaveFormatVersion);

  // The first run stored the current version, so the second finds a match and new progress
  // survives. The wipe happens once per version change.
  PrefsBool::SetBool("1-1-2", true);
  RunGuard(true);
  EXPECT_TRUE(PrefsBool::GetBool("1-1-2"));
}

TEST_F(SavedDataTest, TheWipeResetsTheStoredAchievementsBeforeAnyoneSignsIn) {
  StoreProgress();
  ASSERT_EQ(GameCenterKit::storedAchievementPercent("ach.runs"), 50.0f);
  PlayerPrefs::SetInt(kVersionKey, 7000);
  // Five frames outlast the single frame that RunGuard steps, so the player is still not signed in
  // when the wipe runs.
  GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 5});  // still signing in
  GameCenterKit::Authenticate(false);
  ASSERT_FALSE(GameCenterKit::IsPlayerAuthenticated());
  RunGuard(true);
  EXPECT_FALSE(GameCenterKit::IsPlayerAuthenticated());
  EXPECT_EQ(GameCenterKit::storedAchievementPercent("ach.runs"), 0.0f);
}

TEST_F(SavedDataTest, DisabledGuardReadsAndWritesNothing) {
  StoreProgress();
  PlayerPrefs::SetInt(kVersionKey, 7000);
  RunGuard(false);
  // The old version stays in place, so the mismatch would still be found by a guard that is
  // enabled later.
  EXPECT_EQ(PlayerPrefs::GetInt(kVersionKey), 7000);
  EXPECT_TRUE(PrefsBool::GetBool("1-1-1"));
  EXPECT_FALSE(AchievementsReset());
}

TEST_F(SavedDataTest, EraseAllClearsTheDeviceOnly) {
  StoreProgress();
  auto eraser = Spawn<ResetSavedData>("Eraser");
  eraser->EraseAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("1-1-1"));
  EXPECT_FALSE(PlayerPrefs::HasKey(texts::devicekeys::kEffectsSound));
  // GetBool reads the cloud, which is why the flag is still true after its device copy has gone.
  EXPECT_TRUE(PrefsBool::GetBool("1-1-1"));
  EXPECT_FALSE(AchievementsReset());
}

}  // namespace
