#pragma once
#include <string>
#include <string_view>

#include "core/ChallengeDatabase.h"
#include "core/PrefsBool.h"
#include "engine/SceneManager.h"
#include "engine/TMP_Text.h"
#include "ui/ColorThemes.h"
#include "ui/UiGameFixture.h"
#include "ui/menu/MainMenu.h"

// The shipped main-menu scene on the fixture's persistent objects (the scene's own copy of them is a
// duplicate and goes), with a challenge table and world requirements of the shipped game.
class MenuSceneFixture : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    auto db = persistent->AddComponent<ChallengeDatabase>();
    for (std::size_t i = 0; i < 9; ++i) db->Level1_1[i].description = "Challenge " + std::to_string(i + 1);
    for (int w = 0; w < 5; ++w) {
      std::vector<int>* numbers[] = {&db->LevelPictureNumbers1, &db->LevelPictureNumbers2, &db->LevelPictureNumbers3,
                                     &db->LevelPictureNumbers4, &db->LevelPictureNumbers5};
      for (int l = 1; l <= 8; ++l) numbers[w]->push_back(w * 8 + l);
    }
    auto theme = persistent->AddComponent<UIColorTheme>();
    for (std::size_t n = 0; n < 5; ++n) theme->MainColors[n] = {0.2f * static_cast<float>(n + 1), 0, 0, 1};
    const std::pair<const char*, int> worlds[] = {
        {"unlock.world2", 15}, {"unlock.world3", 40}, {"unlock.world4", 90}, {"unlock.world5", 140}};
    for (const auto& [key, required] : worlds) AddMessage(game, key, required);
    LoadMenu();
  }
  // A message record added after the game manager woke: into its lookup as well.
  static void AddMessage(const engine::Ref<GameManager>& game, const std::string& key, int required) {
    UnlockMessage m;
    m.key = key, m.requiredChallenges = required;
    game->Messages.push_back(m);
    game->MessageLookup[key] = m;
  }
  void LoadMenu() {
    ASSERT_TRUE(engine::SceneManager::LoadScene("menu_main"));
    Step(2);
    menu = Find<MainMenu>("MainMenu");
    ASSERT_TRUE(menu);
  }
  std::string Text(std::string_view path) { return Find<engine::TMP_Text>(path)->text(); }
  void Complete(int world, int level, int number) { PrefsBool::SetBool(GameManager::CompletionKey(world, level, number), true); }

  static constexpr std::string_view kStrip = "MenuCanvas/Strip";
  static constexpr std::string_view kWorlds = "MenuCanvas/Strip/WorldView/Slider/Worlds/WorldStrip/";
  engine::Ref<MainMenu> menu;
};
