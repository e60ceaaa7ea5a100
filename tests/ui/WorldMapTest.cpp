#include "core/PrefsBool.h"
#include "engine/Camera.h"
#include "engine/CloudPrefs.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "ui/menu/MenuSceneFixture.h"
#include "ui/LevelCard.h"
#include "ui/LevelCarousel.h"
#include "ui/MenuNavigator.h"
#include "ui/WorldPanel.h"

namespace {

class WorldMapTest : public MenuSceneFixture {
protected:
  engine::Ref<WorldPanel> Tile(int l) {
    return Find<WorldPanel>("WorldMap/Canvas/View/Levels/Content/Tile" + std::to_string(l));
  }
};

// The tile of a level: the challenges of the stored tier, kept to 1-3 when another device wrote more.
TEST_F(WorldMapTest, TilesShowTheStoredTierAndSurviveForeignTiers) {
  PrefsBool::SetBool("unlock.tier2", true);
  Complete(1, 1, 4);
  auto tile = Tile(1);
  struct Case {
    int stored, firstChallenge;
  };
  for (const Case c : {Case{2, 4}, Case{7, 7}, Case{-2, 1}, Case{0, 1}}) {
    engine::services::CloudPrefs::SetInt("1-1.tier", c.stored);
    tile->SetLevel(1, 1);
    // Tier 3 is locked: a stored 7 is tier 3, shown as tier 2.
    const int first = c.stored == 7 ? 4 : c.firstChallenge;
    EXPECT_EQ(tile->challengeText1->text(), "Challenge " + std::to_string(first)) << c.stored;
  }
  engine::services::CloudPrefs::SetInt("1-1.tier", 2);
  tile->SetLevel(1, 1);
  StepSeconds(0.3);
  EXPECT_NEAR(tile->tick1->localScale().x, 0.9f, 1e-4f);  // challenge 4 is done
  EXPECT_FLOAT_EQ(tile->tick2->localScale().x, 0.0f);
  StepSeconds(1.5);
  EXPECT_NEAR(tile->percentFill->fillAmount(), 0.11f, 1e-5f);  // 1 of 9 is 11 percent
  EXPECT_EQ(tile->percentText->text(), "11%");
}

// A first tap on a level selects it, a second enters it; a level without its scene stays on the map.
TEST_F(WorldMapTest, SelectThenEnterAndAMissingSceneIsNotEntered) {
  auto navigator = Find<MenuNavigator>("WorldMap");
  navigator->Select(1, 3, true);
  EXPECT_EQ(game->CurrentLevel, 3);
  EXPECT_EQ(navigator->enterRequests, 0);
  if (!engine::SceneManager::IsSceneAvailable("4-2")) {
    ExpectErrors(1);
    navigator->Select(4, 2, false);
    navigator->Select(4, 2, true);
    EXPECT_EQ(navigator->enterRequests, 0);
    EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "level scene missing: 4-2"));
  }
  navigator->Select(1, 3, false);
  navigator->Select(1, 3, true);
  EXPECT_EQ(navigator->enterRequests, 1);
  StepSeconds(0.3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "1-3");
}

// The card of a level in the list counts its percent up after 0.9 s and ends exactly on it.
TEST_F(WorldMapTest, LevelCardCountsUpToTheLevelPercent) {
  for (int n = 1; n <= 3; ++n) Complete(1, 2, n);
  menu->SelectWorld(1);
  auto card = menu->LevelCards.at(1);
  EXPECT_EQ(card->cardNameText->text(), "Level 1");
  EXPECT_EQ(card->remainingText->text(), "0");
  StepSeconds(0.8);
  EXPECT_EQ(card->cardPercentText->text(), "0%");
  StepSeconds(0.6);
  const int shown = std::stoi(card->cardPercentText->text());
  EXPECT_GT(shown, 0);
  EXPECT_LT(shown, 33);
  StepSeconds(1.0);
  EXPECT_EQ(card->cardPercentText->text(), "33%");
  EXPECT_EQ(card->remainingBack->color(), card->doneColor);
}

// The 3D map of a world: nodes come up, take the mouse, a press selects and the card reveals; the
// same node again enters the level.
class WorldMapNodesTest : public MenuSceneFixture {};

TEST_F(WorldMapNodesTest, NodesAreClickedThroughTheMouseMessages) {
  game->CurrentLevel = 0;
  ASSERT_TRUE(engine::SceneManager::LoadScene("world_1"));
  Step(2);
  StepSeconds(0.8);
  auto node = Find<WorldMapNode>("Nodes/Base3/Node");
  ASSERT_TRUE(node);
  EXPECT_TRUE(node->GetComponent<engine::Collider>()->enabled());
  auto carousel = Find<LevelCarousel>("MapCanvas/LevelCarousel");
  EXPECT_EQ(carousel->shownLevel, 1);  // no current level: the first node focused
  engine::InputInjector::MouseClickOn("Nodes/Base3/Node");
  Step(3);
  EXPECT_EQ(game->CurrentLevel, 3);
  EXPECT_EQ(carousel->shownLevel, 3);
  EXPECT_EQ(carousel->nameText->text(), "Level 2");
  engine::InputInjector::MouseClickOn("Nodes/Base3/Node");
  Step(3);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "1-3");
}

}  // namespace
