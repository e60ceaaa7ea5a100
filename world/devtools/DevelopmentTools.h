/*
 * Declares small scene components that work without calling one another, plus the function that
 * registers them; the settings their Reflect methods list are the public fields.
 */
#pragma once
#include <vector>

#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

// Small helpers of development scenes: a click shooter, a force key, two loggers and a path gizmo.

class ClickShooter : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Projectile;
  float Power = 1000.0f;
  // Distance from the camera to the aim point; a larger value makes shots from an offset position
  // converge farther away.
  float Depth = 10.0f;

  void Update() override;

  static void Reflect(engine::TypeBuilder<ClickShooter>& type);
};

// Pushes the rigidbody on its own object; without one, the key does nothing.
class KeyForceTester : public engine::MonoBehaviour {
public:
  void Update() override;
};

class DebugValueLogger : public engine::MonoBehaviour {
public:
  void Start() override { LogMedal(); }
  void LogMedal();

  static void Reflect(engine::TypeBuilder<DebugValueLogger>& type);
};

class PositionLogger : public engine::MonoBehaviour {
public:
  // While this is empty, nothing is logged.
  engine::Ref<engine::GameObject> Target;

  void Update() override;

  static void Reflect(engine::TypeBuilder<PositionLogger>& type);
};

class PathGizmos : public engine::MonoBehaviour {
public:
  // The order of the entries makes no difference to the drawing.
  std::vector<engine::Ref<engine::Transform>> Points;

  void OnDrawGizmos() override;

  static void Reflect(engine::TypeBuilder<PathGizmos>& type);
};

void RegisterDevelopmentToolTypes(engine::TypeRegistry& registry);
