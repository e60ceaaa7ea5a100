/*
 * Lays out short texts in a real font and checks the measured sizes, the line breaks and the
 * cleaning of the input. Input() builds the request and LayoutText measures it; most checks
 * compare two layouts instead of fixed numbers.
 */
#include <gtest/gtest.h>

#include "engine/text/TextLayout.h"

namespace engine::text {
namespace {

TMP_FontAsset DejaVu() {
  TMP_FontAsset font;
  font.SetFace(FontFace::Load(std::filesystem::path(STUNTBIKE_DATA_DIR) / "assets/fonts/DejaVuSans.ttf"));
  return font;
}

LayoutInput Input(std::string_view s, float size, float width = 0.0f) {
  LayoutInput in;
  in.characters = DecodeUtf8(s);
  in.fontSize = size;
  // The top edge is at y = 0 and the text runs downwards. The default width of 0 is for texts that
  // must not wrap.
  in.rect = Rect(0, -100, width, 100);
  return in;
}

TEST(TextLayoutTest, BoundsScaleWithSizeAndPinnedAdvance) {
  const TMP_FontAsset font = DejaVu();
  // The advance is in units of the font size: 2025 of 2048 font units is about 0.989, or 19.8 at
  // size 20.
  EXPECT_NEAR(font.Advance(U'W'), 2025.0f / 2048.0f, 1e-6f);
  const auto small = LayoutText(font, Input("Wave", 20));
  const auto large = LayoutText(font, Input("Wave", 40));
  EXPECT_GT(small.bounds.size().x, 0.0f);
  EXPECT_FLOAT_EQ(large.bounds.size().x, 2.0f * small.bounds.size().x);
  EXPECT_FLOAT_EQ(large.preferredHeight, 2.0f * small.preferredHeight);
  EXPECT_EQ(LayoutText(font, Input("Wave", 20)).bounds.min().y, small.bounds.min().y);
}

TEST(TextLayoutTest, WrapsAtSpacesAndInsideLongWords) {
  const TMP_FontAsset font = DejaVu();
  const float wordWidth = LayoutText(font, Input("hello", 20)).preferredWidth;
  // One and a half words wide: one hello fits, two do not, so each gets its own line. The space at
  // the break is not kept in the line.
  const auto wrapped = LayoutText(font, Input("hello hello hello", 20, wordWidth * 1.5f));
  ASSERT_EQ(wrapped.lines.size(), 3u);
  EXPECT_EQ(wrapped.lines[0].characters, U"hello");
  // There is no space to break at, so the ten letters are split inside the word.
  const auto broken = LayoutText(font, Input("hellohello", 20, wordWidth));
  EXPECT_EQ(broken.lines.size(), 2u);
  const auto three = LayoutText(font, Input("a\nb\nc", 20));
  // Three lines are taller than one by two line heights, and lineHeight() is scaled by the font
  // size of 20.
  EXPECT_NEAR(three.bounds.size().y - LayoutText(font, Input("a", 20)).bounds.size().y, 2 * font.lineHeight() * 20, 1e-3f);
}

TEST(TextLayoutTest, RichTextTagsAndBadInput) {
  // Known tags vanish, br becomes a newline, and the unknown x tag stays as text.
  EXPECT_EQ(StripRichText("<b>Hi</b> <color=#fff>there</color><br><x>"), "Hi there\n<x>");
  // A byte that is not valid UTF-8 becomes the replacement character instead of an error.
  EXPECT_EQ(DecodeUtf8("a\xff"), U"a\uFFFD");
  EXPECT_THROW(FontFace::Load("/nonexistent.ttf"), DataError);
}

}  // namespace
}  // namespace engine::text
