#pragma once
// An engine over the test data folder (tests/platform/core/data) with a log capture; the shared fixture
// always uses the game's data folder.
#include <filesystem>
#include <memory>
#include <system_error>

#include <unistd.h>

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
    dir_ = std::filesystem::temp_directory_path() /
           ("stuntbike-data-test-" + std::to_string(::getpid()));
    options.userDir = dir_ / "user";
    options.cacheDir = dir_ / "cache";
    engine_ = std::make_unique<Engine>(std::move(options));
    RegisterTypes(engine_->types());
    engine_->Start();
  }
  void TearDown() override {
    engine_.reset();
    log_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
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
  std::filesystem::path dir_;
};

}  // namespace engine::test
