#pragma once
// The kit owns every tween; Tween and Sequence are handles that stay safe to call after the tween ended
// (calls on an ended tween do nothing). Updates come from TweenManager::Update (the loop's hooks, or
// tests directly). Kill without completing fires no callback at all; OnKill fires only when a tween
// ends by completing (auto-kill) or by Kill(true).
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/AnimationCurve.h"
#include "engine/Color.h"
#include "engine/Mathf.h"
#include "engine/Object.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"
#include "engine/tween/Ease.h"

namespace engine {
class Engine;
class GameObject;
class TypeRegistry;
}  // namespace engine

namespace engine::tween {

enum class LoopType { Restart, Yoyo, Incremental };
enum class UpdateType { Normal, Late, Fixed };
enum class RotateMode { Fast, FastBeyond360, WorldAxisAdd, LocalAxisAdd };

class Sequence;

namespace detail {

// An engine object recorded by identity; alive while the object has not been destroyed.
struct Link {
  std::uint32_t slot = 0, generation = 0;
  bool Set() const noexcept { return slot != 0; }
  bool Alive() const noexcept { return !Set() || engine::detail::LiveObject(slot, generation) != nullptr; }
  bool Is(const Object& o) const noexcept {
    return Set() && slot == o.engineSlot() && generation == o.engineGeneration();
  }
  static Link Of(const Object& o) noexcept { return {o.engineSlot(), o.engineGeneration()}; }
  template <class T>
  static Link Of(const Ref<T>& r) noexcept {
    return r ? Link{r.slotIndex(), r.generation()} : Link{};
  }
};

struct Callback {
  std::function<void()> fn;
  Link owner;  // skipped once the owner is gone
  explicit operator bool() const noexcept { return static_cast<bool>(fn); }
};

template <class C>
Callback MakeCallback(C* owner, void (C::*method)()) {
  Callback cb;
  cb.fn = [owner, method] { (owner->*method)(); };
  if constexpr (std::derived_from<C, Object>) {
    if (owner) cb.owner = Link::Of(static_cast<const Object&>(*owner));
  }
  return cb;
}

class TweenCore {
public:
  TweenCore();
  virtual ~TweenCore() = default;
  TweenCore(const TweenCore&) = delete;
  TweenCore& operator=(const TweenCore&) = delete;

  // Settings.
  float delay = 0.0f;
  float duration = 0.0f;
  int loops = 1;  // -1 endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::Unset;
  float overshoot = kDefaultOvershoot;
  float period = 0.0f;
  std::shared_ptr<const AnimationCurve> curve;
  UpdateType updateType = UpdateType::Normal;
  bool independent = false;
  bool autoKill = true;
  bool relative = false;
  bool from = false;
  Link target, owner;
  std::variant<std::monostate, int, std::string> id;
  Callback onStart, onPlay, onUpdate, onStepComplete, onComplete, onKill;

  // State.
  std::uint64_t serial = 0;
  bool killed = false;
  bool paused = false;
  bool startedUp = false;
  bool complete = false;
  bool delayDone = false;
  float delayElapsed = 0.0f;
  float elapsed = 0.0f;  // within the loops, delay excluded
  int completedLoops = 0;
  TweenCore* parent = nullptr;  // the containing sequence

  float FullDuration() const;  // infinity for endless loops
  bool LinksAlive() const;
  virtual bool HasTarget(const Object& o) const { return target.Is(o); }
  virtual bool ChildLinksAlive() const { return true; }

  // One update of the tween's own clock (top-level tweens).
  void Advance(float dt);
  // Moves to a position within the loops, writing the value and firing the callbacks.
  void GotoElapsed(float position, bool callbacks = true);
  void KillNow(bool completeFirst);
  void CompleteNow();
  void RewindNow();
  void PlayNow();
  // Ends a completed top-level tween: auto-kill (with OnKill) or stay paused at the end.
  void FinishIfComplete();

  void Fire(Callback& cb, const char* name);
  float EaseAt(float u) const;
  float Progress(int loop, float u) const;  // the multiplier of the change at u of that loop

protected:
  virtual void Startup() {}
  virtual void WriteAt(int loop, float u) = 0;
  virtual void OnLoopBoundary(int /*endedLoop*/) {}
  virtual void ResetChildren() {}
  virtual void WriteStart() { WriteAt(0, 0.0f); }

private:
  void StartUp();
};

template <class T>
struct ValueMath {
  static T Change(T start, T end) { return end - start; }
  static T At(T start, T change, float p) { return start + change * p; }
  static T Add(T a, T b) { return a + b; }
};
template <>
struct ValueMath<int> {
  static int Change(int start, int end) { return end - start; }
  static int At(int start, int change, float p) {
    return Mathf::RoundToInt(static_cast<float>(start) + static_cast<float>(change) * p);
  }
  static int Add(int a, int b) { return a + b; }
};
// The "change" of a rotation is its end; incremental loops replay the same arc.
template <>
struct ValueMath<Quaternion> {
  static Quaternion Change(Quaternion, Quaternion end) { return end; }
  static Quaternion At(Quaternion start, Quaternion end, float p) {
    return Quaternion::SlerpUnclamped(start, end, p);
  }
  static Quaternion Add(Quaternion a, Quaternion b) { return a * b; }
};

float WrapAngle180(float degrees);

template <class T>
class Tweener final : public TweenCore {
public:
  Tweener(std::function<T()> g, std::function<void(T)> s, T endValue, float d)
      : getter(std::move(g)), setter(std::move(s)), end(endValue) {
    duration = d;
  }
  std::function<T()> getter;
  std::function<void(T)> setter;
  T end;
  T start{};
  T change{};
  bool wrapEuler = false;  // Fast rotation: each axis takes its shorter way

protected:
  void Startup() override {
    const T current = getter();
    T e = end;
    if (from) {
      start = relative ? ValueMath<T>::Add(current, end) : end;
      e = current;
    } else {
      start = current;
      if (relative) e = ValueMath<T>::Add(current, end);
    }
    change = ValueMath<T>::Change(start, e);
    if constexpr (std::is_same_v<T, Vector3>) {
      if (wrapEuler) change = Vector3(WrapAngle180(change.x), WrapAngle180(change.y), WrapAngle180(change.z));
    }
    target = e;
  }
  // start + change x 1 can be a float step off the end, so the end points are written as they are.
  void WriteAt(int loop, float u) override {
    const float p = Progress(loop, u);
    if (p == 0.0f) setter(start);
    else if (p == 1.0f) setter(target);
    else setter(ValueMath<T>::At(start, change, p));
  }

private:
  T target{};  // the end value fixed at start-up
};

// A tween without a value: the progress of the ease is handed to apply(previous, current).
class ProgressTweener final : public TweenCore {
public:
  ProgressTweener(std::function<void(float, float)> a, float d) : apply(std::move(a)) { duration = d; }
  std::function<void(float, float)> apply;
  float previous = 0.0f;

protected:
  void Startup() override { previous = 0.0f; }
  void WriteAt(int loop, float u) override {
    const float p = Progress(loop, u);
    if (apply) apply(previous, p);
    previous = p;
  }
};

std::shared_ptr<TweenCore> Register(std::shared_ptr<TweenCore> core);

}  // namespace detail

class Tween {
public:
  Tween() = default;
  explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

  Tween& SetDelay(float seconds);
  Tween& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f);
  Tween& SetEase(const AnimationCurve& curve);
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool isIndependentUpdate);
  Tween& SetUpdate(UpdateType type, bool isIndependentUpdate = false);
  Tween& SetAutoKill(bool autoKill = true);
  Tween& SetTarget(const Object& target);
  Tween& SetTarget(Ref<Object> target);
  Tween& SetLink(Ref<GameObject> owner);
  Tween& SetId(int id);
  Tween& SetId(std::string id);
  Tween& SetRelative(bool relative = true);
  Tween& From(bool relative = false);  // the end value becomes the start, the value at start-up the end

  Tween& OnStart(std::function<void()> fn) { return On(&detail::TweenCore::onStart, {std::move(fn), {}}); }
  Tween& OnPlay(std::function<void()> fn) { return On(&detail::TweenCore::onPlay, {std::move(fn), {}}); }
  Tween& OnUpdate(std::function<void()> fn) { return On(&detail::TweenCore::onUpdate, {std::move(fn), {}}); }
  Tween& OnStepComplete(std::function<void()> fn) {
    return On(&detail::TweenCore::onStepComplete, {std::move(fn), {}});
  }
  Tween& OnComplete(std::function<void()> fn) { return On(&detail::TweenCore::onComplete, {std::move(fn), {}}); }
  Tween& OnKill(std::function<void()> fn) { return On(&detail::TweenCore::onKill, {std::move(fn), {}}); }
  template <class C>
  Tween& OnStart(C* owner, void (C::*m)()) { return On(&detail::TweenCore::onStart, detail::MakeCallback(owner, m)); }
  template <class C>
  Tween& OnUpdate(C* owner, void (C::*m)()) { return On(&detail::TweenCore::onUpdate, detail::MakeCallback(owner, m)); }
  template <class C>
  Tween& OnStepComplete(C* owner, void (C::*m)()) {
    return On(&detail::TweenCore::onStepComplete, detail::MakeCallback(owner, m));
  }
  template <class C>
  Tween& OnComplete(C* owner, void (C::*m)()) {
    return On(&detail::TweenCore::onComplete, detail::MakeCallback(owner, m));
  }
  template <class C>
  Tween& OnKill(C* owner, void (C::*m)()) { return On(&detail::TweenCore::onKill, detail::MakeCallback(owner, m)); }

  void Kill(bool complete = false);
  void Complete();
  void Pause();
  void Play();
  void Restart();
  void Rewind();
  void Goto(float position, bool andPlay = false);

  bool IsActive() const;
  bool IsPlaying() const;
  bool IsComplete() const;
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const;

  explicit operator bool() const noexcept { return core_ != nullptr; }
  const std::shared_ptr<detail::TweenCore>& core() const noexcept { return core_; }

protected:
  Tween& On(detail::Callback detail::TweenCore::*slot, detail::Callback cb);
  std::shared_ptr<detail::TweenCore> core_;
};

class Sequence : public Tween {
public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
  Sequence& Append(const Tween& t);
  Sequence& Join(const Tween& t);
  Sequence& Insert(float atTime, const Tween& t);
  Sequence& Prepend(const Tween& t);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atTime, std::function<void()> fn);
  template <class C>
  Sequence& AppendCallback(C* owner, void (C::*m)()) { return AddCallback(-1.0f, detail::MakeCallback(owner, m)); }
  template <class C>
  Sequence& InsertCallback(float atTime, C* owner, void (C::*m)()) {
    return AddCallback(atTime, detail::MakeCallback(owner, m));
  }

private:
  Sequence& AddCallback(float atTime, detail::Callback cb);  // atTime < 0: at the end
};

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, Vector2> ||
                     std::same_as<T, Vector3> || std::same_as<T, Vector4> || std::same_as<T, Quaternion> ||
                     std::same_as<T, Color>;

class DOTween {
public:
  template <TweenValue T>
  static Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter,
                  T endValue, float duration) {
    return Tween(detail::Register(
        std::make_shared<detail::Tweener<T>>(std::move(getter), std::move(setter), endValue, duration)));
  }
  // Killed silently with its owner.
  template <TweenValue T>
  static Tween To(Ref<Object> owner, std::type_identity_t<std::function<T()>> getter,
                  std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
    Tween t = To<T>(std::move(getter), std::move(setter), endValue, duration);
    t.core()->owner = detail::Link::Of(owner);
    return t;
  }
  static tween::Sequence Sequence();

  static int Kill(const Object& target, bool complete = false);
  static int Kill(int id, bool complete = false);
  static int Kill(std::string_view id, bool complete = false);
  static int KillAll(bool complete = false);
  static int Complete(const Object& target);
  static bool IsTweening(const Object& target);
  static int TotalPlayingTweens();

  static Ease defaultEaseType;
  static bool defaultAutoKill;
  static float timeScale;
};

class DOVirtual {
public:
  static Tween DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
  template <class C>
  static Tween DelayedCall(float delay, C* owner, void (C::*method)(), bool ignoreTimeScale = true) {
    Tween t = DelayedCall(delay, std::function<void()>{}, ignoreTimeScale);
    t.core()->onComplete = detail::MakeCallback(owner, method);
    return t;
  }
  static Tween Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate);
};

int DOKill(const Object& target, bool complete = false);

class TweenManager {
public:
  // One update of every tween of that type, in creation order. Fixed passes the fixed step for both.
  static void Update(UpdateType type, float scaledDt, float unscaledDt);
  // Kills silently the tweens whose target or owner has been destroyed (also done before each update).
  static void KillDead();
  static int KillAllFor(const Object& object);  // target or owner is the object; no callbacks
  static void Reset();                          // drops every tween without callbacks; defaults restored
  static int ActiveCount();
};

// Registers the kit's enums (Ease, LoopType, UpdateType, RotateMode) by name.
void RegisterTypes(TypeRegistry& registry);
// Hooks the kit into the loop (P3b Fixed, P8 Normal, P11 Late, P16 dead targets), reads the project's
// tween defaults and resets the kit with the engine. A second call for the same engine does nothing.
void Install(Engine& engine);

}  // namespace engine::tween
