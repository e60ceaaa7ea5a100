/*
 * Drives the achievement counters and reads the results back from two places: the totals kept in
 * CloudPrefs and the reports recorded by GameCenterKit. Where a test needs a starting count, it
 * stores that count before Make() creates the manager. Reports depend on SignIn(), which comes
 * after Make() so that the manager is there when the sign-in arrives.
 */
#include <limits>

#include "CoreFixture.h"
#include "core/AchievementManager.h"
#include "engine/CloudPrefs.h"
#include "engine/GameCenterKit.h"

namespace {

using engine::services::CloudPrefs;
using engine::services::GameCenterKit;

class AchievementManagerTest : public CoreFixture {
protected:
  void SignIn() {
    // The sign-in is set to take one frame, so the two steps below carry the test past it.
    GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 1});
    GameCenterKit::Authenticate(false);
    Step(2);
  }
  engine::Ref<AchievementManager> Make() { return Spawn<AchievementManager>("Achievements"); }
};

TEST_F(AchievementManagerTest, SignedInPointsPastTheTargetReportOnceWithTheirPercent) {
  CloudPrefs::SetInt("ach.points", 9'999'000);
  auto a = Make();
  SignIn();
  EXPECT_TRUE(a->playerAuthenticated);
  EXPECT_TRUE(log().Contains("Achievements: player signed in"));
  // 9,999,000 + 5,000 = 10,004,000, which the reported 100.04 percent puts against a target of
  // 10,000,000. The reported percentage isn't cut at 100, while the done mark is exactly 100.
  a->AddPoints(5000);
  EXPECT_EQ(CloudPrefs::GetInt("ach.points"), 10'004'000);
  EXPECT_EQ(CloudPrefs::GetInt("ach.points.done"), 100);
  EXPECT_NEAR(GameCenterKit::storedAchievementPercent("ach.points"), 100.04f, 0.001f);
  const int reports = GameCenterKit::record().Count("ReportAchievement");
  a->AddPoints(5000);
  EXPECT_EQ(CloudPrefs::GetInt("ach.points"), 10'004'000) << "a complete achievement counts no further";
  EXPECT_EQ(GameCenterKit::record().Count("ReportAchievement"), reports);
}

TEST_F(AchievementManagerTest, CrashesCountInBothCountersAndCompleteTheFirstAtItsTarget) {
  CloudPrefs::SetInt("ach.crashes100", 99);
  CloudPrefs::SetInt("ach.crashes500", 99);
  auto a = Make();
  SignIn();
  a->AddCrash100();
  a->AddCrash500();
  // Both counters go from 99 to 100. That is the whole first target, but only 100 / 500 = 20
  // percent of the second, whose done mark stays 0.
  EXPECT_EQ(CloudPrefs::GetInt("ach.crashes100.done"), 100);
  EXPECT_FLOAT_EQ(GameCenterKit::storedAchievementPercent("ach.crashes500"), 20.0f);
  EXPECT_EQ(CloudPrefs::GetInt("ach.crashes500.done"), 0);
}

TEST_F(AchievementManagerTest, WithoutSignInCountersAreStoredButNotReported) {
  auto a = Make();
  a->AddRunEnded();
  a->AddTrick40Time(1.5f);
  a->SetCompletedChallenges180(12);
  a->SetCompletedChallenges180(7);
  EXPECT_EQ(CloudPrefs::GetInt("ach.runs"), 1);
  EXPECT_FLOAT_EQ(CloudPrefs::GetFloat("ach.manual"), 1.5f);
  EXPECT_EQ(CloudPrefs::GetInt("ach.challenges180"), 7) << "a lower total is stored as given";
  EXPECT_EQ(GameCenterKit::record().Count("ReportAchievement"), 0);
}

TEST_F(AchievementManagerTest, LevelCountersReachTheStoreOnlyAtTheLevelsEnd) {
  auto a = Make();
  a->AddSpin();
  a->AddSpin();
  a->AddFlip();
  a->AddScaredFlock();
  // The reset drops two spins, the flip and the flock, so the flush below carries only the one
  // later spin.
  a->ResetSessionCounters();
  a->AddSpin();
  a->FlushSessionCounters();
  EXPECT_EQ(CloudPrefs::GetInt("ach.spins"), 1) << "spins of a restarted run never arrive";
  EXPECT_EQ(CloudPrefs::GetInt("ach.flips"), 0);
  EXPECT_EQ(a->spins, 1);
  EXPECT_EQ(a->levelSpins, 0);
}

TEST_F(AchievementManagerTest, CountersSaturateInsteadOfWrapping) {
  CloudPrefs::SetInt("ach.points", 2'147'480'000);
  auto a = Make();
  // The plain sum, 2,147,490,000, would exceed the largest int, 2,147,483,647.
  a->AddPoints(10'000);
  EXPECT_EQ(CloudPrefs::GetInt("ach.points"), std::numeric_limits<int>::max());
  a->AddPoints(1);
  EXPECT_EQ(a->points, std::numeric_limits<int>::max());
}

TEST_F(AchievementManagerTest, ASecondManagerDestroysItself) {
  auto first = Make();
  auto second = Make();
  Step(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(AchievementManager::Instance(), first);
}

}  // namespace
