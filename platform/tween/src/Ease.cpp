/*
 * Maps linear progress u, meant to run from 0 to 1, to eased progress, and converts eases to and
 * from their names. EvaluateEase picks the formula; the bounce, elastic, back and in-out shapes go
 * through the helpers above it, while EvaluateCurveEase samples an authored curve instead. Elastic
 * and back shapes may leave the 0 to 1 range on the way. Nothing here keeps state, so a result
 * depends only on the arguments.
 */
#include "engine/tween/Ease.h"

#include <array>

#include "engine/AnimationCurve.h"
#include "engine/Mathf.h"

namespace engine::tween {
namespace {

constexpr float kHalfPi = Mathf::PI * 0.5f;
constexpr float kTwoPi = Mathf::PI * 2.0f;

float Pow2(float x) { return Mathf::Pow(2.0f, x); }

// Four parabolas with the same steepness, each shifted so that neighbours meet at 1, with low
// points at 0.75, 0.9375 and 0.984375. For u = 0.5 the second applies: 0.5 - 0.5455 = -0.0455,
// whose square times 7.5625 is 0.0156, giving 0.7656.
float OutBounce(float u) {
  if (u < 1.0f / 2.75f) return 7.5625f * u * u;
  if (u < 2.0f / 2.75f) {
    u -= 1.5f / 2.75f;
    return 7.5625f * u * u + 0.75f;
  }
  if (u < 2.5f / 2.75f) {
    u -= 2.25f / 2.75f;
    return 7.5625f * u * u + 0.9375f;
  }
  u -= 2.625f / 2.75f;
  return 7.5625f * u * u + 0.984375f;
}
float InBounce(float u) { return 1.0f - OutBounce(1.0f - u); }

struct ElasticShape {
  float amplitude, period, offset;
};
// The in-out form stretches its default period by 1.5, as the equations do.
ElasticShape Elastic(float amplitude, float period, float defaultPeriod = 0.3f) {
  // A period of 0 asks for the default; it would otherwise be a divisor in ElasticWave.
  const float p = period == 0.0f ? defaultPeriod : period;
  // Below 1 the arcsine of 1 / amplitude does not exist, so the amplitude is raised to 1, whose
  // offset is a quarter period.
  if (amplitude < 1.0f) return {1.0f, p, p / 4.0f};
  return {amplitude, p, p / kTwoPi * Mathf::Asin(1.0f / amplitude)};
}
// The offset makes the wave exactly -1 at x = 0 with exponent 0, which is how the elastic eases
// meet their end or join there.
float ElasticWave(const ElasticShape& s, float exponent, float x) {
  return s.amplitude * Pow2(exponent) * Mathf::Sin((x - s.offset) * kTwoPi / s.period);
}

float InOutQuad(float u) {
  float t = u * 2.0f;
  if (t < 1.0f) return 0.5f * t * t;
  t -= 1.0f;
  return -0.5f * (t * (t - 2.0f) - 1.0f);
}

float BackInOut(float u, float s) {
  // Both halves use the enlarged s and still meet at 0.5 when u = 0.5.
  s *= 1.525f;
  float t = u * 2.0f;
  if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
  t -= 2.0f;
  return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
}

float PolyInOut(float u, int power) {
  float t = u * 2.0f;
  if (t < 1.0f) return 0.5f * Mathf::Pow(t, static_cast<float>(power));
  t -= 2.0f;
  const float tp = Mathf::Pow(t, static_cast<float>(power));
  // After the shift t is negative or zero, so an odd power keeps the sign and an even one loses
  // it. For u = 0.75, t is -0.5: power 3 gives 0.5 * (-0.125 + 2) = 0.9375, power 4 gives -0.5 *
  // (0.0625 - 2) = 0.96875.
  return (power % 2 == 1) ? 0.5f * (tp + 2.0f) : -0.5f * (tp - 2.0f);
}

// Indexed by the numeric value of Ease in both directions, so the order must match the
// enumerators.
constexpr std::array<std::string_view, 32> kNames = {
    "Unset",     "Linear",     "InSine",       "OutSine",  "InOutSine", "InQuad",      "OutQuad",
    "InOutQuad", "InCubic",    "OutCubic",     "InOutCubic", "InQuart", "OutQuart",    "InOutQuart",
    "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",   "InOutExpo",   "InCirc",
    "OutCirc",   "InOutCirc",  "InElastic",    "OutElastic", "InOutElastic", "InBack", "OutBack",
    "InOutBack", "InBounce",   "OutBounce",    "InOutBounce"};

}  // namespace

// s is the overshoot for the back eases and the amplitude for the elastic ones; period matters to
// the elastic ones alone.
float EvaluateEase(Ease ease, float u, float s, float period) {
  switch (ease) {
    case Ease::Linear: return u;
    case Ease::InSine: return 1.0f - Mathf::Cos(u * kHalfPi);
    case Ease::OutSine: return Mathf::Sin(u * kHalfPi);
    case Ease::InOutSine: return -0.5f * (Mathf::Cos(Mathf::PI * u) - 1.0f);
    case Ease::InQuad: return u * u;
    case Ease::Unset:
    case Ease::OutQuad: return -u * (u - 2.0f);
    case Ease::InOutQuad: return InOutQuad(u);
    case Ease::InCubic: return u * u * u;
    case Ease::OutCubic: { const float t = u - 1.0f; return t * t * t + 1.0f; }
    case Ease::InOutCubic: return PolyInOut(u, 3);
    case Ease::InQuart: return u * u * u * u;
    case Ease::OutQuart: { const float t = u - 1.0f; return -(t * t * t * t - 1.0f); }
    case Ease::InOutQuart: return PolyInOut(u, 4);
    case Ease::InQuint: return u * u * u * u * u;
    case Ease::OutQuint: { const float t = u - 1.0f; return t * t * t * t * t + 1.0f; }
    case Ease::InOutQuint: return PolyInOut(u, 5);
    // The power is still 2^-10, about 0.001, at u = 0, so the start is pinned to 0; the other expo
    // forms pin their ends likewise.
    case Ease::InExpo: return u == 0.0f ? 0.0f : Pow2(10.0f * (u - 1.0f));
    case Ease::OutExpo: return u == 1.0f ? 1.0f : 1.0f - Pow2(-10.0f * u);
    case Ease::InOutExpo: {
      if (u == 0.0f) return 0.0f;
      if (u == 1.0f) return 1.0f;
      const float t = u * 2.0f;
      if (t < 1.0f) return 0.5f * Pow2(10.0f * (t - 1.0f));
      return 0.5f * (2.0f - Pow2(-10.0f * (t - 1.0f)));
    }
    // u must stay within 0 to 1 for the circular eases, or the root's argument turns negative.
    case Ease::InCirc: return -(Mathf::Sqrt(1.0f - u * u) - 1.0f);
    case Ease::OutCirc: { const float t = u - 1.0f; return Mathf::Sqrt(1.0f - t * t); }
    case Ease::InOutCirc: {
      float t = u * 2.0f;
      if (t < 1.0f) return -0.5f * (Mathf::Sqrt(1.0f - t * t) - 1.0f);
      t -= 2.0f;
      return 0.5f * (Mathf::Sqrt(1.0f - t * t) + 1.0f);
    }
    case Ease::InElastic: {
      if (u == 0.0f || u == 1.0f) return u;
      const ElasticShape e = Elastic(s, period);
      return -ElasticWave(e, 10.0f * (u - 1.0f), u - 1.0f);
    }
    case Ease::OutElastic: {
      if (u == 0.0f || u == 1.0f) return u;
      const ElasticShape e = Elastic(s, period);
      return ElasticWave(e, -10.0f * u, u) + 1.0f;
    }
    case Ease::InOutElastic: {
      if (u == 0.0f || u == 1.0f) return u;
      const ElasticShape e = Elastic(s, period, 0.3f * 1.5f);
      const float t = u * 2.0f - 1.0f;
      if (t < 0.0f) return -0.5f * ElasticWave(e, 10.0f * t, t);
      return 0.5f * ElasticWave(e, -10.0f * t, t) + 1.0f;
    }
    // (s + 1) rounds, so the polynomial alone can miss its end point by a float step.
    case Ease::InBack: return u == 1.0f ? 1.0f : u * u * ((s + 1.0f) * u - s);
    case Ease::OutBack: {
      // Here the rounding of (s + 1) would show at the start, where t = -1.
      if (u == 0.0f) return 0.0f;
      const float t = u - 1.0f;
      return t * t * ((s + 1.0f) * t + s) + 1.0f;
    }
    case Ease::InOutBack: return BackInOut(u, s);
    case Ease::InBounce: return InBounce(u);
    case Ease::OutBounce: return OutBounce(u);
    case Ease::InOutBounce:
      if (u < 0.5f) return InBounce(u * 2.0f) * 0.5f;
      return OutBounce(u * 2.0f - 1.0f) * 0.5f + 0.5f;
  }
  return u;
}

float EvaluateCurveEase(const AnimationCurve& curve, float u) {
  // Without keys there is no last key to read the length from.
  if (curve.keys.empty()) return 0.0f;
  // Stretches u over the curve's length: with a last key at time 2, u = 0.5 samples time 1.
  return curve.Evaluate(u * curve.keys.back().time);
}

std::string_view EaseName(Ease ease) {
  const auto i = static_cast<std::size_t>(ease);
  return i < kNames.size() ? kNames[i] : std::string_view("Unset");
}

// The match is exact and case-sensitive, and "Unset" is found too, so a caller that needs a real
// ease must reject it.
std::optional<Ease> EaseFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

}  // namespace engine::tween
