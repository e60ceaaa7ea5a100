/*
 * Follows the level menu through the end of a run: the unlock card, the results or no-score view,
 * the crash view, the photo panel and the next-level buttons. A test opens a level, writes score
 * and flags into the bike state or the preferences, calls the menu and steps time until the fades
 * are done. Views are judged by the alpha of their canvas group, and their canvases by whether
 * they are enabled. When a card is due, the results wait for its close, so the order of those two
 * is checked at each stage.
 */
#include "ui/LevelMenuController.h"

#include <gtest/gtest.h>

#include "bike/BikeState.h"
#include "core/AchievementManager.h"
#include "core/ChallengeDatabase.h"
#include "core/PrefsBool.h"
#include "engine/SceneManager.h"
#include "engine/ShareSheet.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/MotionWidgets.h"
#include "ui/ScreenGroups.h"
#include "ui/UiGameFixture.h"
#include "ui/hud/MessageCards.h"
#include "ui/tween/PanelTween.h"
#include "world/photo/PhotoCapture.h"

namespace {

// Level 1-1 with its shipped level menu; the game's messages are the fixture's two tier cards.
class LevelMenuTest : public UiGameFixture {
protected:
  // No level is opened here, because some tests must set the level number before the menu starts.
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    persistent->AddComponent<ChallengeDatabase>();
    persistent->AddComponent<UIColorTheme>();
    achievements = persistent->AddComponent<AchievementManager>();
  }
  void Open(const std::string& level) {
    ASSERT_TRUE(engine::SceneManager::LoadScene(level));
    Step(2);
    menu = Find<LevelMenuController>("LevelBase/LevelMenu");
    state = Find<BikeState>("BikeRoot");
  }
  float Alpha(std::string_view path) { return Find<engine::ui::CanvasGroup>(path)->alpha(); }
  // Only a finished fade counts as shown: a panel halfway in is at an alpha below 1 and gives
  // false.
  bool ResultsShown() { return Alpha("LevelMenuCanvas/ResultsPanel") == 1.0f; }
  bool CardShown() { return Alpha("LevelMenuCanvas/Card/Back") == 1.0f; }

  engine::Ref<AchievementManager> achievements;
  engine::Ref<LevelMenuController> menu;
  engine::Ref<BikeState> state;
};

// The run end saves, reports, then shows at most one due card; the results follow its close.
TEST_F(LevelMenuTest, ARunEndWithADueCardShowsTheCardThenTheResults) {
  game->CurrentLevel = 1;
  Open("1-1");
  // All three completion flags of the level are set, which makes the tier-2 card due at the run
  // end.
  for (int n = 1; n <= 3; ++n) PrefsBool::SetBool(GameManager::CompletionKey(1, 1, n), true);
  state->Score = 640;
  menu->EndRun();
  EXPECT_TRUE(PrefsBool::GetBool("unlock.tier2")) << "showing the card stores its flag";
  EXPECT_TRUE(menu->CardCanvas->enabled());
  EXPECT_FALSE(menu->ViewsCanvas->enabled());
  StepSeconds(0.6);
  EXPECT_TRUE(CardShown());
  EXPECT_FALSE(ResultsShown()) << "the card comes first";
  Find<engine::ui::Button>("LevelMenuCanvas/Card/Controls/Close/Button")->onClick.Invoke();
  // The close is followed by a wait of 0.3 s, so nothing shows at 0.25 s; by 0.95 s the results
  // have also faded in.
  StepSeconds(0.25);
  EXPECT_FALSE(ResultsShown());
  StepSeconds(0.7);
  EXPECT_TRUE(ResultsShown()) << "0.3 s after the close";
  EXPECT_FALSE(menu->CardCanvas->enabled());
  EXPECT_TRUE(menu->ViewsCanvas->enabled());

  // The next run end: the tier-2 card was seen, the tier-3 one is not due: the results at once.
  menu->Screens->ResetAll();
  EXPECT_FALSE(ResultsShown());
  menu->EndRun();
  EXPECT_FALSE(menu->CardCanvas->enabled());
  StepSeconds(0.6);
  EXPECT_TRUE(ResultsShown());
}

TEST_F(LevelMenuTest, AScorelessRunShowsTheNoScoreViewAndAScoredRunAddsItsPoints) {
  Open("1-1");
  state->Score = 0;
  menu->ShowNoScoreResults();
  StepSeconds(0.6);
  EXPECT_FALSE(ResultsShown());
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/ScorePanel"), 1.0f);
  // Taken after the scoreless view, so the difference is exactly the 250 points of the second run.
  // They are added in the call itself, before the results have faded in.
  const int before = achievements->points;
  state->Score = 250;
  menu->ShowResults();
  EXPECT_EQ(achievements->points, before + 250);
  StepSeconds(0.6);
  EXPECT_TRUE(ResultsShown());
}

TEST_F(LevelMenuTest, OnTheLastLevelBothNextButtonsAreOffAndTheLastPulseRuns) {
  // The number is set before the load because the buttons are checked right after it, with no
  // further call to the menu.
  game->CurrentLevel = 8;
  Open("1-8");
  EXPECT_FALSE(menu->NextButtonA->interactable());
  EXPECT_FALSE(menu->NextButtonB->interactable());
  // The one call picks between two pulses: on the last level it starts the last-level one and
  // leaves the other still. Closing the end screens must stop it again.
  menu->PulseNextButton();
  EXPECT_TRUE(menu->LastLevelPulse->pulseSequence.IsPlaying());
  EXPECT_FALSE(menu->NextLevelPulse->pulseSequence.IsPlaying());
  menu->CloseEndScreens();
  EXPECT_FALSE(menu->LastLevelPulse->pulseSequence.IsPlaying());
}

TEST_F(LevelMenuTest, TheCrashViewOpensASecondAfterTheCrashEvenWhilePaused) {
  Open("1-1");
  // With the clock stopped, both the one-second delay and the fade must use unscaled time.
  engine::Time::set_timeScale(0.0f);
  menu->ShowCrashMenu();
  StepSeconds(0.9);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/Buttons"), 0.0f);
  StepSeconds(0.7);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/Buttons"), 1.0f);
  EXPECT_TRUE(menu->MenuCanvas->enabled());
}

TEST_F(LevelMenuTest, ClosingTheEndScreensHidesTheBackdropAndTheViewsCanvasLater) {
  Open("1-1");
  menu->ShowLevelMenu();
  menu->CloseEndScreens();
  // The canvas stays on while its views fade: still enabled at 0.5 s and off by 0.7 s.
  StepSeconds(0.5);
  EXPECT_TRUE(menu->ViewsCanvas->enabled());
  StepSeconds(0.2);
  EXPECT_FALSE(menu->ViewsCanvas->enabled());
  EXPECT_FALSE(menu->PhotoBadge->gameObject()->activeSelf());
}

// A photo taken in the run shows its badge with the results; sharing slides the panel out a frame later.
TEST_F(LevelMenuTest, ThePhotoBadgeAndTheShare) {
  Open("1-1");
  // This flag is what brings up the badge along with the results.
  state->PhotoTakenThisRun = true;
  state->Score = 10;
  menu->ShowResults();
  EXPECT_TRUE(menu->PhotoBadge->gameObject()->activeSelf());
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/PhotoBadge"), 1.0f);
  menu->ShowPhotoPanel();
  EXPECT_TRUE(menu->IsPhotoPanelShown);
  // Without the panel, the badge's timer would have taken it out within this wait.
  StepSeconds(7.0);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/PhotoBadge"), 1.0f) << "opening the panel cancels the badge's timer";
  // The record may already hold earlier entries, so only its growth by one is checked.
  const std::size_t shared = engine::services::ShareSheet::record().size();
  menu->SharePhoto();
  EXPECT_EQ(engine::services::ShareSheet::record().size(), shared + 1) << "the photo camera shares";
  // The panel's flag drops within two frames, but its canvas stays enabled until the slide out is
  // done.
  Step(2);
  EXPECT_FALSE(menu->IsPhotoPanelShown);
  StepSeconds(0.6);
  EXPECT_FALSE(menu->PhotoCanvas->enabled());
  StepSeconds(3.0);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/PhotoBadge"), 0.0f) << "its out-step the badge delay after sharing";
}

}  // namespace
