/*
 * Prepares a benchmark's engine and returns it with Start already called, so the caller gets a
 * running engine and owns it.
 */
#include "support/BenchEngine.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/ProjectSettings.h"

engine::Engine::Options BenchEngineOptions() {
  // This turns the log's stderr output off, and nothing here turns it on again.
  engine::Debug::SetStderrEnabled(false);
  engine::Engine::Options options;
  options.settings = engine::ProjectSettings::Defaults();
  options.inMemoryStores = true;
  options.loadFirstScene = false;
  options.userDir = std::filesystem::temp_directory_path() / "stuntbike-bench-user";
  options.cacheDir = std::filesystem::temp_directory_path() / "stuntbike-bench-cache";
  return options;
}

std::unique_ptr<engine::Engine> StartBenchEngine(std::span<const engine::Module> extra) {
  auto engine = engine::StartEngine(BenchEngineOptions(), extra);
  engine->Start();
  return engine;
}
