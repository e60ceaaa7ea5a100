#pragma once
// Levels as the game runs them, for the game's benchmarks.
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>

#include "app/Session.h"
#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/CrashResetController.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/Core.h"
#include "engine/ProjectSettings.h"
#include "engine/SceneManager.h"

#ifndef STUNTBIKE_DATA_DIR
#error "STUNTBIKE_DATA_DIR must name the data folder"
#endif

// A level with every component, physics and fixed steps, the bike riding from its start.
class RidingLevel {
public:
  // With the tricks script the abilities are unlocked and the script starts the run itself.
  // With sound both sound switches are stored on first, as the settings screen does.
  explicit RidingLevel(const char* level = "1-1", bool tricks = false, bool sound = false) {
    options_.dataDir = STUNTBIKE_DATA_DIR;
    options_.inMemoryStores = true;
    options_.dt = kDt;
    engine::Debug::SetStderrEnabled(false);
    const std::filesystem::path script =
        tricks ? std::filesystem::path(STUNTBIKE_DATA_DIR) / "scripts" / "tricks_1-1.jsonl" : std::filesystem::path();
    session_ = std::make_unique<Session>(options_, 1, script, quiet_);
    if (tricks) PrefsBool::SetBool(texts::cloudkeys::kUnlockAll, true);
    if (sound)
      for (std::string_view key : {texts::devicekeys::kEffectsSound, texts::devicekeys::kAmbientSound})
        PrefsBool::SetLocalBool(key, true);
    // The persistent objects come from the first scene, as in the game.
    session_->Start(engine::ProjectSettings::Current().scenes.front());
    session_->RunFrame();
    engine::SceneManager::LoadScene(level);
    session_->RunFrame();
    auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
    state_ = root->GetComponent<BikeState>();
    physics_ = engine::GameObject::Find(std::string(texts::objects::kBikeRoot) + "/" + std::string(texts::objects::kBikeBody))
                   ->GetComponent<BikePhysics>();
    if (!tricks) root->GetComponent<CrashResetController>()->StartRun();
  }
  ~RidingLevel() { engine::Debug::SetStderrEnabled(true); }

  void Frame() { session_->RunFrame(); }
  BikePhysics& physics() { return *physics_; }
  bool riding() const { return state_ && state_->IsRunning && !state_->IsObstacleCrashed; }

  static constexpr double kDt = 1.0 / 60.0;

private:
  SessionOptions options_;
  std::ostringstream quiet_;
  std::unique_ptr<Session> session_;
  engine::Ref<BikeState> state_;
  engine::Ref<BikePhysics> physics_;
};

// A fresh level whose bike is past its start push.
inline void StartRiding(std::optional<RidingLevel>& level, const char* key = "1-1", bool tricks = false,
                        bool sound = false) {
  level.reset();
  level.emplace(key, tricks, sound);
  for (int i = 0; i < 30; ++i) level->Frame();
}
