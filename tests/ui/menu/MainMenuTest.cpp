#include <algorithm>

#include "engine/Audio.h"
#include "engine/CloudPrefs.h"
#include "engine/GameCenterKit.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/RectTransform.h"
#include "ui/menu/MenuSceneFixture.h"
#include "ui/WorldPanel.h"
#include "ui/tween/LayoutHelpers.h"
#include "ui/tween/ScrollSnap.h"
#include "ui/tween/SettingsSwitches.h"
#include "world/audio/AmbienceAudio.h"
#include "world/audio/AudioSnapshots.h"

namespace {

using engine::services::CloudPrefs;

class MainMenuTest : public MenuSceneFixture {
protected:
  int EnabledView() const {
    int shown = 0, count = 0;
    for (int n = 1; n <= 6; ++n)
      if (menu->Views->View(n)->enabled()) shown = n, ++count;
    return count == 1 ? shown : -count;
  }
  float StripX() const { return menu->MenuStrip->anchoredPosition().x; }
  // The menu mix the mixer is on.
  std::string Snapshot() const {
    const AudioSnapshots& s = *menu->Snapshots;
    const auto current = s.HomeSnapshot->audioMixer()->currentSnapshot();
    if (current == s.HomeSnapshot) return "Home";
    if (current == s.SidePanelSnapshot) return "SidePanel";
    if (current == s.LevelSelectSnapshot) return "LevelSelect";
    if (current == s.LevelInfoSnapshot) return "LevelInfo";
    return "other";
  }
};

TEST_F(MainMenuTest, FirstStartShowsHomeWithNothingDone) {
  EXPECT_EQ(Text("MenuCanvas/Strip/Home/IntroD/Completion"), "Completed: 0%");
  EXPECT_EQ(EnabledView(), 1);
  EXPECT_EQ(Snapshot(), "Home");
  EXPECT_FALSE(menu->ProgressOnlyObject->activeSelf());
  EXPECT_EQ(Text(std::string(kWorlds) + "World1/Title"), "0 challenges done");
  EXPECT_EQ(Text(std::string(kWorlds) + "World2/Title"), "Complete 15 more challenges");
}

// Each view slides the strip to minus its panel's x; both views are live during the slide.
TEST_F(MainMenuTest, ViewsSlideTheStripAndLeaveOneViewOn) {
  struct Case {
    void (MainMenu::*show)();
    int view;
    std::string_view snapshot;
  };
  const Case cases[] = {{&MainMenu::ShowViewTwo, 2, "SidePanel"}, {&MainMenu::ShowHome, 1, "Home"},
                        {&MainMenu::ShowViewThree, 3, "LevelSelect"}, {&MainMenu::ShowWorldView, 4, "SidePanel"},
                        {&MainMenu::ShowHomeFromWorldView, 1, "Home"}};
  for (const Case& c : cases) {
    (menu.get()->*c.show)();
    EXPECT_EQ(Snapshot(), c.snapshot);
    Step(3);
    EXPECT_LT(EnabledView(), 0) << "both views live while sliding to " << c.view;
    StepSeconds(0.4);
    EXPECT_EQ(EnabledView(), c.view);
    EXPECT_FLOAT_EQ(StripX(), -menu->Views->View(c.view)->GetComponent<engine::ui::RectTransform>()->anchoredPosition().x);
  }
  EXPECT_FLOAT_EQ(menu->WorldViewSlider->anchoredPosition().x, 753.3f);
}

TEST_F(MainMenuTest, SidePanelBlocksViewTwoAndTheWorldViewUntilItIsOff) {
  menu->OpenSidePanel();
  EXPECT_TRUE(menu->SidePanel->enabled());
  menu->ShowViewTwo();
  menu->ShowWorldView();
  StepSeconds(0.4);
  EXPECT_EQ(EnabledView(), 1);
  menu->CloseSidePanel();
  StepSeconds(0.3);
  menu->ShowWorldView();  // still enabled within its 0.5 s
  StepSeconds(0.4);
  EXPECT_EQ(EnabledView(), 1);
  EXPECT_FALSE(menu->SidePanel->enabled());
  menu->ShowWorldView();
  StepSeconds(0.4);
  EXPECT_EQ(EnabledView(), 4);
  menu->OpenSidePanel();  // the world view is live: refused
  EXPECT_FALSE(menu->SidePanel->enabled());
}

// Remaining texts and colours of the shown world, with 1, 0 and 12 or more open challenges.
TEST_F(MainMenuTest, WorldLabelsCountWhatIsOpen) {
  menu->SelectWorld(1);
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/WorldName"), "World 1");
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/WorldPercent"), "0%");
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/RemainingBack/WorldRemaining"), "24 left");
  for (int l = 1; l <= 8; ++l)
    for (int n = 1; n <= 3; ++n)
      if (l * 3 + n - 3 <= 23) Complete(1, l, n);
  menu->RefreshWorldLabels(1);
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/RemainingBack/WorldRemaining"), "1 challenge left");
  Complete(1, 8, 3);
  menu->RefreshWorldLabels(1);
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/RemainingBack/WorldRemaining"), "0 challenges left");
  EXPECT_EQ(menu->WorldRemainingGraphic->color(), (engine::Color{0.245f, 0.2210976f, 0.215122f, 1.0f}));
  menu->RefreshWorldLabels(7);
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/WorldName"), "World 1");
}

// Open world 1, level 1's info, start it, come back: the level list of world 1 at the same places.
TEST_F(MainMenuTest, ALevelStartedByItsKeyReturnsToWhereItWasOpened) {
  menu->ShowWorldView();
  StepSeconds(0.4);
  Find<ScrollSnap>("MenuCanvas/Strip/WorldView/Slider/Worlds")->JumpTo(2);
  menu->SelectWorld(1);
  StepSeconds(0.4);
  menu->OpenLevelInfo(1);
  const float listX = StripX();
  EXPECT_FLOAT_EQ(game->MenuReturnX, listX);
  EXPECT_FLOAT_EQ(game->MenuReturnY, -900.0f);
  EXPECT_EQ(game->MenuReturnView, 1);
  StepSeconds(0.4);
  menu->StartLevel();
  menu->StartLevel();  // the second tap waits with the first
  EXPECT_TRUE(menu->IsLoading);
  EXPECT_EQ(game->CurrentWorld, 1);
  EXPECT_EQ(game->CurrentLevel, 1);
  StepSeconds(0.6);
  ASSERT_EQ(engine::SceneManager::GetActiveScene().name(), "1-1");
  ASSERT_TRUE(engine::SceneManager::LoadScene("menu_main"));
  Step(2);
  menu = Find<MainMenu>("MainMenu");
  EXPECT_EQ(EnabledView(), 5);
  EXPECT_FLOAT_EQ(StripX(), listX);
  EXPECT_EQ(menu->SelectedWorld, 1);
  Step(4);  // the return's mix is taken again once the ambience has set its own
  EXPECT_EQ(Snapshot(), "LevelSelect");
  StepSeconds(0.6);
  EXPECT_NEAR(menu->WorldStrip->anchoredPosition().x, -900.0f, 0.01f);  // the world page stays
  EXPECT_EQ(game->MenuReturnX, 0.0f);
  EXPECT_EQ(game->MenuReturnY, 0.0f);
  EXPECT_EQ(game->MenuReturnView, 0);
}

// A level of a world whose scenes are not built yet: a clear error, and the menu stays usable.
TEST_F(MainMenuTest, ALevelWithoutItsSceneIsNotStarted) {
  if (engine::SceneManager::IsSceneAvailable("5-8")) GTEST_SKIP() << "world 5 has its scenes";
  ExpectErrors(1);
  menu->SelectWorld(5);
  menu->OpenLevelInfo(8);
  StepSeconds(0.4);
  menu->StartLevel();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Error, "level scene missing: 5-8"));
  EXPECT_FALSE(menu->IsLoading);
  StepSeconds(0.6);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "menu_main");
}

// The wipe: device store, cloud store (emptied, synchronised, device store again), achievements, the
// persistent object, then the menu reloads at home with a fresh game manager from the scene.
TEST_F(MainMenuTest, ProgressWipeInItsOrder) {
  StepSeconds(0.5);
  Complete(1, 1, 1);
  engine::PlayerPrefs::SetInt("settings.effects", 1);
  menu->SelectWorld(1);
  menu->OpenLevelInfo(2);
  menu->ResetProgress();
  EXPECT_FALSE(GameManager::Instance());
  const auto& calls = CloudPrefs::record().calls;
  const auto cloud = std::find(calls.begin(), calls.end(), "DeleteAll cloud");
  ASSERT_NE(cloud, calls.end());
  EXPECT_EQ(*(cloud + 1), "Synchronize");
  EXPECT_EQ(*(cloud + 2), "DeleteAll prefs");
  EXPECT_EQ(engine::services::GameCenterKit::record().Count("ResetAchievements"), 1);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("settings.effects"));
  EXPECT_FALSE(CloudPrefs::HasKey(GameManager::CompletionKey(1, 1, 1)));
  StepSeconds(0.6);
  Step(2);
  menu = Find<MainMenu>("MainMenu");
  ASSERT_TRUE(GameManager::Instance());
  EXPECT_EQ(EnabledView(), 1);
  EXPECT_EQ(GameManager::Instance()->MenuReturnView, 0);
  EXPECT_EQ(Text("MenuCanvas/Strip/Home/IntroD/Completion"), "Completed: 0%");
}

// Another device's values: a completion counts, a foreign tier number or a non-flag value breaks nothing.
TEST_F(MainMenuTest, CloudChangeRefreshesAndForeignValuesReadSafely) {
  menu->SelectWorld(1);
  CloudPrefs::SimulateExternalChange({{GameManager::CompletionKey(1, 1, 1), 1},
                                      {GameManager::CompletionKey(1, 1, 2), 7},
                                      {"1-1.tier", 9},
                                      {"1-2.tier", -4},
                                      {"unlock.world2", 2.5f}});
  Step(2);
  EXPECT_EQ(Text("MenuCanvas/Strip/Home/IntroD/Completion"), "Completed: 0%");  // 1 of 360 rounds to 0
  EXPECT_EQ(Text("MenuCanvas/Strip/LevelList/RemainingBack/WorldRemaining"), "23 left");
  EXPECT_EQ(Text(std::string(kWorlds) + "World2/Title"), "Complete 15 more challenges");
  EXPECT_EQ(WorldPanel::ShownTier(1, 1), 2);  // the stored 9 is kept to tier 3, which is locked: the tier below
  EXPECT_EQ(WorldPanel::ShownTier(1, 2), 1);
  CloudPrefs::SimulateAccountChange();
  Step(2);
  EXPECT_EQ(Text("MenuCanvas/CloudStatus"), "Cloud progress updated");
}

// The sound switches store their flags with a 0.5 s debounce and take the menu music with them.
TEST_F(MainMenuTest, SoundSwitchesDriveTheMenuMusic) {
  auto effects = Find<OptionSwitch>("MenuCanvas/Strip/Settings/EffectsSwitch");
  auto music = menu->Snapshots->MusicSource;
  EXPECT_TRUE(effects->Value);  // a missing key reads on and is stored
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.effects"), 1);
  EXPECT_TRUE(game->EffectsSoundOn);
  EXPECT_TRUE(music->isPlaying());
  StepSeconds(0.6);
  effects->Toggle();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.effects"), 0);
  EXPECT_FALSE(game->EffectsSoundOn);
  StepSeconds(0.3);
  effects->Toggle();  // within 0.5 s of the change: dropped
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.effects"), 0);
  StepSeconds(0.4);
  EXPECT_FALSE(music->isPlaying());
  effects->Toggle();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.effects"), 1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_GT(music->volume(), 0.0f);
  auto ambience = Find<OptionSwitch>("MenuCanvas/Strip/Settings/AmbienceSwitch");
  auto source = menu->Ambience->AmbienceSources.at(0);
  StepSeconds(1.2);
  EXPECT_TRUE(source->isPlaying());
  ambience->Toggle();
  StepSeconds(1.2);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.ambience"), 0);
}

// Views of the scene data: the exclusive enabler leaves one on whatever was on before.
TEST_F(MainMenuTest, EnableOnlyLeavesExactlyOneView) {
  for (int n = 1; n <= 6; ++n) menu->Views->View(n)->set_enabled(true);
  menu->Views->EnableOnly3();
  EXPECT_EQ(EnabledView(), 3);
}

}  // namespace
