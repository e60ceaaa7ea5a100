#pragma once
// Text labels. Layout and bounds are recomputed at the canvas update when text, size, font, alignment,
// wrapping or the rect changed, and at once by ForceMeshUpdate; between those the last result stays.
#include <string>

#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/Graphic.h"

namespace engine {

class TMP_Text : public ui::MaskableGraphic {
public:
  const std::string& text() const { return text_; }
  void set_text(std::string t);
  float fontSize() const { return fontSize_; }
  void set_fontSize(float s);
  Ref<TMP_FontAsset> font() const { return font_; }
  void set_font(Ref<TMP_FontAsset> f);
  TextAlignmentOptions alignment() const { return alignment_; }
  void set_alignment(TextAlignmentOptions a);
  bool enableWordWrapping() const { return enableWordWrapping_; }
  void set_enableWordWrapping(bool v);
  bool richText() const { return richText_; }
  void set_richText(bool v);
  float alpha() const { return color_.a; }
  void set_alpha(float a);

  Bounds bounds() const { return layout_.bounds; }
  Bounds textBounds() const { return layout_.bounds; }
  float preferredWidth() const { return layout_.preferredWidth; }
  float preferredHeight() const { return layout_.preferredHeight; }
  int lineCount() const { return static_cast<int>(layout_.lines.size()); }
  // The size the text would take without a width limit.
  Vector2 GetPreferredValues() const;
  Vector2 GetPreferredValues(const std::string& text) const;
  Vector2 GetPreferredValues(const std::string& text, float width, float height) const;
  const text::TextLayoutResult& layout() const { return layout_; }
  // The characters laid out (rich-text tags removed).
  std::string displayedText() const;

  void ForceMeshUpdate();
  bool layoutDirty() const;

  static void Reflect(TypeBuilder<TMP_Text>& b);

protected:
  void OnPopulateMesh(ui::VertexHelper& vh) override;

private:
  text::LayoutInput Input(const std::string& text, Rect rect) const;
  Rect LabelRect() const;
  const TMP_FontAsset& ResolvedFont() const;
  std::string text_;
  float fontSize_ = 36.0f;
  Ref<TMP_FontAsset> font_;
  TextAlignmentOptions alignment_ = TextAlignmentOptions::TopLeft;
  bool enableWordWrapping_ = true;
  bool richText_ = true;
  text::TextLayoutResult layout_;
  bool changed_ = true;
  Rect laidOutRect_;
};

// A label on a canvas.
class TextMeshProUGUI : public TMP_Text {
public:
  static void Reflect(TypeBuilder<TextMeshProUGUI>&) {}
};
// A label placed in the world.
class TextMeshPro : public TMP_Text {
public:
  static void Reflect(TypeBuilder<TextMeshPro>&) {}
};

}  // namespace engine
