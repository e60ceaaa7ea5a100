/*
 * Builds rotations from angles, an axis, a pair of directions or a matrix, then combines, blends
 * and applies them. The matrix form is the hub: rotating a vector and reading Euler angles both go
 * through ToMatrix3, and LookRotation comes back through FromMatrix3. A rotation and its negated
 * components mean the same turn, so Angle and the interpolators look at the sign of the dot
 * product, while equality does not. Inverse and ToMatrix3 assume unit length and do not check it;
 * Normalize restores it.
 */
#pragma once
#include <string>

#include "engine/Errors.h"
#include "engine/MathText.h"
#include "engine/Mathf.h"
#include "engine/Vector.h"

namespace engine {

// Rotation as a unit quaternion (x, y, z, w); a * b applies b first.
struct Quaternion {
  // The default is all zeros, which is not a unit quaternion; start from identity() when a neutral
  // rotation is wanted.
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

  // Slack on a dot product near 1, not on components. Between unit quaternions the dot is the
  // cosine of half the turn, so rotations within about 0.16 degrees compare equal.
  static constexpr float kEpsilon = 1e-6f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

  float& operator[](int i) {
    if (i == 0) return x;
    if (i == 1) return y;
    if (i == 2) return z;
    if (i == 3) return w;
    throw IndexOutOfRange("Invalid Quaternion index " + std::to_string(i));
  }
  float operator[](int i) const { return const_cast<Quaternion&>(*this)[i]; }

  void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
  Vector3 eulerAngles() const;
  void set_eulerAngles(Vector3 angles) { *this = Euler(angles); }
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }
  void ToAngleAxis(float& degrees, Vector3& axis) const;
  std::string ToString() const {
    return "(" + ToStringFixed(x, 1) + ", " + ToStringFixed(y, 1) + ", " + ToStringFixed(z, 1) +
           ", " + ToStringFixed(w, 1) + ")";
  }

  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Negating the vector part gives the conjugate, which equals the inverse for unit length only;
  // normalise first if the value may have drifted.
  static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  static float Angle(Quaternion a, Quaternion b);
  static Quaternion Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
  static Quaternion Normalize(Quaternion q);

  // Rotation matrix entries r(row, col) of the quaternion as stored, without normalising.
  struct Matrix3 { float m[3][3]; };
  constexpr Matrix3 ToMatrix3() const;
  // Largest-diagonal conversion of a rotation matrix, normalised.
  static Quaternion FromMatrix3(const Matrix3& r);

  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  friend constexpr Vector3 operator*(Quaternion q, Vector3 v);
  // Compares by dot product, so q and -q come out unequal although they rotate alike. Use Angle to
  // compare the turns themselves.
  friend constexpr bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - kEpsilon; }
  friend constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }
};

constexpr Quaternion::Matrix3 Quaternion::ToMatrix3() const {
  // Doubling up front turns each product below into the 2xy or 2wx term of the standard matrix.
  // The diagonal's leading 1 presumes unit length; other lengths distort the result instead of
  // merely scaling it.
  const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
  const float xx = x * x2, yy = y * y2, zz = z * z2;
  const float xy = x * y2, xz = x * z2, yz = y * z2;
  const float wx = w * x2, wy = w * y2, wz = w * z2;
  return {{{1.0f - (yy + zz), xy - wz, xz + wy}, {xy + wz, 1.0f - (xx + zz), yz - wx}, {xz - wy, yz + wx, 1.0f - (xx + yy)}}};
}

constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  const Quaternion::Matrix3 r = q.ToMatrix3();
  return {r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z, r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
          r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z};
}

// The product of the half-angle rotations y * x * z written out, so z turns first, then x, then y.
// Euler(0, 90, 0) gives about (0, 0.707, 0, 0.707). eulerAngles relies on this same order.
inline Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
  const float hx = xDegrees * Mathf::Deg2Rad * 0.5f;
  const float hy = yDegrees * Mathf::Deg2Rad * 0.5f;
  const float hz = zDegrees * Mathf::Deg2Rad * 0.5f;
  const float sx = Mathf::Sin(hx), cx = Mathf::Cos(hx);
  const float sy = Mathf::Sin(hy), cy = Mathf::Cos(hy);
  const float sz = Mathf::Sin(hz), cz = Mathf::Cos(hz);
  return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
          cy * cx * cz + sy * sx * sz};
}

namespace detail {
// Maps one turn either side of zero into [0, 360): -10 degrees becomes 350. The second test is
// needed because a tiny negative angle plus 360 can round to exactly 360.
inline float WrapEulerDegrees(float radians) {
  float degrees = radians * Mathf::Rad2Deg;
  if (degrees < 0.0f) degrees += 360.0f;
  if (degrees >= 360.0f) degrees = 0.0f;
  return degrees;
}
}  // namespace detail

inline Vector3 Quaternion::eulerAngles() const {
  const Matrix3 r = ToMatrix3();
  // In the y * x * z order this entry is minus the sine of the x angle. The clamp keeps rounding
  // from pushing it outside Asin's domain.
  const float s = Mathf::Clamp(-r.m[1][2], -1.0f, 1.0f);
  const float pitch = Mathf::Asin(s);
  float yaw = 0.0f, roll = 0.0f;
  // Within about 0.06 degrees of straight up or down, the y and z turns share an axis and cannot
  // be told apart. The other branch then leaves roll at zero and puts the whole turn into yaw.
  if (Mathf::Abs(s) < 0.9999995f) {
    yaw = Mathf::Atan2(r.m[0][2], r.m[2][2]);
    roll = Mathf::Atan2(r.m[1][0], r.m[1][1]);
  } else {
    yaw = Mathf::Atan2(-r.m[2][0], r.m[0][0]);
  }
  return {detail::WrapEulerDegrees(pitch), detail::WrapEulerDegrees(yaw), detail::WrapEulerDegrees(roll)};
}

inline Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.normalized();
  // The exact comparison works because normalized() returns a true zero vector for an axis too
  // short to have a direction.
  if (n.sqrMagnitude() == 0.0f) return identity();
  const float half = degrees * Mathf::Deg2Rad * 0.5f;
  const float s = Mathf::Sin(half);
  return {n.x * s, n.y * s, n.z * s, Mathf::Cos(half)};
}

inline void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
  Quaternion q = *this;
  // Brings w back into the range that Acos and the square root below accept.
  if (Mathf::Abs(q.w) > 1.0f) q = Normalize(q);
  degrees = 2.0f * Mathf::Acos(q.w) * Mathf::Rad2Deg;
  const float denominator = Mathf::Sqrt(1.0f - q.w * q.w);
  // The divisor is the sine of the half angle. Near no rotation it vanishes and the axis is
  // undefined, so x is reported as a stand-by axis.
  axis = denominator > 0.0001f ? Vector3(q.x / denominator, q.y / denominator, q.z / denominator) : Vector3::right();
}

inline Quaternion Quaternion::FromMatrix3(const Matrix3& r) {
  const auto& m = r.m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  Quaternion q;
  // Each branch solves first for a component that is large, with s equal to four times it, so the
  // divisions stay well conditioned. For the identity matrix the trace is 3, s is 4 and w is 1.
  if (trace > 0.0f) {
    const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    const float s = Mathf::Sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    const float s = Mathf::Sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    const float s = Mathf::Sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return Normalize(q);
}

inline Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.normalized();
  const Vector3 b = to.normalized();
  if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
  const float d = Vector3::Dot(a, b);
  if (d >= 1.0f - kEpsilon) return identity();
  // Opposite directions have no unique axis and a zero cross product, so a half turn about a
  // perpendicular is built directly, with w = cos 90 = 0. The second cross covers a lying along x.
  if (d <= -1.0f + kEpsilon) {
    Vector3 axis = Vector3::Cross(a, Vector3::right());
    if (axis.magnitude() < detail::kNormalizeEpsilon) axis = Vector3::Cross(a, Vector3::up());
    axis = axis.normalized();
    return {axis.x, axis.y, axis.z, 0.0f};
  }
  return AngleAxis(Mathf::Acos(d) * Mathf::Rad2Deg, Vector3::Cross(a, b));
}

inline Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  if (forward.magnitude() <= detail::kNormalizeEpsilon) {
    MathLogError("Look rotation viewing vector is zero");
    return identity();
  }
  const Vector3 f = forward.normalized();
  Vector3 r = Vector3::Cross(upwards, f);
  // With upwards parallel to forward, or zero, no sideways axis exists; the shortest turn from z
  // is used and the roll is whatever that gives.
  if (r.magnitude() <= detail::kNormalizeEpsilon) return FromToRotation(Vector3::forward(), f);
  r = r.normalized();
  const Vector3 u = Vector3::Cross(f, r);
  // The columns are the images of x, y and z, so z lands exactly on forward while upwards merely
  // steers the roll.
  return FromMatrix3({{{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}}});
}

inline float Quaternion::Angle(Quaternion a, Quaternion b) {
  if (a == b) return 0.0f;
  // The absolute value treats q and -q as one rotation, keeping the result between 0 and 180
  // degrees.
  return 2.0f * Mathf::Acos(Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f)) * Mathf::Rad2Deg;
}

inline Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  // Flipping b keeps its rotation but selects the shorter way round.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float theta = 0.0f;
  if (d > 0.9995f) {
    // Between the ends the normalised lerp stays within rounding of the arc; beyond them it leaves the arc.
    if (t >= 0.0f && t <= 1.0f)
      return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
    // Acos loses its precision this close to 1; the chord and the sum give the small angle exactly.
    const Quaternion chord{b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w};
    const Quaternion sum{b.x + a.x, b.y + a.y, b.z + a.z, b.w + a.w};
    // For unit inputs the two lengths are 2 sin(theta / 2) and 2 cos(theta / 2), so their
    // arctangent is half of theta.
    theta = 2.0f * Mathf::Atan2(Mathf::Sqrt(Dot(chord, chord)), Mathf::Sqrt(Dot(sum, sum)));
    if (theta == 0.0f) return Normalize(a);
  } else {
    theta = Mathf::Acos(d);
  }
  const float sinTheta = Mathf::Sin(theta);
  // The weights trace the arc at constant speed. With theta at 60 degrees and t = 0.5 both are 0.5
  // / 0.866 = 0.577.
  const float wa = Mathf::Sin((1.0f - t) * theta) / sinTheta;
  const float wb = Mathf::Sin(t * theta) / sinTheta;
  return Normalize({a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb});
}

// Blends along the straight chord and renormalises, so the path matches the slerp but the turning
// speed varies with t.
inline Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

inline Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  const float angle = Angle(from, to);
  // Also keeps the division below away from zero.
  if (angle == 0.0f) return to;
  // Capping at 1 prevents overshoot: 30 of 90 degrees gives t = 1/3. A negative step gives a
  // negative t and turns away from the target.
  return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

inline Quaternion Quaternion::Normalize(Quaternion q) {
  const float mag = Mathf::Sqrt(Dot(q, q));
  if (mag < Mathf::Epsilon) return identity();
  return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

}  // namespace engine
