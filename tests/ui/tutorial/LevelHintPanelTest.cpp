/*
 * Checks which tutorial hint the banner shows and when it slides in and out. The choice table is
 * tested directly; the other tests build a banner with Open, which stores the level and its
 * completions before the panel starts, and then count restarts with Restart. Both helpers wait
 * half a second so that the slide has ended before the text is read. The hint texts are numbered
 * by their index, so "hint 4" proves that entry 4 was chosen.
 */
#include <string>

#include "core/ChallengeDatabase.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/PlayerPrefs.h"
#include "ui/UiGameFixture.h"
#include "ui/tutorial/LevelHintPanel.h"

using engine::services::CloudPrefs;

class LevelHintPanelTest : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    engine::GameObject::Find("Persistent")->AddComponent<ChallengeDatabase>();
  }

  // A level scene's banner for world 1, the given level, with the given first-tier challenges done.
  void Open(int level, bool c1 = false, bool c2 = false, bool c3 = false) {
    game->CurrentWorld = 1;
    game->CurrentLevel = level;
    const std::string key = "1-" + std::to_string(level) + "-";
    const bool done[3] = {c1, c2, c3};
    for (int k = 0; k < 3; ++k)
      if (done[k]) PrefsBool::SetBool(key + std::to_string(k + 1), true);
    auto canvas = Rect("HudCanvas");
    // The canvas stays inactive until the banner text and the hint list are wired, so the panel
    // does not start with them empty.
    canvas->SetActive(false);
    panel = canvas->AddComponent<LevelHintPanel>();
    auto banner = Rect("HintBanner", canvas);
    panel->BannerText = banner->AddComponent<engine::TextMeshProUGUI>();
    for (int i = 0; i < LevelHintPanel::kHintCount; ++i) panel->HintTexts.push_back("hint " + std::to_string(i));
    canvas->SetActive(true);
    Step(1);
    StepSeconds(0.5);
  }

  // The restart the HUD asks for, then the time the slide-in takes.
  void Restart(bool hideOnly = false) {
    panel->ShowNextHint(hideOnly);
    StepSeconds(0.5);
  }

  // The exact comparison holds just when the slide has come to rest; a banner on its way counts as
  // not shown.
  bool Shown() const { return panel->Banner->anchoredPosition().y == LevelHintPanel::kShownY; }
  std::string Text() const { return Shown() ? panel->BannerText->text() : std::string(); }

  engine::Ref<LevelHintPanel> panel;
};

TEST_F(LevelHintPanelTest, TheTableChoosesByLevelRestartCountAndOpenChallenges) {
  // A hint of -1 means none. Level 1 at restart 2 gives hint 0 while challenges 1 and 2 are open,
  // but none once challenge 2 is done, as the first two rows show.
  struct Case {
    int level, rc;
    bool c1, c2, c3;
    int hint;
  } cases[] = {
      {1, 2, false, true, true, -1}, {1, 2, false, false, true, 0}, {1, 4, false, true, false, 8},
      {1, 6, false, false, false, 1}, {1, 6, false, true, false, 2}, {1, 10, false, true, false, 2},
      {1, 3, false, false, false, -1}, {2, 3, false, false, false, 6}, {2, 3, true, false, false, -1},
      {2, 6, false, false, false, 7}, {2, 6, true, false, false, 3}, {2, 6, true, true, false, -1},
      {2, 4, true, false, false, 8},  {2, 10, true, false, false, 3}, {3, 0, false, false, false, 4},
      {3, 2, false, false, false, 5}, {3, 2, false, false, true, -1}, {3, 8, false, true, false, 5},
      {4, 4, false, false, false, 10}, {4, 2, false, false, false, -1}, {5, 8, false, false, false, 11},
      {5, 0, false, false, true, -1}, {6, 0, false, false, false, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LevelHintPanel::ChooseHint(1, c.level, 1, c.rc, c.c1, c.c2, c.c3), c.hint)
        << "level " << c.level << " restart " << c.rc;
    // Only the first tier of the first world gets hints.
    EXPECT_EQ(LevelHintPanel::ChooseHint(1, c.level, 2, c.rc, c.c1, c.c2, c.c3), -1);
    EXPECT_EQ(LevelHintPanel::ChooseHint(2, c.level, 1, c.rc, c.c1, c.c2, c.c3), -1);
  }
}

TEST_F(LevelHintPanelTest, ThirdLevelShowsItsHintFromTheStartAndAgainAtTheFourthRestart) {
  Open(3);
  EXPECT_EQ(Text(), "hint 4");
  EXPECT_TRUE(panel->BannerText->enabled());
  std::string seen[5];
  for (int r = 1; r <= 4; ++r) {
    Restart();
    seen[r] = Text();
  }
  EXPECT_EQ(seen[1], "");
  EXPECT_EQ(seen[2], "hint 5");
  EXPECT_EQ(seen[3], "");
  EXPECT_EQ(seen[4], "hint 4");
  EXPECT_EQ(panel->RestartCount, 4);
}

TEST_F(LevelHintPanelTest, FirstTutorialLevelCountsRestartsOnlyAfterTheFirstCrash) {
  Open(1);
  EXPECT_FALSE(Shown());
  for (int i = 0; i < 4; ++i) Restart(true);  // no crash yet: the HUD asks to hide only
  // This level starts at -1, not 0, and hide-only restarts leave it there. The three counted ones
  // then go 0, 1, 2, and 2 is the first count with a hint.
  EXPECT_EQ(panel->RestartCount, -1);
  Restart();
  Restart();
  EXPECT_FALSE(Shown());
  Restart();  // the third counted restart
  EXPECT_EQ(Text(), "hint 0");
}

TEST_F(LevelHintPanelTest, CompletionsCountOnlyWithAKeyInTheDevicePreferences) {
  // A completion written by another device reaches the cloud store but not this device's preferences.
  CloudPrefs::SetInt("1-3-2", 1);
  engine::PlayerPrefs::DeleteKey("1-3-2");
  Open(3);
  EXPECT_FALSE(panel->SecondDone);
  EXPECT_EQ(Text(), "hint 4");
}

TEST_F(LevelHintPanelTest, SecondTierGetsNoRestartHintButStillTheTrickZoneHint) {
  PrefsBool::SetBool(texts::cloudkeys::kTier2Unlock, true);
  CloudPrefs::SetInt(std::string("1-3") + std::string(texts::cloudkeys::kTierSuffix), 2);
  Open(3);
  EXPECT_EQ(panel->Tier, 2);
  EXPECT_FALSE(Shown());
  // Eight restarts pass counts 2 and 4, where this level's first tier shows hints 5 and 4.
  for (int r = 0; r < 8; ++r) Restart();
  EXPECT_FALSE(Shown());
  panel->ShowTrickZoneHint();
  StepSeconds(0.5);
  EXPECT_EQ(Text(), "hint 9");
}

TEST_F(LevelHintPanelTest, HideSlidesOutAfterADelayAndDisablesTheText) {
  Open(4);
  EXPECT_EQ(Text(), "hint 10");
  panel->Hide();
  // 1.4 s is still within the delay; by 1.9 s the delay and the slide are both over.
  StepSeconds(1.4);
  EXPECT_TRUE(Shown());
  StepSeconds(0.5);
  EXPECT_EQ(panel->Banner->anchoredPosition().y, LevelHintPanel::kHiddenY);
  EXPECT_FALSE(panel->BannerText->enabled());
}

TEST_F(LevelHintPanelTest, ARestartDuringTheHideKillsItAndTheNewHintStays) {
  Open(3);
  panel->Hide();
  // The hide is still waiting at 0.2 s. Restart 2 ends at 0.2 + 0.5 + 0.5 = 1.2 s, so a hide left
  // running would take the new hint away during the 2 s that follow.
  StepSeconds(0.2);
  Restart();
  Restart();  // restart 2 shows hint 5
  StepSeconds(2.0);
  EXPECT_EQ(Text(), "hint 5");
  EXPECT_TRUE(panel->BannerText->enabled());
}
