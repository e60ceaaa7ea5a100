#pragma once
#include <span>

#include "engine/Math.h"

namespace engine {
class Camera;
}

// The game's shared maths: frame-guarded smoothing, frustum planes into a caller-owned array, and
// small plane geometry.
class MathUtils {
public:
  // Writes elements 0-5 (left, right, bottom, top, near, far); fewer than six is an ArgumentError.
  static void CalculateFrustumPlanes(std::span<engine::Plane> planes, const engine::Matrix4x4& worldToProjection);
  // The camera's planes, from its projection times its world-to-camera matrix; allocates nothing.
  static void CalculateFrustumPlanes(std::span<engine::Plane> planes, const engine::Camera& camera);
  static engine::Vector3 IntersectPlanes(const engine::Plane& a, const engine::Plane& b, const engine::Plane& c);
  static float Determinant(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c);
  static bool IsWithin(float value, float center, float tolerance);

  // A frame of (almost) no time returns current unchanged; a NaN step resets the velocity and
  // returns current.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime);
  static float SmoothDampMax(float current, float target, float& velocity, float smoothTime, float maxSpeed);
  static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime);
};
