/*
 * Checks the smoothing wrappers against the engine's own functions, then the tolerance test, the
 * determinant, the meeting point of three planes and the extraction of frustum planes. The
 * smoothing wrappers read the frame time themselves, so their test needs the engine fixture and
 * steps a frame before each call. The other functions work on their arguments alone and use plain
 * tests. The last test joins two of them, since it finds a frustum corner by intersecting planes
 * that were just extracted.
 */
#include "core/MathUtils.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "engine/Errors.h"
#include "engine/Time.h"

namespace {

using engine::Mathf;
using engine::Plane;
using engine::Vector3;

class MathUtilsTest : public CoreFixture {};

TEST_F(MathUtilsTest, SmoothingSkipsNearEmptyFramesAndResetsOnNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  using Smooth = std::function<float(float current, float target, float& velocity)>;
  // Pairs a wrapper with the engine call it should equal on a normal frame. The engine side is
  // given the frame time and, where the wrapper takes no limit, an infinite top speed.
  struct Kind {
    const char* name;
    Smooth guarded, engine;
  };
  const Kind kinds[] = {
      {"SmoothDamp", [](float c, float t, float& v) { return MathUtils::SmoothDamp(c, t, v, 0.3f); },
       [](float c, float t, float& v) { return Mathf::SmoothDamp(c, t, v, 0.3f, Mathf::Infinity, engine::Time::deltaTime()); }},
      {"SmoothDampMax", [](float c, float t, float& v) { return MathUtils::SmoothDampMax(c, t, v, 0.3f, 2.0f); },
       [](float c, float t, float& v) { return Mathf::SmoothDamp(c, t, v, 0.3f, 2.0f, engine::Time::deltaTime()); }},
      {"SmoothDampAngle", [](float c, float t, float& v) { return MathUtils::SmoothDampAngle(c, t, v, 0.3f); },
       [](float c, float t, float& v) {
         return Mathf::SmoothDampAngle(c, t, v, 0.3f, Mathf::Infinity, engine::Time::deltaTime());
       }},
  };
  struct Case {
    double dt;
    float target;
    bool smooths;       // else the value is returned unchanged
    // Read only when smooths is false.
    bool velocityKept;  // when unchanged: the velocity is left alone (else it is reset to 0)
  };
  // A frame of 0.0009 s is skipped and one of 0.001 s is smoothed. A NaN target on a normal frame
  // returns the current value and clears the velocity. In the last case both conditions hold and
  // the velocity stays, so the frame time is tested before NaN.
  const Case cases[] = {{0.0, 10.0f, false, true},     {0.0009, 10.0f, false, true}, {0.001, 10.0f, true, false},
                        {1.0 / 60.0, 10.0f, true, false}, {1.0 / 60.0, nan, false, false}, {0.0, nan, false, true}};
  for (const Kind& kind : kinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kind.name << " dt " << c.dt << " target " << c.target);
      StepFrame(c.dt);
      // Makes sure the intended frame time is in force, as the wrappers would otherwise be
      // compared on the wrong branch. The float comparison allows for narrowing from double.
      ASSERT_FLOAT_EQ(engine::Time::deltaTime(), static_cast<float>(c.dt));
      float velocity = 3.0f;
      const float result = kind.guarded(1.0f, c.target, velocity);
      if (c.smooths) {
        // The velocity is both input and output, so the reference call needs its own copy with the
        // same starting value of 3.
        float expectedVelocity = 3.0f;
        EXPECT_EQ(result, kind.engine(1.0f, c.target, expectedVelocity));
        EXPECT_EQ(velocity, expectedVelocity);
        // Rules out that both sides agree merely because neither moved.
        EXPECT_NE(result, 1.0f);
      } else {
        EXPECT_EQ(result, 1.0f);
        EXPECT_EQ(velocity, c.velocityKept ? 3.0f : 0.0f);
      }
    }
  }
}

TEST(MathUtils, IsWithinHasStrictBounds) {
  struct Case {
    float value, center, tolerance;
    bool within;
  };
  // Both bounds are excluded: 1.6 lies exactly on 1 + 0.6 and fails. A tolerance of 0 therefore
  // rejects even the centre itself, and a negative one rejects everything.
  const Case cases[] = {{1.0f, 1.0f, 0.0f, false}, {1.5f, 1.0f, 0.6f, true},  {1.6f, 1.0f, 0.6f, false},
                        {0.39f, 1.0f, 0.6f, false}, {0.41f, 1.0f, 0.6f, true}, {-2.0f, -2.5f, 1.0f, true},
                        {5.0f, 1.0f, -10.0f, false}};
  for (const Case& c : cases)
    EXPECT_EQ(MathUtils::IsWithin(c.value, c.center, c.tolerance), c.within) << c.value << " " << c.center << " " << c.tolerance;
}

TEST(MathUtils, DeterminantAndThreePlaneIntersection) {
  EXPECT_EQ(MathUtils::Determinant(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)), 1.0f);
  // Swapping two rows flips the sign, and in the next check the second row is twice the first,
  // which gives 0.
  EXPECT_EQ(MathUtils::Determinant(Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)), -1.0f);
  EXPECT_EQ(MathUtils::Determinant(Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(0, 0, 1)), 0.0f);
  struct Case {
    Plane a, b, c;
    Vector3 point;
  };
  // A plane holds the points where normal · p + distance is 0, so a distance of -1 along x means x
  // = 1. The second case reorders the planes of the first and must give the same point. In the
  // third, x + y = 2 and x - y = 2 meet at x = 2, y = 0, and the last plane adds z = 4.
  const Case cases[] = {
      {Plane(Vector3(1, 0, 0), -1.0f), Plane(Vector3(0, 1, 0), -2.0f), Plane(Vector3(0, 0, 1), -3.0f), Vector3(1, 2, 3)},
      {Plane(Vector3(0, 0, 1), -3.0f), Plane(Vector3(1, 0, 0), -1.0f), Plane(Vector3(0, 1, 0), -2.0f), Vector3(1, 2, 3)},
      {Plane(Vector3(1, 1, 0), Vector3(2, 0, 0)), Plane(Vector3(1, -1, 0), Vector3(2, 0, 0)),
       Plane(Vector3(0, 0, -1), Vector3(0, 0, 4)), Vector3(2, 0, 4)},
  };
  for (const Case& c : cases) {
    const Vector3 p = MathUtils::IntersectPlanes(c.a, c.b, c.c);
    EXPECT_NEAR(p.x, c.point.x, 1e-5f);
    EXPECT_NEAR(p.y, c.point.y, 1e-5f);
    EXPECT_NEAR(p.z, c.point.z, 1e-5f);
  }
  // The planes x = 1 and x = 2 never meet and the determinant of the normals is 0. At least one
  // component is then infinite or NaN, so callers have to rule out parallel planes themselves.
  const Vector3 parallel =
      MathUtils::IntersectPlanes(Plane(Vector3(1, 0, 0), -1.0f), Plane(Vector3(1, 0, 0), -2.0f), Plane(Vector3(0, 0, 1), 0.0f));
  EXPECT_FALSE(std::isfinite(parallel.x) && std::isfinite(parallel.y) && std::isfinite(parallel.z))
      << "no test for parallel planes";
}

TEST(MathUtils, FrustumPlanesFillTheCallersArray) {
  // A box-shaped view volume: x in [-2, 2], y in [-1, 1], looking down -z from 0.5 to 10.
  const engine::Matrix4x4 projection = engine::Matrix4x4::Ortho(-2, 2, -1, 1, 0.5f, 10.0f);
  // Two elements more than the six planes, filled with marker distances to show that the rest of a
  // larger array is left alone.
  std::array<Plane, 8> planes;
  planes[6] = Plane(Vector3(0, 1, 0), 42.0f);
  planes[7] = Plane(Vector3(1, 0, 0), 43.0f);
  MathUtils::CalculateFrustumPlanes(planes, projection);
  struct Expected {
    const char* name;
    Vector3 onPlane, inside;
  };
  // The order is part of the contract, because callers pick planes by index. Each inside point
  // lies 0.1 further in than its plane, where the signed distance must be positive.
  const Expected expected[] = {{"left", Vector3(-2, 0, -5), Vector3(-1.9f, 0, -5)},
                               {"right", Vector3(2, 0, -5), Vector3(1.9f, 0, -5)},
                               {"bottom", Vector3(0, -1, -5), Vector3(0, -0.9f, -5)},
                               {"top", Vector3(0, 1, -5), Vector3(0, 0.9f, -5)},
                               {"near", Vector3(0, 0, -0.5f), Vector3(0, 0, -0.6f)},
                               {"far", Vector3(0, 0, -10), Vector3(0, 0, -9.9f)}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i].name);
    const Plane& p = planes[static_cast<std::size_t>(i)];
    // With a normal of length 1, GetDistanceToPoint gives a true distance.
    EXPECT_NEAR(p.normal.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(p.GetDistanceToPoint(expected[i].onPlane), 0.0f, 1e-4f);
    EXPECT_GT(p.GetDistanceToPoint(expected[i].inside), 0.0f) << "normals point inwards";
  }
  EXPECT_EQ(planes[6].distance, 42.0f);
  EXPECT_EQ(planes[7].distance, 43.0f);
  // The near top-left corner, as the frustum outline finds it.
  const Vector3 corner = MathUtils::IntersectPlanes(planes[4], planes[0], planes[3]);
  // Planes 4, 0 and 3 are near, left and top, which meet at x = -2, y = 1, z = -0.5.
  EXPECT_NEAR(corner.x, -2.0f, 1e-4f);
  EXPECT_NEAR(corner.y, 1.0f, 1e-4f);
  EXPECT_NEAR(corner.z, -0.5f, 1e-4f);

  // One element short of the six planes, which must raise an error instead of writing past the
  // end.
  std::array<Plane, 5> tooFew;
  EXPECT_THROW(MathUtils::CalculateFrustumPlanes(tooFew, projection), engine::ArgumentError);
}

}  // namespace
