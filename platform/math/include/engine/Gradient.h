/*
 * Evaluates a colour over time from two independent tracks, one for colour and one for alpha. The
 * setters sort the keys they take over, and Sample depends on that order when it searches for the
 * pair around a time. Evaluate clamps the time, samples both tracks with the same mode and merges
 * them into one Color.
 */
#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/Color.h"
#include "engine/Mathf.h"

namespace engine {

struct GradientColorKey {
  Color color;
  float time = 0.0f;
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;
};

// Blend interpolates between neighbouring keys; Fixed holds the colour of the first key at or after t.
enum class GradientMode { Blend = 0, Fixed = 1 };

// Colour over [0, 1] from separate colour and alpha keys; white and opaque by default.
class Gradient {
public:
  GradientMode mode = GradientMode::Blend;

  Gradient() : colorKeys_{{Color::white(), 0.0f}, {Color::white(), 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

  const std::vector<GradientColorKey>& colorKeys() const { return colorKeys_; }
  const std::vector<GradientAlphaKey>& alphaKeys() const { return alphaKeys_; }
  // Neither the number of keys nor their times are checked. Keys outside [0, 1] are kept and still
  // shape the blend, though Evaluate clamps its time.
  void set_colorKeys(std::vector<GradientColorKey> keys) { colorKeys_ = Sorted(std::move(keys)); }
  void set_alphaKeys(std::vector<GradientAlphaKey> keys) { alphaKeys_ = Sorted(std::move(keys)); }
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    set_colorKeys(std::move(colors));
    set_alphaKeys(std::move(alphas));
  }

  Color Evaluate(float time) const {
    const float t = Mathf::Clamp01(time);
    Color c = Sample(colorKeys_, t, Color::white(), [](const GradientColorKey& k) { return k.color; },
                     [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
    // The alpha track replaces whatever alpha the colour keys carried.
    c.a = Sample(alphaKeys_, t, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; },
                 [](float a, float b, float f) { return Mathf::LerpUnclamped(a, b, f); });
    return c;
  }

private:
  template <class Key>
  static std::vector<Key> Sorted(std::vector<Key> keys) {
    // A stable sort keeps keys of equal time in the order given, which decides the colours on
    // either side of a hard step.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    return keys;
  }

  template <class Key, class Value, class Get, class Blend>
  Value Sample(const std::vector<Key>& keys, float t, Value empty, Get get, Blend blend) const {
    if (keys.empty()) return empty;
    // Times up to the first key hold its value, so the loop can start at 1 and use keys[i - 1].
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
      if (t > keys[i].time) continue;
      if (mode == GradientMode::Fixed) return get(keys[i]);
      const float span = keys[i].time - keys[i - 1].time;
      // Keys at 0.2 and 0.6 sampled at 0.3 give f = 0.1 / 0.4 = 0.25; the fallback of 1 avoids a
      // division by zero.
      const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
      return blend(get(keys[i - 1]), get(keys[i]), f);
    }
    return get(keys.back());
  }

  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
};

}  // namespace engine
