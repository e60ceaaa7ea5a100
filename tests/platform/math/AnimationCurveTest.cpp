/*
 * Checks the values that animation curves and colour gradients give at chosen times, including
 * times outside their keys. The curve tests cover the cubic formula between two keys, steps made
 * with infinite tangents, the wrap modes and the rules for adding and removing keys. The gradient
 * test covers blending and fixed mode, with colour and alpha on separate key lists.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/AnimationCurve.h"
#include "engine/Gradient.h"

namespace engine {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(AnimationCurveTest, EmptyAndSingleKey) {
  EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
  // With one key there is no segment, so its tangents of 3 have no effect and the value is 7 at
  // any time.
  const AnimationCurve one{Keyframe(2.0f, 7.0f, 3.0f, 3.0f)};
  for (float t : {-10.0f, 2.0f, 9.0f}) EXPECT_EQ(one.Evaluate(t), 7.0f) << t;
}

TEST(AnimationCurveTest, HermiteSegments) {
  const AnimationCurve linear = AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 10.0f);
  EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 2.5f);
  EXPECT_FLOAT_EQ(linear.Evaluate(1.5f), 7.5f);

  const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  // At s = 0.25 this is 0.1875 - 0.03125 = 0.15625.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);  // 3s^2 - 2s^3

  // Distinct tangents: m0 = 2 * d, m1 = -1 * d with d = 2, at s = 0.5.
  const AnimationCurve curve{Keyframe(1.0f, 1.0f, 0.0f, 2.0f), Keyframe(3.0f, 5.0f, -1.0f, 0.0f)};
  const float s = 0.5f;
  // The terms are 0.5 + 0.5 + 2.5 + 0.25 = 3.75. All of them are exact in binary, which allows an
  // exact comparison.
  const float expected = (2 * s * s * s - 3 * s * s + 1) * 1.0f + (s * s * s - 2 * s * s + s) * 4.0f +
                         (-2 * s * s * s + 3 * s * s) * 5.0f + (s * s * s - s * s) * -2.0f;
  EXPECT_EQ(curve.Evaluate(2.0f), expected);
  EXPECT_EQ(curve.Evaluate(1.0f), 1.0f);
  EXPECT_EQ(curve.Evaluate(3.0f), 5.0f);
}

TEST(AnimationCurveTest, InfiniteTangentIsAStep) {
  // One infinite tangent on either side of a segment is enough: the first segment has it on its
  // left key, the second on its right key. Each holds the left key's value until the next key
  // time.
  const AnimationCurve step{Keyframe(0.0f, 1.0f, 0.0f, kInf), Keyframe(1.0f, 4.0f, 0.0f, 0.0f),
                            Keyframe(2.0f, 6.0f, kInf, 0.0f)};
  EXPECT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(step.Evaluate(1.0f), 4.0f) << "a key time gives that key's value";
  EXPECT_EQ(step.Evaluate(1.5f), 4.0f);
  EXPECT_EQ(step.Evaluate(2.0f), 6.0f);
}

TEST(AnimationCurveTest, OutsideTheRange) {
  AnimationCurve curve = AnimationCurve::Linear(1.0f, 0.0f, 3.0f, 4.0f);
  EXPECT_EQ(curve.Evaluate(-5.0f), 0.0f);
  EXPECT_EQ(curve.Evaluate(10.0f), 4.0f);
  curve.postWrapMode = WrapMode::Loop;
  // The curve rises by 2 per unit from time 1 to 3. Loop maps 3.5 to 1.5, which gives 1; PingPong
  // runs back to 2.5, which gives 3. Before the start, Loop maps 0.5 to 2.5.
  EXPECT_FLOAT_EQ(curve.Evaluate(3.5f), 1.0f);
  curve.postWrapMode = WrapMode::PingPong;
  EXPECT_FLOAT_EQ(curve.Evaluate(3.5f), 3.0f);
  curve.preWrapMode = WrapMode::Loop;
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.0f);
  curve.postWrapMode = WrapMode::ClampForever;
  EXPECT_EQ(curve.Evaluate(99.0f), 4.0f);
}

TEST(AnimationCurveTest, KeysStaySortedAndDuplicatesAreRefused) {
  AnimationCurve curve{Keyframe(2.0f, 20.0f), Keyframe(0.0f, 0.0f)};
  EXPECT_EQ(curve.keys[0].time, 0.0f);
  // AddKey returns the index of the new key. A time already taken returns -1 and leaves the old
  // value of 10 in place.
  EXPECT_EQ(curve.AddKey(1.0f, 10.0f), 1);
  EXPECT_EQ(curve.AddKey(1.0f, 99.0f), -1);
  EXPECT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);
  EXPECT_THROW(curve[3], IndexOutOfRange);
  EXPECT_THROW(curve.RemoveKey(-1), IndexOutOfRange);
  EXPECT_EQ(curve.length(), 3);
}

TEST(GradientTest, BlendAndFixed) {
  Gradient g;
  EXPECT_TRUE(g.Evaluate(0.3f) == Color::white());
  // Colour and alpha keys need not share times. At 0.25 the colour is a quarter of the way to
  // blue, while alpha is already halfway from 1 to 0.
  g.SetKeys({{Color::red(), 0.0f}, {Color::blue(), 1.0f}}, {{1.0f, 0.0f}, {0.0f, 0.5f}});
  EXPECT_TRUE(g.Evaluate(0.5f) == Color(0.5f, 0.0f, 0.5f, 0.0f));
  EXPECT_TRUE(g.Evaluate(0.25f) == Color(0.75f, 0.0f, 0.25f, 0.5f));
  EXPECT_TRUE(g.Evaluate(-1.0f) == Color(1.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(g.Evaluate(2.0f) == Color(0.0f, 0.0f, 1.0f, 0.0f));
  g.mode = GradientMode::Fixed;
  // Fixed mode takes the next key at or after the time, with no blending: blue from the key at 1,
  // alpha 0 from the key at 0.5.
  EXPECT_TRUE(g.Evaluate(0.25f) == Color(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_TRUE(g.Evaluate(0.0f) == Color(1.0f, 0.0f, 0.0f, 1.0f));
}

}  // namespace
}  // namespace engine
