#include <nlohmann/json.hpp>

#include "bike/BikeState.h"
#include "core/ChallengeDatabase.h"
#include "core/ChallengeManager.h"
#include "core/PrefsBool.h"
#include "engine/Animator.h"
#include "engine/Asset.h"
#include "engine/SceneManager.h"
#include "ui/ColorThemes.h"
#include "ui/LevelEndScreen.h"
#include "ui/LevelInfoPanel.h"
#include "ui/UiGameFixture.h"
#include "ui/tween/SimpleTweens.h"

class LevelEndScreenTest : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    persistent->AddComponent<ChallengeDatabase>();
    persistent->AddComponent<UIColorTheme>();
    engine::SceneManager::LoadSceneFromJson("1-1", nlohmann::json{{"format", 1}, {"objects", nlohmann::json::array()}});
    Step(1);
    bikeState = engine::GameObject::Create("BikeRoot")->AddComponent<BikeState>();
    // The run's tracking, with the shipped panel its evaluation reveals medals on.
    auto canvas = engine::Object::Instantiate(engine::LoadAsset<engine::GameObject>("prefabs/level_menu"));
    info = engine::GetComponentOf<LevelInfoPanel>(canvas->transform().Find("Info")->gameObject());
    auto manager = engine::GameObject::Create("LevelManager");
    manager->SetActive(false);
    challenges = manager->AddComponent<ChallengeManager>();
    challenges->levelInfoPanel = info;
    manager->SetActive(true);
    auto go = Rect("Results");
    go->SetActive(false);
    go->AddComponent<engine::ui::Canvas>();
    go->AddComponent<engine::Animator>();
    screen = go->AddComponent<LevelEndScreen>();
    auto& s = *screen;
    s.levelNameText = Rect("Name", go)->AddComponent<engine::TMP_Text>();
    s.scoreText = Rect("Score", go)->AddComponent<engine::TMP_Text>();
    s.backdrop = Rect("Backdrop", go)->AddComponent<engine::ui::Image>();
    s.panelGroup = Rect("Panel", go)->AddComponent<engine::ui::CanvasGroup>();
    s.secondPanelGroup = Rect("Panel2", go)->AddComponent<engine::ui::CanvasGroup>();
    s.extraGroupHolder = Rect("Extra", go)->AddComponent<engine::ui::CanvasGroup>();
    for (auto* slide : {&s.titleSlide, &s.rowSlide1, &s.rowSlide2, &s.rowSlide3, &s.rowSlide4, &s.extraSlide1,
                        &s.extraSlide2, &s.scoreSlide})
      *slide = Rect("Slide", go)->AddComponent<UISlideIn>();
    s.scoreModeObject = Rect("ScoreMode", go);
    s.fullModeObject = Rect("FullMode", go);
    go->SetActive(true);
    Step(1);
    game->GameState = 5;
    // The run ended at the obstacle with challenge 1 done: its storing and each evaluation's medal show.
    bikeState->IsRunning = true;
    bikeState->IsObstacleCrashed = true;
    challenges->doneThisRun[0] = true;
    challenges->doneNumber[0] = 1;
  }
  // Frames until the count shows its target.
  int FramesToReach(int target) {
    bikeState->Score = target;
    screen->ShowScoreCount();
    int frames = 0;
    while (screen->scoreText->text() != std::to_string(target) || frames == 0) {
      Step(1);
      if (++frames > 1000) break;
    }
    return frames;
  }
  engine::Ref<BikeState> bikeState;
  engine::Ref<ChallengeManager> challenges;
  engine::Ref<LevelInfoPanel> info;
  engine::Ref<LevelEndScreen> screen;
};

TEST_F(LevelEndScreenTest, CountStepsByScore) {
  EXPECT_EQ(screen->levelNameText->text(), "Level 0");
  EXPECT_FALSE(screen->GetComponent<engine::ui::Canvas>()->enabled());
  // The first frame shows 0, then one point a frame: 120 frames in all.
  EXPECT_EQ(FramesToReach(119), 119);
  screen->StopCoroutine("ShowRoutine");
  bikeState->Score = 1200;
  screen->ShowScoreCount();
  Step(1);
  EXPECT_EQ(screen->scoreText->text(), "10");
}

// A score of 0 stops after one step; 1 s of real time later the state is 6 and the run is evaluated,
// also while the game is paused.
TEST_F(LevelEndScreenTest, ZeroScoreThenResultsAndEvaluation) {
  bikeState->Score = 0;
  screen->ShowScoreCount();
  EXPECT_TRUE(screen->GetComponent<engine::ui::Canvas>()->enabled());
  Step(2);
  EXPECT_EQ(screen->scoreText->text(), "0");
  SetTimeScale(0.0f);
  StepSeconds(0.9);
  EXPECT_EQ(game->GameState, 5);
  StepSeconds(0.2);
  EXPECT_EQ(game->GameState, 6);
  EXPECT_TRUE(screen->scoreModeObject->activeSelf());
  EXPECT_FALSE(screen->fullModeObject->activeSelf());
  EXPECT_FALSE(PrefsBool::GetBool("1-1-1"));
  StepSeconds(0.3);
  EXPECT_TRUE(PrefsBool::GetBool("1-1-1")) << "the run's completion is stored";
  EXPECT_EQ(info->medalsRevealed, 1);
}

// A tap during the count ends it at once with the exact score; in state 6 it only replays the visuals.
TEST_F(LevelEndScreenTest, ShowDuringTheCountEndsIt) {
  bikeState->Score = 5000;
  screen->ShowScoreCount();
  Step(10);
  screen->Show();
  EXPECT_EQ(screen->scoreText->text(), "5000");
  EXPECT_EQ(game->GameState, 6);
  StepSeconds(3.0);
  EXPECT_EQ(screen->scoreText->text(), "5000");
  screen->Show();
  StepSeconds(0.3);
  EXPECT_EQ(info->medalsRevealed, 2) << "each evaluation shows the run's medals";
}
