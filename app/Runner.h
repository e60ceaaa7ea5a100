#pragma once
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>

namespace engine {
class Engine;
class TypeRegistry;
}

// What the headless runner is asked to do; filled from the command line.
struct RunnerOptions {
  std::filesystem::path dataDir = "data";
  std::filesystem::path userDir;
  std::filesystem::path cacheDir;
  bool inMemoryStores = false;
  std::string scene;  // empty: the first scene of the scene list
  std::optional<long> frames;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  std::filesystem::path inputFile;
  std::optional<int> seed;
  bool editor = false;
  std::optional<int> deviceGeneration;
  std::string logLevel = "log";
  std::filesystem::path logFile;
  bool strict = false;
  std::string render = "null";           // drawing backend: auto, gl or null (the command line: auto)
  std::filesystem::path screenshot;      // written after the screenshot frame (default: the last frame)
  std::optional<long> screenshotAt;
  std::optional<std::pair<int, int>> screen;  // screen size in pixels
};

enum RunnerExit { kExitOk = 0, kExitBadSetup = 2, kExitStrictErrors = 3, kExitInternal = 4 };

// Registers every engine module's and game subsystem's component types.
void RegisterAllTypes(engine::TypeRegistry& registry);

// Adds the frame hooks of the engine modules that need them (physics, tweens, UI, rendering); render names
// the drawing backend (auto, gl, null).
void InstallModules(engine::Engine& engine, const std::string& render = "null");

// Parses "WxH" (both 1 to 16384).
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

// Runs the game headless on a manual clock; prints scene loads and a summary to out.
int RunGame(const RunnerOptions& options, std::ostream& out);
