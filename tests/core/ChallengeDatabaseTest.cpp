/*
 * Checks how challenges are stored, looked up and grouped into tiers, and how the shipped table
 * gets into the database. Each level has nine challenges, three to a tier. SetChallenge takes a
 * slot from 0 to 8, while GetChallenge takes a number from 1 to 9, so slot 0 is read back as
 * challenge 1. The tests create the game manager before the database.
 */
#include "core/ChallengeDatabase.h"

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/ChallengeCsvLoader.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "core/ProgressReport.h"
#include "engine/CloudPrefs.h"

namespace {

using engine::services::CloudPrefs;

class ChallengeDatabaseTest : public CoreFixture {
protected:
  // Components are added while the object is inactive, so that the database and the optional
  // loader wake together once both are attached.
  engine::Ref<ChallengeDatabase> MakeDatabase(bool withLoader = false) {
    auto go = Spawn(std::string(texts::objects::kPersistent));
    go->SetActive(false);
    auto database = go->AddComponent<ChallengeDatabase>();
    if (withLoader) go->AddComponent<ChallengeCsvLoader>();
    go->SetActive(true);
    return database;
  }
  // Puts n into both the description and the spin count, so a lookup that returns the wrong slot
  // can be recognised.
  static Challenge Numbered(int n) {
    Challenge c;
    c.type = 1;
    c.description = "challenge " + std::to_string(n);
    c.targetTrickSegments = {TrickSegment(n, 0, {})};
    return c;
  }
};

TEST_F(ChallengeDatabaseTest, TierOfTheStoredValueAndTheLocks) {
  MakeGameManager();
  auto database = MakeDatabase();
  struct Case {
    int stored;
    bool tier2Open, tier3Open;
    int tier;
  };
  // Stored values are first clamped to 1 to 3, so -2 gives 1 and 7 gives 3. A locked tier then
  // falls back by one step: 3 gives 2 even with both locks closed.
  const Case cases[] = {{0, false, false, 1}, {1, true, true, 1}, {2, false, false, 1}, {2, true, false, 2},
                        {3, false, false, 2}, {3, true, true, 3},  {7, true, true, 3},   {7, true, false, 2},
                        {-2, true, true, 1}};
  for (const auto& c : cases) {
    CloudPrefs::SetInt("2-4.tier", c.stored);
    PrefsBool::SetBool(texts::cloudkeys::kTier2Unlock, c.tier2Open);
    PrefsBool::SetBool(texts::cloudkeys::kTier3Unlock, c.tier3Open);
    EXPECT_EQ(database->GetCurrentTier("2-4"), c.tier) << c.stored << c.tier2Open << c.tier3Open;
  }
}

TEST_F(ChallengeDatabaseTest, LookupsAreCopiesInTierOrder) {
  MakeGameManager();
  auto database = MakeDatabase();
  for (int i = 0; i < 9; ++i) database->SetChallenge("5-8", i, Numbered(i + 1));
  database->SetChallenge("6-1", 0, Numbered(99));  // not a level: ignored
  // Tier 2 covers challenges 4 to 6, so its indices 0 and 2 hold numbers 4 and 6.
  auto tier2 = database->GetChallengesOfTier("5-8", 2);
  EXPECT_EQ(tier2[0].description, "challenge 4");
  EXPECT_EQ(tier2[2].description, "challenge 6");
  // No tier is stored for this level, so the current one is tier 1.
  EXPECT_EQ(database->GetCurrentChallenges("5-8")[1].description, "challenge 2");

  Challenge copy = ChallengeDatabase::GetChallenge("5-8", 9);
  copy.description = "changed";
  EXPECT_EQ(ChallengeDatabase::GetChallenge("5-8", 9).description, "challenge 9");
  EXPECT_EQ(copy.targetTrickSegments.front().spins, 9);

  // Both ends of the range are checked, 10 and 0. Reading an unknown level throws as well,
  // although writing to one is ignored.
  EXPECT_THROW(ChallengeDatabase::GetChallenge("5-8", 10), engine::IndexOutOfRange);
  EXPECT_THROW(ChallengeDatabase::GetChallenge("5-8", 0), engine::IndexOutOfRange);
  EXPECT_THROW(ChallengeDatabase::GetChallenge("9-9", 1), engine::EngineError);
  EXPECT_THROW(database->SetChallenge("1-1", 9, Numbered(1)), engine::IndexOutOfRange);
}

TEST_F(ChallengeDatabaseTest, ASecondDatabaseRemovesItselfAndTheFirstKeepsServing) {
  MakeGameManager();
  auto first = MakeDatabase();
  first->SetChallenge("1-1", 0, Numbered(1));
  auto second = MakeDatabase();
  Step(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(ChallengeDatabase::Instance(), first);
  EXPECT_EQ(ChallengeDatabase::GetChallenge("1-1", 1).description, "challenge 1");
}

TEST_F(ChallengeDatabaseTest, LoaderFillsTheDatabaseFromTheShippedTable) {
  MakeGameManager();
  MakeDatabase(true);
  // No frame is stepped before this lookup: the table is already loaded when the object has woken.
  Challenge first = ChallengeDatabase::GetChallenge("1-1", 1);
  EXPECT_EQ(first.type, ChallengeType::Finish);
  EXPECT_EQ(first.description, "Reach the finish");
  Challenge sequence = ChallengeDatabase::GetChallenge("1-1", 7);
  EXPECT_EQ(sequence.type, ChallengeType::ExactSequence);
  EXPECT_EQ(sequence.zoneTrickName, "plaza");
  EXPECT_EQ(sequence.targetTrickSegments.size(), 3u);

  // Completion keys are the level name plus the challenge number. Two of them make "2 of 360", and
  // 40 levels with nine challenges each give the 360.
  PrefsBool::SetBool("1-1-1", true);
  PrefsBool::SetBool("3-2-5", true);
  std::string report = DescribeProgress();
  EXPECT_NE(report.find("40 levels, 360 challenges"), std::string::npos) << report;
  EXPECT_NE(report.find("worlds open 1;"), std::string::npos) << report;
  EXPECT_NE(report.find("completed 2 of 360"), std::string::npos) << report;
}

}  // namespace
