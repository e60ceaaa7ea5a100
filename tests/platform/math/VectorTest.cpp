/*
 * Checks vector and colour arithmetic on inputs small enough to work out by hand. Equality between
 * vectors or colours is approximate, so an EXPECT_EQ on whole values allows a tiny distance, while
 * one on a single component is exact. Many cases sit on an edge where a plain formula would divide
 * by zero or leave its range, such as zero-length vectors, opposite directions and greys without a
 * hue.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Color.h"
#include "engine/Vector.h"

namespace engine {
namespace {

// The limit applies to the squared distance and lies near 1e-10: 0.9e-5 squared is 8.1e-11 and
// passes, 1.1e-5 squared is 1.21e-10 and fails.
TEST(VectorTest, EqualityUsesTheSquaredDistanceRule) {
  const Vector3 a(1.0f, 2.0f, 3.0f);
  EXPECT_TRUE(a == a + Vector3(0.9e-5f, 0.0f, 0.0f));
  EXPECT_FALSE(a == a + Vector3(1.1e-5f, 0.0f, 0.0f));
  EXPECT_TRUE(a != a + Vector3(1.1e-5f, 0.0f, 0.0f));
  EXPECT_TRUE(Vector2(1.0f, 1.0f) == Vector2(1.0f, 1.0f + 0.9e-5f));
  EXPECT_FALSE(Vector2(1.0f, 1.0f) == Vector2(1.0f, 1.0f + 1.1e-5f));
  EXPECT_TRUE(Vector4(0.0f, 0.0f, 0.0f, 0.0f) == Vector4(0.0f, 0.0f, 0.0f, 0.9e-5f));
  EXPECT_FALSE(Vector4(0.0f, 0.0f, 0.0f, 0.0f) == Vector4(0.0f, 0.0f, 0.0f, 1.1e-5f));
  EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1.0f) == Color::gray());
  // Alpha takes part in the comparison like the other channels.
  EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1.0f) == Color(0.5f, 0.5f, 0.5f, 1.0f + 1.1e-5f));
}

// Below a length of about 1e-5 the direction is treated as noise and the result is zero, which
// also avoids dividing by a zero length.
TEST(VectorTest, NormalizedIsZeroAtOrBelowTheThreshold) {
  EXPECT_EQ(Vector3(0.9e-5f, 0.0f, 0.0f).normalized().x, 0.0f);
  EXPECT_EQ(Vector3(1.1e-5f, 0.0f, 0.0f).normalized().x, 1.0f);
  EXPECT_EQ(Vector2(0.0f, 0.9e-5f).normalized().y, 0.0f);
  EXPECT_EQ(Vector2(0.0f, 1.1e-5f).normalized().y, 1.0f);
  Vector3 v(0.0f, 0.0f, 0.0f);
  v.Normalize();
  EXPECT_EQ(v.sqrMagnitude(), 0.0f);
  // Length sqrt(9 + 16) = 5, so w becomes 4 / 5.
  Vector4 w(0.0f, 3.0f, 0.0f, 4.0f);
  w.Normalize();
  EXPECT_FLOAT_EQ(w.w, 0.8f);
}

TEST(VectorTest, AngleProjectAndCross) {
  // A zero vector has no direction; the angle is defined as 0 and must not become NaN.
  EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::up()), 0.0f);
  EXPECT_EQ(Vector2::Angle(Vector2::zero(), Vector2::up()), 0.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), Vector3::up()), 90.0f);
  EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::right(), -Vector3::right()), 180.0f);
  EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::right(), Vector2::up()), 90.0f);
  // The third argument is the axis that decides the sign: forward to right is a positive turn
  // about up.
  EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f);

  EXPECT_EQ(Vector3::Project(Vector3(1.0f, 2.0f, 3.0f), Vector3::zero()), Vector3::zero());
  // Dot 4 over squared length 4 gives a factor of 1, so the length of the second vector cancels
  // out.
  EXPECT_EQ(Vector3::Project(Vector3(1.0f, 2.0f, 3.0f), Vector3(0.0f, 2.0f, 0.0f)), Vector3(0.0f, 2.0f, 0.0f));
  EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(1.0f, 2.0f, 3.0f), Vector3::up()), Vector3(1.0f, 0.0f, 3.0f));
  // Reflection subtracts twice the normal part: the dot product is -1, so y goes from -1 to -1 + 2
  // = 1.
  EXPECT_EQ(Vector3::Reflect(Vector3(1.0f, -1.0f, 0.0f), Vector3::up()), Vector3(1.0f, 1.0f, 0.0f));

  // Left-handed axes: right x up = forward.
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());
  EXPECT_EQ(Vector3::Cross(Vector3::up(), Vector3::forward()), Vector3::right());
}

TEST(VectorTest, LerpMoveTowardsAndClampMagnitude) {
  EXPECT_EQ(Vector3::Lerp(Vector3::zero(), Vector3::one(), 2.0f), Vector3::one());
  EXPECT_EQ(Vector3::LerpUnclamped(Vector3::zero(), Vector3::one(), 2.0f), Vector3(2.0f, 2.0f, 2.0f));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(10.0f, 0.0f, 0.0f), 3.0f), Vector3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(Vector3::MoveTowards(Vector3::zero(), Vector3(1.0f, 0.0f, 0.0f), 3.0f), Vector3(1.0f, 0.0f, 0.0f));
  // Start equals target, so scaling by step over distance would be 0 / 0.
  EXPECT_EQ(Vector3::MoveTowards(Vector3::one(), Vector3::one(), 0.0f), Vector3::one());
  EXPECT_EQ(Vector2::MoveTowards(Vector2::zero(), Vector2(0.0f, 4.0f), 1.0f), Vector2(0.0f, 1.0f));
  // The length is 5, so clamping to 1 divides by 5. The next case lies exactly on the limit and
  // must stay unchanged.
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3.0f, 4.0f, 0.0f), 1.0f), Vector3(0.6f, 0.8f, 0.0f));
  EXPECT_EQ(Vector3::ClampMagnitude(Vector3(3.0f, 4.0f, 0.0f), 5.0f), Vector3(3.0f, 4.0f, 0.0f));
}

TEST(VectorTest, SlerpTurnsTheDirectionAndLerpsTheLength) {
  // The ends have lengths 1 and 2 and are 90 degrees apart, so halfway is 1.5 long and turned by
  // 45.
  const Vector3 halfway = Vector3::Slerp(Vector3::right(), Vector3(0.0f, 0.0f, 2.0f), 0.5f);
  EXPECT_NEAR(halfway.magnitude(), 1.5f, 1e-6f);
  EXPECT_NEAR(Vector3::Angle(halfway, Vector3::right()), 45.0f, 1e-3f);
  EXPECT_NEAR(halfway.y, 0.0f, 1e-6f);

  // Opposite directions leave the plane of the turn open, so the checks ask for the length and a
  // right angle, not for a particular direction.
  const Vector3 opposite = Vector3::Slerp(Vector3::right(), Vector3::left(), 0.5f);
  EXPECT_NEAR(opposite.magnitude(), 1.0f, 1e-6f);
  EXPECT_NEAR(Vector3::Dot(opposite, Vector3::right()), 0.0f, 1e-6f);

  // A zero vector has no direction to turn from, so this case falls back to a straight lerp.
  EXPECT_EQ(Vector3::Slerp(Vector3::zero(), Vector3::up(), 0.5f), Vector3(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(Vector3::Slerp(Vector3::up(), Vector3::right(), 3.0f), Vector3::right());
}

TEST(VectorTest, ConversionsIndexingAndText) {
  const Vector3 fromV2 = Vector2(1.0f, 2.0f);
  EXPECT_EQ(fromV2.z, 0.0f);
  const Vector2 fromV3 = Vector3(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(fromV3.y, 2.0f);
  Vector3 v(1.0f, 2.0f, 3.0f);
  // Indexing yields a writable reference, and an index outside the vector throws.
  v[2] = 5.0f;
  EXPECT_EQ(v.z, 5.0f);
  EXPECT_THROW(v[3], IndexOutOfRange);
  EXPECT_THROW(Vector2()[-1], IndexOutOfRange);

  struct Case {
    Vector3 v;
    const char* text;
  };
  // Text has one decimal, with halves rounded away from zero. -0.35f is stored slightly nearer to
  // zero than -0.35 yet prints as -0.4, so rounding follows the short decimal form and not the
  // exact binary value. A result of zero drops its minus sign, and large values get no exponent.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, "(0.0, 0.0, 0.0)"},
      {{1.25f, -0.35f, 0.05f}, "(1.3, -0.4, 0.1)"},
      {{-0.04f, 123456.7f, 9.96f}, "(0.0, 123456.7, 10.0)"},
      {{1e7f, -2.5f, 0.95f}, "(10000000.0, -2.5, 1.0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.ToString(), c.text);
  EXPECT_EQ(Vector2(0.5f, -1.0f).ToString(), "(0.5, -1.0)");
  EXPECT_EQ(Vector4(1.0f, 2.0f, 3.0f, 4.0f).ToString(), "(1.0, 2.0, 3.0, 4.0)");
}

TEST(ColorTest, HsvOfPrimariesSecondariesAndTies) {
  struct Case {
    Color c;
    float h, s, v;
  };
  // Hue runs from 0 to 1 with a sixth between neighbouring primaries and secondaries. For (0.2,
  // 0.4, 0.4) the value is 0.4 and the saturation (0.4 - 0.2) / 0.4 = 0.5, with green and blue
  // tied for the maximum. Greys have no hue and report 0.
  const Case cases[] = {
      {{1, 0, 0}, 0.0f, 1.0f, 1.0f},           {{0, 1, 0}, 1.0f / 3.0f, 1.0f, 1.0f},
      {{0, 0, 1}, 2.0f / 3.0f, 1.0f, 1.0f},     {{1, 1, 0}, 1.0f / 6.0f, 1.0f, 1.0f},
      {{0, 1, 1}, 0.5f, 1.0f, 1.0f},           {{1, 0, 1}, 5.0f / 6.0f, 1.0f, 1.0f},
      {{0.5f, 0.5f, 0.5f}, 0.0f, 0.0f, 0.5f},  {{0, 0, 0}, 0.0f, 0.0f, 0.0f},
      {{0.2f, 0.4f, 0.4f}, 0.5f, 0.5f, 0.4f},
  };
  for (const Case& c : cases) {
    // Starting at -1, which no row expects, exposes an output that was not written.
    float h = -1.0f, s = -1.0f, v = -1.0f;
    Color::RGBToHSV(c.c, h, s, v);
    EXPECT_FLOAT_EQ(h, c.h) << c.c.ToString();
    EXPECT_FLOAT_EQ(s, c.s) << c.c.ToString();
    EXPECT_FLOAT_EQ(v, c.v) << c.c.ToString();
    const Color back = Color::HSVToRGB(h, s, v);
    EXPECT_TRUE(back == Color(c.c.r, c.c.g, c.c.b, 1.0f)) << c.c.ToString() << " -> " << back.ToString();
  }
  // Hue 1 wraps round to red, the same as hue 0. With zero saturation, as in the next line, the
  // hue has no effect.
  EXPECT_TRUE(Color::HSVToRGB(1.0f, 1.0f, 1.0f) == Color::red());
  EXPECT_TRUE(Color::HSVToRGB(0.3f, 0.0f, 0.7f) == Color(0.7f, 0.7f, 0.7f, 1.0f));
}

TEST(ColorTest, Color32TruncatesAndColorLerpClamps) {
  // Channels are limited to 0 to 1, scaled by 255 and cut off: 0.999 gives 254.745 and then 254,
  // and 0.5 gives 127.5 and then 127.
  const Color32 c = Color(0.999f, 0.5f, 2.0f, -1.0f);
  EXPECT_EQ(c.r, 254);
  EXPECT_EQ(c.g, 127);
  EXPECT_EQ(c.b, 255);
  EXPECT_EQ(c.a, 0);
  const Color back = Color32(255, 0, 51, 255);
  EXPECT_FLOAT_EQ(back.b, 0.2f);
  EXPECT_TRUE(Color::Lerp(Color::black(), Color::white(), 2.0f) == Color::white());
  // Scaling a colour also scales its alpha.
  EXPECT_TRUE(Color::white() * 0.5f == Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(Color::magenta().g, 0.0f);
}

}  // namespace
}  // namespace engine
