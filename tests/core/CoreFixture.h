#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/CoreTypes.h"
#include "core/GameManager.h"
#include "engine/SceneManager.h"
#include "support/EngineFixture.h"

// An engine with the game-state and challenge types registered.
class CoreFixture : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override { RegisterGameStateTypes(registry); }

  // A GameManager whose settings are given before its Awake runs, as the scene loader does.
  engine::Ref<GameManager> MakeGameManager(std::vector<UnlockMessage> messages = {}, std::vector<int> medals = {}) {
    auto go = Spawn("Persistent");
    go->SetActive(false);
    auto game = go->AddComponent<GameManager>();
    game->Messages = std::move(messages);
    game->LevelMedals = medals.empty() ? std::vector<int>(40, 1) : std::move(medals);
    game->LevelNames.resize(40);
    for (int i = 0; i < 40; ++i) game->LevelNames[static_cast<std::size_t>(i)] = "Level " + std::to_string(i);
    go->SetActive(true);
    return game;
  }

  // Makes `name` the active scene, as a level scene load would.
  void EnterScene(const std::string& name) {
    engine::SceneManager::LoadSceneFromJson(name, nlohmann::json{{"format", 1}, {"objects", nlohmann::json::array()}});
    Step(1);
  }
};
