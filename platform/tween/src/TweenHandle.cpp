/*
 * Implements the handles that callers hold: Tween and Sequence methods act on a shared core and do
 * nothing when it is empty. Setters go through Settable and return the handle, so calls can be
 * chained. Playback methods combine the core's own steps, where order matters because rewinding
 * pauses and jumping may complete or kill. Sequence methods turn append, join or insert into a
 * start time and leave checking and placing to SequenceCore.
 */
#include "SequenceCore.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/tween/Tween.h"

namespace engine::tween {

namespace {
// Settings apply until the first update; a child's own timing belongs to its sequence.
detail::TweenCore* Settable(const std::shared_ptr<detail::TweenCore>& core) {
  // Turns down only an empty or killed core. Setters that must come before the start test
  // startedUp themselves.
  return (core && !core->killed) ? core.get() : nullptr;
}
}  // namespace

// Inside a sequence the start time alone places a tween; SequenceCore::Add likewise refuses a
// child that already has a delay.
Tween& Tween::SetDelay(float seconds) {
  if (auto* c = Settable(core_)) {
    if (c->parent) Debug::LogError("Tween.SetDelay: refused on a tween inside a sequence");
    else c->delay = seconds;
  }
  return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  if (auto* c = Settable(core_)) {
    c->ease = ease;
    c->overshoot = overshootOrAmplitude;
    c->period = period;
    // EaseAt prefers a curve, so an old one would hide the ease just set.
    c->curve.reset();
  }
  return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
  // The tween keeps its own copy, so the caller's curve need not outlive this call.
  if (auto* c = Settable(core_)) c->curve = std::make_shared<const AnimationCurve>(curve);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* c = Settable(core_)) {
    // The loop count feeds FullDuration and the loop bookkeeping, so it is fixed once the tween
    // has started.
    if (c->startedUp) return *this;
    // Any negative count becomes -1 for endless, and 0 becomes 1, so -5 gives -1 and 3 stays 3.
    c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    c->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(bool isIndependentUpdate) {
  if (auto* c = Settable(core_)) c->independent = isIndependentUpdate;
  return *this;
}

Tween& Tween::SetUpdate(UpdateType type, bool isIndependentUpdate) {
  if (auto* c = Settable(core_)) {
    c->updateType = type;
    c->independent = isIndependentUpdate;
  }
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (auto* c = Settable(core_)) c->autoKill = autoKill;
  return *this;
}

// Changes what HasTarget and LinksAlive look at. The object the tween writes to stays the same.
Tween& Tween::SetTarget(const Object& target) {
  if (auto* c = Settable(core_)) c->target = detail::Link::Of(target);
  return *this;
}

Tween& Tween::SetTarget(Ref<Object> target) {
  if (auto* c = Settable(core_)) c->target = detail::Link::Of(target);
  return *this;
}

// LinksAlive also needs this owner alive, so the tween depends on it as well as on its target.
Tween& Tween::SetLink(Ref<GameObject> owner) {
  if (auto* c = Settable(core_)) c->owner = detail::Link::Of(owner);
  return *this;
}

Tween& Tween::SetId(int id) {
  if (auto* c = Settable(core_)) c->id = id;
  return *this;
}

Tween& Tween::SetId(std::string id) {
  // Number and text ids share one field, so the later SetId replaces the earlier one of either
  // kind.
  if (auto* c = Settable(core_)) c->id = std::move(id);
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (auto* c = Settable(core_); c && !c->startedUp) c->relative = relative;
  return *this;
}

// Also overwrites relative, so an earlier SetRelative does not survive this call.
Tween& Tween::From(bool relative) {
  if (auto* c = Settable(core_); c && !c->startedUp) {
    c->from = true;
    c->relative = relative;
  }
  return *this;
}

// The member pointer names which callback to set. Each slot holds one callback, so setting it
// again replaces the old one.
Tween& Tween::On(detail::Callback detail::TweenCore::*slot, detail::Callback cb) {
  if (auto* c = Settable(core_)) c->*slot = std::move(cb);
  return *this;
}

void Tween::Kill(bool complete) {
  if (core_) core_->KillNow(complete);
}
void Tween::Complete() {
  if (core_) core_->CompleteNow();
}
void Tween::Pause() {
  if (core_ && !core_->killed) core_->paused = true;
}
void Tween::Play() {
  if (core_) core_->PlayNow();
}
void Tween::Restart() {
  if (!core_ || core_->killed) return;
  core_->RewindNow();
  // Must follow RewindNow, which leaves the tween paused.
  core_->paused = false;
}
void Tween::Rewind() {
  if (core_) core_->RewindNow();
}

void Tween::Goto(float position, bool andPlay) {
  if (!core_ || core_->killed) return;
  detail::TweenCore& c = *core_;
  // A jump counts as past the delay, so playing on from here does not wait again.
  c.delayDone = true;
  // Going back from the end clears the loop count so GotoElapsed replays the boundaries from loop
  // 0. With 3 loops of 2 seconds, Goto(3) runs boundary 0 and lands in loop 1 at u 0.5; with the
  // old count of 3 no boundary would run.
  if (c.complete && position < c.FullDuration()) {
    c.complete = false;
    c.completedLoops = 0;
    c.elapsed = 0.0f;
  }
  c.GotoElapsed(position);
  c.paused = !andPlay;
  // Comes last so that a tween which completed in the jump ends up killed or paused even when
  // andPlay is true.
  c.FinishIfComplete();
}

bool Tween::IsActive() const { return core_ && !core_->killed; }
// A tween still waiting out its delay counts as playing.
bool Tween::IsPlaying() const { return IsActive() && !core_->paused && !core_->complete; }
bool Tween::IsComplete() const { return core_ && core_->complete; }

float Tween::Duration(bool includeLoops) const {
  if (!core_) return 0.0f;
  return includeLoops ? core_->FullDuration() : core_->duration;
}

float Tween::Elapsed(bool includeLoops) const {
  if (!core_) return 0.0f;
  if (includeLoops || core_->duration <= 0.0f) return core_->elapsed;
  // Time within the current loop: with duration 2, elapsed 5 and 2 loops completed, this is 1.
  return core_->elapsed - static_cast<float>(core_->completedLoops) * core_->duration;
}

int Tween::CompletedLoops() const { return core_ ? core_->completedLoops : 0; }

// ---- Sequence

namespace {
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
  // The cast is unchecked and relies on a Sequence handle holding a SequenceCore.
  return core && !core->killed ? static_cast<detail::SequenceCore*>(core.get()) : nullptr;
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
  // The current duration is the end of the timeline, so intervals added before this call are kept
  // as gaps.
  if (auto* s = AsSequence(core_)) s->Add(s->duration, t.core(), "Append");
  return *this;
}
Sequence& Sequence::Join(const Tween& t) {
  // Starts together with the last tween added, not at the end of the timeline.
  if (auto* s = AsSequence(core_)) s->Add(s->lastStart, t.core(), "Join");
  return *this;
}
Sequence& Sequence::Insert(float atTime, const Tween& t) {
  if (auto* s = AsSequence(core_)) s->Add(atTime < 0.0f ? 0.0f : atTime, t.core(), "Insert");
  return *this;
}
Sequence& Sequence::Prepend(const Tween& t) {
  // Add compares this name to decide whether to shift the existing items, so the text is more than
  // a log label.
  if (auto* s = AsSequence(core_)) s->Add(0.0f, t.core(), "Prepend");
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // No item is stored; the longer duration alone makes the gap. After 2 seconds of tweens and an
  // interval of 1, the next Append starts at 3.
  if (auto* s = AsSequence(core_); s && !s->startedUp && seconds > 0.0f) s->duration += seconds;
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (auto* s = AsSequence(core_); s && !s->startedUp && seconds > 0.0f) s->ShiftAll(seconds);
  return *this;
}
// The negative time tells AddCallback to use the end of the timeline. InsertCallback raises
// negative times to 0, so it cannot trigger this by accident.
Sequence& Sequence::AppendCallback(std::function<void()> fn) { return AddCallback(-1.0f, {std::move(fn), {}}); }
Sequence& Sequence::InsertCallback(float atTime, std::function<void()> fn) {
  return AddCallback(atTime < 0.0f ? 0.0f : atTime, {std::move(fn), {}});
}
Sequence& Sequence::AddCallback(float atTime, detail::Callback cb) {
  if (auto* s = AsSequence(core_)) s->AddCallback(atTime < 0.0f ? s->duration : atTime, std::move(cb));
  return *this;
}

}  // namespace engine::tween
