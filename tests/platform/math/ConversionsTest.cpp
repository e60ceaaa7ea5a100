/*
 * Checks number conversions and bounds-checked access at their limits. Conversion to int must give
 * a defined result for NaN, infinities and values out of range, where a plain C++ cast would be
 * undefined behaviour.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/Conversions.h"

namespace engine {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(ConversionsTest, TruncToIntSaturates) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // NaN becomes 0, fractions are cut toward zero and larger values stop at the int limits.
  // 2147483520 is the largest float below 2^31, so it must pass through unchanged in both types.
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {inf, kMax},
      {-inf, kMin},
      {2.9, 2},
      {-2.9, -2},
      {3e9, kMax},
      {-3e9, kMin},
      {2147483520.0, 2147483520},
      {-2147483648.0, kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TruncToInt(static_cast<float>(c.value)), c.expected) << "float " << c.value;
    EXPECT_EQ(TruncToInt(c.value), c.expected) << "double " << c.value;
  }
  // Checked as double only: a float can't hold these fractions and would round the first to
  // 2147483648.
  EXPECT_EQ(TruncToInt(2147483647.9), kMax);
  EXPECT_EQ(TruncToInt(-2147483648.9), kMin);
}

TEST(ConversionsTest, FmodSaturatingAddAndIeeeTests) {
  // The result takes the sign of the first argument: -7.5 is -3 times 2, with -1.5 left over.
  EXPECT_EQ(Fmod(-7.5f, 2.0f), -1.5f);
  EXPECT_EQ(Fmod(7.5f, -2.0f), 1.5f);
  EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
  EXPECT_EQ(SaturatingAdd(-5, 3), -2);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(IsNaN(nan));
  EXPECT_FALSE(IsNaN(inf));
  EXPECT_TRUE(IsInfinity(-inf));
  EXPECT_FALSE(IsFinite(nan));
  EXPECT_FALSE(IsFinite(inf));
  EXPECT_TRUE(IsFinite(1e38f));
}

TEST(ConversionsTest, AtChecksBounds) {
  std::vector<int> v{1, 2, 3};
  // The result is a reference, so the element can be assigned through it.
  at(v, 1) = 20;
  EXPECT_EQ(v[1], 20);
  EXPECT_THROW(at(v, 3), IndexOutOfRange);
  // A negative index is refused as such and does not wrap round to a large unsigned one.
  EXPECT_THROW(at(v, -1), IndexOutOfRange);
  const std::array<float, 2> a{0.5f, 1.5f};
  EXPECT_EQ(at(a, 1u), 1.5f);
  EXPECT_THROW(at(a, std::size_t{2}), IndexOutOfRange);
  int raw[2] = {7, 8};
  EXPECT_EQ(at(raw, 0), 7);
  try {
    at(v, 5);
  } catch (const IndexOutOfRange& e) {
    EXPECT_STREQ(e.what(), "Index 5 is out of range (size 3)");
  }
}

}  // namespace
}  // namespace engine
