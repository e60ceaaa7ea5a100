/*
 * Checks the scalar maths helpers and the vector smoothing, mostly by exact float comparison with
 * literal tables, so a change in rounding order fails as surely as a wrong formula. Smoothing
 * takes the velocity by reference and updates it, so those tests feed the outputs of one call into
 * the next. Two hooks are global, the frame delta time source and the Perlin source. The tests
 * that install one set it back to nullptr before they end, which keeps later tests independent of
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Mathf.h"
#include "engine/Vector.h"

namespace engine {
namespace {

// Passed as the maximum speed, infinity keeps the speed limit from taking effect.
constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathfTest, RulesThatDifferFromTheStandardLibrary) {
  struct Case {
    const char* name;
    float actual;
    float expected;
  };
  // Halves round to the even neighbour (12.5 to 12, 13.5 to 14). Repeat floors, so -10 becomes -10
  // + 360 = 350. PingPong(3, 2) folds 3 back from the peak at 2 to give 1. LerpAngle adds half of
  // the 20-degree turn to 350 and leaves the 360 unwrapped, while MoveTowardsAngle returns the
  // target as given, 10 and not 370, once the step covers the gap.
  const Case cases[] = {
      {"Sign(0)", Mathf::Sign(0.0f), 1.0f},
      {"Sign(-0)", Mathf::Sign(-0.0f), 1.0f},
      {"Sign(NaN)", Mathf::Sign(kNaN), -1.0f},
      {"Sign(-3)", Mathf::Sign(-3.0f), -1.0f},
      {"Round(12.5)", Mathf::Round(12.5f), 12.0f},
      {"Round(13.5)", Mathf::Round(13.5f), 14.0f},
      {"Round(-2.5)", Mathf::Round(-2.5f), -2.0f},
      {"Round(2.51)", Mathf::Round(2.51f), 3.0f},
      {"RoundToInt(-0.5)", static_cast<float>(Mathf::RoundToInt(-0.5f)), 0.0f},
      {"RoundToInt(12.5)", static_cast<float>(Mathf::RoundToInt(12.5f)), 12.0f},
      {"RoundToInt(13.5)", static_cast<float>(Mathf::RoundToInt(13.5f)), 14.0f},
      {"FloorToInt(-0.5)", static_cast<float>(Mathf::FloorToInt(-0.5f)), -1.0f},
      {"CeilToInt(-0.5)", static_cast<float>(Mathf::CeilToInt(-0.5f)), 0.0f},
      {"Repeat(-10, 360)", Mathf::Repeat(-10.0f, 360.0f), 350.0f},
      {"Repeat(725, 360)", Mathf::Repeat(725.0f, 360.0f), 5.0f},
      {"PingPong(3, 2)", Mathf::PingPong(3.0f, 2.0f), 1.0f},
      {"DeltaAngle(350, 10)", Mathf::DeltaAngle(350.0f, 10.0f), 20.0f},
      {"DeltaAngle(10, 350)", Mathf::DeltaAngle(10.0f, 350.0f), -20.0f},
      {"DeltaAngle(0, 180)", Mathf::DeltaAngle(0.0f, 180.0f), 180.0f},
      {"LerpAngle(350, 10, 0.5)", Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f},
      {"Lerp(0, 10, 2)", Mathf::Lerp(0.0f, 10.0f, 2.0f), 10.0f},
      {"Lerp(0, 10, -1)", Mathf::Lerp(0.0f, 10.0f, -1.0f), 0.0f},
      {"LerpUnclamped(0, 10, 2)", Mathf::LerpUnclamped(0.0f, 10.0f, 2.0f), 20.0f},
      {"InverseLerp(2, 2, 5)", Mathf::InverseLerp(2.0f, 2.0f, 5.0f), 0.0f},
      {"InverseLerp(0, 10, 15)", Mathf::InverseLerp(0.0f, 10.0f, 15.0f), 1.0f},
      {"MoveTowards(0, 10, 3)", Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
      {"MoveTowards(9, 10, 3)", Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
      {"MoveTowardsAngle(350, 10, 5)", Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f},
      {"MoveTowardsAngle(350, 10, 30)", Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f},
      {"SmoothStep(0, 10, 0.5)", Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f},
      {"Clamp(-1, 0, 1)", Mathf::Clamp(-1.0f, 0.0f, 1.0f), 0.0f},
      {"Min(3, 1, 2)", Mathf::Min(3.0f, 1.0f, 2.0f), 1.0f},
      {"Max(3, 1, 2)", Mathf::Max(3.0f, 1.0f, 2.0f), 3.0f},
  };
  // The comparison is exact, but -0 equals +0, so the rows that expect 0 accept either sign of
  // zero.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// NaN compares false with both bounds, so it has to come back as NaN and not turn into one of the
// limits. The integer call checks that an int argument clamps as an int.
TEST(MathfTest, ClampKeepsNaN) {
  EXPECT_TRUE(std::isnan(Mathf::Clamp(kNaN, 0.0f, 1.0f)));
  EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
}

TEST(MathfTest, Approximately) {
  struct Case {
    float a, b;
    bool expected;
  };
  // The rows fit a tolerance that grows with the larger operand: 5e-4 apart passes near 1000,
  // while 2e-6 apart fails near 1. Close to zero the relative part vanishes, so 1e-30 is already
  // different from 0. The NaN row is false because a comparison with a NaN difference is false.
  const Case cases[] = {
      {0.0f, 1e-30f, false},
      {0.0f, 0.0f, true},
      {0.0f, 5e-45f, true},  // a denormal below 8 * Epsilon
      {1.0f, 1.0000005f, true},
      {1.0f, 1.000002f, false},
      {1000.0f, 1000.0005f, true},
      {kNaN, kNaN, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// The argument is widened, the function runs in double and the result is rounded to float once. A
// float overload could differ in the last bit, which these exact comparisons would show.
TEST(MathfTest, DoubleComputedFunctionsRoundTheDoubleResult) {
  const float x = 0.7f;
  EXPECT_EQ(Mathf::Sin(x), static_cast<float>(std::sin(static_cast<double>(x))));
  EXPECT_EQ(Mathf::Atan2(x, 2.0f), static_cast<float>(std::atan2(static_cast<double>(x), 2.0)));
  // The exponent is rounded to float before it is widened; a plain 3.3 would be a slightly
  // different double.
  EXPECT_EQ(Mathf::Pow(x, 3.3f), static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(3.3f))));
  EXPECT_EQ(Vector3(1.0f, 2.0f, 2.0f).magnitude(), 3.0f);
}

// One scripted run: current and velocity are the starting state, the other numbers stay the same
// for the whole run, and angle selects the variant that wraps at 360.
struct SmoothDampTrajectory {
  const char* name;
  bool angle;
  float current, target, velocity, smoothTime, maxSpeed, dt;
  // Its length also sets how many calls the test makes.
  std::vector<std::pair<float, float>> steps;  // (output, velocity) after each step
};

// Reference values evaluated in single precision, one rounding per operation, in the documented order.
const SmoothDampTrajectory kTrajectories[] = {
    {"approach", false, 0.0f, 10.0f, 0.0f, 0.300000012f, kInf, 0.0166666675f,
     {{0.0559206009f, 6.6293869f}, {0.210412979f, 11.866168f}, {0.442153931f, 15.9297466f},
      {0.733211517f, 19.0087986f}, {1.06856918f, 21.2653141f}, {1.43570995f, 22.8381081f},
      {1.82425785f, 23.8459167f}, {2.22566557f, 24.3900719f}, {2.63294458f, 24.5568523f},
      {3.04043436f, 24.419529f}}},
    {"overshoot snap", false, 9.89999962f, 10.0f, 8.0f, 0.100000001f, kInf, 0.0199999996f,
     {{10.0f, 0.0f}, {10.0f, 0.0f}, {10.0f, 0.0f}}},
    {"finite max speed", false, 0.0f, 100.0f, 0.0f, 0.5f, 5.0f, 0.100000001f,
     {{0.153903961f, 2.68125272f}, {0.487535715f, 3.75962019f}, {0.893451929f, 4.19332647f},
      {1.32843995f, 4.3677578f}, {1.77512026f, 4.43791246f}, {2.22650313f, 4.4661274f},
      {2.67977762f, 4.47747517f}, {3.13381243f, 4.48203945f}, {3.58815336f, 4.4838748f},
      {4.04261732f, 4.48461294f}}},
    {"smooth time zero leaves a residue", false, 0.0f, 1.0f, 0.0f, 0.0f, kInf, 0.0166666675f,
     {{0.999961793f, 0.761263371f}, {1.0f, 1.96100117e-07f}, {1.0f, 0.0f}}},
    {"moving away", false, 5.0f, 0.0f, 30.0f, 0.25f, kInf, 0.0500000007f,
     {{5.69766188f, 1.34062636f}, {5.39183712f, -11.6823139f}, {4.66836691f, -16.2639885f},
      {3.8358767f, -16.5548363f}, {3.04488802f, -14.8861179f}, {2.35852194f, -12.5183077f},
      {1.79376841f, -10.0937471f}, {1.34504271f, -7.90722036f}}},
    {"angle 350 to 10 goes up through 360", true, 350.0f, 10.0f, 0.0f, 0.200000003f, kInf, 0.0166666675f,
     {{350.244202f, 28.2225704f}, {350.883667f, 47.7908058f}, {351.791473f, 60.6950912f},
      {352.8703f, 68.5188522f}, {354.046356f, 72.516655f}, {355.264465f, 73.6777954f},
      {356.48407f, 72.7781525f}, {357.676086f, 70.4223709f}, {358.820312f, 67.0781326f},
      {359.903381f, 63.1039047f}, {360.917145f, 58.7714806f}, {361.857391f, 54.2841301f}}},
};

// Replays each run by feeding the output and velocity back in, so an error in one step also shows
// in the steps after it.
TEST(MathfTest, SmoothDampFollowsTheReferenceTrajectories) {
  for (const SmoothDampTrajectory& t : kTrajectories) {
    float current = t.current;
    float velocity = t.velocity;
    for (std::size_t i = 0; i < t.steps.size(); ++i) {
      current = t.angle ? Mathf::SmoothDampAngle(current, t.target, velocity, t.smoothTime, t.maxSpeed, t.dt)
                        : Mathf::SmoothDamp(current, t.target, velocity, t.smoothTime, t.maxSpeed, t.dt);
      // Nine significant digits identify a float uniquely, so the literals can be compared without
      // a tolerance.
      EXPECT_EQ(current, t.steps[i].first) << t.name << " step " << i;
      EXPECT_EQ(velocity, t.steps[i].second) << t.name << " step " << i;
    }
  }
}

TEST(MathfTest, SmoothDampNaNAndZeroDeltaTime) {
  float velocity = 0.0f;
  EXPECT_TRUE(std::isnan(Mathf::SmoothDamp(1.0f, kNaN, velocity, 0.3f, kInf, 0.02f)));
  EXPECT_TRUE(std::isnan(velocity));

  // The NaN left by the call above would spread into the next result, so the velocity is reset
  // first. Here current equals target, and the output stays 4 even though the velocity becomes 0 /
  // 0.
  velocity = 0.0f;
  EXPECT_EQ(Mathf::SmoothDamp(4.0f, 4.0f, velocity, 0.3f, kInf, 0.0f), 4.0f);
  EXPECT_TRUE(std::isnan(velocity)) << "the snap divides 0 by dt = 0";
}

// Leaves out the maximum speed and the time step. The result must equal the first step of the
// "approach" run, which uses the same inputs with both given explicitly.
TEST(MathfTest, SmoothDampDefaultsToTheInstalledFrameDeltaTime) {
  SetFrameDeltaTimeSource([] { return 0.0166666675f; });
  float velocity = 0.0f;
  const float out = Mathf::SmoothDamp(0.0f, 10.0f, velocity, 0.300000012f);
  // The source is cleared before the checks, and the last one relies on that: with no source
  // installed, the frame delta time reads 0.
  SetFrameDeltaTimeSource(nullptr);
  EXPECT_EQ(out, 0.0559206009f);
  EXPECT_EQ(FrameDeltaTime(), 0.0f);
}

// Unlike the scalar form, the vector form must not divide by a zero time step: position and
// velocity come back as they went in.
TEST(MathfTest, VectorSmoothDampAtZeroDeltaTimeKeepsVelocityWithoutNaN) {
  Vector3 velocity(1.0f, 2.0f, 3.0f);
  const Vector3 current(1.0f, 2.0f, 3.0f);
  const Vector3 out = Vector3::SmoothDamp(current, Vector3(4.0f, 5.0f, 6.0f), velocity, 0.2f, kInf, 0.0f);
  EXPECT_EQ(out.x, 1.0f);
  EXPECT_EQ(out.y, 2.0f);
  EXPECT_EQ(out.z, 3.0f);
  EXPECT_EQ(velocity.x, 1.0f);
  EXPECT_EQ(velocity.z, 3.0f);

  // Start and target coincide here, the very case in which the scalar form yields a NaN velocity.
  Vector3 still;
  const Vector3 same = Vector3::SmoothDamp(current, current, still, 0.2f, kInf, 0.0f);
  EXPECT_FALSE(std::isnan(same.x) || std::isnan(still.x));
}

// With y and z at zero the length of the offset is just |x|, so the vector form must give the
// scalar result bit for bit.
TEST(MathfTest, VectorSmoothDampMatchesScalarOnAnAxisAndSnapsOnOvershoot) {
  Vector3 velocity;
  float scalarVelocity = 0.0f;
  Vector3 current;
  float scalar = 0.0f;
  for (int i = 0; i < 5; ++i) {
    current = Vector3::SmoothDamp(current, Vector3(10.0f, 0.0f, 0.0f), velocity, 0.3f, kInf, 1.0f / 60.0f);
    scalar = Mathf::SmoothDamp(scalar, 10.0f, scalarVelocity, 0.3f, kInf, 1.0f / 60.0f);
    EXPECT_EQ(current.x, scalar) << "step " << i;
  }

  // Starts 0.1 short of the target at speed 8, the same numbers as the "overshoot snap" run. The
  // step would pass 10, so the position becomes the target and the velocity 0.
  Vector2 v2(8.0f, 0.0f);
  const Vector2 snapped = Vector2::SmoothDamp(Vector2(9.9f, 0.0f), Vector2(10.0f, 0.0f), v2, 0.1f, kInf, 0.02f);
  EXPECT_EQ(snapped.x, 10.0f);
  EXPECT_EQ(v2.x, 0.0f);
}

// The speed limit applies to the length of the offset, not to each component. The offset is 500
// long here and 100 in the scalar run, but both exceed the limit, so the first step has the same
// length, about 0.1539.
TEST(MathfTest, VectorSmoothDampClampsTheMagnitude) {
  Vector3 velocity;
  const Vector3 out = Vector3::SmoothDamp(Vector3::zero(), Vector3(300.0f, 400.0f, 0.0f), velocity, 0.5f, 5.0f, 0.1f);
  // Same clamp as the scalar case along the direction (3/5, 4/5).
  EXPECT_NEAR(out.magnitude(), 0.153903961f, 1e-6f);
}

TEST(MathfTest, PerlinNoiseIsSmoothDeterministicAndReplaceable) {
  // Gradient noise has no contribution at whole-number coordinates, which leaves the midpoint 0.5.
  EXPECT_EQ(Mathf::PerlinNoise(3.0f, 7.0f), 0.5f);
  EXPECT_EQ(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(1.3f, 2.7f));
  // The bounds start at the opposite ends, so the first sample can move both of them.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 400; ++i) {
    const float x = static_cast<float>(i) * 0.173f;
    const float n = Mathf::PerlinNoise(x, x * 0.5f + 0.25f);
    lo = Mathf::Min(lo, n);
    hi = Mathf::Max(hi, n);
    // Moving x by 0.001 may change the value by less than 0.01, which would catch a jump at a cell
    // border.
    EXPECT_LT(std::fabs(Mathf::PerlinNoise(x + 0.001f, x * 0.5f + 0.25f) - n), 0.01f);
  }
  // The noise may stray a little outside 0 to 1. The second pair of checks makes sure that it
  // varies and does not sit at 0.5.
  EXPECT_GT(lo, -0.1f);
  EXPECT_LT(hi, 1.1f);
  EXPECT_LT(lo, 0.4f);
  EXPECT_GT(hi, 0.6f);

  Mathf::SetPerlinSource([](float x, float y) { return x + y; });
  EXPECT_EQ(Mathf::PerlinNoise(0.25f, 0.5f), 0.75f);
  // Clearing the replacement brings the built-in noise back, as the repeated check at (3, 7)
  // confirms.
  Mathf::SetPerlinSource(nullptr);
  EXPECT_EQ(Mathf::PerlinNoise(3.0f, 7.0f), 0.5f);
}

}  // namespace
}  // namespace engine
