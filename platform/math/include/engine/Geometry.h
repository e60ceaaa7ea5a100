/*
 * Geometric value types and the tests that culling builds on. Fields are public, so the unit
 * length of a Ray direction or Plane normal holds only while values come in through the
 * constructors and setters; a direct field write bypasses the normalising. Plane distances,
 * closest points and ray hits rely on that unit length. For culling, CalculateFrustumPlanes turns
 * a world-to-clip matrix into six inward planes, each scaled by PlaneFromRow, and TestPlanesAABB
 * then measures one corner of a Bounds against each plane with GetDistanceToPoint.
 */
#pragma once
#include <array>
#include <span>
#include <string>

#include "engine/Errors.h"
#include "engine/MathText.h"
#include "engine/Mathf.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"

namespace engine {

// Axis-aligned 2D rectangle from (x, y) with width and height; Contains excludes the max edges, so a rectangle
// of negative size contains nothing.
struct Rect {
  float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
  constexpr Rect(Vector2 position, Vector2 size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

  static constexpr Rect zero() { return {}; }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }

  constexpr float xMin() const { return x; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMin() const { return y; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2.0f, y + height / 2.0f}; }
  constexpr Vector2 min() const { return {xMin(), yMin()}; }
  constexpr Vector2 max() const { return {xMax(), yMax()}; }

  // Edge setters keep the opposite edge where it is.
  void set_xMin(float v) { const float old = xMax(); x = v; width = old - x; }
  // The old edge is read before y moves because yMax() is derived from y: with y = 2 and height =
  // 3, setting 4 saves 5 and leaves a height of 1.
  void set_yMin(float v) { const float old = yMax(); y = v; height = old - y; }
  void set_xMax(float v) { width = v - x; }
  void set_yMax(float v) { height = v - y; }
  void set_position(Vector2 p) { x = p.x; y = p.y; }
  void set_size(Vector2 s) { width = s.x; height = s.y; }
  void set_center(Vector2 c) { x = c.x - width / 2.0f; y = c.y - height / 2.0f; }

  constexpr bool Contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
  // Strict comparisons on each side: rectangles that merely share an edge do not overlap.
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
  }
  std::string ToString() const {
    return "(x:" + ToStringFixed(x, 2) + ", y:" + ToStringFixed(y, 2) +
           ", width:" + ToStringFixed(width, 2) + ", height:" + ToStringFixed(height, 2) + ")";
  }

  friend constexpr bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
  friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

// Axis-aligned box by centre and half-size.
struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // Takes the full size but stores half of it: a size of (2, 4, 6) becomes extents (1, 2, 3).
  constexpr Bounds(Vector3 center_, Vector3 size) : center(center_), extents(size * 0.5f) {}

  constexpr Vector3 size() const { return extents * 2.0f; }
  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  void set_size(Vector3 s) { extents = s * 0.5f; }
  // max() is evaluated from the old centre and extents before SetMinMax writes either field, so
  // the opposite corner stays put. Nothing swaps the corners: a minimum beyond the maximum leaves
  // negative extents.
  void set_min(Vector3 m) { SetMinMax(m, max()); }
  void set_max(Vector3 m) { SetMinMax(min(), m); }

  // Extents come first because the centre is derived from them: corners at 0 and 4 on an axis give
  // extent 2, then centre 0 + 2 = 2.
  void SetMinMax(Vector3 min, Vector3 max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
  }
  // There is no empty state: a box of zero size still counts as the point at its centre. To bound
  // a set of points, start with a box at the first one, or the initial centre ends up included
  // too.
  void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(min(), point), Vector3::Max(max(), point)); }
  // Two opposite corners are enough because both boxes are axis-aligned.
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
  }
  // The amount is added to the full size, so Expand(2) moves each face outward by 1.
  void Expand(float amount) {
    const float half = amount * 0.5f;
    extents += Vector3(half, half, half);
  }
  void Expand(Vector3 amount) { extents += amount * 0.5f; }

  // Both faces are included, unlike Rect::Contains, so a box of zero size contains its own centre.
  constexpr bool Contains(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
  }
  // The boxes are separate if they are apart on one axis; touching faces count as intersecting.
  constexpr bool Intersects(const Bounds& b) const {
    const Vector3 lo = min(), hi = max(), blo = b.min(), bhi = b.max();
    return lo.x <= bhi.x && hi.x >= blo.x && lo.y <= bhi.y && hi.y >= blo.y && lo.z <= bhi.z && hi.z >= blo.z;
  }
  // A point inside the box comes back unchanged, which makes SqrDistance zero there.
  constexpr Vector3 ClosestPoint(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    return {Mathf::Clamp(p.x, lo.x, hi.x), Mathf::Clamp(p.y, lo.y, hi.y), Mathf::Clamp(p.z, lo.z, hi.z)};
  }
  constexpr float SqrDistance(Vector3 p) const { return (ClosestPoint(p) - p).sqrMagnitude(); }
  std::string ToString() const { return "Center: " + center.ToString() + ", Extents: " + extents.ToString(); }

  friend constexpr bool operator==(const Bounds& a, const Bounds& b) {
    return a.center == b.center && a.extents == b.extents;
  }
  friend constexpr bool operator!=(const Bounds& a, const Bounds& b) { return !(a == b); }
};

// Half-line; the direction is normalised when set.
struct Ray {
  Vector3 origin;
  Vector3 direction;

  constexpr Ray() = default;
  Ray(Vector3 origin_, Vector3 direction_) : origin(origin_), direction(direction_.normalized()) {}

  void set_direction(Vector3 d) { direction = d.normalized(); }
  // distance is a length in world units because the direction is a unit vector; negative values
  // give points behind the origin.
  constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
  std::string ToString() const { return "Origin: " + origin.ToString() + ", Dir: " + direction.ToString(); }
};

// Plane with unit normal: Dot(normal, p) + distance = 0 on the plane; the normal side is positive.
struct Plane {
  Vector3 normal;
  float distance = 0.0f;

  constexpr Plane() = default;
  // normal is declared before distance and so is initialised first; the dot product therefore uses
  // the normalised normal, not inNormal.
  Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}
  // d is stored as given and is not rescaled by the length of inNormal, so it must already belong
  // to a unit normal.
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}
  // The winding decides the facing: (0,0,0), (1,0,0), (0,1,0) give the normal (0,0,1), and
  // swapping two points reverses it. The points must not lie on one line.
  Plane(Vector3 a, Vector3 b, Vector3 c)
      : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

  void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { *this = Plane(inNormal, inPoint); }
  void Set3Points(Vector3 a, Vector3 b, Vector3 c) { *this = Plane(a, b, c); }
  void Flip() { normal = -normal; distance = -distance; }
  Plane flipped() const {
    Plane p = *this;
    p.Flip();
    return p;
  }
  void Translate(Vector3 translation) { distance += Vector3::Dot(normal, translation); }

  constexpr float GetDistanceToPoint(Vector3 p) const { return Vector3::Dot(normal, p) + distance; }
  // A point exactly on the plane counts as the negative side, which also affects SameSide.
  constexpr bool GetSide(Vector3 p) const { return GetDistanceToPoint(p) > 0.0f; }
  constexpr bool SameSide(Vector3 a, Vector3 b) const { return GetSide(a) == GetSide(b); }
  constexpr Vector3 ClosestPointOnPlane(Vector3 p) const { return p - normal * GetDistanceToPoint(p); }
  // enter: distance along the ray to the plane (0 for a parallel ray); true only when the hit is in front.
  bool Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    // This is minus the signed distance of the origin. With normal (0,1,0), distance 0, origin
    // (0,5,0) and direction (0,-1,0), along is -1 and toPlane is -5, so enter becomes 5.
    const float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.0f)) {
      enter = 0.0f;
      return false;
    }
    // enter is written even when the result is false: a negative value means the plane lies behind
    // the origin, and an origin on the plane gives zero and also false.
    enter = toPlane / along;
    return enter > 0.0f;
  }
  std::string ToString() const {
    return "(normal:" + normal.ToString() + ", distance:" + ToStringFixed(distance, 1) + ")";
  }
};

namespace detail {
inline Plane PlaneFromRow(Vector4 p) {
  // Normal and w are divided by the same length, which keeps the same plane but turns its distance
  // into world units.
  const float length = Vector3(p.x, p.y, p.z).magnitude();
  Plane plane;
  plane.normal = Vector3(p.x / length, p.y / length, p.z / length);
  plane.distance = p.w / length;
  return plane;
}
}  // namespace detail

// Frustum planes and culling tests; the camera overload lives with the camera.
namespace GeometryUtility {

// Six planes (left, right, bottom, top, near, far) with inward normals from projection * worldToCamera.
// Throws ArgumentError before writing anything when out has fewer than six entries; entries past six are untouched.
inline void CalculateFrustumPlanes(const Matrix4x4& worldToClip, std::span<Plane> out) {
  if (out.size() < 6)
    throw ArgumentError("CalculateFrustumPlanes needs room for 6 planes, got " + std::to_string(out.size()));
  // A visible point satisfies -w <= x <= w in clip space. The left side rearranges to (r3 + r0) .
  // p >= 0 and the right side to (r3 - r0) . p >= 0; the other two axes work alike.
  const Vector4 r0 = worldToClip.GetRow(0), r1 = worldToClip.GetRow(1);
  const Vector4 r2 = worldToClip.GetRow(2), r3 = worldToClip.GetRow(3);
  out[0] = detail::PlaneFromRow(r3 + r0);
  out[1] = detail::PlaneFromRow(r3 - r0);
  out[2] = detail::PlaneFromRow(r3 + r1);
  out[3] = detail::PlaneFromRow(r3 - r1);
  // The near plane uses r3 + r2 because clip depth runs from -w to w, as Matrix4x4::Perspective
  // and Ortho produce it.
  out[4] = detail::PlaneFromRow(r3 + r2);
  out[5] = detail::PlaneFromRow(r3 - r2);
}

inline std::array<Plane, 6> CalculateFrustumPlanes(const Matrix4x4& worldToClip) {
  std::array<Plane, 6> planes;
  CalculateFrustumPlanes(worldToClip, std::span<Plane>(planes));
  return planes;
}

// False as soon as the box corner farthest along a plane's normal lies behind that plane.
inline bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds) {
  // The test is conservative: a box outside the frustum near an edge may still pass, as no single
  // plane rejects it. An empty span returns true.
  const Vector3 lo = bounds.min(), hi = bounds.max();
  for (const Plane& plane : planes) {
    // For a normal of (1, -1, 0) this picks hi.x, lo.y and hi.z. If even that corner is behind the
    // plane, the whole box is.
    const Vector3 farthest(plane.normal.x >= 0.0f ? hi.x : lo.x, plane.normal.y >= 0.0f ? hi.y : lo.y,
                           plane.normal.z >= 0.0f ? hi.z : lo.z);
    if (plane.GetDistanceToPoint(farthest) < 0.0f) return false;
  }
  return true;
}

}  // namespace GeometryUtility

}  // namespace engine
