#pragma once
#include <string_view>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/Vector.h"

namespace engine {
class Renderer;
}

// Four colours set together.
struct ColorQuad {
  engine::Color Color1, Color2, Color3, Color4;
  ColorQuad() = default;
  ColorQuad(engine::Color c1, engine::Color c2, engine::Color c3, engine::Color c4)
      : Color1(c1), Color2(c2), Color3(c3), Color4(c4) {}
};

// Two fixed palettes and the blend between them.
class ColorPalette : public engine::MonoBehaviour {
public:
  static engine::Color ParseHex(std::string_view text);
  static ColorQuad GetPalette(int id);  // 0: A, 5: B; others log and give A
  static ColorQuad Blend(int from, int to, float x);
  static const ColorQuad& PaletteA();
  static const ColorQuad& PaletteB();
};

// One of nine cells of a texture atlas and a tint, handed to the renderer through a property block.
class AtlasCell : public engine::MonoBehaviour {
public:
  int CellIndex = 1;
  engine::Color Tint = engine::Color::white();
  engine::Vector2 CellOffset{0.0f, 0.0f};
  engine::Vector2 CellScale{0.0f, 0.0f};
  int LastIndex = 0;
  engine::Color LastTint{0.0f, 0.0f, 0.0f, 0.0f};
  engine::MaterialPropertyBlock Block;
  engine::Ref<engine::Renderer> TargetRenderer;

  void Start() override { Apply(); }
  void Update() override { ApplyIfChanged(); }

  void Apply();
  void LookupCell();
  void ApplyIfChanged();

  static void Reflect(engine::TypeBuilder<AtlasCell>& type);
};
