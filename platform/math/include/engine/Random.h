#pragma once
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

// The one global generator (xorshift128). Every function draws a fixed number of values so that call order alone
// decides the sequence: insideUnitSphere and rotation three, onUnitSphere and insideUnitCircle two, the rest one.
class Random {
public:
  struct State {
    std::uint32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    friend constexpr bool operator==(const State&, const State&) = default;
  };
  class ScopedSequence;

  static void InitState(int seed);
  static State state() { return Generator(); }
  static void set_state(State s);

  static float value();                      // [0, 1], both ends inclusive
  static float Range(float a, float b);      // inclusive, a > b allowed
  static int Range(int a, int b);            // [a, b); a when a == b; (b, a] when a > b
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static Quaternion rotation();
  static Quaternion rotationUniform() { return rotation(); }

private:
  static State Seeded(int seed);
  static State& Generator();
  static ScopedSequence*& ActiveSequence();
  static std::uint32_t Next();
  static float GeneratorValue() { return static_cast<float>(Next() & 0x7FFFFFu) / 8388607.0f; }
};

// Tests: while alive, Random::value() returns the given values in order (and everything built on it draws from
// them); Range(int a, b) maps a value v to a + Min(b - a - 1, floor(v * (b - a))). Reading past the end throws
// std::logic_error and counts an overrun. Sequences nest; the newest is active.
class Random::ScopedSequence {
public:
  ScopedSequence(std::initializer_list<float> values) : ScopedSequence(std::vector<float>(values)) {}
  explicit ScopedSequence(std::vector<float> values) : values_(std::move(values)), previous_(ActiveSequence()) {
    ActiveSequence() = this;
  }
  ~ScopedSequence() { ActiveSequence() = previous_; }
  ScopedSequence(const ScopedSequence&) = delete;
  ScopedSequence& operator=(const ScopedSequence&) = delete;

  std::size_t used() const { return next_; }
  std::size_t remaining() const { return values_.size() - next_; }
  int overruns() const { return overruns_; }

private:
  friend class Random;
  float Take() {
    if (next_ >= values_.size()) {
      ++overruns_;
      throw std::logic_error("Random::ScopedSequence exhausted after " + std::to_string(values_.size()) + " values");
    }
    return values_[next_++];
  }

  std::vector<float> values_;
  std::size_t next_ = 0;
  int overruns_ = 0;
  ScopedSequence* previous_;
};

inline Random::State& Random::Generator() {
  static State state = Seeded(0);
  return state;
}

inline Random::ScopedSequence*& Random::ActiveSequence() {
  static ScopedSequence* active = nullptr;
  return active;
}

inline Random::State Random::Seeded(int seed) {
  State s;
  s.s0 = static_cast<std::uint32_t>(seed);
  s.s1 = s.s0 * 1812433253u + 1u;
  s.s2 = s.s1 * 1812433253u + 1u;
  s.s3 = s.s2 * 1812433253u + 1u;
  return s;
}

inline void Random::InitState(int seed) { Generator() = Seeded(seed); }

inline void Random::set_state(State s) {
  // xorshift128 never leaves the all-zero state; keep the generator alive instead.
  if (s.s0 == 0 && s.s1 == 0 && s.s2 == 0 && s.s3 == 0) s.s3 = 1u;
  Generator() = s;
}

inline std::uint32_t Random::Next() {
  State& s = Generator();
  std::uint32_t t = s.s0 ^ (s.s0 << 11);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
  return s.s3;
}

inline float Random::value() {
  if (ScopedSequence* sequence = ActiveSequence()) return sequence->Take();
  return GeneratorValue();
}

inline float Random::Range(float a, float b) { return a + (b - a) * value(); }

inline int Random::Range(int a, int b) {
  const std::int64_t span = static_cast<std::int64_t>(b) - static_cast<std::int64_t>(a);
  const std::int64_t width = span < 0 ? -span : span;
  std::int64_t step = 0;
  if (ActiveSequence()) {
    const double v = static_cast<double>(value());
    if (width == 0) return a;
    step = static_cast<std::int64_t>(std::floor(v * static_cast<double>(width)));
    if (step > width - 1) step = width - 1;
    if (step < 0) step = 0;
  } else {
    const std::uint32_t n = Next();
    if (width == 0) return a;
    step = static_cast<std::int64_t>(n % static_cast<std::uint64_t>(width));
  }
  return static_cast<int>(span > 0 ? static_cast<std::int64_t>(a) + step : static_cast<std::int64_t>(a) - step);
}

inline Vector3 Random::insideUnitSphere() {
  const float z = 2.0f * value() - 1.0f;
  const float angle = 2.0f * Mathf::PI * value();
  const float radius = static_cast<float>(std::cbrt(static_cast<double>(value())));
  const float ring = Mathf::Sqrt(Mathf::Max(0.0f, 1.0f - z * z));
  return {ring * Mathf::Cos(angle) * radius, ring * Mathf::Sin(angle) * radius, z * radius};
}

inline Vector3 Random::onUnitSphere() {
  const float z = 2.0f * value() - 1.0f;
  const float angle = 2.0f * Mathf::PI * value();
  const float ring = Mathf::Sqrt(Mathf::Max(0.0f, 1.0f - z * z));
  return {ring * Mathf::Cos(angle), ring * Mathf::Sin(angle), z};
}

inline Vector2 Random::insideUnitCircle() {
  const float angle = 2.0f * Mathf::PI * value();
  const float radius = Mathf::Sqrt(value());
  return {radius * Mathf::Cos(angle), radius * Mathf::Sin(angle)};
}

inline Quaternion Random::rotation() {
  const float u1 = value();
  const float u2 = 2.0f * Mathf::PI * value();
  const float u3 = 2.0f * Mathf::PI * value();
  const float a = Mathf::Sqrt(1.0f - u1);
  const float b = Mathf::Sqrt(u1);
  return Quaternion::Normalize({a * Mathf::Sin(u2), a * Mathf::Cos(u2), b * Mathf::Sin(u3), b * Mathf::Cos(u3)});
}

}  // namespace engine
