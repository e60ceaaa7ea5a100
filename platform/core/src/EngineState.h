/*
 * Declares the engine's mutable state: clock and application values reached through Clock() and
 * App(), and the bookkeeping of an Engine in Engine::Impl. The initial values here hold until
 * LoadEngineSettings overwrites some of them from the project settings. Fields it does not touch,
 * such as timeScale and focused, keep their defaults through that call.
 */
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Invoke.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

namespace engine {

struct TimeState {
  double time = 0.0, unscaledTime = 0.0, realtimeSinceStartup = 0.0, fixedTime = 0.0, timeSinceLevelLoad = 0.0;
  double deltaTime = 0.0, unscaledDeltaTime = 0.0;
  // The two fixed steps start equal, and LoadEngineSettings sets them equal again. The default of
  // 0.02 seconds makes 50 steps a second.
  double fixedDeltaTime = 0.02, currentFixedStep = 0.02, maximumDeltaTime = 1.0 / 3.0;
  double accumulator = 0.0;
  float timeScale = 1.0f;
  int frameCount = 0;
  bool inFixed = false;
};

struct AppState {
  bool isEditor = false;
  bool isPlaying = true;
  bool focused = true;
  bool quitRequested = false;
  int targetFrameRate = -1;
  std::string productName = "game";
  std::filesystem::path persistentDataPath, temporaryCachePath;
  int screenWidth = 1920, screenHeight = 1080;
  float dpi = 96.0f;
  int setResolutionCalls = 0;
  std::string graphicsDeviceVersion = "Null 1.0";
  std::string deviceModel = "Linux";
  int deviceGeneration = 0;
  int gcCollects = 0;
};

TimeState& Clock();
AppState& App();

struct Engine::Impl {
  struct Hook {
    HookId id = 0;
    std::function<void()> fn;
    bool removed = false;
  };
  struct AppEvent {
    enum Kind { Focus, Pause, Quit } kind;
    bool value;
  };

  Options options;
  TypeRegistry types;
  std::unique_ptr<CoroutineScheduler> coroutines;
  std::unique_ptr<InvokeScheduler> invokes;
  // One list per phase, indexed by the phase's numeric value, so Phase::Count must stay above the
  // value of each real phase.
  std::array<std::vector<Hook>, static_cast<std::size_t>(Phase::Count)> hooks;
  // Starts at 1, which keeps the first id distinct from the 0 of a default Hook.
  HookId nextHookId = 1;
  std::vector<std::function<void()>> staticResets;
  std::vector<AppEvent> appEvents;
  std::vector<Behaviour*> snapshot;
  bool started = false;
  bool inFrame = false;

  void RunHooks(Phase phase);
  void Snapshot();
  template <class F>
  void ForEachStarted(Message m, std::string_view method, F&& f);
  void RunStarts();
  void DeliverAppEvents();
  void MarkDelayedDestroys();
};

namespace detail {
bool IsAliveAddress(const void* p);
// Settings from the project settings (clocks, execution order, screen, player); EngineSettings.cpp.
void LoadEngineSettings(Engine& engine);
void RequestFirstScene(std::string_view name);
}  // namespace detail

}  // namespace engine
