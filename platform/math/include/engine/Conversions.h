/*
 * Collects number conversions and checks with defined results where plain C++ leaves them
 * undefined, and an element access that throws on a bad index. The out-of-range and NaN cases are
 * sorted out before a cast or an indexing takes place, which is why the order of tests matters.
 * The at template relies on CheckedIndex, which either returns a valid std::size_t or throws.
 */
#pragma once
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

#include "engine/Errors.h"

namespace engine {

// Toward zero like the original's (int) cast; NaN and out-of-range values get the 64-bit Arm results.
constexpr std::int32_t TruncToInt(float f) {
  if (f != f) return 0;
  if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
  if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(f);
}

constexpr std::int32_t TruncToInt(double d) {
  if (d != d) return 0;
  if (d >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  // The limit is one lower than for float because a double can hold -2147483648.5, which still
  // truncates to the smallest int.
  if (d <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(d);
}

// The original's float %: the result has the sign of the dividend.
inline float Fmod(float a, float b) { return std::fmod(a, b); }
inline double Fmod(double a, double b) { return std::fmod(a, b); }

constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
  // Adding in 64 bits cannot overflow, so the sum can be compared with the limits afterwards.
  const std::int64_t sum = static_cast<std::int64_t>(a) + static_cast<std::int64_t>(b);
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

// NaN is the only value unequal to itself; compiler options that assume no NaN break this test.
constexpr bool IsNaN(float f) { return f != f; }
constexpr bool IsNaN(double d) { return d != d; }
constexpr bool IsInfinity(float f) { return f == std::numeric_limits<float>::infinity() || f == -std::numeric_limits<float>::infinity(); }
constexpr bool IsInfinity(double d) { return d == std::numeric_limits<double>::infinity() || d == -std::numeric_limits<double>::infinity(); }
constexpr bool IsFinite(float f) { return !IsNaN(f) && !IsInfinity(f); }
constexpr bool IsFinite(double d) { return !IsNaN(d) && !IsInfinity(d); }

namespace detail {
[[noreturn]] inline void ThrowIndexOutOfRange(long long index, std::size_t size) {
  throw IndexOutOfRange("Index " + std::to_string(index) + " is out of range (size " + std::to_string(size) + ")");
}

template <class Index>
std::size_t CheckedIndex(Index i, std::size_t size) {
  static_assert(std::is_integral_v<Index>, "at() takes an integer index");
  if constexpr (std::is_signed_v<Index>) {
    // Caught before the unsigned cast, which would turn an int -1 into 4294967295.
    if (i < 0) ThrowIndexOutOfRange(static_cast<long long>(i), size);
  }
  if (static_cast<std::make_unsigned_t<Index>>(i) >= size) ThrowIndexOutOfRange(static_cast<long long>(i), size);
  return static_cast<std::size_t>(i);
}
}  // namespace detail

// Checked element access for indices that come from data, stores or callers (the original's index error).
template <class Container, class Index>
decltype(auto) at(Container& c, Index i) {
  // decltype(auto) passes on the reference a vector's operator[] returns, so the result can be
  // assigned to.
  return c[detail::CheckedIndex(i, std::size(c))];
}

}  // namespace engine
