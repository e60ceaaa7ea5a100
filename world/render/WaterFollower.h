#pragma once
#include <array>

#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector.h"

class BikeState;
namespace engine {
class Rigidbody;
}

// Keeps a prop on the animated water surface: the water shader's wave model evaluated on the CPU.
class WaterFollower : public engine::MonoBehaviour {
public:
  // The water shader's wave table (data/assets/shaders/water.glsl).
  static constexpr std::array<float, 8> kXFrequencies = {1.0f, 1.7f, 2.3f, 3.1f, 0.6f, 4.3f, 5.9f, 0.8f};
  static constexpr std::array<float, 8> kZFrequencies = {1.3f, 0.7f, 2.9f, 1.9f, 3.7f, 0.5f, 4.7f, 6.1f};
  static constexpr std::array<float, 8> kXSpeeds = {1.0f, 1.3f, 0.7f, 1.9f, 0.5f, 2.3f, 1.1f, 0.9f};
  static constexpr std::array<float, 8> kZSpeeds = {0.8f, 1.2f, 1.7f, 0.6f, 2.1f, 0.9f, 1.4f, 2.6f};

  engine::Ref<engine::Material> WaterMaterial;
  float HeightScale = 1.0f;
  bool StickToSurface = true;
  float YOffset = 0.0f;
  bool FollowNormal = false;
  engine::Vector3 UpAxis{0.0f, 1.0f, 0.0f};
  engine::Vector3 NormalRotation{0.0f, 0.0f, 0.0f};
  bool WavesSupported = false;
  int WaveCount = 0;
  std::array<float, 8> XFrequencies = kXFrequencies;
  std::array<float, 8> ZFrequencies = kZFrequencies;
  std::array<float, 8> XSpeeds = kXSpeeds;
  std::array<float, 8> ZSpeeds = kZSpeeds;

  engine::Vector3 GetWaveHeight(engine::Vector3 position) const;
  engine::Vector3 GetWaveNormal(engine::Vector3 position) const;
  void Update() override;

  static void Reflect(engine::TypeBuilder<WaterFollower>& type);
};

// Lifts a rigid body once the rider has gone below the level's fall height.
class Buoyancy : public engine::MonoBehaviour {
public:
  float WaterLevel = 0.0f;
  float FloatHeight = 0.06f;
  engine::Vector3 CentreOffset{0.0f, 0.0f, 0.0f};
  float BounceDamping = 2.0f;
  engine::Ref<engine::Rigidbody> Body;
  engine::Ref<BikeState> State;

  void Start() override;
  void FixedUpdate() override;

  static void Reflect(engine::TypeBuilder<Buoyancy>& type);
};
