/*
 * Scalar maths in float, plus three replaceable hooks: the frame delta time, the error sink and
 * the noise source. Each hook lives in a function-local static that a setter overwrites, without
 * any locking, so swaps must not run alongside use. The angle functions wrap through Repeat, and
 * SmoothDampAngle reduces its problem to SmoothDamp. Elementary functions compute in double and
 * narrow once at the end, while the spring stays in float. The noise hashes cell corners through a
 * fixed permutation and blends their gradients.
 */
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/Conversions.h"

namespace engine {

using FrameDeltaTimeSource = float (*)();
using MathErrorSink = void (*)(std::string_view message);

namespace detail {
inline float ZeroDeltaTime() { return 0.0f; }
// The static is created on first use, so the slot is already valid when called during another
// file's static initialisation, and the inline function shares one slot across the program.
inline FrameDeltaTimeSource& FrameDeltaTimeSlot() {
  static FrameDeltaTimeSource source = &ZeroDeltaTime;
  return source;
}
inline void StderrMathError(std::string_view message) {
  // A string_view need not end in a null character, so the length is passed as the precision.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
}
inline MathErrorSink& MathErrorSlot() {
  static MathErrorSink sink = &StderrMathError;
  return sink;
}
}  // namespace detail

// The frame's delta time for default arguments; the frame loop installs Time::deltaTime as the source.
inline float FrameDeltaTime() { return detail::FrameDeltaTimeSlot()(); }
inline void SetFrameDeltaTimeSource(FrameDeltaTimeSource source) {
  // Null restores the default, so the slot can be called without a check.
  detail::FrameDeltaTimeSlot() = source ? source : &detail::ZeroDeltaTime;
}

// Errors the maths reports instead of throwing (a zero look vector); the engine routes them to Debug::LogError.
inline void MathLogError(std::string_view message) { detail::MathErrorSlot()(message); }
inline void SetMathErrorSink(MathErrorSink sink) {
  detail::MathErrorSlot() = sink ? sink : &detail::StderrMathError;
}

struct Mathf {
  static constexpr float PI = 3.14159274f;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
  // The smallest positive subnormal float, not the rounding step near 1; far too small to serve as
  // a general tolerance.
  static constexpr float Epsilon = 1.401298e-45f;
  static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
  static constexpr float Rad2Deg = 1.0f / Deg2Rad;

  // The extra zero case turns -0 into +0; NaN fails both comparisons and is returned as it is.
  static constexpr float Abs(float f) { return f < 0.0f ? -f : (f == 0.0f ? 0.0f : f); }
  // i must not be the smallest int, whose negation does not fit.
  static constexpr int Abs(int i) { return i < 0 ? -i : i; }
  // With a NaN the comparison fails and b is returned: Min(NaN, 1) is 1, but Min(1, NaN) is NaN.
  // Max behaves the same way.
  static constexpr float Min(float a, float b) { return a < b ? a : b; }
  static constexpr float Max(float a, float b) { return a > b ? a : b; }
  static constexpr int Min(int a, int b) { return a < b ? a : b; }
  static constexpr int Max(int a, int b) { return a > b ? a : b; }
  static constexpr float Min(std::initializer_list<float> values) { return Scan(values, [](float v, float m) { return v < m; }); }
  static constexpr float Max(std::initializer_list<float> values) { return Scan(values, [](float v, float m) { return v > m; }); }
  static constexpr int Min(std::initializer_list<int> values) { return Scan(values, [](int v, int m) { return v < m; }); }
  static constexpr int Max(std::initializer_list<int> values) { return Scan(values, [](int v, int m) { return v > m; }); }
  template <class... Rest>
  static constexpr float Min(float a, float b, float c, Rest... rest) { return Min({a, b, c, static_cast<float>(rest)...}); }
  template <class... Rest>
  static constexpr float Max(float a, float b, float c, Rest... rest) { return Max({a, b, c, static_cast<float>(rest)...}); }

  // Zero counts as positive, so the result is never 0.
  static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

  // Comparisons, not std::clamp: a NaN value passes through.
  static constexpr float Clamp(float value, float min, float max) {
    // The lower bound is tested first and wins when the bounds are reversed: Clamp(5, 8, 3) gives
    // 8.
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }
  static constexpr int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
  }
  static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

  static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
  // Works for descending ranges too: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75. Equal ends
  // return 0 instead of dividing by zero.
  static constexpr float InverseLerp(float a, float b, float value) {
    return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
  }

  // Floor rounds downward, so negative input wraps upward: Repeat(-30, 360) is -30 + 360 = 330.
  // The clamp catches rounding just outside the range, so the result may equal length. length must
  // be positive.
  static float Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }
  static float PingPong(float t, float length) {
    // One full swing takes twice the length: PingPong(5, 3) wraps to 5 within 6, then gives 3 - |5
    // - 3| = 1.
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
  }
  static float DeltaAngle(float current, float target) {
    // From 10 to 350 the wrapped difference is 340, which becomes -20, the shorter way round. An
    // exact half turn stays +180.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
  }
  static float LerpAngle(float a, float b, float t) {
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    // The result is not wrapped: halfway from 350 to 10 is 360, not 0.
    return a + delta * Clamp01(t);
  }
  static constexpr float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target when it is within reach prevents stepping back and forth across it. A
    // negative maxDelta moves away from the target.
    if (Abs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
  }
  static float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Within reach the target is returned as given; otherwise the result continues from current.
    // From 350 to 10, a step of 30 returns 10 while a step of 5 returns 355.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
  }
  static constexpr float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t^2 - 2t^3 has zero slope at both ends; t = 0.25 becomes 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
  }
  static constexpr bool Approximately(float a, float b) {
    // The tolerance is relative, a millionth of the larger magnitude. The Epsilon term keeps it
    // above zero, since otherwise comparing 0 with 0 would test 0 < 0 and fail.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
  }

  static float Floor(float f) { return static_cast<float>(std::floor(static_cast<double>(f))); }
  static float Ceil(float f) { return static_cast<float>(std::ceil(static_cast<double>(f))); }
  static float Round(float f) { return static_cast<float>(RoundHalfToEven(static_cast<double>(f))); }
  static int FloorToInt(float f) { return TruncToInt(std::floor(static_cast<double>(f))); }
  static int CeilToInt(float f) { return TruncToInt(std::ceil(static_cast<double>(f))); }
  static int RoundToInt(float f) { return TruncToInt(RoundHalfToEven(static_cast<double>(f))); }

  static float Sqrt(float f) { return Narrow(std::sqrt(Wide(f))); }
  static float Pow(float f, float p) { return Narrow(std::pow(Wide(f), Wide(p))); }
  static float Exp(float f) { return Narrow(std::exp(Wide(f))); }
  static float Log(float f) { return Narrow(std::log(Wide(f))); }
  static float Log(float f, float base) { return Log(f) / Log(base); }
  static float Log10(float f) { return Narrow(std::log10(Wide(f))); }
  static float Sin(float f) { return Narrow(std::sin(Wide(f))); }
  static float Cos(float f) { return Narrow(std::cos(Wide(f))); }
  static float Tan(float f) { return Narrow(std::tan(Wide(f))); }
  static float Asin(float f) { return Narrow(std::asin(Wide(f))); }
  static float Acos(float f) { return Narrow(std::acos(Wide(f))); }
  static float Atan(float f) { return Narrow(std::atan(Wide(f))); }
  static float Atan2(float y, float x) { return Narrow(std::atan2(Wide(y), Wide(x))); }

  // value & (value - 1) clears the lowest set bit, leaving zero if it was the only one. The sign
  // test runs first and rules out zero and negatives.
  static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
  static int NextPowerOfTwo(int value);

  // The critically damped spring of the engine, step for step in float (the order matters for the results).
  static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                          float maxSpeed = Infinity, float deltaTime = FrameDeltaTime());
  static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                               float maxSpeed = Infinity, float deltaTime = FrameDeltaTime()) {
    // Replaces the target by its equivalent nearest to current, so 350 heading for 10 aims at 370;
    // the result may therefore leave 0..360.
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
  }

  // Gradient noise, 0.5 at lattice points; tests replace it with SetPerlinSource (an empty function restores it).
  static float PerlinNoise(float x, float y) {
    const auto& source = PerlinSourceSlot();
    return source ? source(x, y) : DefaultPerlinNoise(x, y);
  }
  static void SetPerlinSource(std::function<float(float, float)> source) { PerlinSourceSlot() = std::move(source); }
  static float DefaultPerlinNoise(float x, float y);

private:
  static constexpr double Wide(float f) { return static_cast<double>(f); }
  static constexpr float Narrow(double d) { return static_cast<float>(d); }

  static double RoundHalfToEven(double d) {
    const double floor = std::floor(d);
    const double diff = d - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1.0;
    // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4. Comparing with 0 also works for
    // negatives, where fmod of an odd floor is -1: -2.5 has floor -3 and gives -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
  }

  template <class T, class Better>
  static constexpr T Scan(std::initializer_list<T> values, Better better) {
    // An empty list yields zero. A NaN in first place stays the result, because no comparison
    // against it succeeds, while a later NaN is skipped.
    if (values.size() == 0) return T{};
    T result = *values.begin();
    for (T v : values)
      if (better(v, result)) result = v;
    return result;
  }

  static std::function<float(float, float)>& PerlinSourceSlot() {
    static std::function<float(float, float)> source;
    return source;
  }
};

inline int Mathf::NextPowerOfTwo(int value) {
  if (value <= 1) return 1;
  // Exact powers return themselves: 8 stays 8, 5 becomes 8. The loop stops at 1 << 30, as another
  // shift would not fit in int, so larger values return 1 << 30.
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

inline float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                               float deltaTime) {
  // The lower limit keeps omega finite for a zero or negative smoothTime.
  smoothTime = Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of exp(-x), the decay of the spring over this step.
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float delta = current - target;
  // Saved because target is shifted below when the distance is limited; the overshoot test needs
  // the real one.
  const float originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  delta = Clamp(delta, -maxChange, maxChange);
  target = current - delta;
  // Uses the old velocity, so it must precede the update. From 0 to 10 at rest, with smoothTime 1
  // and deltaTime 0.5: omega 2, k about 0.368, delta -10, temp -10, new velocity about 7.37,
  // output about 2.63.
  const float temp = (currentVelocity + omega * delta) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * k;
  float output = target + (delta + temp) * k;
  // Both sides agree when the step has passed the real target: moving from 0 to 10 with an output
  // of 10.2 compares true with true, and the result is pinned to 10.
  if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
    output = originalTarget;
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}

namespace detail {
// Ken Perlin's reference permutation.
inline constexpr std::array<std::uint8_t, 256> kPerlinPermutation = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask keeps the lookup in range: callers pass a hash plus a row index, up to 511, and the
// table wraps instead of being stored twice.
constexpr int PerlinHash(int i) { return kPerlinPermutation[static_cast<std::size_t>(i & 255)]; }
// The curve 6t^5 - 15t^4 + 10t^3 has zero first and second derivatives at 0 and 1, so neighbouring
// cells join without visible creases.
constexpr double PerlinFade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
// The low three bits choose one of eight directions, four diagonal and four along the axes; the
// result is its dot product with the offset (x, y).
constexpr double PerlinGradient(int hash, double x, double y) {
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}
}  // namespace detail

inline float Mathf::DefaultPerlinNoise(float x, float y) {
  const double fx = std::floor(static_cast<double>(x));
  const double fy = std::floor(static_cast<double>(y));
  // Cell indices wrap into the table, -1 becoming 255, so the pattern repeats after 256 cells.
  const int xi = TruncToInt(fx) & 255;
  const int yi = TruncToInt(fy) & 255;
  const double dx = static_cast<double>(x) - fx;
  const double dy = static_cast<double>(y) - fy;
  const double u = detail::PerlinFade(dx);
  const double v = detail::PerlinFade(dy);
  using detail::PerlinGradient;
  using detail::PerlinHash;
  // Each corner hashes its column first, then adds its row; a + 1 and b + 1 below are the same
  // columns one row up.
  const int a = PerlinHash(xi) + yi;
  const int b = PerlinHash(xi + 1) + yi;
  // Offsets are measured from each corner. At a lattice point dx, dy, u and v are zero, so just
  // this term remains and it is zero, which the final mapping turns into 0.5.
  const double n00 = PerlinGradient(PerlinHash(a), dx, dy);
  const double n10 = PerlinGradient(PerlinHash(b), dx - 1.0, dy);
  const double n01 = PerlinGradient(PerlinHash(a + 1), dx, dy - 1.0);
  const double n11 = PerlinGradient(PerlinHash(b + 1), dx - 1.0, dy - 1.0);
  const double nx0 = n00 + u * (n10 - n00);
  const double nx1 = n01 + u * (n11 - n01);
  const double n = nx0 + v * (nx1 - nx0);
  return static_cast<float>((n + 1.0) / 2.0);
}

}  // namespace engine
