/*
 * Carries a run from its options to an exit code. RunGame sets up logging before the engine
 * starts, builds a Session, checks the start scene against the project's list, then steps the
 * session until the frame limit is reached or the game asks to quit. The helpers choose the start
 * scene, check that it loaded and work out the limit. A failure in setup or in writing the
 * screenshot ends the run with kExitBadSetup. Otherwise a summary is printed, and a strict run is
 * judged by its error count.
 */
#include "app/Runner.h"

#include "core/GameTexts.h"

#include "app/Screenshot.h"

#include <cmath>
#include <limits>
#include <filesystem>
#include <random>
#include <ostream>

#include "core/ProgressReport.h"
#include "engine/Core.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProjectSettings.h"
#include "engine/Render.h"
#include "engine/SceneManager.h"

namespace {

// Any name other than the two tested here means Log.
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

// A recorded load error fails the check even when the named scene is active, and so does a
// different active scene with no error recorded.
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
  // In a window the player ends the run by closing it.
  if (options.window && !options.seconds) return std::numeric_limits<long>::max();
  // Rounds up so that the requested time is covered: 0.25 seconds at a dt of 0.1 is 2.5 steps, so
  // 3 frames.
  if (options.seconds) return static_cast<long>(std::ceil(*options.seconds / options.dt));
  return 600;
}

}  // namespace

int RunGame(const RunnerOptions& options, std::ostream& out) {
  engine::Debug::SetMinimumStderrLevel(ParseLevel(options.logLevel));
  if (!options.logFile.empty() && !engine::Debug::SetLogFile(options.logFile)) {
    out << "stuntbike: cannot open log file " << options.logFile.string() << "\n";
    return kExitBadSetup;
  }

  // A run is replayable from its seed, so one is always chosen and printed.
  const int seed = options.seed.value_or(static_cast<int>(std::random_device{}() & 0x7fffffff));

  // Declared outside the try so that the session lives on through the frame loop.
  std::unique_ptr<Session> session;
  try {
    session = std::make_unique<Session>(options, seed, options.inputFile, out);
  } catch (const engine::EngineError& e) {
    out << "stuntbike: " << e.what() << "\n";
    return kExitBadSetup;
  }
  out << "seed: " << seed << ", data: " << options.dataDir.string() << "\n";

  const engine::prefs::OpenReport& report = engine::prefs::LastOpenReport();
  if (report.recoveredFromCorruption)
    out << "stuntbike: the stored progress was unreadable (" << report.reason << "); it was moved to "
        << report.movedAside.string() << " and a fresh store was started\n";

  // Added before Start so that the load of the first scene is printed too.
  engine::SceneManager::sceneLoaded().AddListener(
      [&out](engine::Scene scene) { out << "scene loaded: " << scene.name() << "\n"; });
  const std::string startScene = StartSceneName(options);
  // An empty scene list also ends here, since no name is listed then; the front() below relies on
  // that.
  if (!IsListedScene(startScene)) {
    out << "stuntbike: unknown scene '" << startScene << "': it is not in the scene list of "
        << (options.dataDir / "project.json").string() << "\n";
    return kExitBadSetup;
  }
  // The persistent objects come up in the first scene of the list, so a run that starts at a level boots
  // through it and goes on to the level in the next frame.
  const std::string& first = engine::ProjectSettings::Current().scenes.front();
  // A level is recognised by the shape of its name: three characters with the separator in the
  // middle. Other scenes, and the first one itself, start directly.
  const bool booted = startScene != first && startScene.size() == 3 && startScene[1] == texts::level::kSeparator;
  session->Start(booted ? first : startScene);
  if (booted) {
    engine::SceneManager::LoadScene(startScene);
    session->RunFrame();
  }
  if (!FirstSceneLoaded(startScene, out)) return kExitBadSetup;

  out << "render backend: " << engine::render::BackendName() << "\n";
  const long frames = FrameLimit(options);
  const long shotAt = options.screenshotAt.value_or(frames);
  bool shot = false;
  // Takes the number of frames done. False means the write failed; a frame that is not due, or an
  // empty path, gives true.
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
  // Frames already run: Start did one, and booting through the first scene did a second.
  long frame = booted ? 2 : 1;
  if (!screenshot(frame)) return kExitBadSetup;
  // With a limit of 3 and no boot frame, the body runs twice and leaves frame at 3.
  for (; frame < frames && !engine::Application::quitRequested(); ++frame) {
    session->RunFrame();
    if (!screenshot(frame + 1)) return kExitBadSetup;
  }
  if (!options.screenshot.empty() && !shot)
    out << "stuntbike: no screenshot: the run ended before frame " << shotAt << "\n";

  out << DescribeProgress();
  const int errors = engine::Debug::Count(engine::LogLevel::Error);
  out << "frames: " << frame << ", errors: " << errors
      << ", warnings: " << engine::Debug::Count(engine::LogLevel::Warning) << "\n";
  // Tested after the summary, so a failing strict run prints its counts as well.
  if (options.strict && errors > 0) return kExitStrictErrors;
  return kExitOk;
}
