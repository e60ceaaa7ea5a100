/*
 * Follows trick points from the first registered rotation to the score they end up in. Rotation
 * totals, tricks and surface contacts feed an open step; closed steps collect in the combo, and an
 * unblocked landing multiplies the points and banks them, while a crash or a reset drops them. The
 * tests write the inputs directly into the rotation and state objects, then step frames, because
 * the scorer picks them up frame by frame.
 */
#include "TrickFixture.h"

#include "core/AchievementManager.h"

using engine::Vector3;

namespace {

class ComboScorerTest : public TrickFixture {
protected:
  void SetUp() override {
    TrickFixture::SetUp();
    Running();
    physics->isHeld = true;
    // Both vectors grow by one entry per event, so the same index describes the same event and
    // back() is the latest one.
    scorer->onTrick.AddListener([this](TrickSegment s, int closed) {
      events.emplace_back(s.spins, s.flips, s.tricks());
      closedCounts.push_back(closed);
    });
  }
  std::vector<TrickSegment> events;
  std::vector<int> closedCounts;
};

TEST_F(ComboScorerTest, SpinsAndFlipsCountOnlyPastTheirThresholds) {
  struct Case {
    float total;
    int spins;
  };
  // A spin counts 45 degrees past the last counted whole turn; one per frame at most.
  for (Case c : {Case{45.0f, 0}, Case{45.1f, 1}, Case{404.0f, 1}, Case{405.5f, 2}}) {
    // The first turn counts just above 45, and the second needs 360 + 45 = 405, so 404 still gives
    // 1 and 405.5 gives 2.
    rotation->spinTotal = c.total;
    Step(1);
    EXPECT_EQ(scorer->current.spins, c.spins) << "spin total " << c.total;
  }
  rotation->spinTotal = -50.0f;
  Step(1);
  EXPECT_EQ(scorer->current.spins, 1) << "one left spin registered against two right ones";
  rotation->spinTotal = 0.0f;
  // A flip counts 60 degrees past the last counted turn of the flip turns.
  rotation->flipTurns = 60.0f;
  Step(1);
  EXPECT_EQ(scorer->current.flips, 0);
  rotation->flipTurns = 360.0f;
  Step(1);
  EXPECT_EQ(scorer->current.flips, 1);
  rotation->flipTurns = -360.0f;
  // Going from 1 to -1 takes two registered flips, and two frames leave room for one in each.
  Step(2);
  EXPECT_EQ(scorer->current.flips, -1);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), TrickSegment(1, -1, {})) << "each rotation raises the trick event with the open step";
  // The counters ignore direction: two right spins and one left make 3 although the net is 1, and
  // one flip forward and two back make 3 although the net is -1.
  EXPECT_EQ(achievements->levelSpins, 3) << "each registered spin feeds the achievement counters";
  EXPECT_EQ(achievements->levelFlips, 3);
}

TEST_F(ComboScorerTest, MultiplierAndBankingAtLanding) {
  Airborne();
  scorer->AddTrick(1);
  EXPECT_FLOAT_EQ(scorer->multiplier, 1.0f) << "one trick alone";
  scorer->AddTrick(3);
  rotation->spinTotal = 50.0f;
  Step(1);
  EXPECT_NEAR(scorer->multiplier, 1.4f, 1e-6f) << "two tricks and a spin";
  EXPECT_EQ(events.back(), TrickSegment(1, 0, {1, 3}));
  // Stopped so that it cannot change the points set next. With the surface bonus at zero too, the
  // banked amount is just 1.4 x 1234 = 1727.6, cut to 1727.
  scorer->StopCoroutine("PointsTextRoutine");
  scorer->comboPoints = 1234;
  scorer->surfaceBonus = 0;
  state->Score = 10;
  Land();
  EXPECT_EQ(state->Score, 10 + 1727) << "int(1.4 x 1234)";
  EXPECT_EQ(hud->Score, state->Score);
  EXPECT_FLOAT_EQ(scorer->multiplier, 1.0f);
  EXPECT_TRUE(scorer->combo.empty());
  EXPECT_EQ(scorer->comboPoints, 0);
  // Banking empties the combo and its points but leaves the counts of performed tricks standing.
  EXPECT_EQ(scorer->trickCounts[1], 1);
  EXPECT_EQ(scorer->trickCounts[3], 1);
}

TEST_F(ComboScorerTest, ManualTypeTricksCloseTheStep) {
  scorer->AddTrick(1);
  scorer->AddTrick(2);
  // Trick 40 neither joins the open step nor lets a later trick join its own: it closes {1, 2},
  // and trick 5 then closes {40}.
  scorer->AddTrick(40);
  ASSERT_EQ(scorer->combo.size(), 1u);
  EXPECT_EQ(scorer->combo[0], TrickSegment(0, 0, {1, 2}));
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{40});
  EXPECT_EQ(closedCounts.back(), 1);
  scorer->AddTrick(5);
  ASSERT_EQ(scorer->combo.size(), 2u);
  EXPECT_EQ(scorer->combo[1], TrickSegment(0, 0, {40}));
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{5});
}

TEST_F(ComboScorerTest, ALandingWhileBlockedKeepsTheComboAndACrashLosesIt) {
  Airborne();
  scorer->AddTrick(1);
  scorer->comboPoints = 500;
  state->IsLandingBlocked = true;
  Land();
  EXPECT_EQ(state->Score, 0);
  EXPECT_EQ(scorer->comboPoints, 500 + 0 * 1) << "blocked: nothing banked";
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{1});
  detector->ForceCrash();
  input->RequestRestart();
  Step(1);
  EXPECT_EQ(scorer->comboPoints, 0) << "the crash's restart drops the combo";
  EXPECT_TRUE(scorer->current.tricks().empty());
  EXPECT_EQ(state->Score, 0);
  EXPECT_EQ(scorer->trickCounts[1], 0);
}

TEST_F(ComboScorerTest, TrickPointsAndTimingRunUntilTheTrickEnds) {
  scorer->AddTrick(3);
  StepSeconds(0.5);
  // At 60 frames a second one frame is worth about 33 points, so the tolerance of 40 allows for a
  // frame more or less.
  EXPECT_NEAR(static_cast<float>(scorer->comboPoints), 1000.0f, 40.0f) << "2000 points per second";
  EXPECT_NEAR(scorer->trickTimes[3], 0.5f, 0.02f);
  scorer->CancelCombo();
  // The value is read after the cancel, so the check is only that no more points arrive, not what
  // the cancel does with those already earned.
  const int points = scorer->comboPoints;
  StepSeconds(0.2);
  EXPECT_EQ(scorer->comboPoints, points);
}

TEST_F(ComboScorerTest, LevelsAndRounding) {
  for (int level = 0; level <= 5; ++level) {
    // Level 0 is the trick itself, levels 1 to 4 map to 17 to 20, and anything above stays at the
    // last id.
    const int expected[] = {1, 17, 18, 19, 20, 20};
    EXPECT_EQ(ComboScorer::LevelIdOf(1, level), expected[level]);
  }
  EXPECT_EQ(ComboScorer::LevelIdOf(42, 2), 44);
  ExpectErrors(0);
  // A trick without levels gives id 0 and logs a message.
  EXPECT_EQ(ComboScorer::LevelIdOf(3, 1), 0);
  EXPECT_TRUE(log().Contains(texts::logs::kNoTrickLevels));
  struct Case {
    float in, out;
  };
  // Ties go to the even tenth: 0.25 becomes 0.2 but 0.35 becomes 0.4, and the sign makes no
  // difference.
  for (Case c : {Case{0.25f, 0.2f}, Case{0.35f, 0.4f}, Case{-0.25f, -0.2f}, Case{1.26f, 1.3f}, Case{-1.26f, -1.3f}})
    EXPECT_FLOAT_EQ(ComboScorer::RoundToTenth(c.in), c.out) << c.in;
  // Levelling up trick 1 three times in one performance.
  scorer->AddTrick(1);
  // The trick goes from 1 to 17 to 18, and its count moves along with the id, so one performance
  // stays one.
  scorer->LevelUpTrick();
  scorer->LevelUpTrick();
  EXPECT_EQ(scorer->current.tricks(), std::vector<int>{18});
  EXPECT_EQ(scorer->trickCounts[1], 0);
  EXPECT_EQ(scorer->trickCounts[18], 1);
  EXPECT_EQ(events.back(), TrickSegment(0, 0, {18}));
}

TEST_F(ComboScorerTest, SurfaceBonusAndContactPoints) {
  state->SurfaceDistance = 1.5f;
  Step(1);
  EXPECT_EQ(scorer->surfaceBonus, 0);
  state->SurfaceDistance = 2.0f;
  Step(1);
  EXPECT_EQ(scorer->surfaceBonus, 400);
  state->SurfaceDistance = 0.0f;
  state->IsInContact = true;
  Step(1);
  EXPECT_EQ(scorer->contactPoints, 500);
  EXPECT_EQ(hud->MessageText->text(), "Contact +500");
  EXPECT_EQ(state->Score, 0) << "nothing banked until the contact ends";
  StepSeconds(1.0);
  state->IsInContact = false;
  Step(1);
  // A frame adds 750 / 60 = 12.5, cut to 12, so sixty frames give 720 and not 750, for 1220 in
  // total.
  EXPECT_EQ(state->Score, 500 + 60 * 12) << "int(dt x 750) per frame after the first 500, unmultiplied";
  EXPECT_EQ(scorer->contactPoints, 0);
}

TEST_F(ComboScorerTest, TheResetLeavesTheStateOfAFreshLoad) {
  Airborne();
  scorer->AddTrick(1);
  scorer->AddTrick(40);
  scorer->LevelUpTrick();
  rotation->spinTotal = 50.0f;
  Step(1);
  rotation->spinTotal = 0.0f;  // the rotation's own reset is a later step of the run reset
  scorer->AddContact();
  scorer->SetFlipHold();
  scorer->SetSpinHold();
  scorer->surfaceBonus = 400;
  state->ZoneTrickName = "plaza";
  state->Score = 900;
  scorer->ResetScore();
  EXPECT_EQ(scorer->current, TrickSegment(0, 0, {}));
  EXPECT_TRUE(scorer->combo.empty());
  EXPECT_EQ(scorer->trickCounts, std::vector<int>(50, 0));
  EXPECT_EQ(scorer->trickTimes, std::vector<float>(50, 0.0f));
  EXPECT_EQ(scorer->comboPoints + scorer->surfaceBonus + scorer->contactPoints + scorer->contactCount, 0);
  EXPECT_FLOAT_EQ(scorer->multiplier, 1.0f);
  EXPECT_FALSE(scorer->flipHold);
  EXPECT_FALSE(scorer->spinHold);
  EXPECT_EQ(scorer->trickTime, 0.0f);
  EXPECT_EQ(state->Score, 0);
  EXPECT_TRUE(state->ZoneTrickName.empty());
  EXPECT_EQ(hud->Score, 0);
  // Time has to pass here: at 2000 points per second a routine still running would show about 600
  // points.
  StepSeconds(0.3);
  EXPECT_EQ(scorer->comboPoints, 0) << "the trick points routine was stopped";
}

}  // namespace
