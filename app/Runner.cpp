#include "app/Runner.h"

#include "app/Screenshot.h"

#include <cmath>
#include <filesystem>
#include <random>
#include <ostream>

#include "bike/BikeTypes.h"
#include "core/CoreTypes.h"
#include "core/ProgressReport.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Core.h"
#include "engine/Fx.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProjectSettings.h"
#include "engine/SceneManager.h"
#include "engine/Services.h"
#include "engine/Render.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UI.h"
#include "engine/vcam/Cinemachine.h"
#include "ui/UiTypes.h"
#include "world/WorldTypes.h"

namespace {

engine::LogLevel ParseLevel(const std::string& name) {
  if (name == "error") return engine::LogLevel::Error;
  if (name == "warning") return engine::LogLevel::Warning;
  return engine::LogLevel::Log;
}

// The scene the runner starts from: the one asked for, else the first of the scene list.
std::string StartSceneName(const RunnerOptions& options) {
  if (!options.scene.empty()) return options.scene;
  const auto& scenes = engine::ProjectSettings::Current().scenes;
  return scenes.empty() ? std::string() : scenes.front();
}

bool IsListedScene(const std::string& name) {
  for (const std::string& s : engine::ProjectSettings::Current().scenes)
    if (s == name) return true;
  return false;
}

bool FirstSceneLoaded(const std::string& name, std::ostream& out) {
  const auto& errors = engine::SceneManager::lastLoadError();
  if (errors.empty() && engine::SceneManager::GetActiveScene().name() == name) return true;
  out << "stuntbike: the start scene '" << name << "' failed to load";
  if (!errors.empty()) out << ":";
  out << "\n";
  for (const engine::DataError& e : errors) out << "  " << e.what() << "\n";
  return false;
}

long FrameLimit(const RunnerOptions& options) {
  if (options.frames) return *options.frames;
  if (options.seconds) return static_cast<long>(std::ceil(*options.seconds / options.dt));
  return 600;
}

}  // namespace

std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text) {
  const auto x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return std::nullopt;
  auto number = [](const std::string& part) -> int {
    if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(part);
  };
  const int w = number(text.substr(0, x)), h = number(text.substr(x + 1));
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return std::nullopt;
  return std::make_pair(w, h);
}

void InstallModules(engine::Engine& engine, const std::string& render) {
  engine::physics::Install(engine);
  engine::tween::Install(engine);
  // The canvas update must come before the cameras in the rendering phase.
  engine::ui::Install(engine);
  engine::render::Install(engine, render);
  // Nothing in a headless run reads the per-camera draw records.
  engine::RenderLog::SetEnabled(false);
}

void RegisterAllTypes(engine::TypeRegistry& registry) {
  engine::physics::RegisterTypes(registry);
  engine::render::RegisterTypes(registry);
  engine::vcam::RegisterTypes(registry);
  engine::ui::RegisterTypes(registry);
  engine::tween::RegisterTypes(registry);
  engine::RegisterAnimTypes(registry);
  engine::RegisterAudioTypes(registry);
  engine::RegisterFxTypes(registry);
  RegisterGameStateTypes(registry);
  RegisterBikeTypes(registry);
  RegisterUiTypes(registry);
  RegisterWorldTypes(registry);
}

int RunGame(const RunnerOptions& options, std::ostream& out) {
  engine::Debug::SetMinimumStderrLevel(ParseLevel(options.logLevel));
  if (!options.logFile.empty() && !engine::Debug::SetLogFile(options.logFile)) {
    out << "stuntbike: cannot open log file " << options.logFile.string() << "\n";
    return kExitBadSetup;
  }

  if (!std::filesystem::exists(options.dataDir / "project.json")) {
    out << "stuntbike: " << options.dataDir.string() << " is not a data folder: it has no project.json\n";
    return kExitBadSetup;
  }
  // A run is replayable from its seed, so one is always chosen and printed.
  const int seed = options.seed.value_or(static_cast<int>(std::random_device{}() & 0x7fffffff));
  out << "seed: " << seed << ", data: " << options.dataDir.string() << "\n";

  std::unique_ptr<engine::Engine> engine;
  try {
    engine::Engine::Options engineOptions;
    engineOptions.dataDir = options.dataDir;
    engineOptions.userDir = options.userDir;
    engineOptions.cacheDir = options.cacheDir;
    engineOptions.inMemoryStores = options.inMemoryStores;
    engineOptions.randomSeed = seed;
    engine = std::make_unique<engine::Engine>(engineOptions);
    RegisterAllTypes(engine->types());
    InstallModules(*engine, options.render);
    if (options.screen) engine::Screen::SetResolution(options.screen->first, options.screen->second, false);
    engine::Application::set_isEditor(options.editor);
    if (options.deviceGeneration) engine::iOS::Device::set_generation(*options.deviceGeneration);
    if (!options.inputFile.empty()) engine::Input::SetSource(engine::ScriptedInputSource::Load(options.inputFile));
  } catch (const engine::EngineError& e) {
    out << "stuntbike: " << e.what() << "\n";
    return kExitBadSetup;
  }

  const engine::prefs::OpenReport& report = engine::prefs::LastOpenReport();
  if (report.recoveredFromCorruption)
    out << "stuntbike: the stored progress was unreadable (" << report.reason << "); it was moved to "
        << report.movedAside.string() << " and a fresh store was started\n";

  engine::SceneManager::sceneLoaded().AddListener(
      [&out](engine::Scene scene) { out << "scene loaded: " << scene.name() << "\n"; });
  const std::string startScene = StartSceneName(options);
  if (!IsListedScene(startScene)) {
    out << "stuntbike: unknown scene '" << startScene << "': it is not in the scene list of "
        << (options.dataDir / "project.json").string() << "\n";
    return kExitBadSetup;
  }
  engine->Start(startScene);
  if (!FirstSceneLoaded(startScene, out)) return kExitBadSetup;

  out << "render backend: " << engine::render::BackendName() << "\n";
  const long frames = FrameLimit(options);
  const long shotAt = options.screenshotAt.value_or(frames);
  bool shot = false;
  auto screenshot = [&](long done) {
    if (options.screenshot.empty() || shot || done != shotAt) return true;
    shot = true;
    std::string error;
    if (!WriteScreenshot(options.screenshot, error)) {
      out << "stuntbike: screenshot not written: " << error << "\n";
      return false;
    }
    out << "screenshot of frame " << done << ": " << options.screenshot.string() << "\n";
    return true;
  };
  long frame = 1;
  if (!screenshot(frame)) return kExitBadSetup;
  for (; frame < frames && !engine::Application::quitRequested(); ++frame) {
    engine->RunFrame(options.dt);
    if (!screenshot(frame + 1)) return kExitBadSetup;
  }
  if (!options.screenshot.empty() && !shot)
    out << "stuntbike: no screenshot: the run ended before frame " << shotAt << "\n";

  out << DescribeProgress();
  const int errors = engine::Debug::Count(engine::LogLevel::Error);
  out << "frames: " << frame << ", errors: " << errors
      << ", warnings: " << engine::Debug::Count(engine::LogLevel::Warning) << "\n";
  if (options.strict && errors > 0) return kExitStrictErrors;
  return kExitOk;
}
