/*
 * Keeps a label's text and settings, lays the text out when needed and turns the lines into quads.
 * Setters that affect layout mark it as changed and the vertices as dirty; the next mesh build
 * then refreshes the stored layout before using it. Preferred-size queries run a separate layout
 * and leave the stored one untouched.
 */
#include "engine/TMP_Text.h"

#include <limits>

namespace engine {

void TMP_Text::set_text(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  changed_ = true;
  SetVerticesDirty();
}

void TMP_Text::set_fontSize(float s) {
  if (s == fontSize_) return;
  fontSize_ = s;
  changed_ = true;
  SetVerticesDirty();
}

void TMP_Text::set_font(Ref<TMP_FontAsset> f) {
  // No equality check here, so assigning the same font again also forces a new layout.
  font_ = f;
  changed_ = true;
  SetVerticesDirty();
}

void TMP_Text::set_alignment(TextAlignmentOptions a) {
  if (a == alignment_) return;
  alignment_ = a;
  changed_ = true;
  SetVerticesDirty();
}

void TMP_Text::set_enableWordWrapping(bool v) {
  if (v == enableWordWrapping_) return;
  enableWordWrapping_ = v;
  changed_ = true;
  SetVerticesDirty();
}

void TMP_Text::set_richText(bool v) {
  if (v == richText_) return;
  richText_ = v;
  changed_ = true;
  SetVerticesDirty();
}

// Leaves changed_ alone: color is not part of the layout input, so the stored lines stay valid.
void TMP_Text::set_alpha(float a) {
  Color c = color_;
  c.a = a;
  set_color(c);
}

const TMP_FontAsset& TMP_Text::ResolvedFont() const {
  if (font_) return *font_;
  // One fallback shared by all labels without a font, fetched on first use.
  static Ref<TMP_FontAsset> fallback;
  if (!fallback) fallback = TMP_FontAsset::Default();
  return *fallback;
}

Rect TMP_Text::LabelRect() const {
  if (auto* rt = dynamic_cast<const ui::RectTransform*>(&transform())) return rt->rect();
  return Rect(0.0f, 0.0f, 0.0f, 0.0f);
}

text::LayoutInput TMP_Text::Input(const std::string& t, Rect rect) const {
  text::LayoutInput in;
  // Markup is removed before decoding, so tags take up no width and produce no quads.
  in.characters = text::DecodeUtf8(richText_ ? text::StripRichText(t) : t);
  in.fontSize = fontSize_;
  in.rect = rect;
  in.alignment = alignment_;
  in.wordWrapping = enableWordWrapping_;
  return in;
}

std::string TMP_Text::displayedText() const { return richText_ ? text::StripRichText(text_) : text_; }

// The rect is compared as well, because an anchor or parent change can resize the label without
// going through any setter here.
bool TMP_Text::layoutDirty() const { return changed_ || !(LabelRect() == laidOutRect_); }

void TMP_Text::ForceMeshUpdate() {
  // Stored first and then passed to the layout, so layoutDirty() compares against exactly the rect
  // that was used.
  laidOutRect_ = LabelRect();
  layout_ = text::LayoutText(ResolvedFont(), Input(text_, laidOutRect_));
  changed_ = false;
}

Vector2 TMP_Text::GetPreferredValues() const { return GetPreferredValues(text_); }

Vector2 TMP_Text::GetPreferredValues(const std::string& t) const {
  text::LayoutInput in = Input(t, Rect(0.0f, 0.0f, 0.0f, 0.0f));
  // The rect is empty here, so wrapping must be off to measure the text at its natural width; the
  // overload with a width keeps the label's own setting.
  in.wordWrapping = false;
  const auto r = text::LayoutText(ResolvedFont(), in);
  return {r.preferredWidth, r.preferredHeight};
}

Vector2 TMP_Text::GetPreferredValues(const std::string& t, float width, float height) const {
  const auto r = text::LayoutText(ResolvedFont(), Input(t, Rect(0.0f, 0.0f, width, height)));
  return {r.preferredWidth, r.preferredHeight};
}

void TMP_Text::OnPopulateMesh(ui::VertexHelper& vh) {
  if (layoutDirty()) ForceMeshUpdate();
  const TMP_FontAsset& font = ResolvedFont();
  // Font metrics are scaled by the font size: an advance of 0.5 at size 20 moves the pen by 10.
  const float asc = font.ascender() * fontSize_, desc = font.descender() * fontSize_;
  for (const auto& line : layout_.lines) {
    float x = line.x;
    for (std::size_t i = 0; i < line.characters.size(); ++i) {
      const char32_t c = line.characters[i];
      const float advance = font.Advance(c) * fontSize_;
      // A space draws nothing but still moves the pen below.
      if (c != U' ') ui::AddQuad(vh, Rect::MinMaxRect(x, line.baseline + desc, x + advance, line.baseline + asc),
                                 Vector4(0.0f, 0.0f, 1.0f, 1.0f), color_);
      x += advance;
      // Kerning applies between neighbors, so the last character of a line adds none.
      if (i + 1 < line.characters.size()) x += font.Kerning(c, line.characters[i + 1]) * fontSize_;
    }
  }
}

void TMP_Text::Reflect(TypeBuilder<TMP_Text>& b) {
  b.Field("text", &TMP_Text::text_)
      .Field("fontSize", &TMP_Text::fontSize_)
      .Field("font", &TMP_Text::font_)
      .Field("alignment", &TMP_Text::alignment_)
      .Field("enableWordWrapping", &TMP_Text::enableWordWrapping_)
      .Field("richText", &TMP_Text::richText_);
}

}  // namespace engine
