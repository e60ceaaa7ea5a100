/*
 * Checks a random generator whose state is global, so a test seeds it before relying on what it
 * draws. Seeding, saving and restoring must reproduce a sequence exactly, and the number of values
 * that a call consumes is part of its behaviour. A scripted sequence can stand in for the
 * generator within a scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "engine/Random.h"

namespace engine {
namespace {

// Advances the shared generator by count values.
std::vector<float> Draw(int count) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(Random::value());
  return values;
}

TEST(RandomTest, SameSeedSameSequenceAndStateRestores) {
  Random::InitState(1234);
  const std::vector<float> first = Draw(20);
  Random::InitState(1234);
  EXPECT_EQ(Draw(20), first);
  Random::InitState(1235);
  EXPECT_NE(Draw(20), first);

  Random::InitState(99);
  // Moves away from the seeded start, so the saved state is one in mid-sequence.
  Draw(3);
  const Random::State saved = Random::state();
  const std::vector<float> next = Draw(5);
  Random::set_state(saved);
  EXPECT_EQ(Draw(5), next);
}

// Compares the state after one call with the state after the stated number of plain draws from the
// same seed. An empty integer range still uses one value, so hitting that case does not shift what
// later calls receive.
TEST(RandomTest, EachFunctionDrawsItsFixedNumberOfValues) {
  struct Case {
    const char* name;
    std::function<void()> call;
    int draws;
  };
  const Case cases[] = {
      {"value", [] { Random::value(); }, 1},
      {"Range(float)", [] { Random::Range(2.0f, 5.0f); }, 1},
      {"Range(int)", [] { Random::Range(0, 10); }, 1},
      {"Range(int) empty", [] { Random::Range(3, 3); }, 1},
      {"insideUnitSphere", [] { Random::insideUnitSphere(); }, 3},
      {"onUnitSphere", [] { Random::onUnitSphere(); }, 2},
      {"insideUnitCircle", [] { Random::insideUnitCircle(); }, 2},
      {"rotation", [] { Random::rotation(); }, 3},
  };
  for (const Case& c : cases) {
    Random::InitState(7);
    c.call();
    const Random::State after = Random::state();
    Random::InitState(7);
    Draw(c.draws);
    EXPECT_EQ(after, Random::state()) << c.name;
  }
}

TEST(RandomTest, RangesAndShapes) {
  Random::InitState(42);
  bool sawLow = false, sawHigh = false;
  // The upper integer bound is excluded, so Range(-2, 3) yields -2 to 2. With reversed bounds the
  // first is still included and the second excluded: Range(5, 1) yields 2 to 5. Enough rounds are
  // made for both ends to turn up.
  for (int i = 0; i < 5000; ++i) {
    const int n = Random::Range(-2, 3);
    EXPECT_GE(n, -2);
    EXPECT_LT(n, 3);
    sawLow |= n == -2;
    sawHigh |= n == 2;
    const int reversed = Random::Range(5, 1);
    EXPECT_GT(reversed, 1);
    EXPECT_LE(reversed, 5);
    const float f = Random::Range(4.0f, -4.0f);
    EXPECT_GE(f, -4.0f);
    EXPECT_LE(f, 4.0f);
    const float v = Random::value();
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(v, 1.0f);
    EXPECT_LE(Random::insideUnitSphere().magnitude(), 1.0f + 1e-6f);
    EXPECT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
    EXPECT_LE(Random::insideUnitCircle().magnitude(), 1.0f + 1e-6f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Random::Range(7, 7), 7);
  // The span from the smallest to the largest int does not fit in an int. The minimum is written
  // as a subtraction because 2147483648 is no int literal.
  EXPECT_GE(Random::Range(-2147483647 - 1, 2147483647), -2147483647 - 1);
}

TEST(RandomTest, ScopedSequenceDrivesValueAndRanges) {
  Random::InitState(5);
  const Random::State before = Random::state();
  {
    // Values are used up in the order listed, one per call. Range(0, 4) scales them, so 0.999
    // gives 3.996 and is cut to 3.
    Random::ScopedSequence sequence{0.25f, 1.0f, 0.5f, 0.0f, 0.999f, 0.5f};
    EXPECT_EQ(Random::value(), 0.25f);
    EXPECT_EQ(Random::Range(0, 4), 3) << "v = 1 maps to the last value, not past it";
    EXPECT_EQ(Random::Range(10.0f, 20.0f), 15.0f);
    EXPECT_EQ(Random::Range(0, 4), 0);
    EXPECT_EQ(Random::Range(0, 4), 3);
    {
      // The inner sequence takes over until its scope ends, then the outer one resumes where it
      // stopped, at its last value.
      Random::ScopedSequence inner{0.75f};
      EXPECT_EQ(Random::value(), 0.75f);
    }
    EXPECT_EQ(Random::value(), 0.5f);
    EXPECT_EQ(sequence.remaining(), 0u);
    // An exhausted sequence throws instead of falling back to the generator, and it counts the
    // attempt.
    EXPECT_THROW(Random::value(), std::logic_error);
    EXPECT_EQ(sequence.overruns(), 1);
  }
  EXPECT_EQ(Random::state(), before) << "a sequence does not advance the generator";
}

}  // namespace
}  // namespace engine
