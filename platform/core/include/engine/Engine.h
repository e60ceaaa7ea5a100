#pragma once
// Other modules plug into the frame through AddPhaseHook; each hook phase names the step of the loop it
// runs in. Hooks run in the order they were added, after the engine's own work of that step.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ProjectSettings.h"

namespace engine {

class CoroutineScheduler;
class InvokeScheduler;
class TypeRegistry;

// The steps of one frame, in order; comments across the engine name them P0 to P16.
//   P0  begin frame: a. clocks, b. queued focus/pause events, c. input latched
//   P1  pending scene load (unload, load, Awake/OnEnable); timeSinceLevelLoad = 0
//   P2  Start of every component with a pending Start
//   P3  fixed steps, each: a. FixedUpdate, b. Fixed tweens, c. physics, d. trigger and collision messages,
//       e. coroutines waiting on WaitForFixedUpdate
//   P4  input dispatch: UI pointer events, OnMouse* messages
//   P5  Update
//   P6  coroutines waiting on null, WaitForSeconds, WaitForSecondsRealtime
//   P7  invokes due
//   P8  Normal tweens and delayed calls
//   P9  animation
//   P10 LateUpdate
//   P11 Late tweens
//   P12 effects (particles, trails)
//   P13 rendering: canvases, cameras by depth, visibility messages
//   P14 audio
//   P15 coroutines waiting on WaitForEndOfFrame
//   P16 deferred destruction
enum class Phase {
  BeginFrame,      // P0, after the clocks and the application events
  InputLatch,      // P0c
  AfterSceneLoad,  // P1, after a pending scene load (whether or not one happened)
  FixedTweens,     // P3b, inside each fixed step
  FixedPhysics,    // P3c
  FixedMessages,   // P3d
  InputDispatch,   // P4
  AfterUpdate,     // P5, after Update
  Tweens,          // P8
  Animation,       // P9
  AfterLateUpdate, // P10, after LateUpdate
  LateTweens,      // P11
  Effects,         // P12
  Rendering,       // P13
  Audio,           // P14
  EndOfFrame,      // P15, after the end-of-frame coroutines
  AfterDestroy,    // P16, after deferred destruction
  Count
};

class Engine {
public:
  struct Options {
    std::filesystem::path dataDir = "data";
    std::filesystem::path userDir, cacheDir;
    bool inMemoryStores = false;
    std::optional<int> randomSeed;
    bool loadFirstScene = true;  // false: frame 1 runs on an empty untitled scene (tests)
    std::optional<ProjectSettings> settings;  // used instead of dataDir/project.json when set
  };

  explicit Engine(Options options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  void Start(std::string_view firstScene = {});  // empty: element 0 of the scene list
  void RunFrame(double realDt);
  void QueueApplicationFocus(bool focused);
  void QueueApplicationPause(bool paused);
  void QueueQuit();
  void Reset();

  static Engine& Current();          // throws EngineError when no engine exists
  static Engine* CurrentOrNull() noexcept;

  using HookId = int;
  HookId AddPhaseHook(Phase phase, std::function<void()> hook);
  void RemovePhaseHook(HookId id);
  void AddStaticReset(std::function<void()> reset);
  // Per-type order of the loop (project settings' executionOrder; tests may add entries). Applies to
  // components created afterwards.
  void SetExecutionOrder(std::string typeName, int order);

  const Options& options() const;
  TypeRegistry& types();
  CoroutineScheduler& coroutines();
  InvokeScheduler& invokes();
  bool started() const;
  bool inFrame() const;
  std::int64_t frameNumber() const;

  struct Impl;
  Impl& impl() { return *impl_; }

private:
  void ReleaseGlobalHooks() noexcept;
  std::unique_ptr<Impl> impl_;
};

// Game singletons register the reset of their statics with the current engine.
void AddStaticReset(std::function<void()> reset);

}  // namespace engine
