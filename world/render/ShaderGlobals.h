#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;

// Pushes the level shaders' global colours, floats and texture, and keeps the height following the bike.
class GlobalShaderSettings : public engine::MonoBehaviour {
public:
  bool TrackHeight = false;
  engine::Color GlobalColorA{0.5f, 0.5f, 0.5f, 1.0f}, GlobalColorB{0.5f, 0.5f, 0.5f, 1.0f},
      GlobalColorC{0.5f, 0.5f, 0.5f, 1.0f};
  std::array<float, 15> Floats = {1, 10, 0.8f, 0.9f, 0, 100, 10, 0.5f, 100, 400, 50, 300, 0.9f, 0, 300};
  bool EditorPreview = true;
  engine::Ref<engine::Texture> GlobalTexture;
  float HeightOffset = 0.0f;
  engine::Ref<engine::Transform> FollowTarget;
  float HeightVelocity = 0.0f;
  engine::Ref<BikeState> State;

  static constexpr std::array<float, 15> kNeutral = {-500, 0, 0, 0.1f, 5000, 10000, 0, 0, 5000, 10000, 5000, 10000,
                                                     0.1f, 5000, 10000};

  void Start() override;
  void Update() override;
  void ApplyAll();
  void ApplyNeutral();

  static void Reflect(engine::TypeBuilder<GlobalShaderSettings>& type);
};

// Pushes one texture and three floats at start.
class GlobalShaderTexture : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Texture> SharedTexture;
  float ValueA = 0.0f, ValueB = 0.0f, ValueC = 0.0f;

  void Start() override;
  static void Reflect(engine::TypeBuilder<GlobalShaderTexture>& type);
};

// Loads a texture of the resources by name and pushes it as the global texture.
class GlobalTextureSetter : public engine::MonoBehaviour {
public:
  std::string TextureName;

  void Awake() override { LoadAndSet(); }
  void Start() override { LoadAndSet(); }
  void LoadAndSet();
  static void Reflect(engine::TypeBuilder<GlobalTextureSetter>& type);
};

// Pushes the game time every frame; finds the level shader variant of a material's keywords.
class ShaderKeywordHelper : public engine::MonoBehaviour {
public:
  static const std::vector<std::vector<std::string>>& KeywordGroups();
  static engine::Ref<engine::Shader> FindVariantShader(const engine::Material& material);
  static std::string VariantName(const engine::Material& material);

  void Update() override;
};
