#include "support/BenchEngine.h"

#include <filesystem>

#include "engine/Log.h"
#include "engine/ProjectSettings.h"

std::unique_ptr<engine::Engine> StartBenchEngine(std::span<const engine::Module> extra) {
  engine::Debug::SetStderrEnabled(false);
  engine::Engine::Options options;
  options.settings = engine::ProjectSettings::Defaults();
  options.inMemoryStores = true;
  options.loadFirstScene = false;
  options.userDir = std::filesystem::temp_directory_path() / "stuntbike-bench-user";
  options.cacheDir = std::filesystem::temp_directory_path() / "stuntbike-bench-cache";
  auto engine = engine::StartEngine(std::move(options), extra);
  engine->Start();
  return engine;
}
