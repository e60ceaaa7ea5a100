/*
 * Exercises textures and render textures pixel by pixel: encoding to PNG and back, reading from
 * the active render texture, pooled temporaries and blits. Most tests write known pixels, run one
 * operation and read pixels back. The active render texture is shared static state that ReadPixels
 * takes as its source and Blit changes, so it has to be set before a read.
 */
#include "engine/Texture.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace engine::test {
namespace {

class TextureTest : public RenderFixture {};

TEST_F(TextureTest, PngRoundTripKeepsPixelsUpright) {
  struct Case {
    TextureFormat format;
    int channels;
  } cases[] = {{TextureFormat::RGB24, 3}, {TextureFormat::RGBA32, 4}};
  for (const Case& c : cases) {
    Ref<Texture2D> t = Object::New<Texture2D>(2, 2, c.format, false);
    // Four different pixels, so a flipped or swapped row or column would show up. Two of them have
    // an alpha below 255 to tell the formats apart.
    const Color32 pixels[] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 255}, {10, 20, 30, 40}};
    t->SetPixels32(pixels);
    const std::vector<std::uint8_t> png = t->EncodeToPNG();
    ASSERT_GT(png.size(), 8u);
    // The colour type is at offset 25: 8 bytes of signature, 8 of chunk length and type, 4 of
    // width, 4 of height and 1 of bit depth come first. Type 2 is RGB and type 6 is RGBA.
    EXPECT_EQ(png[25], c.channels == 3 ? 2 : 6) << "PNG colour type";
    EXPECT_EQ(t->EncodeToPNG(), png) << "identical pixels give identical bytes";
    // Starts at 1 x 1, so the size checks prove that LoadImage resizes the texture.
    Ref<Texture2D> back = Object::New<Texture2D>(1, 1);
    ASSERT_TRUE(back->LoadImage(png));
    ASSERT_EQ(back->width(), 2);
    ASSERT_EQ(back->height(), 2);
    EXPECT_EQ(back->format(), TextureFormat::RGBA32);
    const std::vector<Color32> decoded = back->GetPixels32();
    for (int i = 0; i < 4; ++i) {
      // RGB24 has no alpha to encode, so {0, 255, 0, 128} comes back as {0, 255, 0, 255}.
      const Color32 want = c.channels == 3 ? Color32(pixels[i].r, pixels[i].g, pixels[i].b, 255) : pixels[i];
      EXPECT_EQ(decoded[static_cast<std::size_t>(i)], want) << "pixel " << i;
    }
  }
}

TEST_F(TextureTest, LoadImageRefusesBadDataAndKeepsTheTexture) {
  // One logged error for each of the two refused loads below.
  ExpectErrors(2);
  Ref<Texture2D> t = Object::New<Texture2D>(3, 3);
  t->SetPixel(1, 1, Color::red());
  const std::uint8_t junk[] = {1, 2, 3};
  EXPECT_FALSE(t->LoadImage(junk));
  std::vector<std::uint8_t> truncated = Object::New<Texture2D>(4, 4)->EncodeToPNG();
  // Half of a real PNG still begins with a good signature, so the refusal has to come from the
  // missing rest and not from the first bytes.
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(t->LoadImage(truncated));
  EXPECT_EQ(t->width(), 3);
  EXPECT_EQ(t->GetPixel(1, 1), Color::red());
}

TEST_F(TextureTest, ReadPixelsCopiesFromTheActiveRenderTexture) {
  Ref<RenderTexture> rt = Object::New<RenderTexture>(4, 4, 0);
  rt->Clear(Color::blue());
  // The column and row differ, so swapped axes or an upside-down copy would put the green pixel
  // elsewhere.
  rt->SetPixel(2, 3, Color::green());
  RenderTexture::set_active(rt);
  Ref<Texture2D> t = Object::New<Texture2D>(4, 4, TextureFormat::RGB24, false);
  t->ReadPixels(Rect(0.0f, 0.0f, 4.0f, 4.0f), 0, 0);
  EXPECT_EQ(t->GetPixel(0, 0), Color::blue());
  EXPECT_EQ(t->GetPixel(2, 3), Color::green());
  RenderTexture::set_active({});
}

TEST_F(TextureTest, ReadPixelsClipsARectangleOutsideTheSource) {
  ExpectErrors(1);
  Ref<RenderTexture> rt = Object::New<RenderTexture>(2, 2, 0);
  rt->Clear(Color::white());
  RenderTexture::set_active(rt);
  Ref<Texture2D> t = Object::New<Texture2D>(4, 4);
  t->SetPixels(std::vector<Color>(16, Color::black()));
  // The source is 2 x 2 but 4 x 4 is asked for. The request logs one error, the overlapping pixels
  // are still copied, and (3, 3) keeps its black.
  t->ReadPixels(Rect(0.0f, 0.0f, 4.0f, 4.0f), 0, 0);
  EXPECT_EQ(t->GetPixel(1, 1), Color::white());
  EXPECT_EQ(t->GetPixel(3, 3), Color::black());
}

TEST_F(TextureTest, UnreadableTexturesRefusePixelReads) {
  Ref<Texture2D> t = Object::New<Texture2D>(2, 2);
  // The second argument gives up the readable pixels, after which reads throw instead of returning
  // a default colour.
  t->Apply(false, true);
  EXPECT_THROW(t->GetPixel(0, 0), ArgumentError);
  EXPECT_THROW(t->GetPixels32(), ArgumentError);
}

TEST_F(TextureTest, BuiltInTexturesHavePlainNamesAndColours) {
  Ref<Texture2D> white = Texture2D::whiteTexture(), black = Texture2D::blackTexture();
  EXPECT_EQ(white->name(), "DefaultWhite");
  EXPECT_EQ(black->name(), "DefaultBlack");
  EXPECT_EQ(white->GetPixel(1, 1), Color::white());
  EXPECT_EQ(black->GetPixel(1, 1), Color::black());
  EXPECT_EQ(Texture2D::whiteTexture(), white) << "one shared instance";
}

TEST_F(TextureTest, TemporariesAreReusedOnlyWhenReleasedAndAlike) {
  Ref<RenderTexture> a = RenderTexture::GetTemporary(64, 32);
  Ref<RenderTexture> b = RenderTexture::GetTemporary(64, 32);
  EXPECT_FALSE(a == b);
  RenderTexture::ReleaseTemporary(a);
  // The pool hands back a, because b, though alike, has not been released yet.
  EXPECT_TRUE(RenderTexture::GetTemporary(64, 32) == a);
  RenderTexture::ReleaseTemporary(b);
  // Now b is free, but a different width or a different depth must not match it.
  EXPECT_FALSE(RenderTexture::GetTemporary(32, 32) == b);
  EXPECT_FALSE(RenderTexture::GetTemporary(64, 32, 24) == b);
}

TEST_F(TextureTest, BlitCopiesAndLeavesTheDestinationActive) {
  Ref<RenderTexture> src = Object::New<RenderTexture>(2, 2, 0);
  src->Clear(Color::red());
  Ref<RenderTexture> dst = Object::New<RenderTexture>(4, 4, 0);
  // Emptied so that the count at the end covers the one blit below.
  RenderLog::Clear();
  Graphics::Blit(src, dst);
  // (3, 3) lies outside the 2 x 2 source, so red here means that the image was stretched over the
  // whole destination.
  EXPECT_EQ(dst->GetPixel(3, 3), Color::red());
  EXPECT_TRUE(RenderTexture::active() == dst);
  ASSERT_EQ(RenderLog::blits().size(), 1u);
}

}  // namespace
}  // namespace engine::test
