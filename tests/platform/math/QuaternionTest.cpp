/*
 * Checks rotations mainly by turning vectors and comparing where they land, because q and -q
 * describe the same rotation and their components alone can mislead. Products apply from right to
 * left and the axes are left-handed, which fixes the sign of the expected directions. Angles are
 * read back in degrees from 0 up to 360, so comparisons near the wrap go through a helper. Error
 * messages pass through a global sink that one test captures for a limited scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Quaternion.h"

namespace engine {
namespace {

// Collects what the maths reports, for the duration of a test.
class MathErrors {
public:
  // The list is shared by all instances, so it is emptied here to drop messages from an earlier
  // capture. Two captures alive together would mix their messages, and the first one destroyed
  // would end both.
  MathErrors() {
    Lines().clear();
    // The lambda captures nothing and reaches the list through a static function. It copies the
    // text into a string, so the list does not depend on how long the viewed characters live.
    SetMathErrorSink([](std::string_view m) { Lines().emplace_back(m); });
  }
  ~MathErrors() { SetMathErrorSink(nullptr); }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

// The tolerance applies to each component separately, not to the distance between the vectors.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Takes the shorter way round, so 359.999 and 0 count as 0.001 apart.
float AngleDifference(float a, float b) { return std::fabs(Mathf::DeltaAngle(a, b)); }

// The rightmost factor acts first: 50 degrees about z, then 40 about x, then 30 about y. Euler
// takes its arguments in x, y, z order, which is not the order of application.
TEST(QuaternionTest, EulerAppliesZThenXThenY) {
  const Vector3 v(0.3f, -0.7f, 1.1f);
  const Quaternion composed =
      Quaternion::AngleAxis(30.0f, Vector3::up()) * Quaternion::AngleAxis(40.0f, Vector3::right()) *
      Quaternion::AngleAxis(50.0f, Vector3::forward());
  ExpectNear(Quaternion::Euler(40.0f, 30.0f, 50.0f) * v, composed * v, 1e-5f, "Euler = qY qX qZ");
  // A positive turn about y takes forward to right (clockwise seen from above).
  ExpectNear(Quaternion::Euler(0.0f, 90.0f, 0.0f) * Vector3::forward(), Vector3::right(), 1e-6f, "yaw 90");
  // A positive pitch tips the view downwards.
  ExpectNear(Quaternion::Euler(90.0f, 0.0f, 0.0f) * Vector3::forward(), Vector3::down(), 1e-6f, "pitch 90");
}

// The pitch stays within 80 degrees of level, clear of the poles where yaw and roll cannot be told
// apart. Yaw and roll run from -170 to 350, so inputs outside the returned range are covered too.
TEST(QuaternionTest, EulerAnglesRoundTripOverAGrid) {
  for (float x = -80.0f; x <= 80.0f; x += 20.0f) {
    for (float y = -170.0f; y <= 350.0f; y += 40.0f) {
      for (float z = -170.0f; z <= 350.0f; z += 40.0f) {
        const Vector3 e = Quaternion::Euler(x, y, z).eulerAngles();
        const std::string at = "(" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + ")";
        for (float angle : {e.x, e.y, e.z}) {
          EXPECT_GE(angle, 0.0f) << at;
          EXPECT_LT(angle, 360.0f) << at;
        }
        // A pitch of -20 reads back as 340, so valid pitches lie in the quarter turns on either
        // side of 0.
        EXPECT_TRUE(e.x <= 90.0f || e.x >= 270.0f) << at;
        EXPECT_LT(AngleDifference(e.x, x), 1e-3f) << at;
        EXPECT_LT(AngleDifference(e.y, y), 1e-3f) << at;
        EXPECT_LT(AngleDifference(e.z, z), 1e-3f) << at;
      }
    }
  }
}

// A pitch of 180 is outside the range that is read back, so the same rotation appears as a half
// turn of yaw and roll with no pitch.
TEST(QuaternionTest, EulerAnglesSpecialCases) {
  ExpectNear(Quaternion::Euler(180.0f, 0.0f, 0.0f).eulerAngles(), Vector3(0.0f, 180.0f, 180.0f), 1e-4f, "pitch 180");
  // A zero quaternion is no rotation; it must read as zero angles and not produce NaN.
  const Vector3 zero = Quaternion(0.0f, 0.0f, 0.0f, 0.0f).eulerAngles();
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);

  // Gimbal lock: the roll folds into the yaw and reads as 0. The pitch comes from asin near 1, so a float
  // quaternion of 90 degrees reads back a few hundredths of a degree short, as in the engine.
  const Vector3 up = Quaternion::Euler(90.0f, 30.0f, 10.0f).eulerAngles();
  EXPECT_NEAR(up.x, 90.0f, 0.05f);
  // Looking straight down, yaw and roll turn about the same line in opposite senses, so just their
  // difference is left: 30 - 10 = 20.
  EXPECT_NEAR(up.y, 20.0f, 1e-2f);
  EXPECT_EQ(up.z, 0.0f);
  // Looking straight up they add instead, 30 + 10 = 40, and the pitch of -90 reads as 270.
  const Vector3 down = Quaternion::Euler(-90.0f, 30.0f, 10.0f).eulerAngles();
  EXPECT_NEAR(down.x, 270.0f, 0.05f);
  EXPECT_NEAR(down.y, 40.0f, 1e-2f);

  // Adding 360 to a tiny negative angle can round to exactly 360 in float, which is outside the
  // half-open range.
  const Vector3 small = Quaternion::Euler(-1e-4f, 0.0f, 0.0f).eulerAngles();
  EXPECT_LT(small.x, 360.0f);
}

TEST(QuaternionTest, LookRotation) {
  {
    // The inner block ends the capture before the later cases run.
    MathErrors errors;
    const Quaternion q = Quaternion::LookRotation(Vector3::zero());
    EXPECT_EQ(q.w, 1.0f);
    // This has to be an ASSERT: the next line reads element 0, which does not exist if nothing was
    // reported.
    ASSERT_EQ(MathErrors::Lines().size(), 1u);
    EXPECT_EQ(MathErrors::Lines()[0], "Look rotation viewing vector is zero");
  }
  // Up colinear with forward: the turn from +z to the direction.
  const Quaternion down = Quaternion::LookRotation(Vector3::down());
  EXPECT_TRUE(down == Quaternion::FromToRotation(Vector3::forward(), Vector3::down()));
  ExpectNear(down * Vector3::forward(), Vector3::down(), 1e-6f, "looking down");
  // A zero up vector gives no hint about roll, but the view direction must still be honoured.
  const Quaternion zeroUp = Quaternion::LookRotation(Vector3::right(), Vector3::zero());
  ExpectNear(zeroUp * Vector3::forward(), Vector3::right(), 1e-6f, "zero up");

  // The direction is not of unit length, so the result is compared with its normalised form.
  const Vector3 f = Vector3(1.0f, 2.0f, 3.0f);
  const Quaternion q = Quaternion::LookRotation(f, Vector3::up());
  ExpectNear(q * Vector3::forward(), f.normalized(), 1e-6f, "forward");
  // A sideways axis at right angles to up means no roll. The next check rules out the upside-down
  // solution, which would pass this one as well.
  EXPECT_NEAR(Vector3::Dot(q * Vector3::right(), Vector3::up()), 0.0f, 1e-6f) << "right stays horizontal";
  EXPECT_GT(Vector3::Dot(q * Vector3::up(), Vector3::up()), 0.0f);
  EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);

  // The straight-back direction and its near neighbour need about a half turn, where w is close to
  // 0 and a conversion that divides by w would break down.
  for (const Vector3& dir : {Vector3::back(), Vector3::left(), Vector3(-1.0f, -0.1f, -1.0f), Vector3(0.0f, 1e-3f, -1.0f)}) {
    const Quaternion r = Quaternion::LookRotation(dir);
    EXPECT_FALSE(std::isnan(r.x) || std::isnan(r.w));
    ExpectNear(r * Vector3::forward(), dir.normalized(), 1e-5f, "general look");
  }
}

TEST(QuaternionTest, FromToRotation) {
  // Opposite vectors have a zero cross product, so the axis has to come from a fixed rule instead.
  const Quaternion anti = Quaternion::FromToRotation(Vector3::forward(), Vector3::back());
  ExpectNear(anti * Vector3::forward(), Vector3::back(), 1e-6f, "antiparallel");
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), anti), 180.0f, 1e-3f);
  // The fixed axis: Cross(a, right), or Cross(a, up) when a is along x.
  ExpectNear(Vector3(anti.x, anti.y, anti.z), Vector3::up(), 1e-6f, "axis for forward");
  // Crossing right with itself gives zero, hence the second rule: right x up = forward. In a half
  // turn w is 0 and x, y, z are the axis itself, so they can be compared directly.
  const Quaternion antiX = Quaternion::FromToRotation(Vector3::right(), Vector3::left());
  ExpectNear(antiX * Vector3::right(), Vector3::left(), 1e-6f, "antiparallel along x");
  ExpectNear(Vector3(antiX.x, antiX.y, antiX.z), Vector3::forward(), 1e-6f, "axis for right");

  // A zero vector has no direction to turn from, and vectors of different length can still be
  // parallel; both cases give the identity.
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::zero(), Vector3::up()).w, 1.0f);
  EXPECT_EQ(Quaternion::FromToRotation(Vector3::up(), Vector3::up() * 3.0f).w, 1.0f);
  const Quaternion q = Quaternion::FromToRotation(Vector3(1.0f, 1.0f, 0.0f), Vector3(0.0f, 0.0f, 5.0f));
  ExpectNear(q * Vector3(1.0f, 1.0f, 0.0f).normalized(), Vector3::forward(), 1e-6f, "general");
}

TEST(QuaternionTest, AngleAxisInverseAndProduct) {
  EXPECT_EQ(Quaternion::AngleAxis(45.0f, Vector3::zero()).w, 1.0f);
  // The axis is five units long; it must be normalised, or the quaternion would not be a pure
  // rotation.
  const Quaternion a = Quaternion::AngleAxis(90.0f, Vector3(0.0f, 5.0f, 0.0f));
  ExpectNear(a * Vector3::forward(), Vector3::right(), 1e-6f, "angle axis");
  ExpectNear(Quaternion::Inverse(a) * (a * Vector3(1.0f, 2.0f, 3.0f)), Vector3(1.0f, 2.0f, 3.0f), 1e-5f, "inverse");
  const Quaternion b = Quaternion::Euler(10.0f, 20.0f, 30.0f);
  const Vector3 v(0.5f, -2.0f, 1.0f);
  // A product must act like its right factor followed by its left one.
  ExpectNear((a * b) * v, a * (b * v), 1e-5f, "(a*b)*v == a*(b*v)");

  float degrees = 0.0f;
  Vector3 axis;
  Quaternion::AngleAxis(70.0f, Vector3(1.0f, 1.0f, 0.0f)).ToAngleAxis(degrees, axis);
  EXPECT_NEAR(degrees, 70.0f, 1e-3f);
  ExpectNear(axis, Vector3(1.0f, 1.0f, 0.0f).normalized(), 1e-5f, "axis");
  // Without a turn there is no axis to recover, so right is returned by convention. The variables
  // still hold the previous result, which shows that both outputs are written.
  Quaternion::identity().ToAngleAxis(degrees, axis);
  EXPECT_EQ(degrees, 0.0f);
  EXPECT_EQ(axis, Vector3::right());
}

TEST(QuaternionTest, EqualityAngleSlerpAndRotateTowards) {
  const Quaternion q = Quaternion::Euler(0.0f, 30.0f, 0.0f);
  EXPECT_TRUE(q == Quaternion(q.x, q.y, q.z, q.w));
  EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w)) << "the same rotation, but Dot is -1";
  // The dot product is the cosine of half the angle between them: 0.2 degrees apart gives
  // cos(0.1), about 0.9999985, which must still count as different.
  EXPECT_FALSE(q == Quaternion::Euler(0.0f, 30.2f, 0.0f));
  EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
  // acos of a dot rounded just below 1: a few hundredths of a degree, as in the engine.
  EXPECT_NEAR(Quaternion::Angle(q, Quaternion(-q.x, -q.y, -q.z, -q.w)), 0.0f, 0.05f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0.0f, 100.0f, 0.0f)), 100.0f, 1e-3f);

  const Quaternion from = Quaternion::identity();
  const Quaternion to = Quaternion::Euler(0.0f, 90.0f, 0.0f);
  EXPECT_NEAR(Quaternion::Slerp(from, to, 0.5f).eulerAngles().y, 45.0f, 1e-3f);
  // Slerp limits t to the range 0 to 1, so 2 stops at the end; the unclamped form carries on to 2
  // * 90 = 180.
  EXPECT_TRUE(Quaternion::Slerp(from, to, 2.0f) == to);
  EXPECT_NEAR(Quaternion::SlerpUnclamped(from, to, 2.0f).eulerAngles().y, 180.0f, 1e-3f);
  // Shorter arc: 350 degrees the other way round is a 10-degree turn.
  const Quaternion far = Quaternion::Euler(0.0f, 350.0f, 0.0f);
  // Yaw 350 has w = cos(175), about -0.996, so its negation lies close to the identity. Halfway is
  // then a turn of -5 degrees, read as 355.
  EXPECT_NEAR(Quaternion::Slerp(from, Quaternion(-far.x, -far.y, -far.z, -far.w), 0.5f).eulerAngles().y, 355.0f, 1e-3f);
  // At the midpoint a normalised lerp agrees with the slerp by symmetry; elsewhere the two may
  // differ.
  EXPECT_NEAR(Quaternion::Lerp(from, to, 0.5f).eulerAngles().y, 45.0f, 1e-3f);

  EXPECT_NEAR(Quaternion::RotateTowards(from, to, 30.0f).eulerAngles().y, 30.0f, 1e-3f);
  // A step larger than the remaining 90 degrees stops at the target. The next line has no angle
  // left to cover, where a fraction of step over angle would divide by zero.
  EXPECT_TRUE(Quaternion::RotateTowards(from, to, 200.0f) == to);
  EXPECT_TRUE(Quaternion::RotateTowards(to, to, 5.0f) == to);
}

TEST(QuaternionTest, SlerpUnclampedStaysOnTheArcBeyondTheEnds) {
  // 2 degrees apart: close enough for the normalised-lerp shortcut, which holds between the ends only.
  const Quaternion from = Quaternion::Euler(0.0f, 10.0f, 0.0f);
  const Quaternion to = Quaternion::Euler(0.0f, 12.0f, 0.0f);
  // The expected yaw is 10 + 2t, so t = 10 gives 30 and t = -3 gives 4. Extending the straight
  // chord to t = 10 would fall about 0.17 degrees short, far outside the tolerance below.
  const struct {
    float t;
    float degrees;
  } cases[] = {{10.0f, 30.0f}, {-3.0f, 4.0f}, {1.5f, 13.0f}, {0.5f, 11.0f}, {0.0f, 10.0f}, {1.0f, 12.0f}};
  for (const auto& c : cases) {
    const Quaternion q = Quaternion::SlerpUnclamped(from, to, c.t);
    const Quaternion expected = Quaternion::Euler(0.0f, c.degrees, 0.0f);
    EXPECT_NEAR(q.y, expected.y, 2e-6f) << "t = " << c.t;
    EXPECT_NEAR(q.w, expected.w, 2e-6f) << "t = " << c.t;
    EXPECT_NEAR(q.x, 0.0f, 1e-7f);
    EXPECT_NEAR(q.z, 0.0f, 1e-7f);
  }
  // The same rotation twice is a point of the arc for every t.
  const Quaternion same = Quaternion::SlerpUnclamped(from, from, 25.0f);
  // With no angle between the ends, the usual slerp weights would divide by sin(0).
  EXPECT_FLOAT_EQ(same.y, from.y);
  EXPECT_FLOAT_EQ(same.w, from.w);
}

}  // namespace
}  // namespace engine
