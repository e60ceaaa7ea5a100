/*
 * Supplies camera planes, three-plane intersection, a range test and per-frame smoothing. The
 * three SmoothDamp variants run through Guarded, which passes in the frame's delta time and
 * filters the result, while the caller keeps the velocity between frames.
 */
#include "core/MathUtils.h"

#include "engine/Camera.h"
#include "engine/Time.h"

using engine::Mathf;
using engine::Plane;
using engine::Vector3;

namespace {

template <class Step>
float Guarded(float current, float& velocity, Step step) {
  float dt = engine::Time::deltaTime();
  // Returning before step runs keeps the velocity as it was, for example on a 0.0005 s frame.
  if (Mathf::Abs(dt) < 0.001f) return current;
  float result = step(dt);
  if (engine::IsNaN(result)) {
    // step writes through this same reference, so a NaN left here would carry into the next frame.
    velocity = 0.0f;
    return current;
  }
  return result;
}

}  // namespace

void MathUtils::CalculateFrustumPlanes(std::span<Plane> planes, const engine::Matrix4x4& worldToProjection) {
  engine::GeometryUtility::CalculateFrustumPlanes(worldToProjection, planes);
}

void MathUtils::CalculateFrustumPlanes(std::span<Plane> planes, const engine::Camera& camera) {
  CalculateFrustumPlanes(planes, camera.projectionMatrix() * camera.worldToCameraMatrix());
}

// The three normals must be linearly independent, since the sum is divided by their determinant.
// Planes x=1, y=2, z=3 (distances -1, -2, -3) give s values 1, 2, 3, determinant 1 and the point
// (1, 2, 3).
Vector3 MathUtils::IntersectPlanes(const Plane& a, const Plane& b, const Plane& c) {
  auto s = [](const Plane& p) { return Vector3::Dot(-p.normal * p.distance, p.normal); };
  Vector3 sum = Vector3::Cross(b.normal, c.normal) * s(a) + Vector3::Cross(c.normal, a.normal) * s(b) +
                Vector3::Cross(a.normal, b.normal) * s(c);
  return sum * (1.0f / Determinant(a.normal, b.normal, c.normal));
}

// Equals a dot (b cross c): 1 for the x, y, z axes in order, and swapping two arguments flips the
// sign.
float MathUtils::Determinant(Vector3 a, Vector3 b, Vector3 c) {
  return a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x);
}

// Both ends are excluded: with center 4 and tolerance 1, the value 5 is outside.
bool MathUtils::IsWithin(float value, float center, float tolerance) {
  return center - tolerance < value && value < center + tolerance;
}

float MathUtils::SmoothDamp(float current, float target, float& velocity, float smoothTime) {
  return Guarded(current, velocity, [&](float dt) {
    return Mathf::SmoothDamp(current, target, velocity, smoothTime, Mathf::Infinity, dt);
  });
}

float MathUtils::SmoothDampMax(float current, float target, float& velocity, float smoothTime, float maxSpeed) {
  return Guarded(current, velocity, [&](float dt) {
    return Mathf::SmoothDamp(current, target, velocity, smoothTime, maxSpeed, dt);
  });
}

float MathUtils::SmoothDampAngle(float current, float target, float& velocity, float smoothTime) {
  return Guarded(current, velocity, [&](float dt) {
    return Mathf::SmoothDampAngle(current, target, velocity, smoothTime, Mathf::Infinity, dt);
  });
}
