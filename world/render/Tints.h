#pragma once
#include <vector>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Renderer.h"

// Per-renderer colours through property blocks: props keep sharing one material and still differ.

// Trees get stable shades from where they stand; leaves and trunks vary independently.
class FoliageTint : public engine::MonoBehaviour {
public:
  engine::Color LeafColorA = engine::Color::white();
  engine::Color LeafColorB = engine::Color::white();
  engine::Color TreeColorA = engine::Color::white();
  engine::Color TreeColorB = engine::Color::white();
  engine::MaterialPropertyBlock Block;
  std::vector<engine::Ref<engine::Renderer>> Renderers;

  void Start() override;
  void Apply();

  static void Reflect(engine::TypeBuilder<FoliageTint>& type);
};

class RandomTint : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::Renderer>> Renderers;
  engine::Color ColorA = engine::Color(1.0f, 0.82f, 0.82f, 1.0f);
  engine::Color ColorB = engine::Color(0.533f, 0.82f, 1.0f, 1.0f);
  engine::Color ChosenColor = engine::Color::white();
  engine::MaterialPropertyBlock Block;

  void Start() override;

  static void Reflect(engine::TypeBuilder<RandomTint>& type);
};

// Writes its (possibly animated) colour to its hierarchy every frame.
class ColorProperty : public engine::MonoBehaviour {
public:
  engine::Color Color = engine::Color::white();
  std::vector<engine::Ref<engine::Renderer>> Renderers;
  engine::MaterialPropertyBlock Block;

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<ColorProperty>& type);
};

class PaletteTint : public engine::MonoBehaviour {
public:
  std::vector<engine::Color> Palette;
  engine::Ref<engine::Renderer> Target;
  engine::MaterialPropertyBlock Block;

  void Start() override;
  void Apply();

  static void Reflect(engine::TypeBuilder<PaletteTint>& type);
};

// Instancing test: a thousand randomly coloured copies of a prefab in a cube above the origin.
class InstancedPaletteTint : public engine::MonoBehaviour {
public:
  engine::Ref<engine::GameObject> Prefab;
  engine::Ref<engine::Material> InstancedMaterial;

  void Start() override;

  static void Reflect(engine::TypeBuilder<InstancedPaletteTint>& type);
};

void RegisterTintTypes(engine::TypeRegistry& registry);
