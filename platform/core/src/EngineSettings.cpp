/*
 * Copies the current project settings into the clock, the application state and the world's
 * execution order, then requests the first scene. Settings given in the options win over
 * project.json in the data folder, and defaults fill in when neither exists. RequestFirstScene
 * reads the same current settings for its scene list, so they must be loaded before it is called
 * with an empty name.
 */
#include "EngineState.h"
#include "World.h"
#include "engine/ProjectSettings.h"
#include "engine/SceneManager.h"

namespace engine::detail {

void ApplyFolders(const Engine::Options& options);

void LoadEngineSettings(Engine& engine) {
  const Engine::Options& options = engine.options();
  if (options.settings) {
    ProjectSettings::SetCurrent(*options.settings);
  } else {
    const std::filesystem::path file = options.dataDir / "project.json";
    // With the error_code, a failed lookup returns false instead of throwing, so it ends in the
    // defaults.
    std::error_code ec;
    ProjectSettings::SetCurrent(std::filesystem::exists(file, ec) ? ProjectSettings::LoadFile(file)
                                                                  : ProjectSettings::Defaults());
  }
  const ProjectSettings& s = ProjectSettings::Current();
  TimeState& t = Clock();
  t.fixedDeltaTime = static_cast<double>(s.time.fixedDeltaTime);
  t.currentFixedStep = t.fixedDeltaTime;
  t.maximumDeltaTime = static_cast<double>(s.time.maximumDeltaTime);
  AppState& a = App();
  a.productName = s.productName;
  a.targetFrameRate = s.time.targetFrameRate;
  a.screenWidth = s.screen.width;
  a.screenHeight = s.screen.height;
  a.dpi = s.screen.dpi;
  a.isEditor = s.player.isEditor;
  a.deviceGeneration = s.player.deviceGeneration;
  a.graphicsDeviceVersion = s.player.graphicsDeviceVersion;
  World& w = TheWorld();
  // Cleared first, so types dropped from the settings lose their earlier order.
  w.executionOrder.clear();
  for (const auto& [type, order] : s.executionOrder) w.executionOrder[type] = order;
  ResetSceneAndAssetState();
  ApplyFolders(options);
}

void RequestFirstScene(std::string_view name) {
  if (!name.empty()) {
    SceneManager::LoadScene(name);
  } else if (!ProjectSettings::Current().scenes.empty()) {
    SceneManager::LoadScene(0);
  }
}

}  // namespace engine::detail
