/*
 * Keeps a curve as keys in time order and computes its value at a given time. Evaluate first
 * brings a time outside the keys back into their range through WrapTime, then finds the two
 * neighbouring keys by binary search and lets EvaluateSegment blend them. That search and the one
 * in AddKey give wrong results on unsorted keys. The static builders return ready two-key curves,
 * or a single key where two equal times would leave no slope to compute.
 */
#pragma once
#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/Conversions.h"
#include "engine/Mathf.h"

namespace engine {

// How a curve (or an animation clip) continues outside its key range; Clamp and Once share a value as in the engine.
enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// One curve key; tangents are slopes (value per time). Weights are not modelled.
struct Keyframe {
  float time = 0.0f, value = 0.0f, inTangent = 0.0f, outTangent = 0.0f;

  constexpr Keyframe() = default;
  constexpr Keyframe(float time_, float value_) : time(time_), value(value_) {}
  constexpr Keyframe(float time_, float value_, float inTangent_, float outTangent_)
      : time(time_), value(value_), inTangent(inTangent_), outTangent(outTangent_) {}
};

// Piecewise cubic Hermite curve over keys sorted by time (the constructors and AddKey keep them sorted;
// code that writes `keys` directly must keep them sorted too).
class AnimationCurve {
public:
  std::vector<Keyframe> keys;
  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;

  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> k) : keys(k) { SortKeys(); }
  explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) { SortKeys(); }

  int length() const { return static_cast<int>(keys.size()); }
  // Returns a copy, so changing it leaves the curve alone; a bad index throws.
  Keyframe operator[](int index) const { return at(keys, index); }
  // Unlike AddKey, this and the constructors accept several keys at one time.
  void set_keys(std::vector<Keyframe> k) {
    keys = std::move(k);
    SortKeys();
  }

  float Evaluate(float t) const;

  // Inserts in time order with flat tangents; -1 when a key already sits at that time.
  int AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }
  int AddKey(Keyframe key);
  void RemoveKey(int index) { keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(detail::CheckedIndex(index, keys.size()))); }
  // The old key goes first so that a key keeping its time does not collide with itself. The
  // returned index can differ from the one passed in, as the key moves to its place in time order.
  int MoveKey(int index, Keyframe key) {
    RemoveKey(index);
    return AddKey(key);
  }

  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);

private:
  void SortKeys() {
    // The stable sort keeps keys of equal time in the order given, which decides the value
    // Evaluate returns at that time.
    std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  }
  static float WrapTime(float t, float start, float end, WrapMode mode);
  static float EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float t);
};

// With keys from 0 to 2 and t = 2.5, Loop gives 0.5 and PingPong gives 1.5; the other modes hold
// the nearer end.
inline float AnimationCurve::WrapTime(float t, float start, float end, WrapMode mode) {
  const float range = end - start;
  // When all keys share one time there is no length to repeat over.
  if (range <= 0.0f) return t < start ? start : end;
  if (mode == WrapMode::Loop) return start + Mathf::Repeat(t - start, range);
  if (mode == WrapMode::PingPong) return start + Mathf::PingPong(t - start, range);
  return t < start ? start : end;
}

// Needs k0.time < k1.time, which Evaluate ensures, since d is a divisor.
inline float AnimationCurve::EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float t) {
  const float d = k1.time - k0.time;
  // An infinite tangent on either side makes a step: the value of k0 holds until k1 is reached.
  if (IsInfinity(k0.outTangent) || IsInfinity(k1.inTangent)) return k0.value;
  const float s = (t - k0.time) / d;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Slopes are per unit of time while s runs from 0 to 1, so they are scaled by the segment
  // length. Between (0, 0) and (2, 4) with flat tangents, t = 0.5 gives s = 0.25, a weight of
  // 0.15625 for k1 and the value 0.625.
  const float m0 = k0.outTangent * d;
  const float m1 = k1.inTangent * d;
  return (2.0f * s3 - 3.0f * s2 + 1.0f) * k0.value + (s3 - 2.0f * s2 + s) * m0 + (-2.0f * s3 + 3.0f * s2) * k1.value +
         (s3 - s2) * m1;
}

inline float AnimationCurve::Evaluate(float t) const {
  if (keys.empty()) return 0.0f;
  if (keys.size() == 1) return keys.front().value;
  const float start = keys.front().time;
  const float end = keys.back().time;
  if (t < start) {
    t = WrapTime(t, start, end, preWrapMode);
  } else if (t > end) {
    t = WrapTime(t, start, end, postWrapMode);
  }
  // These two returns also ensure that the search below finds a key on both sides of t.
  if (t <= start) return keys.front().value;
  if (t >= end) return keys.back().value;
  // NaN fails every comparison above and would make the search return end(), which must not be
  // dereferenced.
  if (t != t) return t;
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const Keyframe& k) { return time < k.time; });
  // The last key at or before t, so among keys of equal time the last one counts.
  const Keyframe& k0 = *(next - 1);
  if (k0.time == t) return k0.value;
  return EvaluateSegment(k0, *next, t);
}

// Returns the index of the new key; the keys after it move up by one.
inline int AnimationCurve::AddKey(Keyframe key) {
  const auto position = std::lower_bound(keys.begin(), keys.end(), key.time,
                                         [](const Keyframe& k, float time) { return k.time < time; });
  if (position != keys.end() && position->time == key.time) return -1;
  const auto inserted = keys.insert(position, key);
  return static_cast<int>(inserted - keys.begin());
}

inline AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  // Both tangents equal the slope, which turns the cubic into a straight line: from (0, 1) to (2,
  // 5) the slope is 2 and t = 1 gives 3.
  const float slope = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve{Keyframe(timeStart, valueStart, slope, slope), Keyframe(timeEnd, valueEnd, slope, slope)};
}

inline AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve{Keyframe(timeStart, valueStart)};
  return AnimationCurve{Keyframe(timeStart, valueStart, 0.0f, 0.0f), Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)};
}

// Equal times need no special case, as nothing is divided and both keys carry the same value.
inline AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return AnimationCurve{Keyframe(timeStart, value, 0.0f, 0.0f), Keyframe(timeEnd, value, 0.0f, 0.0f)};
}

}  // namespace engine
