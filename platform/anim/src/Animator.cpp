/*
 * Runs the layered state machine of an animator controller. Public calls first go through
 * Runtime(), which resets the working state when the controller has changed; parameter setters
 * then write values, and play requests are parked on a layer. The frame update applies those
 * requests, advances each layer and its transition, blends the layers into one pose, writes it and
 * then dispatches the events it crossed. The parameter and layer lists here run parallel to the
 * controller's, so one index serves both; the controller itself is only read.
 */
#include "engine/Animator.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "AnimModule.h"
#include "AnimSampling.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace engine {

namespace detail {

// Progress of one layer. Times count state lengths, so 2.25 means a quarter into the third pass.
struct LayerRuntime {
  // Index into the states of the matching controller layer.
  int state = 0;
  float time = 0.0f, prevTime = 0.0f;  // normalized, unwrapped
  bool fresh = true;                   // the next step includes the start in its event range
  // Target of the running transition, or -1 when there is none; the other next fields matter only
  // while this is 0 or more.
  int next = -1;
  float nextTime = 0.0f, nextPrevTime = 0.0f;
  bool nextFresh = true;
  float elapsed = 0.0f, duration = 0.0f;  // seconds of the running transition
  float weight = 1.0f;
  int pending = -1;  // Play or CrossFade requested since the last update
  // A fade of 0 switches at once, starting at pendingTime.
  float pendingTime = 0.0f, pendingFade = 0.0f;
};

// One slot for any parameter type. The controller's declared type decides which member counts;
// bools and triggers share b.
struct ParamValue {
  float f = 0.0f;
  int i = 0;
  bool b = false;
};

struct AnimatorRuntime {
  Ref<RuntimeAnimatorController> bound;
  // Tells a runtime that was never bound from one bound to an empty controller reference.
  bool hasBound = false;
  std::vector<ParamValue> params;
  std::vector<LayerRuntime> layers;
  AnimBindings bindings;
  PoseAccumulator accumulator;
  Pose pose;
  std::vector<PendingEvent> events;
  // Lets the first enabling keep parameters and requests that were set before it.
  bool everEnabled = false;
};

}  // namespace detail

namespace {

using detail::AnimatorRuntime;
using detail::LayerRuntime;

// Builds the byte table of the reflected CRC-32 at compile time, eight shift steps for each entry.
// Entry 128 shifts down to 1 in seven steps, and the eighth turns it into the polynomial itself.
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

// Declared ahead with the default argument, which the definition below may not repeat.
float StateLength(const AnimatorState& s, const AnimatorRuntime& rt, float* childWeights = nullptr);

// One-dimensional blend weights: the two children around the parameter share the weight linearly.
void BlendWeights(const AnimatorState& s, float value, float* out) {
  const std::size_t n = s.blendChildren.size();
  for (std::size_t i = 0; i < n; ++i) out[i] = 0.0f;
  if (n == 0) return;
  // At or below the first threshold the first child takes all the weight. The negated comparison
  // sends NaN here too.
  if (!(value > s.blendChildren.front().threshold)) return void(out[0] = 1.0f);
  if (!(value < s.blendChildren.back().threshold)) return void(out[n - 1] = 1.0f);
  // Thresholds are expected in ascending order. With 0, 2 and 6 and a value of 3, the pair 2 and 6
  // matches, t is 0.25 and the weights become 0, 0.75 and 0.25.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const float a = s.blendChildren[i].threshold, b = s.blendChildren[i + 1].threshold;
    if (value >= a && value <= b) {
      // Two equal thresholds would divide by zero, so the left child gets the full weight.
      const float t = b > a ? (value - a) / (b - a) : 0.0f;
      out[i] = 1.0f - t;
      out[i + 1] = t;
      return;
    }
  }
}

constexpr std::size_t kMaxBlendChildren = 32;

std::size_t Children(const AnimatorState& s) { return std::min(s.blendChildren.size(), kMaxBlendChildren); }

// A blend's length is the weighted mean of its children: 1 s at 0.75 and 3 s at 0.25 give 1.5 s.
// It therefore moves with the blend parameter from frame to frame. The result is positive in every
// branch, because StepLayer divides by it.
float StateLength(const AnimatorState& s, const AnimatorRuntime& rt, float* childWeights) {
  if (s.blendParameter >= 0 && !s.blendChildren.empty()) {
    float w[kMaxBlendChildren];
    float* weights = childWeights ? childWeights : w;
    BlendWeights(s, rt.params[static_cast<std::size_t>(s.blendParameter)].f, weights);
    float length = 0.0f;
    for (std::size_t i = 0; i < Children(s); ++i)
      if (const AnimationClip* c = s.blendChildren[i].clip.get()) length += weights[i] * c->length();
    return length > 0.0f ? length : 1.0f;
  }
  const AnimationClip* c = s.clip.get();
  return c && c->length() > 0.0f ? c->length() : 1.0f;  // an empty state lasts one second
}

// A blend loops when its heaviest child does. On equal weights max_element picks the first, so an
// even split follows the lower index.
bool StateLoops(const AnimatorState& s, const AnimatorRuntime& rt) {
  if (s.blendParameter >= 0 && !s.blendChildren.empty()) {
    float w[kMaxBlendChildren];
    BlendWeights(s, rt.params[static_cast<std::size_t>(s.blendParameter)].f, w);
    const std::size_t heaviest = static_cast<std::size_t>(std::max_element(w, w + Children(s)) - w);
    const AnimationClip* c = s.blendChildren[heaviest].clip.get();
    return c && c->isLooping();
  }
  return s.clip && s.clip->isLooping();
}

// A clip that does not loop plays as Once, whatever wrap mode it carries.
WrapMode ClipMode(const AnimationClip& c) { return c.isLooping() ? c.wrapMode() : WrapMode::Once; }

void QueueEvents(AnimatorRuntime& rt, const AnimatorState& s, float from, float to, bool fresh) {
  const AnimationClip* clip = s.clip.get();
  Ref<AnimationClip> ref = s.clip;
  if (s.blendParameter >= 0 && !s.blendChildren.empty()) {
    float w[kMaxBlendChildren];
    BlendWeights(s, rt.params[static_cast<std::size_t>(s.blendParameter)].f, w);
    const std::size_t heaviest = static_cast<std::size_t>(std::max_element(w, w + Children(s)) - w);
    ref = s.blendChildren[heaviest].clip;
    clip = ref.get();
  }
  if (!clip) return;
  const float length = clip->length();
  detail::ForEachEventCrossed(*clip, ClipMode(*clip), from * length, to * length, fresh,
                              [&](std::size_t i) { rt.events.push_back(detail::PendingEvent{ref, i}); });
}

// Blend children are sampled at the same normalized time, which keeps them in step: at 0.5 a 1 s
// clip is read at 0.5 s and a 3 s clip at 1.5 s. Weights of zero, below zero or NaN add nothing.
void Sample(AnimatorRuntime& rt, const AnimatorState& s, float normalized, float weight) {
  if (!(weight > 0.0f)) return;
  auto add = [&](const AnimationClip& c, float w) {
    rt.accumulator.AddClip(rt.bindings, c, detail::ClipLocalTime(c, normalized * c.length(), ClipMode(c)), w);
  };
  if (s.blendParameter >= 0 && !s.blendChildren.empty()) {
    float w[kMaxBlendChildren];
    BlendWeights(s, rt.params[static_cast<std::size_t>(s.blendParameter)].f, w);
    for (std::size_t i = 0; i < Children(s); ++i)
      if (const AnimationClip* c = s.blendChildren[i].clip.get()) add(*c, w[i] * weight);
  } else if (const AnimationClip* c = s.clip.get()) {
    add(*c, weight);
  }
}

// The condition's parameter must be a valid index, since it is used on both the values and the
// controller's declarations without a check.
bool ConditionHolds(const AnimatorCondition& c, const RuntimeAnimatorController& ctrl, const AnimatorRuntime& rt) {
  const auto& v = rt.params[static_cast<std::size_t>(c.parameter)];
  const auto type = ctrl.parameters[static_cast<std::size_t>(c.parameter)].type;
  // Lets Greater and Less serve integer and float parameters alike.
  const float number = type == AnimatorControllerParameterType::Int ? static_cast<float>(v.i) : v.f;
  switch (c.mode) {
    case AnimatorConditionMode::If: return v.b;
    case AnimatorConditionMode::IfNot: return !v.b;
    case AnimatorConditionMode::Greater: return number > c.threshold;
    case AnimatorConditionMode::Less: return number < c.threshold;
    // The threshold is cut to a whole number before comparing, so 2.7 acts as 2.
    case AnimatorConditionMode::Equals: return v.i == static_cast<int>(c.threshold);
    case AnimatorConditionMode::NotEqual: return v.i != static_cast<int>(c.threshold);
  }
  return false;
}

// Drops a running transition along with its progress. Setting prevTime equal to time makes the
// next step's event range begin at the entry point, and fresh makes it include that point.
void EnterState(LayerRuntime& l, int state, float normalizedTime) {
  l.state = state;
  l.time = l.prevTime = normalizedTime;
  l.fresh = true;
  l.next = -1;
  l.elapsed = l.duration = 0.0f;
}

void StartTransition(LayerRuntime& l, int to, float duration) {
  // A duration of zero, below zero or NaN means an immediate switch, which also keeps such values
  // out of the blend ratio.
  if (!(duration > 0.0f)) return EnterState(l, to, 0.0f);
  l.next = to;
  l.nextTime = l.nextPrevTime = 0.0f;
  l.nextFresh = true;
  l.elapsed = 0.0f;
  l.duration = duration;
}

// Gives both lists the controller's sizes, which the unchecked indexing elsewhere depends on.
// Unapplied play requests are lost with the old layer entries.
void ResetToDefaults(AnimatorRuntime& rt, const RuntimeAnimatorController* c) {
  rt.params.assign(c ? c->parameters.size() : 0, detail::ParamValue{});
  rt.layers.assign(c ? c->layers.size() : 0, LayerRuntime{});
  if (!c) return;
  for (std::size_t i = 0; i < c->parameters.size(); ++i) {
    const auto& p = c->parameters[i];
    rt.params[i] = detail::ParamValue{p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  for (std::size_t i = 0; i < c->layers.size(); ++i) {
    EnterState(rt.layers[i], c->layers[i].defaultState, 0.0f);
    // The base layer starts at full weight, whatever default the controller gives it.
    rt.layers[i].weight = i == 0 ? 1.0f : c->layers[i].defaultWeight;
  }
}

// With no controller bound there are no layers, so every index throws; that is why callers can use
// rt.bound right after this check.
void CheckLayer(const AnimatorRuntime& rt, int layer) {
  if (layer < 0 || layer >= static_cast<int>(rt.layers.size()))
    throw IndexOutOfRange(fmt::format("Animator layer index {} is out of range (layer count {})", layer, rt.layers.size()));
}

// Length and loop are worked out from the current blend parameter, so they can differ between two
// calls for the same state.
AnimatorStateInfo InfoOf(const AnimatorRuntime& rt, const AnimatorState& s, float normalized) {
  AnimatorStateInfo info;
  info.fullPathHash = s.fullPathHash;
  info.shortNameHash = s.shortNameHash;
  info.tagHash = s.tagHash;
  info.normalizedTime = normalized;
  info.length = StateLength(s, rt);
  info.speed = s.speed;
  info.loop = StateLoops(s, rt);
  return info;
}

}  // namespace

// Accepts either the full path or the short name.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  const int h = Animator::StringToHash(name);
  return h == fullPathHash || h == shortNameHash;
}
bool AnimatorStateInfo::IsTag(std::string_view tag) const { return Animator::StringToHash(tag) == tagHash; }

// Standard CRC-32 over the bytes, so case matters. Hashes with the top bit set come out negative,
// so a negative number is a valid id and not an error mark.
int Animator::StringToHash(std::string_view text) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char ch : text) c = kCrcTable[(c ^ ch) & 0xFFu] ^ (c >> 8);
  return static_cast<int>(c ^ 0xFFFFFFFFu);
}

Animator::Animator() : runtime_(new AnimatorRuntime()) {}
// Owns runtime_ through a plain pointer. Unregistering comes first, so the module no longer lists
// this animator when its runtime is freed.
Animator::~Animator() {
  detail::AnimModule::Remove(this);
  delete runtime_;
}

// Entry point to the working state, also for the const getters. When the controller reference
// differs from the bound one, parameters, layers and requests start over from the new controller's
// defaults; the next EngineUpdate binds the transforms again.
AnimatorRuntime& Animator::Runtime() const {
  AnimatorRuntime& rt = *runtime_;
  const bool same = rt.hasBound && rt.bound == runtimeAnimatorController &&
                    rt.bound.slotIndex() == runtimeAnimatorController.slotIndex();
  if (!same) {
    rt.bound = runtimeAnimatorController;
    rt.hasBound = true;
    ResetToDefaults(rt, rt.bound.get());
    rt.bindings.Unbind();
  }
  return rt;
}

namespace {

// Shared lookup of the setters and getters. It warns and returns null when there is no controller,
// no such parameter or another declared type, so SetBool on a trigger is refused. The pointer
// leads into rt.params and is invalid after a reset.
detail::ParamValue* Param(const Animator& a, AnimatorRuntime& rt, int id, AnimatorControllerParameterType type,
                          std::string_view nameForLog) {
  const RuntimeAnimatorController* c = rt.bound.get();
  if (!c) {
    Debug::LogWarning("Animator is not playing an AnimatorController", a.ownerUnchecked() ? a.ownerUnchecked()->path() : "");
    return nullptr;
  }
  const int index = c->FindParameter(id);
  const auto* owner = a.ownerUnchecked();
  if (index < 0) {
    Debug::LogWarning(nameForLog.empty() ? fmt::format("Parameter hash {} does not exist.", id)
                                         : fmt::format("Parameter '{}' does not exist.", nameForLog),
                      owner ? owner->path() : "");
    return nullptr;
  }
  if (c->parameters[static_cast<std::size_t>(index)].type != type) {
    Debug::LogWarning(fmt::format("Parameter '{}' is not of the type asked for.", c->parameters[static_cast<std::size_t>(index)].name),
                      owner ? owner->path() : "");
    return nullptr;
  }
  return &rt.params[static_cast<std::size_t>(index)];
}

}  // namespace

// A failed lookup changes nothing beyond the warning that Param logs.
void Animator::SetFloat(std::string_view n, float v) {
  if (auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Float, n)) p->f = v;
}
void Animator::SetFloat(int id, float v) {
  if (auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Float, {})) p->f = v;
}
// Returns 0 for an unknown parameter too, so the result alone does not show whether it exists.
float Animator::GetFloat(std::string_view n) const {
  auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Float, n);
  return p ? p->f : 0.0f;
}
float Animator::GetFloat(int id) const {
  auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Float, {});
  return p ? p->f : 0.0f;
}
void Animator::SetInteger(std::string_view n, int v) {
  if (auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Int, n)) p->i = v;
}
void Animator::SetInteger(int id, int v) {
  if (auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Int, {})) p->i = v;
}
int Animator::GetInteger(std::string_view n) const {
  auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Int, n);
  return p ? p->i : 0;
}
int Animator::GetInteger(int id) const {
  auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Int, {});
  return p ? p->i : 0;
}
void Animator::SetBool(std::string_view n, bool v) {
  if (auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Bool, n)) p->b = v;
}
void Animator::SetBool(int id, bool v) {
  if (auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Bool, {})) p->b = v;
}
bool Animator::GetBool(std::string_view n) const {
  auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Bool, n);
  return p && p->b;
}
bool Animator::GetBool(int id) const {
  auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Bool, {});
  return p && p->b;
}
// The trigger stays set until a transition that tests it is taken, or until ResetTrigger or a
// reset to defaults clears it.
void Animator::SetTrigger(std::string_view n) {
  if (auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Trigger, n)) p->b = true;
}
void Animator::SetTrigger(int id) {
  if (auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Trigger, {})) p->b = true;
}
void Animator::ResetTrigger(std::string_view n) {
  if (auto* p = Param(*this, Runtime(), StringToHash(n), AnimatorControllerParameterType::Trigger, n)) p->b = false;
}
void Animator::ResetTrigger(int id) {
  if (auto* p = Param(*this, Runtime(), id, AnimatorControllerParameterType::Trigger, {})) p->b = false;
}

// Records a request on the first matching layer and leaves the switch to the next StepLayer, so
// state queries still show the old state until then. A negative layer searches them all in order.
// A second request on the same layer before the update replaces the first.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  AnimatorRuntime& rt = Runtime();
  const RuntimeAnimatorController* c = rt.bound.get();
  const int hash = StringToHash(stateName);
  if (c)
    for (int l = 0; l < static_cast<int>(c->layers.size()); ++l) {
      if (layer >= 0 && l != layer) continue;
      if (const int s = c->FindState(l, hash); s >= 0) {
        LayerRuntime& lr = rt.layers[static_cast<std::size_t>(l)];
        lr.pending = s;
        lr.pendingTime = normalizedTime;
        lr.pendingFade = 0.0f;
        return;
      }
    }
  Debug::LogWarning(fmt::format("Animator.Play: state '{}' could not be found", stateName),
                    ownerUnchecked() ? ownerUnchecked()->path() : "");
}

// Same search as the overload by name, for callers that keep the hash from StringToHash.
void Animator::Play(int stateHash, int layer, float normalizedTime) {
  AnimatorRuntime& rt = Runtime();
  if (const RuntimeAnimatorController* c = rt.bound.get())
    for (int l = 0; l < static_cast<int>(c->layers.size()); ++l) {
      if (layer >= 0 && l != layer) continue;
      if (const int s = c->FindState(l, stateHash); s >= 0) {
        LayerRuntime& lr = rt.layers[static_cast<std::size_t>(l)];
        lr.pending = s;
        lr.pendingTime = normalizedTime;
        lr.pendingFade = 0.0f;
        return;
      }
    }
  Debug::LogWarning(fmt::format("Animator.Play: state hash {} could not be found", stateHash),
                    ownerUnchecked() ? ownerUnchecked()->path() : "");
}

void Animator::CrossFade(std::string_view stateName, float seconds, int layer) {
  Play(stateName, layer, 0.0f);
  AnimatorRuntime& rt = Runtime();
  for (LayerRuntime& l : rt.layers)
    if (l.pending >= 0 && l.pendingFade == 0.0f) l.pendingFade = seconds > 0.0f ? seconds : 0.0f;
}

// During a transition this describes the state being left; the one being entered comes from
// GetNextAnimatorStateInfo.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  AnimatorRuntime& rt = Runtime();
  CheckLayer(rt, layer);
  const LayerRuntime& l = rt.layers[static_cast<std::size_t>(layer)];
  return InfoOf(rt, rt.bound->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.state)], l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  AnimatorRuntime& rt = Runtime();
  CheckLayer(rt, layer);
  const LayerRuntime& l = rt.layers[static_cast<std::size_t>(layer)];
  // Outside a transition the caller gets a default-built info, not an error.
  if (l.next < 0) return {};
  return InfoOf(rt, rt.bound->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.next)], l.nextTime);
}

// A cross-fade that was requested but not yet stepped does not count.
bool Animator::IsInTransition(int layer) const {
  AnimatorRuntime& rt = Runtime();
  CheckLayer(rt, layer);
  return rt.layers[static_cast<std::size_t>(layer)].next >= 0;
}

// Stored without clamping. SampleLayers blends layer 0 at full weight whatever is stored for it.
void Animator::SetLayerWeight(int layer, float weight) {
  AnimatorRuntime& rt = Runtime();
  CheckLayer(rt, layer);
  rt.layers[static_cast<std::size_t>(layer)].weight = weight;
}

float Animator::GetLayerWeight(int layer) const {
  AnimatorRuntime& rt = Runtime();
  CheckLayer(rt, layer);
  return rt.layers[static_cast<std::size_t>(layer)].weight;
}

int Animator::layerCount() const { return static_cast<int>(Runtime().layers.size()); }

void Animator::OnEngineEnable() {
  AnimatorRuntime& rt = Runtime();
  // Later enablings start from the defaults unless the keep flag is set.
  if (rt.everEnabled && !keepAnimatorControllerStateOnDisable) ResetToDefaults(rt, rt.bound.get());
  rt.everEnabled = true;
  detail::AnimModule::Add(this);
}

// Leaves the runtime as it is; OnEngineEnable decides whether it survives.
void Animator::OnEngineDisable() { detail::AnimModule::Remove(this); }
void Animator::OnEngineDestroy() { detail::AnimModule::Remove(this); }

namespace {

// Advances one layer in a fixed order: apply the request, move the times, queue events, then
// either progress the running transition or look for a new one. Parameters are shared, so a layer
// stepped earlier can use up a trigger before a later one sees it.
void StepLayer(AnimatorRuntime& rt, const RuntimeAnimatorController& c, std::size_t index, float dt) {
  const AnimatorLayer& layer = c.layers[index];
  LayerRuntime& l = rt.layers[index];
  if (l.pending >= 0) {
    const int target = l.pending;
    l.pending = -1;
    // A fade towards the state already current is handled as a restart at pendingTime.
    if (l.pendingFade > 0.0f && target != l.state) StartTransition(l, target, l.pendingFade);
    else EnterState(l, target, l.pendingTime);
  }
  const AnimatorState& current = layer.states[static_cast<std::size_t>(l.state)];
  l.prevTime = l.time;
  // Seconds become state lengths: a 0.1 s step at speed 2 in a 4 s state adds 0.05. The value is
  // not wrapped, so it keeps growing through loops.
  l.time += dt * current.speed / StateLength(current, rt);
  if (l.next >= 0) {
    const AnimatorState& next = layer.states[static_cast<std::size_t>(l.next)];
    l.nextPrevTime = l.nextTime;
    l.nextTime += dt * next.speed / StateLength(next, rt);
  }
  // Queued before any switch of state, so events crossed in a state's last step still fire.
  QueueEvents(rt, current, l.prevTime, l.time, l.fresh);
  l.fresh = false;
  if (l.next >= 0) {
    QueueEvents(rt, layer.states[static_cast<std::size_t>(l.next)], l.nextPrevTime, l.nextTime, l.nextFresh);
    l.nextFresh = false;
    l.elapsed += dt;
    if (l.elapsed >= l.duration) {
      l.state = l.next;
      // The new state carries on from the time it reached during the fade. fresh is already false
      // here, so its start events are not queued again.
      l.time = l.prevTime = l.nextTime;
      l.next = -1;
      l.elapsed = l.duration = 0.0f;
    }
    // No other transition is considered in a step that began inside one, even if it has just
    // finished.
    return;
  }
  // The first transition in list order that passes every test wins.
  for (const AnimatorTransition& t : layer.transitions) {
    if (t.from >= 0 && t.from != l.state) continue;
    // A negative from means any state. Skipping the current state keeps such a transition from
    // restarting it each frame while its conditions hold.
    if (t.from < 0 && t.to == l.state) continue;
    // Compared with unwrapped time: with an exit time of 0.75, a looping state at 2.1 passes
    // although it is early in its third pass.
    if (t.hasExitTime && l.time < t.exitTime) continue;
    // A transition without conditions holds as soon as its exit time allows.
    bool holds = true;
    for (const AnimatorCondition& cond : t.conditions) holds = holds && ConditionHolds(cond, c, rt);
    if (!holds) continue;
    // Triggers are cleared after all conditions have held, so one that waits on another condition
    // stays set.
    for (const AnimatorCondition& cond : t.conditions)
      if (c.parameters[static_cast<std::size_t>(cond.parameter)].type == AnimatorControllerParameterType::Trigger)
        rt.params[static_cast<std::size_t>(cond.parameter)].b = false;
    StartTransition(l, t.to, t.duration);
    return;
  }
}

// The accumulator is reset for each layer while the pose is carried through them, so later layers
// blend over earlier ones.
void SampleLayers(AnimatorRuntime& rt, const RuntimeAnimatorController& c) {
  rt.pose.Reset(rt.bindings.targetCount());
  for (std::size_t i = 0; i < c.layers.size(); ++i) {
    const AnimatorLayer& layer = c.layers[i];
    const LayerRuntime& l = rt.layers[i];
    rt.accumulator.Reset(rt.bindings.targetCount());
    // Share of the incoming state: 0.1 s into a 0.4 s fade gives 0.25, leaving 0.75 for the
    // current state.
    const float p = l.next >= 0 && l.duration > 0.0f ? Mathf::Clamp01(l.elapsed / l.duration) : 0.0f;
    Sample(rt, layer.states[static_cast<std::size_t>(l.state)], l.time, 1.0f - p);
    if (l.next >= 0) Sample(rt, layer.states[static_cast<std::size_t>(l.next)], l.nextTime, p);
    rt.pose.Blend(rt.accumulator, i == 0 ? 1.0f : l.weight);
  }
}

}  // namespace

// Layers are all stepped before any is sampled, so the pose reflects this frame's state changes.
void Animator::EngineUpdate(float scaledDt, float unscaledDt) {
  AnimatorRuntime& rt = Runtime();
  const RuntimeAnimatorController* c = rt.bound.get();
  // At speed 0 nothing is stepped or written, and play requests stay pending until the speed
  // changes.
  if (!c || !(speed != 0.0f)) return;
  // Binding waits until here, and happens again after Runtime() has unbound on a controller
  // change.
  if (!rt.bindings.bound()) rt.bindings.Bind(transform(), c->animationClips());
  const float dt = (updateMode == AnimatorUpdateMode::UnscaledTime ? unscaledDt : scaledDt) * speed;
  rt.events.clear();
  for (std::size_t i = 0; i < c->layers.size(); ++i) StepLayer(rt, *c, i, dt);
  SampleLayers(rt, *c);
  // Written before dispatch, so event receivers see this frame's pose.
  rt.pose.Write(rt.bindings);
  if (rt.events.empty()) return;
  // Receivers may change or destroy this animator: dispatch from a copy, stop when it left the frame.
  std::vector<detail::PendingEvent> due;
  due.swap(rt.events);
  Ref<GameObject> go = gameObject();
  for (const detail::PendingEvent& e : due) {
    // Tested before each event, since the previous receiver may have deactivated or destroyed the
    // object.
    if (!go || !go->activeInHierarchy() || isMarkedForDestroy()) break;
    // The index was taken before dispatch began, so the clip and its event count are checked
    // again.
    if (const AnimationClip* clip = e.clip.get(); clip && e.index < clip->events().size())
      detail::DispatchAnimationEvent(*go, clip->events()[e.index]);
  }
  due.clear();
  // Returns the emptied buffer for reuse, after checking that no receiver destroyed this animator.
  if (!isDestroyed()) runtime_->events.swap(due);
}

}  // namespace engine
