/*
 * A 4x4 float matrix with the builders, products and inverse that transforms and cameras need.
 * Storage, indexers and the kElements table share one column-major order, and Elements and
 * FromElements copy the fields as a block on that basis. Products work on such copies, while row
 * and column access goes through the range-checked operator(). determinant and inverse both run
 * detail::Eliminate in double and narrow its results. Projections assume a view along negative z
 * and map depth to -1..1 after the divide.
 */
#pragma once
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <string>
#include <utility>

#include "engine/Errors.h"
#include "engine/MathText.h"
#include "engine/Mathf.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

// 4x4 matrix for column vectors (A * B applies B first); fields mRC with R the row, stored column by column.
struct Matrix4x4 {
  // The declaration order is the memory layout: one column per line. Reordering fields would break
  // Elements(), FromElements() and the match between Index and kElements.
  float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
  float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
  float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
  float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

  constexpr Matrix4x4() = default;
  constexpr Matrix4x4(Vector4 column0, Vector4 column1, Vector4 column2, Vector4 column3)
      : m00(column0.x), m10(column0.y), m20(column0.z), m30(column0.w),
        m01(column1.x), m11(column1.y), m21(column1.z), m31(column1.w),
        m02(column2.x), m12(column2.y), m22(column2.z), m32(column2.w),
        m03(column3.x), m13(column3.y), m23(column3.z), m33(column3.w) {}

  static constexpr Matrix4x4 zero() { return {}; }
  static constexpr Matrix4x4 identity() {
    return {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  }

  // Element by column-major index 0..15.
  float& operator[](int index) {
    if (index < 0 || index > 15) throw IndexOutOfRange("Invalid Matrix4x4 index " + std::to_string(index));
    // Goes through a table of member pointers because the elements are separate fields, not an
    // array: index 12 selects m03.
    return this->*kElements[index];
  }
  // Reuses the checked mutable overload; the cast is harmless because the element is only read and
  // returned by value.
  float operator[](int index) const { return const_cast<Matrix4x4&>(*this)[index]; }
  float& operator()(int row, int column) {
    // Row and column are checked separately, since (4, 0) would otherwise map to index 4 and
    // silently select m01.
    if (row < 0 || row > 3 || column < 0 || column > 3)
      throw IndexOutOfRange("Invalid Matrix4x4 element (" + std::to_string(row) + ", " + std::to_string(column) + ")");
    return this->*kElements[row + column * 4];
  }
  float operator()(int row, int column) const { return const_cast<Matrix4x4&>(*this)(row, column); }

  // Like the other row and column accessors, relies on operator() to throw IndexOutOfRange for a
  // bad index.
  Vector4 GetColumn(int index) const {
    const Matrix4x4& m = *this;
    return {m(0, index), m(1, index), m(2, index), m(3, index)};
  }
  Vector4 GetRow(int index) const {
    const Matrix4x4& m = *this;
    return {m(index, 0), m(index, 1), m(index, 2), m(index, 3)};
  }
  void SetColumn(int index, Vector4 column) {
    Matrix4x4& m = *this;
    m(0, index) = column.x; m(1, index) = column.y; m(2, index) = column.z; m(3, index) = column.w;
  }
  void SetRow(int index, Vector4 row) {
    Matrix4x4& m = *this;
    m(index, 0) = row.x; m(index, 1) = row.y; m(index, 2) = row.z; m(index, 3) = row.w;
  }
  Vector3 GetPosition() const { return {m03, m13, m23}; }

  // Full projective transform: with a Perspective matrix w is -z, so a point at z = -4 is divided
  // by 4. w must not be zero.
  constexpr Vector3 MultiplyPoint(Vector3 p) const {
    const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
    const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
    const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
    const float w = m30 * p.x + m31 * p.y + m32 * p.z + m33;
    return {x / w, y / w, z / w};
  }
  // Skips the bottom row and the divide, which matches MultiplyPoint only when that row is (0, 0,
  // 0, 1), as in a TRS result.
  constexpr Vector3 MultiplyPoint3x4(Vector3 p) const {
    return {m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
            m20 * p.x + m21 * p.y + m22 * p.z + m23};
  }
  // Leaves out the translation column, so it suits directions and offsets rather than positions.
  constexpr Vector3 MultiplyVector(Vector3 v) const {
    return {m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z, m20 * v.x + m21 * v.y + m22 * v.z};
  }

  Matrix4x4 transpose() const;
  float determinant() const;
  // A singular matrix has no inverse; the result is then the zero matrix.
  Matrix4x4 inverse() const;
  static Matrix4x4 Inverse(const Matrix4x4& m) { return m.inverse(); }
  static Matrix4x4 Transpose(const Matrix4x4& m) { return m.transpose(); }
  // Rotation part, assuming an orthogonal upper 3x3 without scale.
  Quaternion rotation() const;
  Vector3 lossyScale() const;

  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(Quaternion q);
  static Matrix4x4 TRS(Vector3 translation, Quaternion rotation, Vector3 scale);
  static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  std::string ToString() const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    // Both operands are copied first, so writing the result cannot disturb the inputs, even for m
    // * m.
    const std::array<float, 16> x = a.Elements(), y = b.Elements();
    std::array<float, 16> r{};
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 4; ++row)
        r[Index(row, column)] = x[Index(row, 0)] * y[Index(0, column)] + x[Index(row, 1)] * y[Index(1, column)] +
                                x[Index(row, 2)] * y[Index(2, column)] + x[Index(row, 3)] * y[Index(3, column)];
    return FromElements(r);
  }
  friend constexpr Vector4 operator*(const Matrix4x4& m, Vector4 v) {
    return {m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w, m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
            m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w, m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w};
  }
  // Compares column by column with Vector4's own operator, so that operator decides what counts as
  // equal.
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
      if (a.GetColumn(i) != b.GetColumn(i)) return false;
    return true;
  }
  friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }

  // All sixteen elements in column-major order.
  std::array<float, 16> Elements() const {
    std::array<float, 16> e;
    std::memcpy(e.data(), &m00, sizeof e);
    return e;
  }
  static Matrix4x4 FromElements(const std::array<float, 16>& e) {
    Matrix4x4 m;
    std::memcpy(&m.m00, e.data(), sizeof e);
    return m;
  }

private:
  static constexpr std::size_t Index(int row, int column) { return static_cast<std::size_t>(row + column * 4); }
  // Must list the fields in the order Index computes, row + column * 4; (2, 1) is entry 6, m21.
  static constexpr float Matrix4x4::*kElements[16] = {
      &Matrix4x4::m00, &Matrix4x4::m10, &Matrix4x4::m20, &Matrix4x4::m30, &Matrix4x4::m01, &Matrix4x4::m11,
      &Matrix4x4::m21, &Matrix4x4::m31, &Matrix4x4::m02, &Matrix4x4::m12, &Matrix4x4::m22, &Matrix4x4::m32,
      &Matrix4x4::m03, &Matrix4x4::m13, &Matrix4x4::m23, &Matrix4x4::m33};
};

static_assert(sizeof(Matrix4x4) == 16 * sizeof(float) && std::is_standard_layout_v<Matrix4x4>,
              "Elements() copies the fields as one array");

inline Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i) r.SetRow(i, GetColumn(i));
  return r;
}

namespace detail {
// Gauss-Jordan elimination with partial pivoting in double: camera matrices lose too much in float.
// Returns the determinant; inverse is written only when it is non-zero.
inline double Eliminate(const Matrix4x4& matrix, double (&inverse)[4][4]) {
  double a[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      a[r][c] = static_cast<double>(matrix(r, c));
      // inverse starts as the identity and takes the same row operations as a. After an early
      // return it holds unfinished values, so the caller must test the determinant before using
      // it.
      inverse[r][c] = r == c ? 1.0 : 0.0;
    }
  double det = 1.0;
  for (int col = 0; col < 4; ++col) {
    // Taking the largest remaining entry as pivot limits rounding error and avoids dividing by a
    // zero while a usable row exists.
    int pivot = col;
    for (int r = col + 1; r < 4; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    // No usable pivot means the matrix is singular. The self-comparison is true only for NaN,
    // which is reported as 0 as well.
    if (a[pivot][col] == 0.0 || a[pivot][col] != a[pivot][col]) return 0.0;
    if (pivot != col) {
      for (int c = 0; c < 4; ++c) {
        std::swap(a[pivot][c], a[col][c]);
        std::swap(inverse[pivot][c], inverse[col][c]);
      }
      // Swapping two rows changes the sign of the determinant.
      det = -det;
    }
    // Kept in a variable because the loop below overwrites a[col][col] with 1 at c == col, while
    // later columns still need the old value.
    const double p = a[col][col];
    det *= p;
    for (int c = 0; c < 4; ++c) {
      a[col][c] /= p;
      inverse[col][c] /= p;
    }
    // Clears the column above and below the pivot, so a ends as the identity and no back
    // substitution is needed.
    for (int r = 0; r < 4; ++r) {
      if (r == col) continue;
      // Saved first, because the inner loop clears a[r][col] on its way.
      const double f = a[r][col];
      if (f == 0.0) continue;
      for (int c = 0; c < 4; ++c) {
        a[r][c] -= f * a[col][c];
        inverse[r][c] -= f * inverse[col][c];
      }
    }
  }
  return det;
}
}  // namespace detail

inline float Matrix4x4::determinant() const {
  double unused[4][4];
  return static_cast<float>(detail::Eliminate(*this, unused));
}

inline Matrix4x4 Matrix4x4::inverse() const {
  double inv[4][4];
  const double det = detail::Eliminate(*this, inv);
  // Tests the double before any narrowing. A uniform scale of 1e-20 has determinant 1e-60, which
  // determinant() returns as 0 in float, yet it still inverts here. The second test catches NaN.
  if (det == 0.0 || det != det) return zero();
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) r(row, c) = static_cast<float>(inv[row][c]);
  return r;
}

inline Quaternion Matrix4x4::rotation() const {
  return Quaternion::FromMatrix3({{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}});
}

// Column lengths carry no sign, so mirroring is lost: Scale((-2, 1, 1)) reports (2, 1, 1).
inline Vector3 Matrix4x4::lossyScale() const {
  return {Vector3(m00, m10, m20).magnitude(), Vector3(m01, m11, m21).magnitude(), Vector3(m02, m12, m22).magnitude()};
}

inline Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 m;
  // The matrix starts as all zeros, so m33 has to be set for points to keep w = 1.
  m.m00 = s.x; m.m11 = s.y; m.m22 = s.z; m.m33 = 1.0f;
  return m;
}

inline Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 m = identity();
  m.m03 = t.x; m.m13 = t.y; m.m23 = t.z;
  return m;
}

inline Matrix4x4 Matrix4x4::Rotate(Quaternion q) { return TRS(Vector3::zero(), q, Vector3::one()); }

// Equals translation * rotation * scale: each rotation column is multiplied by its axis scale, so
// a point is scaled, then rotated, then moved.
inline Matrix4x4 Matrix4x4::TRS(Vector3 translation, Quaternion rotation, Vector3 scale) {
  const Quaternion::Matrix3 r = rotation.ToMatrix3();
  Matrix4x4 m;
  m.m00 = r.m[0][0] * scale.x; m.m01 = r.m[0][1] * scale.y; m.m02 = r.m[0][2] * scale.z; m.m03 = translation.x;
  m.m10 = r.m[1][0] * scale.x; m.m11 = r.m[1][1] * scale.y; m.m12 = r.m[1][2] * scale.z; m.m13 = translation.y;
  m.m20 = r.m[2][0] * scale.x; m.m21 = r.m[2][1] * scale.y; m.m22 = r.m[2][2] * scale.z; m.m23 = translation.z;
  m.m33 = 1.0f;
  return m;
}

inline Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
  // Cotangent of half the vertical angle: 90 degrees gives 1, so the view is as high as it is deep
  // on each side of the axis.
  const float c = 1.0f / Mathf::Tan(fovDegrees * Mathf::Deg2Rad * 0.5f);
  Matrix4x4 m;
  m.m00 = c / aspect;
  m.m11 = c;
  // With near 1 and far 3, m22 is -2 and m23 is -3. A point at z = -1 gets depth 2 - 3 = -1 over w
  // = 1, and one at z = -3 gets 3 over 3 = 1. The two distances must differ.
  m.m22 = -(zFar + zNear) / (zFar - zNear);
  m.m23 = -(2.0f * zFar * zNear) / (zFar - zNear);
  m.m32 = -1.0f;
  return m;
}

inline Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
  Matrix4x4 m;
  // Maps each range to -1..1: left 0 and right 10 give m00 = 0.2 and m03 = -1, so x = 0 lands on
  // -1 and x = 10 on 1. Opposite limits must differ.
  m.m00 = 2.0f / (right - left);
  m.m11 = 2.0f / (top - bottom);
  m.m22 = -2.0f / (zFar - zNear);
  m.m03 = -(right + left) / (right - left);
  m.m13 = -(top + bottom) / (top - bottom);
  m.m23 = -(zFar + zNear) / (zFar - zNear);
  m.m33 = 1.0f;
  return m;
}

inline std::string Matrix4x4::ToString() const {
  std::string s;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      s += ToStringFixed((*this)(row, column), 5);
      // Tabs separate the columns and each row ends in a newline, including the last.
      s += column < 3 ? '\t' : '\n';
    }
  }
  return s;
}

}  // namespace engine
