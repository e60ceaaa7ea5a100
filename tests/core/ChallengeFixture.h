#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/Session.h"
#include "engine/Startup.h"
#include "bike/BikeState.h"
#include "bike/BikeTypes.h"
#include "bike/ComboScorer.h"
#include "bike/CrashDetector.h"
#include "core/AchievementManager.h"
#include "core/ChallengeDatabase.h"
#include "core/ChallengeManager.h"
#include "core/ChallengeParser.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Asset.h"
#include "engine/Audio.h"
#include "engine/CloudPrefs.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "CoreFixture.h"
#include "support/HudRig.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/LevelMenuController.h"
#include "ui/ScreenGroups.h"
#include "ui/UiTypes.h"
#include "ui/hud/HudWidgets.h"
#include "world/creatures/AnimalFlock.h"
#include "world/creatures/LevelDressing.h"
#include "world/WorldTypes.h"

// Level 1-1 with hand-made challenges: the persistent objects, the bike root's run record and
// scorer, the level manager with its challenge tracking, HUD and menu, and the shipped level-menu
// canvas for the info panel and the UI sounds.
class ChallengeFixture : public CoreFixture {
protected:
  // Every game type: the shipped level-menu canvas is built from them.
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }

  static std::vector<UnlockMessage> TierMessages() {
    return {{std::string(texts::cloudkeys::kTier2Unlock), 3, "Tier 2 open", "", "", "", ""},
            {std::string(texts::cloudkeys::kTier3Unlock), 6, "Tier 3 open", "", "", "", ""}};
  }

  // The nine descriptions of 1-1 (empty ones stay unset records); the level is entered afterwards.
  void Persistent(std::vector<std::string> descriptions, std::vector<UnlockMessage> messages = TierMessages()) {
    game = MakeGameManager(std::move(messages));
    auto go = Spawn("Database");
    go->SetActive(false);
    database = go->AddComponent<ChallengeDatabase>();
    go->SetActive(true);
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
      if (auto c = ChallengeParser::Parse(descriptions[i])) database->SetChallenge("1-1", static_cast<int>(i), *c);
    }
    achievements = Spawn<AchievementManager>("Achievements");
    Spawn<UIColorTheme>("Theme");
  }

  // Enters scene 1-1 and builds its objects; ChallengeManager.Start runs in the next frame.
  void Level(std::initializer_list<std::pair<std::string, int>> groups = {}) {
    EnterScene("1-1");
    if (sceneExtras) sceneExtras();
    auto root = Spawn(std::string(texts::objects::kBikeRoot));
    state = root->AddComponent<BikeState>();
    root->AddComponent<CrashDetector>()->set_enabled(false);  // its crash event only
    scorer = root->AddComponent<ComboScorer>();
    // Only its per-run tables: the scorer's own frame steps need the whole bike.
    scorer->set_enabled(false);
    for (const auto& [name, count] : groups) {
      auto group = Spawn(name);
      for (int i = 0; i < count; ++i) {
        auto item = Spawn(name + "_" + std::to_string(i), engine::Ref<engine::Transform>(&group->transform()));
        item->SetActive(false);
      }
    }
    auto manager = Spawn(std::string(texts::objects::kLevelManager));
    manager->SetActive(false);
    hud = manager->AddComponent<HudController>();
    challenges = manager->AddComponent<ChallengeManager>();
    hudrig::Attach(*hud);
    menu = hud->LevelMenu;
    info = menu->InfoPanel;
    sounds = menu->Sounds;
    menu->Challenges = challenges;
    challenges->levelInfoPanel = info;
    challenges->levelMenu = menu;
    challenges->uiSounds = sounds;
    manager->SetActive(true);
    Step(1);
    state->IsRunning = true;
  }

  // The first challenge icon pops with its sound; the next-level pulse runs.
  // With the effects switch on.
  int IconPops() const { return engine::AudioRecorder::Count(engine::AudioEventKind::OneShot, "ui_challenge"); }
  bool NextPulses() const { return menu->NextLevelPulse->pulseSequence.IsPlaying(); }

  // Every check's report becomes a completion at the end of the frame.
  void EndFrame() { Step(1); }
  bool Done(int slot) const { return challenges->IsDoneThisRun(slot - 1); }
  static bool Stored(const std::string& key) { return PrefsBool::GetBool(key); }
  static void UnlockTier(int tier) {
    PrefsBool::SetBool(tier == 2 ? texts::cloudkeys::kTier2Unlock : texts::cloudkeys::kTier3Unlock, true);
  }

  // Further objects of the level scene, made before its level manager wakes.
  std::function<void()> sceneExtras;
  engine::Ref<GameManager> game;
  engine::Ref<ChallengeDatabase> database;
  engine::Ref<AchievementManager> achievements;
  engine::Ref<BikeState> state;
  engine::Ref<ComboScorer> scorer;
  engine::Ref<HudController> hud;
  engine::Ref<UISounds> sounds;
  engine::Ref<ChallengeManager> challenges;
  engine::Ref<LevelInfoPanel> info;
  engine::Ref<LevelMenuController> menu;
};

inline ChallengeManager::Combo Combo(std::initializer_list<TrickSegment> segments) { return segments; }
