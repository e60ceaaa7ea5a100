/*
 * Declares the component that ties three trails to the bike's state through one shared material
 * and one smoothed alpha.
 */
#pragma once
#include <array>

#include "engine/Color.h"
#include "engine/Coroutine.h"
#include "engine/Fx.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class SmoothFollower;

// Three light trails behind three followers: shown while a run is on, brighter in the air.
class BikeTrailEffects : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> State;
  std::array<engine::Ref<engine::TrailRenderer>, 3> Trails;
  std::array<engine::Ref<SmoothFollower>, 3> Followers;
  engine::Ref<engine::Material> TrailMaterial;
  // Red, green and blue only; SetTint adds the alpha.
  std::array<float, 3> TrailColor = {1.0f, 1.0f, 1.0f};
  float TrailAlpha = 0.0f;
  float SmoothedAlpha = 0.0f;
  // SmoothDamp's running speed, kept between frames so the easing stays continuous.
  float AlphaVelocity = 0.0f;

  void Start() override;
  void Update() override;
  virtual void ResetTrails();

  engine::Coroutine ResetAgainRoutine();

  static void Reflect(engine::TypeBuilder<BikeTrailEffects>& type);

private:
  void SetTint(float alpha);
  void SnapAndClear();
  // Shader property id, valid once Start has looked it up.
  int tintId_ = 0;
};
