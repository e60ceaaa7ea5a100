#pragma once
// Shared by the animator and the legacy component: curve targets, weighted poses, event crossing.
#include <cstddef>
#include <vector>

#include "AnimFields.h"
#include "engine/AnimationClip.h"
#include "engine/Transform.h"

namespace engine::detail {

struct AnimTarget {
  int transform = 0;  // -1 for a field target
  AnimatedProperty property = AnimatedProperty::PositionX;
  int field = -1;     // index into the field targets
};

struct FieldTarget {
  Ref<Component> component;
  std::string path;
  AnimFieldPath field;
};

// The transforms and properties that a set of clips animates, resolved once from a root.
class AnimBindings {
public:
  void Bind(Transform& root, const std::vector<Ref<AnimationClip>>& clips);
  bool bound() const { return bound_; }
  void Unbind() { bound_ = false; }
  std::size_t targetCount() const { return targets_.size(); }
  int ClipIndex(const AnimationClip* clip) const;
  const std::vector<int>& CurveTargets(int clipIndex) const { return clipTargets_[static_cast<std::size_t>(clipIndex)]; }
  const std::vector<AnimTarget>& targets() const { return targets_; }
  const std::vector<Ref<Transform>>& transforms() const { return transforms_; }
  const std::vector<FieldTarget>& fields() const { return fields_; }

private:
  int BindField(Transform& root, const ClipCurve& curve);
  std::vector<Ref<Transform>> transforms_;
  std::vector<FieldTarget> fields_;
  std::vector<AnimTarget> targets_;
  std::vector<const AnimationClip*> clips_;
  std::vector<std::vector<int>> clipTargets_;
  bool bound_ = false;
};

// Weighted sums of the values one layer (or the legacy states) gives each target.
class PoseAccumulator {
public:
  void Reset(std::size_t targets);
  void AddClip(const AnimBindings& bindings, const AnimationClip& clip, float clipTime, float weight);
  bool Has(std::size_t target) const { return weight_[target] > 0.0f; }
  float Value(std::size_t target) const { return sum_[target] / weight_[target]; }

private:
  std::vector<float> sum_, weight_;
};

// The final values after layer blending; targets no layer reached are left to code.
class Pose {
public:
  void Reset(std::size_t targets);
  // Lerps the pose toward the layer's values; the first layer is given weight 1.
  void Blend(const PoseAccumulator& layer, float layerWeight);
  void Write(const AnimBindings& bindings) const;

private:
  std::vector<float> partial_;        // blended values, without the share of the transform's own value
  std::vector<float> currentWeight_;  // the share left to the value the transform already has
};

struct PendingEvent {
  Ref<AnimationClip> clip;
  std::size_t index = 0;
};

// Curve time inside the clip for an unwrapped time.
float ClipLocalTime(const AnimationClip& clip, float time, WrapMode mode);

// Calls f(index) for each event crossed moving from `from` to `to` (unwrapped seconds), in time order,
// across loop wraps; the start is included when includeStart (a state's first step).
template <class F>
void ForEachEventCrossed(const AnimationClip& clip, WrapMode mode, float from, float to, bool includeStart, F&& f) {
  const auto& events = clip.events();
  if (events.empty() || !(to > from || (includeStart && to >= from))) return;
  const float length = clip.length();
  const bool looping = mode == WrapMode::Loop || mode == WrapMode::PingPong;
  auto fire = [&](float a, float b, bool inclusiveA) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      const float t = events[i].time;
      if ((t > a || (inclusiveA && t >= a)) && t <= b) f(i);
    }
  };
  if (!looping || length <= 0.0f) {
    const float end = length > 0.0f ? length : 0.0f;
    if (from > end) return;
    fire(from, to < end ? to : end, includeStart);
    return;
  }
  constexpr int kMaxCycles = 64;  // a huge step does not spin; later cycles would repeat the same calls
  const int firstCycle = static_cast<int>(Mathf::Floor(from / length));
  int lastCycle = static_cast<int>(Mathf::Floor(to / length));
  if (lastCycle - firstCycle > kMaxCycles) lastCycle = firstCycle + kMaxCycles;
  for (int k = firstCycle; k <= lastCycle; ++k) {
    const float base = static_cast<float>(k) * length;
    const float a = from - base, b = to - base;
    if (b < 0.0f) continue;
    const bool forward = mode != WrapMode::PingPong || (k % 2) == 0;
    if (forward) {
      fire(a < 0.0f ? 0.0f : a, b > length ? length : b, a < 0.0f || (includeStart && k == firstCycle));
    } else {
      const float hi = length - (a < 0.0f ? 0.0f : a), lo = length - (b > length ? length : b);
      for (std::size_t j = events.size(); j-- > 0;)
        if (events[j].time >= lo && events[j].time < hi) f(j);
    }
  }
}

// Calls the event's method on every registered receiver of go (argument by the method's parameter type);
// returned coroutines are started. Logs an error when nothing received it.
void DispatchAnimationEvent(GameObject& go, const AnimationEvent& event);

}  // namespace engine::detail
