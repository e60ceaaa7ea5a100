/*
 * Holds the one current Engine and drives its frames. RunFrame advances the clock and then runs
 * events, scene loading, starts, fixed steps, updates, coroutines, invokes, late updates and
 * destruction in a fixed order, with phase hooks in between. Clock(), App() and TheWorld() are
 * process-wide state that the constructor resets, which is why a second Engine is refused. Time
 * reads the same clock and switches to the fixed-step values while a fixed step runs.
 */
#include "engine/Engine.h"
#include "engine/EngineShutdown.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "EngineState.h"
#include "World.h"
#include "engine/Application.h"
#include "engine/Coroutine.h"
#include "engine/Invoke.h"
#include "engine/Random.h"
#include "engine/Mathf.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/UnityEvent.h"
#include "engine/SceneManager.h"
#include "engine/detail/SceneBuild.h"

namespace engine {

TimeState& Clock() {
  static TimeState state;
  return state;
}
AppState& App() {
  static AppState state;
  return state;
}

namespace {

Engine* gCurrent = nullptr;
constexpr double kTolerance = 1e-6;

void LogMathError(std::string_view message) { Debug::LogError(message); }

// The owner is looked up by id because it may be gone by now; the message then names only the
// coroutine or method.
void LogOwnerError(const std::exception& e, OwnerKey owner, const std::string& name) {
  Object* o = detail::FindByInstanceId(owner.instanceId);
  auto* c = dynamic_cast<Component*>(o);
  if (!c) {
    Debug::LogError(fmt::format("{} in {}: {}", detail::TypeName(typeid(e)), name.empty() ? "coroutine" : name, e.what()));
    return;
  }
  GameObject* go = c->ownerUnchecked();
  detail::LogBoundaryException(&e, c->typeName(), name.empty() ? "coroutine" : name, go ? go->path() : c->name());
}

// Refuses owners that no longer exist, are marked for destruction, or sit on a marked game object.
// Being disabled or inactive is not considered here.
bool OwnerCanRun(OwnerKey owner) {
  Object* o = detail::FindByInstanceId(owner.instanceId);
  if (!o) return false;
  auto* c = dynamic_cast<Component*>(o);
  return !o->isMarkedForDestroy() && (!c || !c->ownerUnchecked() || !c->ownerUnchecked()->isMarkedForDestroy());
}

void ReportListener(const std::exception* e, std::string_view where) {
  const std::string type = e ? detail::TypeName(typeid(*e)) : "Exception";
  Debug::LogError(fmt::format("{} in {}: {}", type, where, e ? e->what() : "unknown exception"));
}

}  // namespace

Engine::Engine(Options options) : impl_(std::make_unique<Impl>()) {
  // Thrown before any global state is touched, so the existing engine keeps running undisturbed.
  if (gCurrent) throw EngineError("only one Engine may exist at a time");
  gCurrent = this;
  impl_->options = std::move(options);
  Clock() = TimeState{};
  App() = AppState{};
  World& w = TheWorld();
  w.scenes.clear();
  // The persistent scene must be index 0 and the untitled one index 1: activeScene and Reset rely
  // on it.
  w.scenes.push_back(SceneRecord{"DontDestroyOnLoad", -1, true, true});
  w.scenes.push_back(SceneRecord{"Untitled", -1, true, true});
  w.activeScene = 1;
  w.executionOrder.clear();

  CoroutineScheduler::Hooks ch;
  ch.scaledTime = [] { return Time::timeAsDouble(); };
  ch.realTime = [] { return Time::realtimeSinceStartupAsDouble(); };
  ch.frame = [] { return static_cast<std::int64_t>(Time::frameCount()); };
  ch.onError = &LogOwnerError;
  ch.canRun = &OwnerCanRun;
  impl_->coroutines = std::make_unique<CoroutineScheduler>(std::move(ch));
  InvokeScheduler::Hooks ih;
  ih.onError = &LogOwnerError;
  ih.canRun = &OwnerCanRun;
  impl_->invokes = std::make_unique<InvokeScheduler>(std::move(ih));

  detail::SetAliveHook(&detail::IsAliveAddress);
  detail::SetListenerErrorHook(&ReportListener);
  SetFrameDeltaTimeSource(&Time::deltaTime);
  SetMathErrorSink(&LogMathError);
  Debug::SetClockSource([](int& frame, float& time) {
    frame = Clock().frameCount;
    time = Time::time();
  });
  if (impl_->options.randomSeed) Random::InitState(*impl_->options.randomSeed);
  try {
    detail::LoadEngineSettings(*this);
    RegisterCoreTypes(impl_->types);
  } catch (...) {
    // A failed start must not leave this half-built engine installed as the current one.
    ReleaseGlobalHooks();
    throw;
  }
}

void Engine::ReleaseGlobalHooks() noexcept {
  Debug::SetClockSource(nullptr);
  SetFrameDeltaTimeSource(nullptr);
  SetMathErrorSink(nullptr);
  detail::SetAliveHook(nullptr);
  detail::SetListenerErrorHook(nullptr);
  gCurrent = nullptr;
}

namespace {
bool gShuttingDown = false;
}

// True only while the destructor runs the static resets, so a reset can tell shutdown from
// Engine::Reset.
bool EngineShuttingDown() { return gShuttingDown; }

Engine::~Engine() {
  // Objects go first, while the schedulers and Engine::Current() still work for whatever runs
  // during their destruction. The global hooks go last.
  detail::DestroyEverything();
  impl_->coroutines->Clear();
  impl_->invokes->Clear();
  gShuttingDown = true;
  for (auto& reset : impl_->staticResets) reset();
  gShuttingDown = false;
  ReleaseGlobalHooks();
}

Engine& Engine::Current() {
  if (!gCurrent) throw EngineError("no Engine exists");
  return *gCurrent;
}
Engine* Engine::CurrentOrNull() noexcept { return gCurrent; }

const Engine::Options& Engine::options() const { return impl_->options; }
TypeRegistry& Engine::types() { return impl_->types; }
CoroutineScheduler& Engine::coroutines() { return *impl_->coroutines; }
InvokeScheduler& Engine::invokes() { return *impl_->invokes; }
bool Engine::started() const { return impl_->started; }
bool Engine::inFrame() const { return impl_->inFrame; }
std::int64_t Engine::frameNumber() const { return Clock().frameCount; }

TypeRegistry& TypeRegistry::Current() { return Engine::Current().types(); }

Engine::HookId Engine::AddPhaseHook(Phase phase, std::function<void()> hook) {
  // Ids are unique across all phases, so RemovePhaseHook needs no phase.
  const HookId id = impl_->nextHookId++;
  impl_->hooks[static_cast<std::size_t>(phase)].push_back(Impl::Hook{id, std::move(hook)});
  return id;
}

void Engine::RemovePhaseHook(HookId id) {
  for (auto& list : impl_->hooks)
    for (auto& h : list)
      if (h.id == id) h.removed = true;
}

void Engine::AddStaticReset(std::function<void()> reset) { impl_->staticResets.push_back(std::move(reset)); }
void AddStaticReset(std::function<void()> reset) { Engine::Current().AddStaticReset(std::move(reset)); }

void Engine::SetExecutionOrder(std::string typeName, int order) {
  // Components already attached keep the order that AttachComponent gave them.
  TheWorld().executionOrder[std::move(typeName)] = order;
}

void Engine::QueueApplicationFocus(bool focused) { impl_->appEvents.push_back({Impl::AppEvent::Focus, focused}); }
void Engine::QueueApplicationPause(bool paused) { impl_->appEvents.push_back({Impl::AppEvent::Pause, paused}); }
void Engine::QueueQuit() { impl_->appEvents.push_back({Impl::AppEvent::Quit, true}); }

// Empties the world but keeps the clock, the application state, phase hooks, registered types and
// the started flag.
void Engine::Reset() {
  detail::DestroyEverything();
  impl_->coroutines->Clear();
  impl_->invokes->Clear();
  for (auto& reset : impl_->staticResets) reset();
  World& w = TheWorld();
  // Keeps only the persistent scene, index 0, so the new untitled scene is index 1 again.
  w.scenes.resize(1);
  w.scenes.push_back(SceneRecord{"Untitled", -1, true, true});
  w.activeScene = 1;
  impl_->appEvents.clear();
  detail::ResetSceneAndAssetState();
}

void Engine::Start(std::string_view firstScene) {
  if (impl_->started) throw EngineError("Engine::Start called twice");
  impl_->started = true;
  if (impl_->options.loadFirstScene) detail::RequestFirstScene(firstScene);
  // A frame of zero length, so scene loading and the first Start calls can happen before this
  // returns without time advancing.
  RunFrame(0.0);
}

void Engine::Impl::RunHooks(Phase phase) {
  auto& list = hooks[static_cast<std::size_t>(phase)];
  // The count is fixed here, so a hook added by a hook of the same phase first runs the next time
  // the phase does.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (list[i].removed) continue;
    try {
      list[i].fn();
    } catch (const std::exception& e) {
      Debug::LogError(fmt::format("{} in a frame hook: {}", detail::TypeName(typeid(e)), e.what()));
    } catch (...) {
      Debug::LogError("Exception in a frame hook");
    }
  }
}

// The loops walk a copy because callbacks may add or remove behaviours. The raw pointers hold
// because destroyed objects are freed only at the end of the frame.
void Engine::Impl::Snapshot() {
  const auto& all = TheWorld().behaviours;
  snapshot.assign(all.begin(), all.end());
}

template <class F>
void Engine::Impl::ForEachStarted(Message m, std::string_view method, F&& f) {
  Snapshot();
  for (Behaviour* b : snapshot) {
    // Tested for each behaviour just before its call, so one that an earlier callback destroyed or
    // disabled is skipped. The cast relies on only MonoBehaviours having message bits.
    if ((b->messageMask() & Bit(m)) == 0 || b->isDestroyed() || !b->started() || !detail::Participates(*b)) continue;
    detail::Boundary(*b, method, [&] { f(static_cast<MonoBehaviour&>(*b)); });
  }
}

void Engine::Impl::RunStarts() {
  Snapshot();
  // A behaviour created by one of these Start calls is not in the snapshot; it starts in the next
  // frame and gets no Update in this one.
  for (Behaviour* b : snapshot) {
    if (b->isDestroyed() || b->started() || !b->awoken() || !detail::Participates(*b)) continue;
    // Set even for a type without Start, because ForEachStarted requires it, and set before the
    // call, so a Start that throws is not repeated.
    ComponentAccess::started(*b) = true;
    if ((b->messageMask() & Bit(Message::Start)) == 0) continue;
    detail::Boundary(*b, "Start", [&] { static_cast<MonoBehaviour&>(*b).Start(); });
  }
}

void Engine::Impl::DeliverAppEvents() {
  if (appEvents.empty()) return;
  std::vector<AppEvent> events;
  // Swapped out first: an event queued by a handler waits for the next frame.
  events.swap(appEvents);
  for (const AppEvent& ev : events) {
    Message m = ev.kind == AppEvent::Focus ? Message::OnApplicationFocus
                : ev.kind == AppEvent::Pause ? Message::OnApplicationPause
                                              : Message::OnApplicationQuit;
    // The flags change before the callbacks run, so handlers read the new values.
    if (ev.kind == AppEvent::Focus) App().focused = ev.value;
    if (ev.kind == AppEvent::Quit) App().quitRequested = true;
    const char* name = ev.kind == AppEvent::Focus ? "OnApplicationFocus"
                       : ev.kind == AppEvent::Pause ? "OnApplicationPause"
                                                     : "OnApplicationQuit";
    Snapshot();
    for (Behaviour* b : snapshot) {
      // Unlike ForEachStarted this does not ask for started(), so a behaviour can get these events
      // before its Start.
      if ((b->messageMask() & Bit(m)) == 0 || b->isDestroyed() || !detail::Participates(*b)) continue;
      auto& mb = static_cast<MonoBehaviour&>(*b);
      detail::Boundary(*b, name, [&] {
        if (ev.kind == AppEvent::Focus) mb.OnApplicationFocus(ev.value);
        else if (ev.kind == AppEvent::Pause) mb.OnApplicationPause(ev.value);
        else mb.OnApplicationQuit();
      });
    }
  }
}

void Engine::Impl::MarkDelayedDestroys() {
  World& w = TheWorld();
  if (w.delayed.empty()) return;
  // Delays run on scaled time, so a timeScale of 0 holds them.
  const double now = Clock().time;
  std::size_t keep = 0;
  for (std::size_t i = 0; i < w.delayed.size(); ++i) {
    DelayedDestroy d = w.delayed[i];
    if (now >= d.due - kTolerance) {
      if (Object* o = d.target.get()) detail::MarkForDestroy(*o);
    } else {
      // Compacts in place and keeps the order: with now at 2.0, dues of 1.0, 3.0 and 2.0 leave
      // only 3.0. A due target that is already gone is dropped silently.
      w.delayed[keep++] = d;
    }
  }
  w.delayed.resize(keep);
}

void Engine::RunFrame(double realDt) {
  Impl& s = *impl_;
  // Frames do not nest: the snapshot and the clock are shared by the whole frame.
  if (s.inFrame) throw EngineError("RunFrame called inside a frame");
  if (!s.started) s.started = true;
  s.inFrame = true;
  TimeState& t = Clock();
  // Written this way round so that NaN becomes 0 along with negative values.
  if (!(realDt >= 0.0)) realDt = 0.0;

  // P0
  t.unscaledDeltaTime = std::min(realDt, t.maximumDeltaTime);
  // With realDt 0.25, a maximum of 0.1 and timeScale 0.5, unscaledDeltaTime is 0.1 and deltaTime
  // 0.05, while realtimeSinceStartup still advances by 0.25.
  t.deltaTime = t.unscaledDeltaTime * static_cast<double>(t.timeScale);
  t.time += t.deltaTime;
  t.unscaledTime += t.unscaledDeltaTime;
  t.realtimeSinceStartup += realDt;
  t.timeSinceLevelLoad += t.deltaTime;
  t.frameCount += 1;
  // Must follow the clock update, because due times are compared with the new time.
  s.MarkDelayedDestroys();
  s.DeliverAppEvents();
  s.RunHooks(Phase::BeginFrame);
  s.RunHooks(Phase::InputLatch);

  // P1
  if (detail::ApplyPendingSceneLoad()) t.timeSinceLevelLoad = 0.0;
  // Runs every frame, whether or not a scene was loaded.
  s.RunHooks(Phase::AfterSceneLoad);

  // P2
  s.RunStarts();

  // P3
  t.accumulator += std::min(t.deltaTime, t.maximumDeltaTime);
  // With a fixed step of 0.02, an accumulator of 0.05 gives two steps and carries 0.01 over. The
  // tolerance lets a remainder just short of a full step through.
  while (t.accumulator >= t.fixedDeltaTime - kTolerance) {
    // Copied so that a callback changing fixedDeltaTime affects the next step, not this one.
    const double step = t.fixedDeltaTime;
    t.accumulator -= step;
    t.fixedTime += step;
    t.currentFixedStep = step;
    // From here to the reset below, Time::deltaTime and Time::time answer with fixed-step values,
    // for hooks and fixed coroutines too.
    t.inFixed = true;
    s.ForEachStarted(Message::FixedUpdate, "FixedUpdate", [](MonoBehaviour& m) { m.FixedUpdate(); });
    s.RunHooks(Phase::FixedTweens);
    s.RunHooks(Phase::FixedPhysics);
    s.RunHooks(Phase::FixedMessages);
    s.coroutines->ResumeFixed();
    t.inFixed = false;
  }
  // A step taken within the tolerance can leave a tiny negative remainder.
  if (t.accumulator < 0.0) t.accumulator = 0.0;

  // P4 - P7
  s.RunHooks(Phase::InputDispatch);
  s.ForEachStarted(Message::Update, "Update", [](MonoBehaviour& m) { m.Update(); });
  s.RunHooks(Phase::AfterUpdate);
  s.coroutines->ResumeFrame(t.frameCount, t.time, t.realtimeSinceStartup);
  s.invokes->RunDue(t.time);

  // P8 - P14
  s.RunHooks(Phase::Tweens);
  s.RunHooks(Phase::Animation);
  // Comes after tweens and animation, so LateUpdate sees what they changed in this frame.
  s.ForEachStarted(Message::LateUpdate, "LateUpdate", [](MonoBehaviour& m) { m.LateUpdate(); });
  s.RunHooks(Phase::AfterLateUpdate);
  s.RunHooks(Phase::LateTweens);
  s.RunHooks(Phase::Effects);
  s.RunHooks(Phase::Rendering);
  s.RunHooks(Phase::Audio);

  // P15, P16
  s.coroutines->ResumeEndOfFrame();
  s.RunHooks(Phase::EndOfFrame);
  // Objects marked during the frame last until here. Their memory is freed only after the
  // AfterDestroy hooks.
  detail::RunDeferredDestruction();
  s.RunHooks(Phase::AfterDestroy);
  detail::FreeDestroyed();
  s.inFrame = false;
}

// ---- Time

float Time::deltaTime() {
  const TimeState& t = Clock();
  return static_cast<float>(t.inFixed ? t.currentFixedStep : t.deltaTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(Clock().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(Clock().fixedDeltaTime); }
float Time::time() { return static_cast<float>(timeAsDouble()); }
float Time::unscaledTime() { return static_cast<float>(Clock().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(Clock().fixedTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Clock().realtimeSinceStartup); }
float Time::timeSinceLevelLoad() { return static_cast<float>(Clock().timeSinceLevelLoad); }
float Time::timeScale() { return Clock().timeScale; }
float Time::maximumDeltaTime() { return static_cast<float>(Clock().maximumDeltaTime); }
int Time::frameCount() { return Clock().frameCount; }
bool Time::inFixedTimeStep() { return Clock().inFixed; }
double Time::timeAsDouble() {
  const TimeState& t = Clock();
  return t.inFixed ? t.fixedTime : t.time;
}
double Time::unscaledTimeAsDouble() { return Clock().unscaledTime; }
double Time::realtimeSinceStartupAsDouble() { return Clock().realtimeSinceStartup; }

void Time::set_timeScale(float value) {
  // NaN is tested on its own because NaN < 0 is false. Zero is allowed: it stops scaled time, and
  // with it new fixed steps.
  if (std::isnan(value) || value < 0.0f) {
    Debug::LogError(fmt::format("Time.timeScale is out of range: {} (it must be 0 or more)", value));
    return;
  }
  if (value > 100.0f) {
    Debug::LogWarning(fmt::format("Time.timeScale {} is above 100; clamped to 100", value));
    value = 100.0f;
  }
  Clock().timeScale = value;
}

void Time::set_fixedDeltaTime(float value) {
  // A step of 0 would keep the fixed loop in RunFrame from ever draining the accumulator. The
  // negated test also catches NaN.
  if (!(value > 0.0f)) {
    Debug::LogError(fmt::format("Time.fixedDeltaTime must be above 0, not {}", value));
    return;
  }
  Clock().fixedDeltaTime = static_cast<double>(value);
}

void Time::set_maximumDeltaTime(float value) {
  // A maximum of 0 would hold every frame's delta at 0, scaled and unscaled alike.
  if (!(value > 0.0f)) {
    Debug::LogError(fmt::format("Time.maximumDeltaTime must be above 0, not {}", value));
    return;
  }
  Clock().maximumDeltaTime = static_cast<double>(value);
}

}  // namespace engine
