#pragma once
// Deterministic text layout: characters advance by the font's advances (plus kerning) times the size,
// lines break at '\n' and, when wrapping, at the last space before the width is exceeded.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.h"
#include "engine/text/Font.h"

namespace engine {

enum class TextAlignmentOptions : int {
  TopLeft = 257, Top = 258, TopRight = 260,
  Left = 513, Center = 514, Right = 516,
  BottomLeft = 1025, Bottom = 1026, BottomRight = 1028,
};

namespace text {

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };
HorizontalAlign HorizontalOf(TextAlignmentOptions a);
VerticalAlign VerticalOf(TextAlignmentOptions a);

// Rich-text tags b, i, u, s, color, alpha, size, br removed (br becomes a line break); other text in
// angle brackets is kept.
std::string StripRichText(std::string_view text);

struct LayoutInput {
  std::u32string characters;
  float fontSize = 36.0f;
  Rect rect;  // in the label's local space
  TextAlignmentOptions alignment = TextAlignmentOptions::TopLeft;
  bool wordWrapping = true;
};

struct LaidOutLine {
  std::u32string characters;
  float width = 0.0f;
  float baseline = 0.0f;
  float x = 0.0f;
};

struct TextLayoutResult {
  std::vector<LaidOutLine> lines;
  Bounds bounds;
  float preferredWidth = 0.0f;   // the widest line
  float preferredHeight = 0.0f;  // ascender to the last line's descender
};

TextLayoutResult LayoutText(const TMP_FontAsset& font, const LayoutInput& input);

}  // namespace text
}  // namespace engine
