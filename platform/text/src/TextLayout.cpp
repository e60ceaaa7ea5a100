/*
 * Turns decoded text into positioned lines and the bounds around them. LayoutText splits the
 * characters with BreakLines, computes the height of the whole block, places its top according to
 * the vertical alignment, then positions each line horizontally by its measured width.
 * StripRichText is a separate step on the UTF-8 text, for callers to run before decoding. All
 * measures are font metrics multiplied by the font size, with y pointing up.
 */
#include "engine/text/TextLayout.h"

#include <array>
#include <limits>

namespace engine::text {

HorizontalAlign HorizontalOf(TextAlignmentOptions a) {
  // The low byte holds the horizontal part and the next byte the vertical one: BottomRight is
  // 1028, or 0x404, giving 4 in both. Values not matched fall back to Left and Top.
  const int h = static_cast<int>(a) & 0xFF;
  return h == 2 ? HorizontalAlign::Center : h == 4 ? HorizontalAlign::Right : HorizontalAlign::Left;
}

VerticalAlign VerticalOf(TextAlignmentOptions a) {
  const int v = static_cast<int>(a) >> 8;
  return v == 2 ? VerticalAlign::Middle : v == 4 ? VerticalAlign::Bottom : VerticalAlign::Top;
}

namespace {

bool IsKnownTag(std::string_view tag) {
  if (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
  // Cuts off attributes, so "color=#fff" is matched as "color"; a closing tag has already lost its
  // slash.
  const std::size_t end = tag.find_first_of("= ");
  const std::string_view name = tag.substr(0, end);
  static constexpr std::array<std::string_view, 8> known = {"b", "i", "u", "s", "color", "alpha", "size", "br"};
  for (std::string_view k : known)
    if (name == k) return true;
  return false;
}

float LineWidth(const TMP_FontAsset& font, const std::u32string& line, float size) {
  float w = 0.0f;
  for (std::size_t i = 0; i < line.size(); ++i) {
    w += font.Advance(line[i]) * size;
    if (i + 1 < line.size()) w += font.Kerning(line[i], line[i + 1]) * size;
  }
  return w;
}

void TrimTrailingSpaces(std::u32string& line) {
  while (!line.empty() && line.back() == U' ') line.pop_back();
}

// Adds characters to the current line while tracking its width, and breaks before the one that
// would overflow. A rect without positive width turns wrapping off.
std::vector<std::u32string> BreakLines(const TMP_FontAsset& font, const LayoutInput& in) {
  std::vector<std::u32string> lines;
  const bool wrap = in.wordWrapping && in.rect.width > 0.0f;
  std::u32string line;
  float width = 0.0f;
  auto flush = [&] {
    lines.push_back(line);
    line.clear();
    width = 0.0f;
  };
  for (char32_t c : in.characters) {
    if (c == U'\n') {
      flush();
      continue;
    }
    const float kern = line.empty() ? 0.0f : font.Kerning(line.back(), c) * in.fontSize;
    const float advance = font.Advance(c) * in.fontSize;
    // A space does not trigger a break and may hang past the edge. An empty line accepts any
    // character, so one wider than the rect still gets placed.
    if (wrap && !line.empty() && c != U' ' && width + kern + advance > in.rect.width) {
      const std::size_t space = line.find_last_of(U' ');
      // Breaks at the last space only if something other than spaces precedes it; otherwise the
      // word itself is split, which avoids a blank line. With advances of 10 and a width of 50,
      // "ab cde" overflows at e: "ab" is flushed and "cd" is carried over, then e joins it.
      if (space != std::u32string::npos && line.find_first_not_of(U' ') < space) {
        std::u32string rest = line.substr(space + 1);
        line.resize(space);
        TrimTrailingSpaces(line);
        flush();
        line = rest;
      } else {
        flush();
      }
      // flush zeroed the width, so the carried text is measured again, and kerning is recomputed
      // because c may now have no left neighbour.
      width = LineWidth(font, line, in.fontSize);
      const float k = line.empty() ? 0.0f : font.Kerning(line.back(), c) * in.fontSize;
      line.push_back(c);
      width += k + advance;
      continue;
    }
    line.push_back(c);
    width += kern + advance;
  }
  // Runs even for an empty line, so the result has at least one line and text ending in a newline
  // gets a blank last one.
  flush();
  return lines;
}

Vector2 AlignmentPoint(const Rect& r, HorizontalAlign h, VerticalAlign v) {
  const float x = h == HorizontalAlign::Left ? r.xMin() : h == HorizontalAlign::Right ? r.xMax() : r.center().x;
  const float y = v == VerticalAlign::Top ? r.yMax() : v == VerticalAlign::Bottom ? r.yMin() : r.center().y;
  return {x, y};
}

}  // namespace

std::string StripRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        if (IsKnownTag(tag)) {
          if (tag == "br" || tag == "br/") out.push_back('\n');
          i = close + 1;
          continue;
        }
      }
    }
    // An unknown tag or an unclosed bracket is copied one character at a time, so a known tag
    // later in the text is still found.
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

TextLayoutResult LayoutText(const TMP_FontAsset& font, const LayoutInput& in) {
  TextLayoutResult result;
  const float size = in.fontSize;
  const float ascender = font.ascender() * size, descender = font.descender() * size;
  const float lineStep = font.lineHeight() * size;
  const HorizontalAlign h = HorizontalOf(in.alignment);
  const VerticalAlign v = VerticalOf(in.alignment);
  // Gives no lines and zero preferred sizes, but the bounds still sit at the aligned point of the
  // rect.
  if (in.characters.empty()) {
    const Vector2 p = AlignmentPoint(in.rect, h, v);
    result.bounds = Bounds(Vector3(p.x, p.y, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
    return result;
  }
  const std::vector<std::u32string> lines = BreakLines(font, in);
  // Ascent and descent count once and the line step between lines: size 10 with metrics 0.9, -0.3
  // and 1.2 over three lines gives 9 + 3 + 24 = 36.
  const float blockHeight = ascender - descender + lineStep * static_cast<float>(lines.size() - 1);
  float top = in.rect.yMax();
  if (v == VerticalAlign::Middle) top = in.rect.center().y + blockHeight / 2.0f;
  if (v == VerticalAlign::Bottom) top = in.rect.yMin() + blockHeight;
  // The extremes start inverted, so the first line replaces all four.
  float minX = std::numeric_limits<float>::infinity(), maxX = -minX, minY = minX, maxY = -minX;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    LaidOutLine line;
    line.characters = lines[i];
    line.width = LineWidth(font, line.characters, size);
    line.baseline = top - ascender - lineStep * static_cast<float>(i);
    line.x = h == HorizontalAlign::Left    ? in.rect.xMin()
             : h == HorizontalAlign::Right ? in.rect.xMax() - line.width
                                           : in.rect.center().x - line.width / 2.0f;
    if (line.width > result.preferredWidth) result.preferredWidth = line.width;
    if (line.x < minX) minX = line.x;
    if (line.x + line.width > maxX) maxX = line.x + line.width;
    if (line.baseline + ascender > maxY) maxY = line.baseline + ascender;
    if (line.baseline + descender < minY) minY = line.baseline + descender;
    result.lines.push_back(std::move(line));
  }
  result.preferredHeight = blockHeight;
  result.bounds.SetMinMax(Vector3(minX, minY, 0.0f), Vector3(maxX, maxY, 0.0f));
  return result;
}

}  // namespace engine::text
