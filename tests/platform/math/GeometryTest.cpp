/*
 * Checks matrices, planes, rays, bounds and rectangles against values worked out by hand or by
 * another route. The matrix tests fix the storage order, the order in which products apply and the
 * depth range of projections; the frustum tests build on these by extracting planes from a camera
 * matrix and testing boxes against them. The remaining tests settle edge rules, such as whether
 * touching counts as overlapping. Exact comparison is used where the numbers are exact in binary,
 * and a tolerance where rotation or inversion rounds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/Geometry.h"
#include "engine/Matrix4x4.h"

namespace engine {
namespace {

// Compares each component by itself, so a failure shows which axis is off and the label tells
// which case it was.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

void ExpectNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

TEST(MatrixTest, LayoutIsColumnMajorWithRowColumnAccess) {
  // Translation sits in the last column. An element at row r and column c has index r + 4 * c, so
  // the z offset at row 2, column 3 is element 14.
  const Matrix4x4 t = Matrix4x4::Translate(Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(t.m03, 1.0f);
  EXPECT_EQ(t(1, 3), 2.0f);
  EXPECT_EQ(t[14], 3.0f);
  EXPECT_EQ(t.GetColumn(3).z, 3.0f);
  EXPECT_EQ(t.GetRow(2).w, 3.0f);
  EXPECT_THROW(t(4, 0), IndexOutOfRange);
  EXPECT_THROW(t[16], IndexOutOfRange);

  Matrix4x4 m;
  // Names give the row first, so m12 is the third entry of row 1. The column written next replaces
  // m10, and its last entry, m30, becomes m03 when transposed.
  m.SetRow(1, Vector4(1.0f, 2.0f, 3.0f, 4.0f));
  EXPECT_EQ(m.m12, 3.0f);
  m.SetColumn(0, Vector4(5.0f, 6.0f, 7.0f, 8.0f));
  EXPECT_EQ(m.m30, 8.0f);
  EXPECT_EQ(m.transpose().m03, 8.0f);
}

TEST(MatrixTest, TrsAppliesScaleThenRotationThenTranslation) {
  const Vector3 t(1.0f, -2.0f, 3.0f);
  const Quaternion r = Quaternion::Euler(10.0f, 70.0f, -30.0f);
  const Vector3 s(2.0f, 0.5f, 3.0f);
  const Matrix4x4 m = Matrix4x4::TRS(t, r, s);
  const Vector3 p(0.3f, 1.5f, -0.8f);
  // The expected values come from the quaternion and vector functions, not from the matrix. With a
  // TRS matrix, MultiplyPoint agrees with the 3x4 form because the bottom row keeps w at 1.
  // MultiplyVector leaves the translation out.
  ExpectNear(m.MultiplyPoint3x4(p), r * Vector3::Scale(s, p) + t, 1e-5f, "point");
  ExpectNear(m.MultiplyPoint(p), r * Vector3::Scale(s, p) + t, 1e-5f, "projective point");
  ExpectNear(m.MultiplyVector(p), r * Vector3::Scale(s, p), 1e-5f, "vector");
  ExpectNear(m.lossyScale(), s, 1e-5f, "scale");
  EXPECT_TRUE(Matrix4x4::Rotate(r).rotation() == r);

  // A * B applies B first.
  const Matrix4x4 composed = Matrix4x4::Translate(t) * Matrix4x4::Rotate(r) * Matrix4x4::Scale(s);
  ExpectNear(composed, m, 1e-6f);
}

TEST(MatrixTest, InverseDeterminantAndSingularMatrix) {
  const Matrix4x4 m = Matrix4x4::TRS(Vector3(4.0f, 5.0f, -6.0f), Quaternion::Euler(30.0f, 20.0f, 10.0f),
                                     Vector3(1.0f, 2.0f, 0.5f));
  ExpectNear(m * m.inverse(), Matrix4x4::identity(), 1e-5f);
  // Rotation and translation do not change the determinant, so it is the product of the scales: 1
  // * 2 * 0.5 = 1.
  EXPECT_NEAR(m.determinant(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2.0f, 3.0f, 4.0f)).determinant(), 24.0f);
  // A zero scale flattens the y axis and can't be undone. The inverse is then the zero matrix,
  // with no error raised.
  const Matrix4x4 singular = Matrix4x4::Scale(Vector3(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(singular.determinant(), 0.0f);
  const Matrix4x4 inv = singular.inverse();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inv[i], 0.0f) << i;
  // The bottom row of a perspective matrix is not 0, 0, 0, 1, so this needs a full 4x4 inverse.
  const Matrix4x4 p = Matrix4x4::Perspective(60.0f, 1.5f, 0.3f, 1000.0f);
  ExpectNear(p.inverse() * p, Matrix4x4::identity(), 1e-4f);
}

TEST(MatrixTest, ProjectionsMapNearToMinusOneAndFarToOne) {
  const Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, 1.0f, 100.0f);
  // A vertical angle of 90 degrees makes m11 = 1 / tan(45) = 1, and the aspect of 2 halves that
  // for m00. The view looks along -z, so m32 = -1 turns the distance into a positive w.
  EXPECT_NEAR(p.m00, 0.5f, 1e-6f);
  EXPECT_NEAR(p.m11, 1.0f, 1e-6f);
  EXPECT_EQ(p.m32, -1.0f);
  EXPECT_EQ(p.m33, 0.0f);
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0.0f, 0.0f, -1.0f)).z, -1.0f, 1e-6f);
  EXPECT_NEAR(p.MultiplyPoint(Vector3(0.0f, 0.0f, -100.0f)).z, 1.0f, 1e-5f);
  // At distance 1 the view is 1 high and 2 wide on each side of the axis, so x = 2 lies right on
  // the edge.
  EXPECT_NEAR(p.MultiplyPoint(Vector3(2.0f, 1.0f, -1.0f)).x, 1.0f, 1e-6f);

  const Matrix4x4 o = Matrix4x4::Ortho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 10.5f);
  ExpectNear(o.MultiplyPoint(Vector3(2.0f, -1.0f, -0.5f)), Vector3(1.0f, -1.0f, -1.0f), 1e-6f, "ortho near");
  ExpectNear(o.MultiplyPoint(Vector3(0.0f, 0.0f, -10.5f)), Vector3(0.0f, 0.0f, 1.0f), 1e-6f, "ortho far");
}

// Camera at the origin looking along +z: the view matrix flips z, as the engine's camera does.
Matrix4x4 KnownCameraMatrix() {
  // The flip is applied first: a point at z = 5 becomes -5, which is in front of the projection.
  return Matrix4x4::Perspective(90.0f, 1.0f, 1.0f, 100.0f) * Matrix4x4::Scale(Vector3(1.0f, 1.0f, -1.0f));
}

TEST(GeometryUtilityTest, FrustumPlanesOfAKnownCamera) {
  const auto planes = GeometryUtility::CalculateFrustumPlanes(KnownCameraMatrix());
  // The side planes lean by 45 degrees, so two equal components of sqrt(0.5) give a normal of
  // length 1.
  const float h = std::sqrt(0.5f);
  struct Expected {
    const char* name;
    Vector3 normal;
    float distance;
  };
  // The order of the six planes is part of what is checked. The distance is the signed distance of
  // the origin, so it is 0 for the side planes that pass through the camera, -1 for near and 100
  // for far.
  const Expected expected[6] = {
      {"left", {h, 0.0f, h}, 0.0f},    {"right", {-h, 0.0f, h}, 0.0f}, {"bottom", {0.0f, h, h}, 0.0f},
      {"top", {0.0f, -h, h}, 0.0f},    {"near", {0.0f, 0.0f, 1.0f}, -1.0f}, {"far", {0.0f, 0.0f, -1.0f}, 100.0f},
  };
  for (int i = 0; i < 6; ++i) {
    ExpectNear(planes[static_cast<std::size_t>(i)].normal, expected[i].normal, 1e-5f, expected[i].name);
    EXPECT_NEAR(planes[static_cast<std::size_t>(i)].normal.magnitude(), 1.0f, 1e-6f) << expected[i].name;
    EXPECT_NEAR(planes[static_cast<std::size_t>(i)].distance, expected[i].distance, 1e-3f) << expected[i].name;
    // A point in the middle of the view is on the positive side of each plane, which shows that
    // the normals point inward.
    EXPECT_TRUE(planes[static_cast<std::size_t>(i)].GetSide(Vector3(0.0f, 0.0f, 50.0f))) << "inward " << expected[i].name;
  }
}

TEST(GeometryUtilityTest, SpanFormChecksRoomAndWritesSixOnly) {
  const Matrix4x4 m = KnownCameraMatrix();
  // One plane too few. The marker in the first element shows that the size is checked before any
  // plane is written.
  std::array<Plane, 5> small{};
  small[0].distance = 42.0f;
  EXPECT_THROW(GeometryUtility::CalculateFrustumPlanes(m, small), ArgumentError);
  EXPECT_EQ(small[0].distance, 42.0f) << "nothing written before the error";

  // One plane more than needed: the far plane lands at index 5 and the marker behind it must
  // survive.
  std::array<Plane, 7> room{};
  room[6].distance = 7.0f;
  GeometryUtility::CalculateFrustumPlanes(m, room);
  EXPECT_NEAR(room[5].distance, 100.0f, 1e-3f);
  EXPECT_EQ(room[6].distance, 7.0f);
}

TEST(GeometryUtilityTest, TestPlanesAabb) {
  const auto planes = GeometryUtility::CalculateFrustumPlanes(KnownCameraMatrix());
  struct Case {
    const char* name;
    Bounds box;
    bool visible;
  };
  // The second argument of Bounds is the full size. At z = 10 the right plane is at x = 10, so the
  // box from 9 to 11 crosses it. The near case spans z from 0 to 1 and just reaches the near
  // plane, which counts as visible.
  const Case cases[] = {
      {"inside", Bounds({0.0f, 0.0f, 10.0f}, Vector3::one()), true},
      {"crossing the right plane", Bounds({10.0f, 0.0f, 10.0f}, Vector3(2.0f, 2.0f, 2.0f)), true},
      {"crossing the near plane", Bounds({0.0f, 0.0f, 0.5f}, Vector3::one()), true},
      {"behind the camera", Bounds({0.0f, 0.0f, -5.0f}, Vector3::one()), false},
      {"beyond far", Bounds({0.0f, 0.0f, 150.0f}, Vector3::one()), false},
      {"left of the frustum", Bounds({-30.0f, 0.0f, 10.0f}, Vector3::one()), false},
  };
  for (const Case& c : cases) EXPECT_EQ(GeometryUtility::TestPlanesAABB(planes, c.box), c.visible) << c.name;
}

TEST(GeometryTest, PlaneAndRay) {
  // The normal is scaled to length 1, and the distance is minus the dot product of normal and
  // point, here -1. The signed distance of a point at height 4 is then 4 - 1 = 3.
  const Plane ground(Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(ground.normal, Vector3::up());
  EXPECT_EQ(ground.distance, -1.0f);
  EXPECT_FLOAT_EQ(ground.GetDistanceToPoint(Vector3(5.0f, 4.0f, 1.0f)), 3.0f);
  EXPECT_TRUE(ground.GetSide(Vector3(0.0f, 2.0f, 0.0f)));
  EXPECT_EQ(ground.ClosestPointOnPlane(Vector3(3.0f, 7.0f, 2.0f)), Vector3(3.0f, 1.0f, 2.0f));
  EXPECT_EQ(ground.flipped().normal, Vector3::down());
  // The order of the points decides which way the normal faces; swapping the last two would turn
  // it down.
  const Plane threePoints(Vector3::zero(), Vector3::forward(), Vector3::right());
  EXPECT_EQ(threePoints.normal, Vector3::up());

  // The direction is normalised as well, so "enter" is a real distance: 5 - 1 = 4.
  const Ray ray(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, -3.0f, 0.0f));
  EXPECT_EQ(ray.direction, Vector3::down());
  EXPECT_EQ(ray.GetPoint(2.0f), Vector3(0.0f, 3.0f, 0.0f));
  float enter = -1.0f;
  EXPECT_TRUE(ground.Raycast(ray, enter));
  EXPECT_FLOAT_EQ(enter, 4.0f);
  // A miss still writes "enter": 0 for a ray parallel to the plane, and a negative distance when
  // the plane lies behind the ray, here -4.
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(0.0f, 5.0f, 0.0f), Vector3::right()), enter));
  EXPECT_EQ(enter, 0.0f);
  EXPECT_FALSE(ground.Raycast(Ray(Vector3(0.0f, 5.0f, 0.0f), Vector3::up()), enter));
  EXPECT_FLOAT_EQ(enter, -4.0f);
}

TEST(GeometryTest, BoundsAndRect) {
  Bounds b(Vector3::zero(), Vector3(2.0f, 2.0f, 2.0f));
  EXPECT_TRUE(b.Contains(Vector3(1.0f, 1.0f, 1.0f)));
  EXPECT_FALSE(b.Contains(Vector3(1.1f, 0.0f, 0.0f)));
  // Growing to x = 3 leaves the minimum at -1, so the centre moves to 1.
  b.Encapsulate(Vector3(3.0f, 0.0f, 0.0f));
  EXPECT_EQ(b.min(), Vector3(-1.0f, -1.0f, -1.0f));
  EXPECT_EQ(b.max(), Vector3(3.0f, 1.0f, 1.0f));
  EXPECT_EQ(b.center, Vector3(1.0f, 0.0f, 0.0f));
  b.Encapsulate(Bounds(Vector3(0.0f, 5.0f, 0.0f), Vector3::one()));
  EXPECT_EQ(b.max().y, 5.5f);
  // The amount is added to the full size, half on each side: the maximum x goes from 3 to 3.5. The
  // next box begins exactly there and still intersects, so touching counts for Bounds.
  b.Expand(1.0f);
  EXPECT_EQ(b.max().x, 3.5f);
  EXPECT_TRUE(b.Intersects(Bounds(Vector3(4.0f, 0.0f, 0.0f), Vector3::one())));
  EXPECT_FALSE(b.Intersects(Bounds(Vector3(5.0f, 0.0f, 0.0f), Vector3::one())));

  Rect r(1.0f, 2.0f, 4.0f, 2.0f);
  EXPECT_EQ(r.xMax(), 5.0f);
  EXPECT_EQ(r.center(), Vector2(3.0f, 3.0f));
  EXPECT_TRUE(r.Contains(Vector2(1.0f, 2.0f)));
  EXPECT_FALSE(r.Contains(Vector2(5.0f, 3.0f))) << "max edge excluded";
  // Moves the left edge and keeps the right one at 5, so the width grows from 4 to 5.
  r.set_xMin(0.0f);
  EXPECT_EQ(r.width, 5.0f);
  EXPECT_EQ(r.xMax(), 5.0f);
  // Unlike Bounds, rectangles that only share an edge do not overlap: the second one starts at x =
  // 5, where this one ends.
  EXPECT_TRUE(r.Overlaps(Rect(4.0f, 3.0f, 2.0f, 2.0f)));
  EXPECT_FALSE(r.Overlaps(Rect(5.0f, 3.0f, 2.0f, 2.0f)));
}

}  // namespace
}  // namespace engine
