/*
 * Keeps the one registry of tweens and drives it from the engine loop. Factories add cores through
 * Register, phase hooks call TweenManager::Update, and the kill and complete calls walk the same
 * list with a predicate. Ending a tween only flags it; Compact erases flagged entries once no pass
 * is running, because callbacks may re-enter any of these functions. Install must run for the
 * hooks to exist and for the project's defaults to replace the built-in ones.
 */
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "SequenceCore.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ProjectSettings.h"
#include "engine/Reflection.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

// Reset repeats these three values, so change them in both places.
Ease DOTween::defaultEaseType = Ease::OutQuad;
bool DOTween::defaultAutoKill = true;
float DOTween::timeScale = 1.0f;

namespace {

struct Registry {
  std::vector<std::shared_ptr<detail::TweenCore>> tweens;  // creation order
  // Depth of nested passes, not a flag: a callback in one pass may start another.
  int updating = 0;
  Engine* installedFor = nullptr;
  std::weak_ptr<int> installToken;  // expires when the installed engine's hooks are destroyed
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

// A tween with a parent is driven by its sequence, so it counts as not live here and leaves the
// registry at the next Compact.
bool IsLive(const detail::TweenCore& t) { return !t.killed && !t.parent; }

void Compact() {
  Registry& r = TheRegistry();
  // Erasing during a pass would shift the entries under the index of the loop still running.
  if (r.updating > 0) return;
  std::erase_if(r.tweens, [](const std::shared_ptr<detail::TweenCore>& t) { return !IsLive(*t); });
}

// Runs fn over the live top-level tweens that exist now; ones created meanwhile are left alone.
template <class Fn>
int ForEachLive(Fn&& fn) {
  Registry& r = TheRegistry();
  ++r.updating;
  int count = 0;
  const std::size_t n = r.tweens.size();
  for (std::size_t i = 0; i < n && i < r.tweens.size(); ++i) {  // a callback may reset the kit
    // A copy of the pointer, since fn may create tweens and reallocate the vector, or drop this
    // one from it.
    std::shared_ptr<detail::TweenCore> t = r.tweens[i];
    if (IsLive(*t) && fn(*t)) ++count;
  }
  --r.updating;
  Compact();
  return count;
}

template <class Pred>
int KillWhere(Pred&& pred, bool complete) {
  return ForEachLive([&](detail::TweenCore& t) {
    if (!pred(t)) return false;
    t.KillNow(complete);
    return true;
  });
}

// An exception ends this tween's step only; the rest of the pass goes on, and the tween is not
// killed here.
void UpdateOne(detail::TweenCore& t, float dt) {
  try {
    t.Advance(dt);
  } catch (const std::exception& e) {
    Debug::LogException(e, "Tween update");
  } catch (...) {
    Debug::LogError("Tween update: unknown exception");
  }
}

Ease DefaultEaseFromSettings() {
  const std::string& name = ProjectSettings::Current().tweens.defaultEase;
  std::optional<Ease> e = EaseFromName(name);
  if (!e || *e == Ease::Unset) {
    Debug::LogError("project settings: tweens.defaultEase \"" + name + "\" is not an ease name; using OutQuad");
    return Ease::OutQuad;
  }
  return *e;
}

}  // namespace

namespace detail {
std::shared_ptr<TweenCore> Register(std::shared_ptr<TweenCore> core) {
  // The registry shares ownership, so a tween runs on even when the caller discards its handle.
  TheRegistry().tweens.push_back(core);
  return core;
}
}  // namespace detail

// ---- manager

void TweenManager::Update(UpdateType type, float scaledDt, float unscaledDt) {
  Registry& r = TheRegistry();
  ++r.updating;
  // Tweens created by callbacks during this pass get their first update in a later one.
  const std::size_t n = r.tweens.size();
  for (std::size_t i = 0; i < n && i < r.tweens.size(); ++i) {
    detail::TweenCore* t = r.tweens[i].get();
    if (!IsLive(*t) || t->updateType != type) continue;
    if (!t->LinksAlive()) {
      // Setting the flag directly, instead of calling KillNow, is what keeps every callback from
      // firing.
      t->killed = true;
      continue;
    }
    const std::shared_ptr<detail::TweenCore> hold = r.tweens[i];  // a callback may reset the kit meanwhile
    // The kit's own timeScale applies to independent tweens as well: with scaledDt 0.01,
    // unscaledDt 0.02 and timeScale 2, an independent tween advances 0.04 and another 0.02.
    UpdateOne(*t, (t->independent ? unscaledDt : scaledDt) * DOTween::timeScale);
  }
  --r.updating;
  Compact();
}

void TweenManager::KillDead() {
  ForEachLive([](detail::TweenCore& t) {
    if (t.LinksAlive()) return false;
    t.killed = true;
    return true;
  });
}

int TweenManager::KillAllFor(const Object& object) {
  // Wider than DOTween::Kill, which matches the target but not the owner.
  return KillWhere([&](const detail::TweenCore& t) { return t.HasTarget(object) || t.owner.Is(object); }, false);
}

void TweenManager::Reset() {
  Registry& r = TheRegistry();
  std::vector<std::shared_ptr<detail::TweenCore>> dropped;
  // The list is emptied first, and the old tweens are destroyed only on return, so destructors of
  // captured state meet an empty registry. A pass in progress stops at its size check, and
  // updating is left alone because that pass still decrements it.
  dropped.swap(r.tweens);
  // Handles held elsewhere keep their cores alive, so the flag tells them the tween has ended.
  for (auto& t : dropped) t->killed = true;
  DOTween::defaultEaseType = Ease::OutQuad;
  DOTween::defaultAutoKill = true;
  DOTween::timeScale = 1.0f;
}

// Paused tweens count, and so do completed ones kept by autoKill = false.
int TweenManager::ActiveCount() {
  int n = 0;
  for (const auto& t : TheRegistry().tweens)
    if (IsLive(*t)) ++n;
  return n;
}

// ---- DOTween, DOVirtual

tween::Sequence DOTween::Sequence() {
  return tween::Sequence(detail::Register(std::make_shared<detail::SequenceCore>()));
}

int DOTween::Kill(const Object& target, bool complete) {
  return KillWhere([&](const detail::TweenCore& t) { return t.HasTarget(target); }, complete);
}

int DOTween::Kill(int id, bool complete) {
  return KillWhere(
      [&](const detail::TweenCore& t) {
        // Null when the id is unset or a string, so the number 5 does not match the id "5".
        const int* v = std::get_if<int>(&t.id);
        return v && *v == id;
      },
      complete);
}

int DOTween::Kill(std::string_view id, bool complete) {
  return KillWhere(
      [&](const detail::TweenCore& t) {
        const std::string* v = std::get_if<std::string>(&t.id);
        return v && *v == id;
      },
      complete);
}

int DOTween::KillAll(bool complete) {
  return KillWhere([](const detail::TweenCore&) { return true; }, complete);
}

int DOTween::Complete(const Object& target) {
  return ForEachLive([&](detail::TweenCore& t) {
    // A completed tween can stay registered when auto-kill is off; it is neither completed again
    // nor counted.
    if (!t.HasTarget(target) || t.complete) return false;
    t.CompleteNow();
    return true;
  });
}

// Paused tweens count here, unlike in TotalPlayingTweens.
bool DOTween::IsTweening(const Object& target) {
  for (const auto& t : TheRegistry().tweens)
    if (IsLive(*t) && !t->complete && t->HasTarget(target)) return true;
  return false;
}

// A tween still waiting out its delay counts as playing.
int DOTween::TotalPlayingTweens() {
  int n = 0;
  for (const auto& t : TheRegistry().tweens)
    if (IsLive(*t) && !t->paused && !t->complete) ++n;
  return n;
}

int DOKill(const Object& target, bool complete) { return DOTween::Kill(target, complete); }

Tween DOVirtual::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  // The wait is the tween's duration, not its delay setting; with no apply function it writes
  // nothing, and the callback runs as onComplete.
  auto core = std::make_shared<detail::ProgressTweener>(nullptr, delay);
  core->ease = Ease::Linear;
  core->independent = ignoreTimeScale;
  core->onComplete.fn = std::move(callback);
  return Tween(detail::Register(std::move(core)));
}

Tween DOVirtual::Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate) {
  // The constant getter supplies the start value at start-up, and the setter is the callback
  // itself. From 2 to 10, an eased progress of 0.5 passes 2 + 8 * 0.5 = 6.
  return DOTween::To<float>([from] { return from; }, std::move(onVirtualUpdate), to, duration);
}

// ---- loop wiring

void RegisterTypes(TypeRegistry& registry) {
  // A second list beside the name table in Ease.cpp, which EaseFromName reads; a new ease needs an
  // entry in both.
  registry.RegisterEnum<Ease>(
      "Ease", {{"Unset", Ease::Unset},           {"Linear", Ease::Linear},         {"InSine", Ease::InSine},
               {"OutSine", Ease::OutSine},       {"InOutSine", Ease::InOutSine},   {"InQuad", Ease::InQuad},
               {"OutQuad", Ease::OutQuad},       {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic},
               {"OutCubic", Ease::OutCubic},     {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
               {"OutQuart", Ease::OutQuart},     {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},
               {"OutQuint", Ease::OutQuint},     {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
               {"OutExpo", Ease::OutExpo},       {"InOutExpo", Ease::InOutExpo},   {"InCirc", Ease::InCirc},
               {"OutCirc", Ease::OutCirc},       {"InOutCirc", Ease::InOutCirc},   {"InElastic", Ease::InElastic},
               {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic}, {"InBack", Ease::InBack},
               {"OutBack", Ease::OutBack},       {"InOutBack", Ease::InOutBack},   {"InBounce", Ease::InBounce},
               {"OutBounce", Ease::OutBounce},   {"InOutBounce", Ease::InOutBounce}});
  registry.RegisterEnum<LoopType>(
      "LoopType", {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
  registry.RegisterEnum<UpdateType>(
      "UpdateType", {{"Normal", UpdateType::Normal}, {"Late", UpdateType::Late}, {"Fixed", UpdateType::Fixed}});
  registry.RegisterEnum<RotateMode>("RotateMode", {{"Fast", RotateMode::Fast},
                                                   {"FastBeyond360", RotateMode::FastBeyond360},
                                                   {"WorldAxisAdd", RotateMode::WorldAxisAdd},
                                                   {"LocalAxisAdd", RotateMode::LocalAxisAdd}});
}

void Install(Engine& engine) {
  Registry& r = TheRegistry();
  // The address alone is not enough, as a new engine may be built where a destroyed one stood; the
  // expired token tells them apart.
  if (r.installedFor == &engine && !r.installToken.expired()) return;
  auto token = std::make_shared<int>(0);
  r.installedFor = &engine;
  r.installToken = token;
  // Must come before the two assignments below, since it restores the built-in defaults.
  TweenManager::Reset();
  DOTween::defaultEaseType = DefaultEaseFromSettings();
  DOTween::defaultAutoKill = ProjectSettings::Current().tweens.defaultAutoKill;
  engine.AddPhaseHook(Phase::FixedTweens, [] {
    const float step = Time::fixedDeltaTime();
    TweenManager::Update(UpdateType::Fixed, step, step);
  });
  // The capture looks unused but owns the token. Without it the token would expire when Install
  // returns, and a second call would add every hook again.
  engine.AddPhaseHook(Phase::Tweens, [token] {
    TweenManager::Update(UpdateType::Normal, Time::deltaTime(), Time::unscaledDeltaTime());
  });
  engine.AddPhaseHook(Phase::LateTweens, [] {
    TweenManager::Update(UpdateType::Late, Time::deltaTime(), Time::unscaledDeltaTime());
  });
  // Drops tweens of objects destroyed this frame without waiting for the next update of their
  // type.
  engine.AddPhaseHook(Phase::AfterDestroy, [] { TweenManager::KillDead(); });
  // Runs on the engine's static reset: all tweens are dropped and the project's defaults are
  // applied again over the built-in ones, while the phase hooks stay as they are.
  engine.AddStaticReset([] {
    const Ease ease = DefaultEaseFromSettings();
    const bool autoKill = ProjectSettings::Current().tweens.defaultAutoKill;
    TweenManager::Reset();
    DOTween::defaultEaseType = ease;
    DOTween::defaultAutoKill = autoKill;
  });
}

}  // namespace engine::tween
