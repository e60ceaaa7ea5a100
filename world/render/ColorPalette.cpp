/*
 * Turns hexadecimal text into colours, builds two cached palettes from such colours and blends
 * between them, and passes an atlas cell with its tint to a renderer. GetPalette maps a number to
 * one of the cached quads, and Blend mixes two of its results along a sine curve. On the atlas
 * side ApplyIfChanged compares the wanted cell and tint with the last recorded ones, and Apply
 * looks up the cell's offset and scale before writing them to the property block.
 */
#include "world/render/ColorPalette.h"

#include <array>
#include <cmath>
#include <string>

#include "core/GameTexts.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Renderer.h"

using engine::Color;

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One pair of hexadecimal digits, white space around it allowed; 0 when it is not a byte.
int HexByte(std::string_view text, std::size_t at) {
  // A start past the end gives an empty pair, since substr would throw there; an empty pair comes
  // out as 0.
  std::string_view pair = at < text.size() ? text.substr(at, 2) : std::string_view();
  while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t')) pair.remove_prefix(1);
  while (!pair.empty() && (pair.back() == ' ' || pair.back() == '\t')) pair.remove_suffix(1);
  // "1A" gives 1 * 16 + 10 = 26, and a lone "F" gives 15.
  int value = 0;
  for (char c : pair) {
    const int d = HexDigit(c);
    if (d < 0) return 0;
    value = value * 16 + d;
  }
  return value;
}

// Three texts fill four slots: the first colour is used for both Color1 and Color3.
ColorQuad MakePalette() {
  const auto& t = texts::rendering::kPaletteTexts;
  const Color a = ColorPalette::ParseHex(t[0]), b = ColorPalette::ParseHex(t[1]), c = ColorPalette::ParseHex(t[2]);
  return ColorQuad(a, b, a, c);
}

struct AtlasEntry {
  float ox, oy, sx, sy;
};
// Offset and scale as fractions of the texture, entry 0 being cell 1. Cells 1 to 5 take a third of
// the width and half the height; cells 6 to 9 split the remaining sixth into quarters.
constexpr std::array<AtlasEntry, 9> kCells = {{{0, 0, 0.333f, 0.5f},
                                               {0.333f, 0, 0.333f, 0.5f},
                                               {0.666f, 0, 0.333f, 0.5f},
                                               {0, 0.5f, 0.333f, 0.5f},
                                               {0.333f, 0.5f, 0.333f, 0.5f},
                                               {0.666f, 0.5f, 0.1666f, 0.25f},
                                               {0.8333f, 0.5f, 0.1666f, 0.25f},
                                               {0.666f, 0.75f, 0.1666f, 0.25f},
                                               {0.8333f, 0.75f, 0.1666f, 0.25f}}};

}  // namespace

// Expects the digits without a leading sign: "FF8000" gives 1, 128 / 255 = 0.502 and 0. Alpha is
// fixed at 1.
Color ColorPalette::ParseHex(std::string_view text) {
  return Color(static_cast<float>(HexByte(text, 0)) / 255.0f, static_cast<float>(HexByte(text, 2)) / 255.0f,
               static_cast<float>(HexByte(text, 4)) / 255.0f, 1.0f);
}

const ColorQuad& ColorPalette::PaletteA() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const ColorQuad palette = MakePalette();
  return palette;
}

const ColorQuad& ColorPalette::PaletteB() {
  static const ColorQuad palette = MakePalette();
  return palette;
}

ColorQuad ColorPalette::GetPalette(int id) {
  if (id == 5) return PaletteB();
  if (id != 0) engine::Debug::Log(std::string(texts::rendering::kUnknownPalette) + std::to_string(id));
  return PaletteA();
}

ColorQuad ColorPalette::Blend(int from, int to, float x) {
  // Eases out: x = 0.5 already gives sin(PI / 4) = 0.707, and x = 1 gives 1. Past 1 the sine falls
  // again, so x should stay within 0 to 1.
  const float t = engine::Mathf::Clamp01(std::sin(x * engine::Mathf::PI / 2.0f));
  const ColorQuad a = GetPalette(from), b = GetPalette(to);
  return ColorQuad(Color::Lerp(a.Color1, b.Color1, t), Color::Lerp(a.Color2, b.Color2, t),
                   Color::Lerp(a.Color3, b.Color3, t), Color::Lerp(a.Color4, b.Color4, t));
}

void AtlasCell::LookupCell() {
  // An index outside 1 to 9 leaves the previous offset and scale in place.
  if (CellIndex < 1 || CellIndex > 9) return;
  const AtlasEntry& e = kCells[static_cast<std::size_t>(CellIndex - 1)];
  CellOffset = {e.ox, e.oy};
  CellScale = {e.sx, e.sy};
}

void AtlasCell::Apply() {
  LookupCell();
  if (!TargetRenderer) TargetRenderer = GetComponent<engine::Renderer>();
  // Starting from the renderer's current block keeps properties that were set there by others,
  // because SetPropertyBlock replaces the whole block.
  TargetRenderer->GetPropertyBlock(Block);
  Block.SetVector(texts::rendering::kCellOffset, engine::Vector4(CellOffset.x, CellOffset.y, 0.0f, 0.0f));
  Block.SetVector(texts::rendering::kCellScale, engine::Vector4(CellScale.x, CellScale.y, 0.0f, 0.0f));
  Block.SetColor(texts::rendering::kCellTint, Tint);
  TargetRenderer->SetPropertyBlock(&Block);
}

void AtlasCell::ApplyIfChanged() {
  // Apply itself records nothing, so the first Update after Start applies once more with the
  // default fields: LastIndex is 0 while CellIndex is 1.
  if (CellIndex == LastIndex && Tint == LastTint) return;
  Apply();
  LastIndex = CellIndex;
  LastTint = Tint;
}

void AtlasCell::Reflect(engine::TypeBuilder<AtlasCell>& type) {
  type.Field("CellIndex", &AtlasCell::CellIndex).Field("Tint", &AtlasCell::Tint).Method("Apply", &AtlasCell::Apply);
}
