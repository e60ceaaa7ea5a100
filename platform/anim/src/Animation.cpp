/*
 * Plays clips by name on one object. A lazily built list of states holds the time, weight and
 * enabled flag of each clip, and the play, stop and rewind calls work by editing that list. The
 * frame update advances the enabled states, gathers the events they crossed and writes the blended
 * pose through cached bindings; after that it switches off finished states and dispatches the
 * events. Adding a clip marks the bindings stale, so the next pose write binds again.
 */
#include "engine/Animation.h"

#include <fmt/format.h>

#include "AnimModule.h"
#include "AnimSampling.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

float AnimationState::length() const { return clip ? clip->length() : 0.0f; }
// A missing or empty clip gives 0 instead of a division by zero. Time is not wrapped: 3 s into a 2
// s clip gives 1.5.
float AnimationState::normalizedTime() const {
  const float l = length();
  return l > 0.0f ? time / l : 0.0f;
}
void AnimationState::set_normalizedTime(float t) { time = t * length(); }

// The pointer leads into states_, so adding a clip can invalidate it.
AnimationState* Animation::FindState(std::string_view name) {
  EnsureStates();
  for (AnimationState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

// Runs once, so later edits to clip or clips do not reach the list; AddClip does. The default clip
// goes in first, and of two clips with one name the first stays.
void Animation::EnsureStates() {
  if (statesBuilt_) return;
  statesBuilt_ = true;
  auto add = [this](const Ref<AnimationClip>& c) {
    if (!c) return;
    for (const AnimationState& s : states_)
      if (s.name == c->name()) return;
    AnimationState s;
    s.name = c->name();
    s.clip = c;
    states_.push_back(std::move(s));
  };
  add(clip);
  for (const Ref<AnimationClip>& c : clips) add(c);
}

void Animation::AddClip(Ref<AnimationClip> c, std::string name) {
  EnsureStates();
  if (!c) {
    Debug::LogError("Animation.AddClip: the clip is null", ownerUnchecked() ? ownerUnchecked()->path() : "");
    return;
  }
  if (AnimationState* s = FindState(name)) {
    // Time, weight and enabled flag survive, so a playing state carries on with the new clip.
    s->clip = c;
  } else {
    AnimationState st;
    st.name = std::move(name);
    st.clip = c;
    states_.push_back(std::move(st));
  }
  bindingsDirty_ = true;
}

int Animation::GetClipCount() const {
  const_cast<Animation*>(this)->EnsureStates();
  return static_cast<int>(states_.size());
}

AnimationState& Animation::operator[](std::string_view name) {
  if (AnimationState* s = FindState(name)) return *s;
  throw ArgumentError(fmt::format("Animation on '{}' has no clip named '{}'",
                                  ownerUnchecked() ? ownerUnchecked()->path() : "", name));
}

bool Animation::Play() {
  EnsureStates();
  if (!clip) return false;
  return Play(clip->name());
}

// Playing one state stops and rewinds the others. A target that is already enabled keeps its time,
// so calling this every frame does not restart it.
bool Animation::Play(std::string_view name) {
  AnimationState* target = FindState(name);
  if (!target) {
    Debug::LogWarning(fmt::format("Animation.Play: no clip named '{}'", name), ownerUnchecked() ? ownerUnchecked()->path() : "");
    return false;
  }
  for (AnimationState& s : states_)
    if (&s != target && s.enabled) {
      s.enabled = false;
      s.time = 0.0f;
    }
  if (!target->enabled) {
    target->enabled = true;
    target->time = 0.0f;
    target->fresh = true;
  }
  target->weight = 1.0f;
  return true;
}

void Animation::CrossFade(std::string_view name, float) { Play(name); }

void Animation::Stop() {
  EnsureStates();
  for (AnimationState& s : states_) {
    s.enabled = false;
    s.time = 0.0f;
  }
}

void Animation::Stop(std::string_view name) {
  if (AnimationState* s = FindState(name)) {
    s->enabled = false;
    s->time = 0.0f;
  }
}

void Animation::Rewind() {
  EnsureStates();
  for (AnimationState& s : states_) {
    s.time = 0.0f;
    s.fresh = true;
  }
}

void Animation::Rewind(std::string_view name) {
  if (AnimationState* s = FindState(name)) {
    s->time = 0.0f;
    s->fresh = true;
  }
}

bool Animation::isPlaying() const {
  for (const AnimationState& s : states_)
    if (s.enabled) return true;
  return false;
}

bool Animation::IsPlaying(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name == name) return s.enabled;
  return false;
}

// The state's own mode wins, then the component's, then the clip's.
WrapMode Animation::ModeOf(const AnimationState& s) const {
  if (s.wrapMode != WrapMode::Default) return s.wrapMode;
  if (wrapMode != WrapMode::Default) return wrapMode;
  return s.clip ? s.clip->wrapMode() : WrapMode::Once;
}

void Animation::Sample() { WritePose(false); }

// Without onlyEnabled, disabled states of positive weight are posed too. Binding must come first,
// because the accumulator and pose are sized by the target count.
void Animation::WritePose(bool onlyEnabled) {
  EnsureStates();
  if (bindingsDirty_ || !bindings_) {
    if (!bindings_) bindings_ = std::make_unique<detail::AnimBindings>();
    std::vector<Ref<AnimationClip>> all;
    for (const AnimationState& s : states_) all.push_back(s.clip);
    bindings_->Bind(transform(), all);
    bindingsDirty_ = false;
    accumulator_ = std::make_unique<detail::PoseAccumulator>();
    pose_ = std::make_unique<detail::Pose>();
  }
  accumulator_->Reset(bindings_->targetCount());
  pose_->Reset(bindings_->targetCount());
  for (const AnimationState& s : states_) {
    if (!s.clip || (onlyEnabled && !s.enabled) || (!onlyEnabled && !s.enabled && s.weight <= 0.0f)) continue;
    const WrapMode mode = ModeOf(s);
    accumulator_->AddClip(*bindings_, *s.clip, detail::ClipLocalTime(*s.clip, s.time, mode), s.weight);
  }
  pose_->Blend(*accumulator_, 1.0f);
  pose_->Write(*bindings_);
}

void Animation::EngineUpdate(float scaledDt) {
  EnsureStates();
  if (!isPlaying()) return;
  pendingEvents_.clear();
  bool anyEnded = false;
  for (std::size_t i = 0; i < states_.size(); ++i) {
    AnimationState& s = states_[i];
    if (!s.enabled || !s.clip) continue;
    const WrapMode mode = ModeOf(s);
    const float from = s.time;
    s.time += scaledDt * s.speed;
    detail::ForEachEventCrossed(*s.clip, mode, from, s.time, s.fresh,
                                [&](std::size_t e) { pendingEvents_.push_back({s.clip, e}); });
    s.fresh = false;
    // A mode still at Default counts as once. With a 2 s clip, 1.9 s plus a 0.2 s step is cut back
    // to 2.0 s.
    const bool once = mode != WrapMode::Loop && mode != WrapMode::PingPong && mode != WrapMode::ClampForever;
    if (once && s.time >= s.clip->length()) {
      s.time = s.clip->length();
      s.ended = true;
      anyEnded = true;
    }
  }
  // Finished states are still enabled here, so their last frame gets written before they are
  // rewound.
  WritePose(true);
  if (anyEnded)
    for (AnimationState& s : states_)
      if (s.ended) {
        s.ended = false;
        s.enabled = false;
        s.time = 0.0f;
      }
  if (pendingEvents_.empty()) return;
  std::vector<detail::PendingEvent> due;
  // Receivers may call back into this component, so the loop walks a local list.
  due.swap(pendingEvents_);
  Ref<GameObject> go = gameObject();
  for (const detail::PendingEvent& e : due) {
    if (!go || !go->activeInHierarchy() || isMarkedForDestroy()) break;
    if (const AnimationClip* c = e.clip.get(); c && e.index < c->events().size())
      detail::DispatchAnimationEvent(*go, c->events()[e.index]);
  }
  due.clear();
  // Hands the emptied buffer back so that its capacity is reused.
  if (!isDestroyed()) pendingEvents_.swap(due);
}

void Animation::OnEngineEnable() {
  detail::AnimModule::Add(this);
  if (playAutomatically && clip) Play();
}

void Animation::OnEngineDisable() {
  detail::AnimModule::Remove(this);
  Stop();
}

void Animation::OnEngineDestroy() { detail::AnimModule::Remove(this); }

Animation::Animation() = default;
// Unregisters here as well, so the module is not left with a dangling pointer.
Animation::~Animation() { detail::AnimModule::Remove(this); }

}  // namespace engine
