#pragma once
// Font metrics in units of the font size, from a TrueType file read with FreeType (design units, so the
// numbers do not depend on any rasterising size) and optional overrides of a .font.json asset.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class TypeRegistry;

namespace text {

class FontFace;

struct FontMetrics {
  float lineHeight = 1.2f;
  float ascender = 0.9f;
  float descender = -0.3f;
  float defaultAdvance = 0.55f;
};

// A TrueType face; advances and kerning in units of the em, read once per character.
class FontFace {
public:
  // Throws DataError naming the file when it cannot be read as a font.
  static std::shared_ptr<FontFace> Load(const std::filesystem::path& file);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  FontMetrics metrics() const { return metrics_; }
  std::optional<float> Advance(char32_t c) const;  // nullopt when the face has no glyph for c
  float Kerning(char32_t left, char32_t right) const;
  bool hasKerning() const;

private:
  FontFace() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  FontMetrics metrics_;
};

// Decodes UTF-8; each invalid byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace text

class TMP_FontAsset : public Object {
public:
  TMP_FontAsset() = default;
  explicit TMP_FontAsset(text::FontMetrics metrics) : metrics_(metrics) {}

  text::FontMetrics metrics() const { return metrics_; }
  float lineHeight() const { return metrics_.lineHeight; }
  float ascender() const { return metrics_.ascender; }
  float descender() const { return metrics_.descender; }
  float defaultAdvance() const { return metrics_.defaultAdvance; }
  float Advance(char32_t c) const;
  float Kerning(char32_t left, char32_t right) const;

  void SetFace(std::shared_ptr<text::FontFace> face);  // metrics taken from the face
  void SetMetrics(text::FontMetrics metrics) { metrics_ = metrics; }
  void SetAdvance(char32_t c, float advance) { advances_[c] = advance; }

  // Built-in metrics for labels without any font.
  static Ref<TMP_FontAsset> Builtin();
  // The project's default font (assets/fonts/default), else the built-in metrics.
  static Ref<TMP_FontAsset> Default();

private:
  text::FontMetrics metrics_;
  std::map<char32_t, float> advances_;
  std::shared_ptr<text::FontFace> face_;
};

namespace text {
// Registers the ".font.json" asset kind.
void RegisterTypes(TypeRegistry& registry);
}  // namespace text

}  // namespace engine
