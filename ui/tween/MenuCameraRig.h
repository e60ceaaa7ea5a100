#pragma once
#include <array>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector3.h"

// Moves and turns the menu camera to one of four targets (five moves, two share a target), and
// shifts the targets by the screen's shape.
class MenuCameraRig : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Target1, Target2, Target4, Target5;
  std::array<engine::Vector3, 4> StartLocalPositions{};
  float AspectRatio = 0.0f;

  void Start() override;
  void ApplyScreenOffset();
  void MoveToTarget1();
  void MoveToTarget2();
  void MoveToTarget3();
  void MoveToTarget4();
  void MoveToTarget5();

  static void Reflect(engine::TypeBuilder<MenuCameraRig>& type);

private:
  void MoveTo(engine::Transform& target, float duration);
};

// Turns the main camera slowly around the world's vertical axis; a button stops and restarts it.
class MenuCameraOrbit : public engine::MonoBehaviour {
public:
  bool Orbiting = true;
  engine::Ref<engine::Transform> ToggledObject;

  void Update() override;
  void Toggle();

  static void Reflect(engine::TypeBuilder<MenuCameraOrbit>& type);
};
