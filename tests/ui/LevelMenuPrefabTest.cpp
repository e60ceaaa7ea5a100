/*
 * Checks the shipped level menu in two ways: the UI tool compares its output with the stored
 * files, and the loaded scene 1-1 is driven through a run end and a focus loss. The fixture fills
 * the persistent game data before loading the scene, then looks widgets up by their hierarchy
 * paths. Renaming an object in the prefab therefore breaks these tests even when the panel code is
 * unchanged.
 */
#include <cstdlib>
#include <filesystem>

#include "bike/BikeState.h"
#include "core/ChallengeDatabase.h"
#include "core/PrefsBool.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/ScreenGroups.h"
#include "ui/UiGameFixture.h"

namespace fs = std::filesystem;

TEST(LevelMenuTool, ShippedPrefabAndSpritesAreWhatTheToolWrites) {
  const fs::path root = fs::path(STUNTBIKE_SOURCE_DIR);
  // Without python3 the test ends here, so a missing interpreter is not mistaken for a difference
  // in the output.
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed to check the UI tool's output";
  const std::string command = "python3 " + (root / "tools" / "make_ui.py").string() + " --check level_menu hud";
  EXPECT_EQ(std::system(command.c_str()), 0);
}

// Level 1-1 with its shipped level menu, driven as a run end drives it.
class LevelMenuPrefabTest : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    auto db = persistent->AddComponent<ChallengeDatabase>();
    const char* rows[] = {"Reach the finish", "Score 500 points", "Finish with at most 2 jumps"};
    // Three texts repeat over nine challenges, so challenges 1, 4 and 7 share the first one.
    for (int i = 0; i < 9; ++i) db->Level1_1[static_cast<std::size_t>(i)].description = rows[i % 3];
    persistent->AddComponent<UIColorTheme>();
    game->LevelNames[0] = "First Pedal";
    ASSERT_TRUE(engine::SceneManager::LoadScene("1-1"));
    // The steps let the requested scene load finish before its objects are looked up.
    Step(2);
    panel = Find<LevelInfoPanel>("LevelMenuCanvas/Info");
    // A fatal failure in SetUp keeps the test body from running with an empty panel.
    ASSERT_TRUE(panel);
  }
  // The path must name an existing text, because the result is used without a check.
  std::string Text(std::string_view path) { return Find<engine::TMP_Text>(path)->text(); }
  engine::Ref<LevelInfoPanel> panel;
};

TEST_F(LevelMenuPrefabTest, RunEndShowsTheTextsAPlayerReads) {
  panel->Show(1, 1);
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Name"), "First Pedal");
  EXPECT_EQ(Text("LevelMenuCanvas/Info/NameShadow"), "First Pedal");
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Best"), "Best: 0");
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Challenge1"), " Reach the finish");
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Challenge3"), " Finish with at most 2 jumps");
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Status"), "Complete 3 more challenges to open tier 2");
  // One-line labels stack 100 units apart.
  auto* stack = panel->labelStack.get();
  EXPECT_FLOAT_EQ(stack->laidOut2.y - Find<engine::ui::RectTransform>("LevelMenuCanvas/Info/Challenge1")->anchoredPosition().y, -100.0f);

  // The run completed challenge 1 and scored 640.
  PrefsBool::SetBool(GameManager::CompletionKey(1, 1, 1), true);
  Find<ScreenGroup>("LevelMenuCanvas")->ShowResultsView();
  panel->RefreshCompletion();
  panel->RevealMedals(true, false, false);
  panel->ShowScore(640);
  // One second falls inside the count, so the value must lie strictly between 0 and 640; at 2.5 s
  // it must be final.
  StepSeconds(1.0);
  const int counting = std::stoi(Text("LevelMenuCanvas/ScorePanel/Score"));
  EXPECT_GT(counting, 0);
  EXPECT_LT(counting, 640);
  StepSeconds(1.5);
  EXPECT_EQ(Text("LevelMenuCanvas/ScorePanel/Score"), "640");
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Best"), "Best 640");
  EXPECT_TRUE(panel->medal1->enabled());
  EXPECT_NEAR(panel->medal1->transform().localScale().x, 0.4809158f, 1e-5f);
  EXPECT_FLOAT_EQ(Find<engine::ui::CanvasGroup>("LevelMenuCanvas/ResultsPanel")->alpha(), 1.0f);
  // One of the three needed challenges is done, so the refreshed note asks for 3 - 1 = 2.
  panel->Refresh();
  EXPECT_EQ(Text("LevelMenuCanvas/Info/Status"), "Complete 2 more challenges to open tier 2");
}

// A focus loss pauses behind the overlay; its resume button gives the time back.
TEST_F(LevelMenuPrefabTest, FocusLossPausesAndResumeHides) {
  auto pause = Find<PauseMenu>("LevelMenuCanvas/Pause");
  Find<FocusPause>("LevelMenuCanvas/Pause")->OnApplicationFocus(false);
  // Time scale is 0 here, yet the overlay still has to appear, so it can't depend on scaled game
  // time.
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(pause->canvas->enabled());
  EXPECT_EQ(Text("LevelMenuCanvas/Pause/Card"), "PAUSED");
  Find<engine::ui::Button>("LevelMenuCanvas/Pause/Resume")->onClick.Invoke();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  // Resume restores the time scale at once, but the canvas is switched off only after its closing
  // delay.
  StepSeconds(0.3);
  EXPECT_FALSE(pause->canvas->enabled());
}
