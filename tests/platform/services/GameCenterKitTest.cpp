/*
 * Runs a simulated Game Center through sign-in, reports and resets. Configure sets the account and
 * the delay, Authenticate starts the sign-in, and a later frame completes it and raises the event.
 * Reports are stored when the player is signed in; otherwise they are recorded as dropped. The
 * tests check the call record and the stored progress separately.
 */
#include "engine/GameCenterKit.h"

#include <gtest/gtest.h>

#include "engine/Services.h"
#include "support/EngineFixture.h"

namespace engine::services {
namespace {

class GameCenterKitTest : public test::EngineFixture {
protected:
  void SignIn() {
    GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 1});
    GameCenterKit::Authenticate(false);
    // With a delay of one frame, this step completes the sign-in, so reports made after SignIn()
    // are accepted.
    Step();
  }
};

TEST_F(GameCenterKitTest, SignedInAccountAuthenticatesOneFrameLaterAndRaisesTheEventOnce) {
  GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 1});
  int raised = 0;
  GameCenterKit::playerAuthenticated().AddListener([&] { ++raised; });
  GameCenterKit::Authenticate(true);
  // A second request while the first is still pending must not lead to a second event.
  GameCenterKit::Authenticate(true);
  EXPECT_FALSE(GameCenterKit::IsPlayerAuthenticated());
  Step();
  EXPECT_TRUE(GameCenterKit::IsPlayerAuthenticated());
  EXPECT_EQ(raised, 1);
  GameCenterKit::Authenticate(false);
  // Asking again once signed in raises nothing, even after several frames.
  Step(3);
  EXPECT_EQ(raised, 1);
}

TEST_F(GameCenterKitTest, WithoutAnAccountThePlayerStaysSignedOut) {
  GameCenterKit::Configure({.accountSignedIn = false});
  int raised = 0;
  GameCenterKit::playerAuthenticated().AddListener([&] { ++raised; });
  GameCenterKit::Authenticate(true);
  Step(3);
  EXPECT_FALSE(GameCenterKit::IsPlayerAuthenticated());
  EXPECT_EQ(raised, 0);
  // In place of the event, the log mentions the sign-in screen.
  EXPECT_TRUE(log().Contains("sign-in screen"));
}

TEST_F(GameCenterKitTest, ReportsWhileSignedOutAreDroppedAndRecorded) {
  GameCenterKit::Configure({});
  GameCenterKit::ReportAchievement("ach", 50.0f);
  GameCenterKit::ReportScore(100, "1-1");
  GameCenterKit::ShowLeaderboard(2, "1-1");
  for (const char* method : {"ReportAchievement", "ReportScore", "ShowLeaderboard"}) {
    // The second argument of Count selects dropped calls: each method shows up once as dropped and
    // never as accepted.
    EXPECT_EQ(GameCenterKit::record().Count(method, true), 1) << method;
    EXPECT_EQ(GameCenterKit::record().Count(method, false), 0) << method;
  }
  EXPECT_EQ(GameCenterKit::storedAchievementPercent("ach"), 0.0f);
  // No score at all is stored, which is different from a score of 0.
  EXPECT_FALSE(GameCenterKit::storedBestScore("1-1"));
}

TEST_F(GameCenterKitTest, ResetWhileSignedOutClearsTheStoredProgress) {
  SignIn();
  GameCenterKit::ReportAchievement("flips", 60.0f);
  GameCenterKit::Configure({});  // signed out, as at the start of the next run
  GameCenterKit::ResetAchievements();
  // Unlike a report, a reset made while signed out is carried out and not counted as dropped.
  EXPECT_EQ(GameCenterKit::record().Count("ResetAchievements", false), 1);
  EXPECT_EQ(GameCenterKit::storedAchievementPercent("flips"), 0.0f);
}

TEST_F(GameCenterKitTest, AchievementKeepsTheMaximumAndResetClearsIt) {
  SignIn();
  const float reports[] = {40.0f, 250.0f, 10.0f};
  for (float p : reports) GameCenterKit::ReportAchievement("flips", p);
  // The highest report stays: 250 is not cut to 100, and the later 10 does not lower it.
  EXPECT_EQ(GameCenterKit::storedAchievementPercent("flips"), 250.0f);
  GameCenterKit::ReportScore(500, "1-1");
  GameCenterKit::ReportScore(300, "1-1");
  // Larger than a 32-bit integer can hold, so the score must stay 64-bit all the way through the
  // store.
  GameCenterKit::ReportScore(5'000'000'000, "2-1");
  EXPECT_EQ(GameCenterKit::storedBestScore("1-1"), 500);
  EXPECT_EQ(GameCenterKit::storedBestScore("2-1"), 5'000'000'000);
  GameCenterKit::ShowLeaderboard(2, "1-1");
  EXPECT_TRUE(log().Contains("leaderboard 1-1 would be shown (all time)"));
  GameCenterKit::ResetAchievements();
  EXPECT_EQ(GameCenterKit::storedAchievementPercent("flips"), 0.0f);
  // Resetting achievements leaves the scores alone.
  EXPECT_EQ(GameCenterKit::storedBestScore("1-1"), 500);
}

TEST_F(GameCenterKitTest, AThrowingHandlerDoesNotStopTheOthers) {
  AllowErrors();
  GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 2});
  int raised = 0;
  // Added before the counting listener, so the counter is reached only if the event carries on
  // after an exception.
  GameCenterKit::playerAuthenticated().AddListener([] { throw std::runtime_error("broken handler"); });
  GameCenterKit::playerAuthenticated().AddListener([&] { ++raised; });
  GameCenterKit::Authenticate(false);
  Step();
  // The delay is two frames, so nothing may be raised after the first.
  EXPECT_EQ(raised, 0);
  Step();
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(GameCenterKit::IsPlayerAuthenticated());
}

TEST(GameCenterKitFiles, ReportsAreKeptInServicesStore) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gamecenter-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  OpenStores(dir, false);
  GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 0});
  GameCenterKit::Authenticate(false);
  // Even with a delay of 0 the sign-in is completed at a frame start. This test has no fixture to
  // step, so it begins the frame itself.
  BeginFrame();
  ASSERT_TRUE(GameCenterKit::IsPlayerAuthenticated());
  GameCenterKit::ReportAchievement("a", 30.0f);
  // Closing and reopening makes the value below come from the file. It can be read without signing
  // in again.
  CloseStores();
  OpenStores(dir, false);
  EXPECT_EQ(GameCenterKit::storedAchievementPercent("a"), 30.0f);
  EXPECT_TRUE(fs::exists(dir / "services.sqlite"));
  CloseStores();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace engine::services
