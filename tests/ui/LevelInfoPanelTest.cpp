/*
 * Builds a level info panel for level 1-1 in code and checks its challenge rows, tier notes,
 * medals, completion fill, score count-up and label layout. Most tests write progress into the
 * stored prefs first and then call Show, Refresh or UpdateTierStatus, because the panel's texts
 * are only compared after such a call. Animated values are read after stepping the engine clock,
 * so the waits in a test add up to a position on the panel's timeline. The expected texts depend
 * on the level names and unlock thresholds that UiGameFixture sets.
 */
#include "bike/BikeState.h"
#include "core/ChallengeDatabase.h"
#include "core/PrefsBool.h"
#include "engine/Audio.h"
#include "engine/CloudPrefs.h"
#include "engine/GameCenterKit.h"
#include "ui/ColorThemes.h"
#include "ui/LevelInfoPanel.h"
#include "ui/MotionWidgets.h"
#include "ui/UiGameFixture.h"
#include "ui/hud/HudWidgets.h"

using engine::services::CloudPrefs;
using engine::services::GameCenterKit;

class LevelInfoPanelTest : public UiGameFixture {
protected:
  // The base SetUp has to run first, since it creates the Persistent object and the game manager
  // that the next lines use.
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    auto db = persistent->AddComponent<ChallengeDatabase>();
    // Index 0 becomes C1 and index 8 becomes C9, so tier 1 owns C1 to C3, tier 2 C4 to C6 and tier
    // 3 C7 to C9.
    for (int i = 0; i < 9; ++i) db->Level1_1[static_cast<std::size_t>(i)].description = "C" + std::to_string(i + 1);
    // An accent that differs from white lets the tab colour checks tell the selected tab from the
    // others.
    persistent->AddComponent<UIColorTheme>()->AccentColor = {1, 0.5f, 0, 1};
    game->CurrentWorld = game->CurrentLevel = 1;
    Build();
    Step(1);
  }

  // Needs root to exist already, as the new object is parented to it.
  template <class T>
  engine::Ref<T> Child(const std::string& name) {
    return Rect(name, root)->AddComponent<T>();
  }

  // The root stays inactive while the panel's references are filled in and is activated last, so
  // the panel becomes active only with its widgets in place.
  void Build() {
    root = Rect("Panel");
    Rect("FirstEntry", root);
    auto bike = engine::GameObject::Create("BikeRoot");
    bikeState = bike->AddComponent<BikeState>();
    root->SetActive(false);
    panel = root->AddComponent<LevelInfoPanel>();
    auto& p = *panel;
    p.levelNameText = Child<engine::TMP_Text>("Name");
    p.scoreText = Child<engine::TMP_Text>("Score");
    p.bestScoreText = Child<engine::TMP_Text>("Best");
    p.challengeText1 = Child<engine::TMP_Text>("Challenge1");
    p.challengeText2 = Child<engine::TMP_Text>("Challenge2");
    p.challengeText3 = Child<engine::TMP_Text>("Challenge3");
    p.tierStatusText = Child<engine::TMP_Text>("Status");
    p.tierMarker = Child<engine::ui::Image>("Marker");
    p.completedBlink = Child<UIBlinkSequence>("Pips");
    // Nine marks, one for each challenge of the level.
    for (int i = 0; i < 9; ++i)
      p.completedBlink->marks.push_back(Rect("Pip", p.completedBlink->gameObject())->AddComponent<engine::ui::Image>());
    // The stack arranges the same text objects that the panel writes its rows and status note
    // into.
    p.labelStack = Child<UILabelStack>("Stack");
    p.labelStack->label1 = p.challengeText1, p.labelStack->label2 = p.challengeText2;
    p.labelStack->label3 = p.challengeText3, p.labelStack->belowText = p.tierStatusText;
    p.completionFill = Child<engine::ui::Image>("Fill");
    p.completionFillBack = Child<engine::ui::Image>("FillBack");
    p.completeBadge = Child<engine::ui::Image>("Badge");
    p.tierSlot1 = Rect("Slot1", root)->GetComponent<engine::ui::RectTransform>();
    p.tierSlot2 = Rect("Slot2", root)->GetComponent<engine::ui::RectTransform>();
    p.tierSlot3 = Rect("Slot3", root)->GetComponent<engine::ui::RectTransform>();
    // The slots stand at different x positions, so the marker's x tells which tier is selected:
    // 200 means tier 3.
    p.tierSlot2->set_anchoredPosition({100, 0});
    p.tierSlot3->set_anchoredPosition({200, 0});
    p.tierTab1 = Child<engine::ui::Image>("Tab1");
    p.tierTab2 = Child<engine::ui::Image>("Tab2");
    p.tierTab3 = Child<engine::ui::Image>("Tab3");
    p.tierStatusBack = Child<engine::ui::Image>("StatusBack");
    p.medal1 = Child<engine::ui::Image>("Medal1");
    p.medal2 = Child<engine::ui::Image>("Medal2");
    p.medal3 = Child<engine::ui::Image>("Medal3");
    p.countingObject = Rect("Counting", root);
    p.sounds = Child<UISounds>("Sounds");
    p.sounds->Source = p.sounds->gameObject()->AddComponent<engine::AudioSource>();
    // 44100 samples at 44100 Hz make a clip of one second.
    p.sounds->LoopClip = engine::AudioClip::Create("count", 44100, 1, 44100);
    root->SetActive(true);
  }

  std::vector<std::string> Rows() const {
    return {panel->challengeText1->text(), panel->challengeText2->text(), panel->challengeText3->text()};
  }
  // Here n runs from 1 to 9 across the three tiers. This writes only the pref; the panel has to be
  // refreshed before its texts reflect it.
  void Complete(int n) { PrefsBool::SetBool(GameManager::CompletionKey(1, 1, n), true); }

  engine::Ref<engine::GameObject> root;
  engine::Ref<LevelInfoPanel> panel;
  engine::Ref<BikeState> bikeState;
};

// Each tier's rows, the locked placeholder, the dimmed open tier ahead and the status notes.
TEST_F(LevelInfoPanelTest, RowsAndStatusForEachTier) {
  panel->Show(1, 1);
  // Level names are indexed from 0, so level 1-1 takes the first entry, "Level 0".
  EXPECT_EQ(panel->levelNameText->text(), "Level 0");
  EXPECT_EQ(Rows(), (std::vector<std::string>{" C1", " C2", " C3"}));
  EXPECT_EQ(panel->tierStatusText->text(), "Complete 3 more challenges to open tier 2");
  EXPECT_TRUE(panel->tierStatusBack->enabled());
  panel->AdvanceToTier2();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Locked", "Locked", "Locked"}));

  // Tier 2 needs 3 challenges and 2 are done, which leaves 1 and selects the singular wording.
  Complete(1), Complete(2);
  panel->Refresh();
  EXPECT_EQ(panel->tierStatusText->text(), "Complete 1 more challenge to open tier 2");
  EXPECT_TRUE(panel->medal1->enabled());
  EXPECT_FALSE(panel->medal3->enabled());

  // Open tiers; the saved tier is 2, tier 3 is ahead of it.
  PrefsBool::SetBool("unlock.tier2", true);
  PrefsBool::SetBool("unlock.tier3", true);
  // With both unlock flags set, the stored tier decides which rows a refresh shows: 2 gives C4 to
  // C6.
  CloudPrefs::SetInt("1-1.tier", 2);
  panel->Refresh();
  EXPECT_EQ(Rows(), (std::vector<std::string>{" C4", " C5", " C6"}));
  EXPECT_EQ(panel->tierStatusText->text(), "");
  EXPECT_FALSE(panel->tierStatusBack->enabled());
  panel->AdvanceToTier3();
  EXPECT_EQ(Rows(), (std::vector<std::string>{" C7", " C8", " C9"}));
  // An open tier ahead of the stored one shows its real rows at half alpha, unlike a locked tier,
  // whose rows are replaced by a placeholder.
  EXPECT_FLOAT_EQ(panel->challengeText1->alpha(), 0.5f);
  EXPECT_EQ(panel->tierStatusText->text(), "Finish tier 2 to play tier 3");
  // The marker slides to its slot, so its position is read after the move has had time to end.
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(panel->tierMarker->rectTransform().anchoredPosition().x, 200.0f);
  EXPECT_EQ(panel->tierTab3->color(), (engine::Color{1, 0.5f, 0, 1}));
  EXPECT_EQ(panel->tierTab1->color(), engine::Color::white());
}

// The remaining count is printed as computed, 0 and negative included.
TEST_F(LevelInfoPanelTest, RemainingCountIsShownAsComputed) {
  // Three done gives 3 - 3 = 0. The unlock flag for tier 2 is never set here, so the note stays
  // although the count has been reached.
  for (int n = 1; n <= 3; ++n) Complete(n);
  panel->Show(1, 1);
  EXPECT_EQ(panel->tierStatusText->text(), "Complete 0 more challenges to open tier 2");
  // A completion stored for another level counts too: 3 - 4 = -1, and the plural wording is used
  // for everything tested but 1.
  PrefsBool::SetBool(GameManager::CompletionKey(2, 1, 1), true);
  panel->UpdateTierStatus();
  EXPECT_EQ(panel->tierStatusText->text(), "Complete -1 more challenges to open tier 2");
}

// Nothing done hides both fill images, 8 of 9 shows the fill with a transparent badge, and 9 of 9
// gives an opaque badge and a full fill.
TEST_F(LevelInfoPanelTest, FillAndBadgeByPercent) {
  panel->Show(1, 1);
  EXPECT_FALSE(panel->completionFill->enabled());
  EXPECT_FALSE(panel->completionFillBack->enabled());
  for (int n = 1; n <= 8; ++n) Complete(n);
  panel->Show(1, 1);
  StepSeconds(0.5);
  EXPECT_TRUE(panel->completionFill->enabled());
  EXPECT_FLOAT_EQ(panel->completeBadge->color().a, 0.0f);
  Complete(9);
  panel->Show(1, 1);
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(panel->completeBadge->color().a, 1.0f);
  // This scale belongs to the moment 0.5 s after Show, so a change to the wait or to the badge's
  // animation changes the number.
  EXPECT_NEAR(panel->completeBadge->transform().localScale().x, 0.59414f, 1e-4f);
  EXPECT_FLOAT_EQ(panel->completionFill->fillAmount(), 1.0f);
}

// A medal not earned shifts the later ones earlier; each pop clicks and blinks the count.
TEST_F(LevelInfoPanelTest, MedalRevealTimings) {
  panel->Show(1, 1);
  // With the first medal not earned, the second takes the first place in time: still at zero after
  // 0.45 s and growing by 0.7 s, while the third starts later and is checked at 1.2 s.
  panel->RevealMedals(false, true, true);
  EXPECT_FALSE(panel->medal1->enabled());
  EXPECT_TRUE(panel->medal2->enabled());
  StepSeconds(0.45);
  EXPECT_FLOAT_EQ(panel->medal2->transform().localScale().x, 0.0f);
  StepSeconds(0.25);
  EXPECT_GT(panel->medal2->transform().localScale().x, 0.1f);
  EXPECT_FLOAT_EQ(panel->medal3->transform().localScale().x, 0.0f);
  StepSeconds(0.5);
  EXPECT_NEAR(panel->medal3->transform().localScale().x, 0.4809158f, 1e-5f);
}

// A score above the best is stored and reported once, before the visible count; the best text follows
// the count from the first value above the old best.
TEST_F(LevelInfoPanelTest, ScoreCountUpKeepsTheBestOnce) {
  // The player is signed in before the score is shown, with steps for the sign-in to finish, so
  // that the report can be counted.
  GameCenterKit::Configure({true, 0});
  GameCenterKit::Authenticate(false);
  Step(2);
  game->SetCurrentBestScore(400);
  panel->Show(1, 1);
  int counted = 0;
  panel->onScoreCounted.AddListener([&counted] { ++counted; });
  panel->ShowScore(1000);
  // Read without a step in between: the new best is already stored and reported while the visible
  // count still stands at 0.
  EXPECT_EQ(game->GetCurrentBestScore(), 1000);
  EXPECT_EQ(GameCenterKit::record().Count("ReportScore"), 1);
  EXPECT_TRUE(panel->countingObject->activeSelf());
  EXPECT_EQ(panel->scoreText->text(), "0");
  // The colon marks the old best; once the count passes 400 the text follows it without a colon.
  EXPECT_EQ(panel->bestScoreText->text(), "Best: 400");
  StepSeconds(0.9);
  const int shown = std::stoi(panel->scoreText->text());
  EXPECT_GT(shown, 300);
  EXPECT_LT(shown, 1000);
  // The count is only known to lie between 300 and 1000 here, so the running best text is compared
  // only when it has passed 400.
  if (shown > 400) {
    EXPECT_EQ(panel->bestScoreText->text(), "Best " + std::to_string(shown));
  }
  StepSeconds(0.8);
  EXPECT_EQ(panel->scoreText->text(), "1000");
  EXPECT_EQ(panel->bestScoreText->text(), "Best 1000");
  EXPECT_FALSE(panel->countingObject->activeSelf());
  // At 1.7 s the count has ended but its event is still pending; it arrives by 2.8 s.
  EXPECT_EQ(counted, 0);
  StepSeconds(1.1);
  EXPECT_EQ(counted, 1);
  // The same score again is neither stored nor reported.
  panel->ShowScore(1000);
  // Long enough for a whole count and its event, so a late second report would be seen.
  StepSeconds(3.0);
  EXPECT_EQ(GameCenterKit::record().Count("ReportScore"), 1);
  EXPECT_EQ(panel->bestScoreText->text(), "Best 1000");
}

TEST_F(LevelInfoPanelTest, SkipShowsTheFinalValuesAndRaisesSooner) {
  panel->Show(1, 1);
  // The bike state and the argument carry the same 750, so the final texts agree whichever of the
  // two the panel reads.
  bikeState->Score = 750;
  int counted = 0;
  panel->onScoreCounted.AddListener([&counted] { ++counted; });
  panel->ShowScore(750);
  StepSeconds(0.7);
  panel->SkipScoreCount();
  EXPECT_EQ(panel->scoreText->text(), "750");
  EXPECT_EQ(panel->bestScoreText->text(), "Best 750");
  StepSeconds(0.55);
  EXPECT_EQ(counted, 1);
  // This takes the clock to 3.25 s, past the 2.8 s by which an unskipped count raises its event,
  // so a leftover event would make the counter 2.
  StepSeconds(2.0);
  EXPECT_EQ(counted, 1);
}

// One, two and three lines of a label give steps of 100, 150 and 200 (spacing 50).
TEST_F(LevelInfoPanelTest, LabelStackFollowsTheLines) {
  auto& stack = *panel->labelStack;
  // Fixed font size, box and pivot make the line counts and offsets below repeatable.
  for (auto* label : {&stack.label1, &stack.label2, &stack.label3}) {
    (*label)->set_fontSize(40.0f);
    (*label)->GetComponent<engine::ui::RectTransform>()->set_sizeDelta({300, 40});
    (*label)->GetComponent<engine::ui::RectTransform>()->set_pivot({0, 1});
  }
  stack.label1->set_text("one");
  stack.label2->set_text("two\nlines");
  stack.label3->set_text("three\nlines\nhere");
  stack.Arrange();
  // The offsets depend on the line counts, so a wrong count stops the test before the positions
  // are compared.
  ASSERT_EQ(stack.label2->lineCount(), 2);
  ASSERT_EQ(stack.label3->lineCount(), 3);
  // These are positions, not steps: 100 down, then 150 more to -250. The last one lies 250 further
  // down, 50 more than the third label's own step of 200.
  EXPECT_EQ(stack.laidOut2, (engine::Vector2{-14, -100}));
  EXPECT_EQ(stack.laidOut3, (engine::Vector2{-42, -250}));
  EXPECT_EQ(stack.laidOut4, (engine::Vector2{-70, -500}));
}
