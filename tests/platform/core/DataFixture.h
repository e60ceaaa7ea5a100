#pragma once
// An engine over the test data folder (tests/platform/core/data) with a log capture; the shared fixture
// always uses the game's data folder.
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "engine/Core.h"
#include "engine/SceneManager.h"

namespace engine::test {

inline std::filesystem::path TestDataDir() {
  return std::filesystem::path(STUNTBIKE_SOURCE_DIR) / "tests" / "platform" / "core" / "data";
}

class DataFixture : public ::testing::Test {
protected:
  virtual void RegisterTypes(TypeRegistry&) {}

  void SetUp() override {
    log_ = std::make_unique<LogCapture>();
    Engine::Options options;
    options.dataDir = TestDataDir();
    options.inMemoryStores = true;
    options.randomSeed = 1;
    options.loadFirstScene = false;
    const auto dir = std::filesystem::temp_directory_path() / ("stuntbike-data-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    options.userDir = dir / "user";
    options.cacheDir = dir / "cache";
    engine_ = std::make_unique<Engine>(std::move(options));
    RegisterTypes(engine_->types());
    engine_->Start();
  }
  void TearDown() override {
    engine_.reset();
    log_.reset();
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->RunFrame(1.0 / 60.0);
  }
  // Requests the scene and runs the frame that applies it.
  void LoadNow(std::string name, nlohmann::json doc) {
    SceneManager::LoadSceneFromJson(std::move(name), std::move(doc));
    Step();
  }

  LogCapture& log() { return *log_; }
  Engine& engine() { return *engine_; }

private:
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace engine::test
