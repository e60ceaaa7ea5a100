#pragma once
// What both runner commands share: the start of the game's engine, the device switches, and the observers
// that run after every frame (the state dump, the printed GUI calls).
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine {
class Engine;
struct Module;
}  // namespace engine

class Desktop;
class StateDump;

struct SessionOptions {
  std::filesystem::path dataDir = "data";
  std::filesystem::path userDir;
  std::filesystem::path cacheDir;
  bool inMemoryStores = false;
  double dt = 1.0 / 60.0;
  // The device the game believes it runs on.
  bool editor = false;
  std::optional<int> deviceGeneration;
  std::string idiom;   // "phone" or "pad"; empty: the project's player settings
  std::string screen;  // "WxH" in pixels (1 to 16384); empty: the project's screen settings
  bool signedIn = false;
  std::string cloud;  // "on" or "off"; empty: on
  std::filesystem::path shareDir;
  std::string render = "null";  // drawing backend: auto, gl or null (the command line gives auto)
  // A desktop window as the device's screen: its mouse and keys as input, a real clock paced to the game's
  // frame rate, the sound device. The input comes from the window, so not from a script too.
  bool window = false;
  // Observers.
  std::filesystem::path screenshot;  // what the main camera shows, as a PNG after frame screenshotAt
  std::optional<long> screenshotAt;  // default: the last frame
  std::filesystem::path dumpFile;
  long dumpEvery = 0;  // 0: every frame that changed something
  bool gui = false;
};

// The game's subsystems, registered after the engine's modules.
std::span<const engine::Module> GameModules();

// A screen size written "WxH" (both from 1 to 16384), or nothing.
std::optional<std::pair<int, int>> ParseScreenSize(const std::string& text);

class Session {
public:
  // Starts the engine with every module, applies the device switches, attaches the input script (if any)
  // and opens the dump. Throws engine::EngineError naming what is wrong; nothing has run then.
  Session(const SessionOptions& options, int seed, const std::filesystem::path& script, std::ostream& out);
  ~Session();

  engine::Engine& engine() { return *engine_; }
  void Start(const std::string& firstScene);  // frame 1
  // One frame of dt (in a window: of the real time since the last frame), then the window's picture and the
  // observers.
  void RunFrame();

private:
  void AfterFrame();

  SessionOptions options_;
  std::ostream& out_;
  std::unique_ptr<engine::Engine> engine_;
  std::unique_ptr<Desktop> desktop_;  // after the engine, so that it closes first
  std::unique_ptr<StateDump> dump_;
};
