/*
 * Supplies the two-, three- and four-component float vectors that the rotation code and other
 * maths build on. They are plain values that convert into one another implicitly, padding with
 * zeros or dropping trailing components. Comparison is approximate, and a vector too short to have
 * a direction normalises to zero instead of dividing by a tiny length, so callers can test for
 * that zero. Most operations are stateless; SmoothDamp is the exception in spirit, since it
 * advances a velocity that the caller keeps between steps, with one template doing the work for
 * two and three components.
 */
#pragma once
#include <string>

#include "engine/Errors.h"
#include "engine/MathText.h"
#include "engine/Mathf.h"

namespace engine {

struct Vector3;
struct Vector4;

namespace detail {
// The engine's approximate equality of vectors and colours: squared distance below 1e-10.
inline constexpr float kVectorEqualSqr = 9.99999944e-11f;
// Length at or below which normalized() treats a vector as having no direction. Quaternion's look
// and from-to rotations use the same limit to detect degenerate axes, so changing it moves their
// fallbacks too.
inline constexpr float kNormalizeEpsilon = 1e-5f;
}  // namespace detail

// Two-component vector; public fields, engine-spelled members.
struct Vector2 {
  float x = 0.0f, y = 0.0f;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0.0f, 0.0f}; }
  static constexpr Vector2 one() { return {1.0f, 1.0f}; }
  static constexpr Vector2 up() { return {0.0f, 1.0f}; }
  static constexpr Vector2 down() { return {0.0f, -1.0f}; }
  static constexpr Vector2 left() { return {-1.0f, 0.0f}; }
  static constexpr Vector2 right() { return {1.0f, 0.0f}; }
  static constexpr Vector2 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector2 negativeInfinity() { return {Mathf::NegativeInfinity, Mathf::NegativeInfinity}; }

  // Selects the member by comparison, so the result is a writable reference, and any other index,
  // negative ones included, throws.
  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    throw IndexOutOfRange("Invalid Vector2 index " + std::to_string(i));
  }
  // Reuses the lookup above by casting const away; the result is returned as a copy, so a const
  // vector is not modified through it.
  float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

  void Set(float newX, float newY) { x = newX; y = newY; }
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  Vector2 normalized() const;
  void Normalize() { *this = normalized(); }
  std::string ToString() const { return "(" + ToStringFixed(x, 1) + ", " + ToStringFixed(y, 1) + ")"; }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b);
  static float Angle(Vector2 from, Vector2 to);
  static float SignedAngle(Vector2 from, Vector2 to);
  // A quarter turn counterclockwise with y up, keeping the length: (1, 0) becomes (0, 1).
  static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
  static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 Min(Vector2 a, Vector2 b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
  static constexpr Vector2 Max(Vector2 a, Vector2 b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
  static Vector2 Reflect(Vector2 direction, Vector2 normal);
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t);
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t);
  static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta);
  static Vector2 ClampMagnitude(Vector2 v, float maxLength);
  // The default deltaTime is evaluated afresh at each call that omits it, not once at start-up.
  // Pass the step explicitly when advancing by something other than the frame time.
  static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                            float maxSpeed = Mathf::Infinity, float deltaTime = FrameDeltaTime());

  constexpr Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vector2& operator*=(float f) { x *= f; y *= f; return *this; }
  constexpr Vector2& operator/=(float f) { x /= f; y /= f; return *this; }

  friend constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vector2 operator-(Vector2 a) { return {-a.x, -a.y}; }
  friend constexpr Vector2 operator*(Vector2 a, float f) { return {a.x * f, a.y * f}; }
  friend constexpr Vector2 operator*(float f, Vector2 a) { return {a.x * f, a.y * f}; }
  // Multiplies component by component; it is not a dot product. Vector3 and Vector4 offer this
  // through Scale instead of an operator.
  friend constexpr Vector2 operator*(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  friend constexpr Vector2 operator/(Vector2 a, float f) { return {a.x / f, a.y / f}; }
  friend constexpr Vector2 operator/(Vector2 a, Vector2 b) { return {a.x / b.x, a.y / b.y}; }
  // Tolerates a distance of about 1e-5, so equality is not transitive: x values 0, 8e-6 and 1.6e-5
  // match their neighbours, but the first and last differ. Do not use it as a key comparison for
  // hashing or sorting. Infinite components subtract to NaN, which makes the test false even for a
  // vector against itself.
  friend constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).sqrMagnitude() < detail::kVectorEqualSqr; }
  friend constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }
};

// Three-component vector with the engine's left-handed axes: x right, y up, z forward.
struct Vector3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0.0f) {}
  constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0.0f) {}  // implicit, as in the engine
  // Drops z silently, so a Vector3 handed to a Vector2 function is measured in the xy plane.
  // Mixing the two types in one + or - is ambiguous, because each type's operator needs one
  // conversion; convert one side first.
  constexpr operator Vector2() const { return {x, y}; }      // implicit, as in the engine

  static constexpr Vector3 zero() { return {0.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 one() { return {1.0f, 1.0f, 1.0f}; }
  static constexpr Vector3 up() { return {0.0f, 1.0f, 0.0f}; }
  static constexpr Vector3 down() { return {0.0f, -1.0f, 0.0f}; }
  static constexpr Vector3 left() { return {-1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 right() { return {1.0f, 0.0f, 0.0f}; }
  static constexpr Vector3 forward() { return {0.0f, 0.0f, 1.0f}; }
  static constexpr Vector3 back() { return {0.0f, 0.0f, -1.0f}; }
  static constexpr Vector3 positiveInfinity() { return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}; }
  static constexpr Vector3 negativeInfinity() {
    return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity};
  }

  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    throw IndexOutOfRange("Invalid Vector3 index " + std::to_string(i));
  }
  float operator[](int i) const { return const_cast<Vector3&>(*this)[i]; }

  void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }
  // Cheaper than magnitude() for comparing lengths, provided the other side is squared too.
  // Components above about 1.8e19 overflow the square to infinity.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  Vector3 normalized() const;
  void Normalize() { *this = normalized(); }
  std::string ToString() const {
    return "(" + ToStringFixed(x, 1) + ", " + ToStringFixed(y, 1) + ", " + ToStringFixed(z, 1) + ")";
  }

  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Perpendicular to both inputs, with length |a| |b| sin(angle), so parallel or zero inputs give
  // zero. Order matters: Cross(right, up) is forward, and swapping the arguments negates it.
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Normalize(Vector3 v) { return v.normalized(); }
  static float Magnitude(Vector3 v) { return v.magnitude(); }
  static constexpr float SqrMagnitude(Vector3 v) { return v.sqrMagnitude(); }
  static float Distance(Vector3 a, Vector3 b);
  static float Angle(Vector3 from, Vector3 to);
  static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
  static Vector3 Project(Vector3 v, Vector3 onNormal);
  static Vector3 ProjectOnPlane(Vector3 v, Vector3 planeNormal);
  static Vector3 Reflect(Vector3 direction, Vector3 normal);
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr Vector3 Min(Vector3 a, Vector3 b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3 Max(Vector3 a, Vector3 b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
  static Vector3 Slerp(Vector3 a, Vector3 b, float t);
  static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta);
  static Vector3 ClampMagnitude(Vector3 v, float maxLength);
  static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed = Mathf::Infinity, float deltaTime = FrameDeltaTime());

  constexpr Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3& operator*=(float f) { x *= f; y *= f; z *= f; return *this; }
  constexpr Vector3& operator/=(float f) { x /= f; y /= f; z /= f; return *this; }

  friend constexpr Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3 operator-(Vector3 a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3 operator*(Vector3 a, float f) { return {a.x * f, a.y * f, a.z * f}; }
  friend constexpr Vector3 operator*(float f, Vector3 a) { return {a.x * f, a.y * f, a.z * f}; }
  friend constexpr Vector3 operator/(Vector3 a, float f) { return {a.x / f, a.y / f, a.z / f}; }
  friend constexpr bool operator==(Vector3 a, Vector3 b) { return (a - b).sqrMagnitude() < detail::kVectorEqualSqr; }
  friend constexpr bool operator!=(Vector3 a, Vector3 b) { return !(a == b); }
};

// Four-component vector (shader parameters, matrix rows and columns).
struct Vector4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
  // Sets w to 0, which a homogeneous transform treats as a direction that ignores translation. Set
  // w to 1 explicitly for a point.
  constexpr Vector4(Vector3 v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}  // implicit, as in the engine
  constexpr Vector4(Vector2 v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}  // implicit, as in the engine
  // Cuts w off without dividing by it; a projected point needs that division done beforehand.
  constexpr operator Vector3() const { return {x, y, z}; }            // implicit, as in the engine
  constexpr operator Vector2() const { return {x, y}; }               // implicit, as in the engine

  static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
  static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    if (i == 3) return w;
    throw IndexOutOfRange("Invalid Vector4 index " + std::to_string(i));
  }
  float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

  void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
  // Includes w, so length, normalisation, distance and equality all depend on it, even for a value
  // that began as a Vector3.
  constexpr float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return Mathf::Sqrt(sqrMagnitude()); }
  Vector4 normalized() const;
  void Normalize() { *this = normalized(); }
  std::string ToString() const {
    return "(" + ToStringFixed(x, 1) + ", " + ToStringFixed(y, 1) + ", " + ToStringFixed(z, 1) +
           ", " + ToStringFixed(w, 1) + ")";
  }

  static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Distance(Vector4 a, Vector4 b);
  static constexpr Vector4 Scale(Vector4 a, Vector4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
  static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t);
  static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t);
  static Vector4 MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta);

  constexpr Vector4& operator+=(Vector4 o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  constexpr Vector4& operator-=(Vector4 o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  constexpr Vector4& operator*=(float f) { x *= f; y *= f; z *= f; w *= f; return *this; }
  constexpr Vector4& operator/=(float f) { x /= f; y /= f; z /= f; w /= f; return *this; }

  friend constexpr Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
  friend constexpr Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
  friend constexpr Vector4 operator-(Vector4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
  friend constexpr Vector4 operator*(Vector4 a, float f) { return {a.x * f, a.y * f, a.z * f, a.w * f}; }
  friend constexpr Vector4 operator*(float f, Vector4 a) { return {a.x * f, a.y * f, a.z * f, a.w * f}; }
  friend constexpr Vector4 operator/(Vector4 a, float f) { return {a.x / f, a.y / f, a.z / f, a.w / f}; }
  friend constexpr bool operator==(Vector4 a, Vector4 b) { return (a - b).sqrMagnitude() < detail::kVectorEqualSqr; }
  friend constexpr bool operator!=(Vector4 a, Vector4 b) { return !(a == b); }
};

// Vector2

inline Vector2 Vector2::normalized() const {
  const float mag = magnitude();
  // The length is tested before the division, so a zero vector yields zero instead of NaN. Callers
  // that need a unit vector must handle that result.
  return mag > detail::kNormalizeEpsilon ? *this / mag : zero();
}
inline float Vector2::Distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
inline float Vector2::Angle(Vector2 from, Vector2 to) {
  // One square root of the product replaces two separate lengths. When it is almost zero the angle
  // is undefined and 0 is returned.
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  // Rounding can put the cosine of parallel vectors slightly past 1, where Acos gives NaN, hence
  // the clamp. The result is unsigned, 0 to 180: (1, 0) against (1, 1) gives 1 / 1.414 and so 45
  // degrees.
  return Mathf::Acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
inline float Vector2::SignedAngle(Vector2 from, Vector2 to) {
  // The sign comes from the z component of the cross product: positive when to lies
  // counterclockwise of from, so (1, 0) to (0, 1) is +90.
  return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}
// Expects a unit normal, since its length enters the factor squared. (1, -1) against (0, 1) has
// factor 2 and gives (1, 1). Reversing the normal changes nothing, because it appears twice.
inline Vector2 Vector2::Reflect(Vector2 direction, Vector2 normal) {
  const float factor = -2.0f * Dot(normal, direction);
  return {factor * normal.x + direction.x, factor * normal.y + direction.y};
}
constexpr Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
// Values of t outside 0 to 1 extrapolate along the line. At t = 1 rounding may leave the result a
// hair off b, so do not test for arrival with exact component comparison.
constexpr Vector2 Vector2::LerpUnclamped(Vector2 a, Vector2 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}
inline Vector2 Vector2::MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
  const Vector2 delta = target - current;
  const float distance = delta.magnitude();
  // Returning target itself makes arrival exact and prevents overshoot. The zero test still
  // matters when maxDistanceDelta is negative, where it keeps the division below from being 0 / 0.
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  // From (0, 0) towards (3, 4) with a step of 2, the distance is 5 and the result (1.2, 1.6). A
  // negative step moves away from the target.
  return current + delta / distance * maxDistanceDelta;
}
inline Vector2 Vector2::ClampMagnitude(Vector2 v, float maxLength) {
  // Comparing squares spares vectors already within the limit a square root and returns them
  // unchanged. An infinite limit passes everything finite through, which SmoothDamp's default
  // maxSpeed relies on.
  if (v.sqrMagnitude() <= maxLength * maxLength) return v;
  return v.normalized() * maxLength;
}

// Vector3

inline Vector3 Vector3::normalized() const {
  const float mag = magnitude();
  return mag > detail::kNormalizeEpsilon ? *this / mag : zero();
}
inline float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
inline float Vector3::Angle(Vector3 from, Vector3 to) {
  const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
  if (denominator < 1e-15f) return 0.0f;
  return Mathf::Acos(Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f)) * Mathf::Rad2Deg;
}
inline float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  // The axis merely decides the sign; the size is the full angle between the vectors, not one
  // measured around the axis. From forward to right about up is +90.
  return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
}
inline Vector3 Vector3::Project(Vector3 v, Vector3 onNormal) {
  const float sqr = Dot(onNormal, onNormal);
  if (sqr < Mathf::Epsilon) return zero();
  const float dot = Dot(v, onNormal);
  // Dividing by the squared length means onNormal need not be a unit vector: (2, 3, 0) onto (0, 2,
  // 0) gives 2 * 6 / 4 = 3 in y.
  return {onNormal.x * dot / sqr, onNormal.y * dot / sqr, onNormal.z * dot / sqr};
}
// Subtracts the part along the normal. If the normal is too short to project on, Project returns
// zero and v comes back whole.
inline Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 planeNormal) { return v - Project(v, planeNormal); }
inline Vector3 Vector3::Reflect(Vector3 direction, Vector3 normal) {
  const float factor = -2.0f * Dot(normal, direction);
  return {factor * normal.x + direction.x, factor * normal.y + direction.y, factor * normal.z + direction.z};
}
constexpr Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
constexpr Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
// Turns the direction and blends the length separately, so the tip sweeps an arc instead of the
// chord. Halfway from (1, 0, 0) to (0, 3, 0) is a 45 degree turn at length 2, about (1.41, 1.41,
// 0).
inline Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
  t = Mathf::Clamp01(t);
  const float lengthA = a.magnitude();
  const float lengthB = b.magnitude();
  // Without a direction at one end there is no arc to follow, and dividing by the length would
  // blow up, so a straight blend is used.
  if (lengthA < detail::kNormalizeEpsilon || lengthB < detail::kNormalizeEpsilon) return Lerp(a, b, t);
  const Vector3 dirA = a / lengthA;
  const Vector3 dirB = b / lengthB;
  const float angle = Mathf::Acos(Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f));
  // Nearly parallel inputs have a cross product too short to supply an axis, while the arc is
  // practically a straight line. This must precede the axis test below, which takes a short cross
  // product to mean opposite directions.
  if (angle < 1e-5f) return Lerp(a, b, t);
  Vector3 axis = Cross(dirA, dirB);
  if (axis.magnitude() < detail::kNormalizeEpsilon) {
    // Antiparallel: any perpendicular works; take the same fixed one as Quaternion::FromToRotation.
    axis = Cross(dirA, right());
    // If dirA lies along x, its cross product with right vanishes too; up is then certain to be
    // perpendicular enough.
    if (axis.magnitude() < detail::kNormalizeEpsilon) axis = Cross(dirA, up());
  }
  axis = axis.normalized();
  const float turned = angle * t;
  // Rotation of dirA about the axis. The general formula has a third term along the axis, which is
  // zero here because the axis is perpendicular to dirA.
  const Vector3 direction = dirA * Mathf::Cos(turned) + Cross(axis, dirA) * Mathf::Sin(turned);
  return direction * Mathf::Lerp(lengthA, lengthB, t);
}
inline Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
  const Vector3 delta = target - current;
  const float distance = delta.magnitude();
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDistanceDelta;
}
inline Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
  if (v.sqrMagnitude() <= maxLength * maxLength) return v;
  return v.normalized() * maxLength;
}

namespace detail {
// The vector form of Mathf::SmoothDamp: magnitude clamp and a dot-product overshoot test.
template <class V>
V SmoothDampVector(V current, V target, V& currentVelocity, float smoothTime, float maxSpeed, float deltaTime) {
  // A floor on smoothTime keeps omega finite when the caller passes zero or a negative time.
  smoothTime = Mathf::Max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // A rational approximation of exp(-x), the decay of a critically damped spring over this step.
  // At x = 1 it gives 1 / 2.715 = 0.3683 against 0.3679.
  const float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  V delta = current - target;
  // Kept because target is overwritten below, while the overshoot test must use the real
  // destination.
  const V originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  // Limits speed by limiting how far behind the spring may believe it is. The clamp acts on the
  // whole vector, so the direction of travel is preserved where clamping each axis would bend it.
  delta = V::ClampMagnitude(delta, maxChange);
  // When the distance was clamped, this puts a nearer temporary target on the same line; otherwise
  // it is the original one up to rounding.
  target = current - delta;
  // Must be computed from the incoming velocity before the next line replaces it, as both the new
  // velocity and the new position use it.
  const V temp = (currentVelocity + omega * delta) * deltaTime;
  currentVelocity = (currentVelocity - omega * temp) * k;
  // One axis traced: from 0 to 10 at rest, with smoothTime 1 and deltaTime 0.5, omega is 2, delta
  // and temp are both -10, and k is 0.3683. The velocity becomes 7.37 and the output 10 - 20 *
  // 0.3683 = 2.63.
  V output = target + (delta + temp) * k;
  // Positive when the output lies beyond the destination as seen from the start. The step then
  // lands on the destination instead of oscillating around it.
  if (V::Dot(originalTarget - current, output - originalTarget) > 0.0f) {
    output = originalTarget;
    // Both operands are equal at this point, so the stored velocity becomes zero and the next step
    // starts from rest.
    currentVelocity = (output - originalTarget) / deltaTime;
  }
  return output;
}
}  // namespace detail

// currentVelocity is both input and output: keep one variable per smoothed value, normally
// starting at zero, and pass it again on each step. Resetting it between calls loses the momentum
// that makes the motion smooth.
inline Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                                   float maxSpeed, float deltaTime) {
  return detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}
inline Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& currentVelocity, float smoothTime,
                                   float maxSpeed, float deltaTime) {
  return detail::SmoothDampVector(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// Vector4

inline Vector4 Vector4::normalized() const {
  const float mag = magnitude();
  return mag > detail::kNormalizeEpsilon ? *this / mag : zero();
}
inline float Vector4::Distance(Vector4 a, Vector4 b) { return (a - b).magnitude(); }
constexpr Vector4 Vector4::Lerp(Vector4 a, Vector4 b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
// Blends w like the other components, so interpolating between a point with w = 1 and a direction
// with w = 0 gives fractional w.
constexpr Vector4 Vector4::LerpUnclamped(Vector4 a, Vector4 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}
// The step length is measured over all four components, so a difference in w uses up part of
// maxDistanceDelta.
inline Vector4 Vector4::MoveTowards(Vector4 current, Vector4 target, float maxDistanceDelta) {
  const Vector4 delta = target - current;
  const float distance = delta.magnitude();
  if (distance <= maxDistanceDelta || distance == 0.0f) return target;
  return current + delta / distance * maxDistanceDelta;
}

}  // namespace engine
