// The OpenGL backend on the software rasteriser: known scenes, known pixels.
#include <gtest/gtest.h>

#include "engine/Graphics.h"
#include "engine/MonoBehaviour.h"
#include "support/PixelFixture.h"

namespace engine::test {
namespace {

const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kBlack(0, 0, 0, 1);

class GlRenderTest : public PixelFixture {};

TEST_F(GlRenderTest, TheBackendSaysWhatItIs) {
  EXPECT_NE(render::BackendName().find("OpenGL"), std::string::npos) << render::BackendName();
}

TEST_F(GlRenderTest, AMeshLandsWhereTheCameraMatricesPutIt) {
  Ref<Camera> cam = MakeCamera(64, 64);
  cam->set_fieldOfView(90.0f);
  // At distance 4 the view spans x in [-4, 4]; a unit quad (half size 0.5) right of centre by 2.
  MakeQuadObject("Quad", Vector3(2.0f, 0.0f, 4.0f), ShaderMaterial("Unlit", kRed), 0.5f);
  Step();
  // x = 2 within [-4, 4] is three quarters of the way across, 0.75 * 64 = 48. One unit covers 8
  // pixels, so the quad is 8 pixels wide and high, with y from 28 to 36.
  const Vector3 centre = cam->WorldToScreenPoint(Vector3(2.0f, 0.0f, 4.0f));
  EXPECT_NEAR(centre.x, 48.0f, 1e-3f);
  EXPECT_TRUE(ColorNear(Pixel(cam, 48, 32), kRed));
  EXPECT_TRUE(ColorNear(Pixel(cam, 45, 29), kRed));  // inside: the quad spans x 44..52
  EXPECT_TRUE(ColorNear(Pixel(cam, 42, 32), kBlack));
  EXPECT_TRUE(ColorNear(Pixel(cam, 32, 32), kBlack));
  EXPECT_TRUE(ColorNear(Pixel(cam, 48, 54), kBlack));
}

TEST_F(GlRenderTest, NearerSurfacesHideFartherOnesWhateverTheOrder) {
  // Both creation orders must give the same picture.
  for (bool nearFirst : {true, false}) {
    Ref<Camera> cam = MakeCamera(32, 32);
    Ref<Material> red = ShaderMaterial("Unlit", kRed), green = ShaderMaterial("Unlit", kGreen);
    Ref<MeshRenderer> a, b;
    if (nearFirst) {
      a = MakeQuadObject("Near", Vector3(0, 0, 3), red);
      b = MakeQuadObject("Far", Vector3(0, 0, 6), green, 4.0f);
    } else {
      b = MakeQuadObject("Far", Vector3(0, 0, 6), green, 4.0f);
      a = MakeQuadObject("Near", Vector3(0, 0, 3), red);
    }
    // No distance sort: the depth buffer alone decides.
    cam->set_opaqueSortMode(OpaqueSortMode::NoDistanceSort);
    Step();
    EXPECT_TRUE(ColorNear(Pixel(cam, 16, 16), kRed)) << (nearFirst ? "near first" : "far first");
    // The corner pixel looks past the near quad onto the larger far one, which proves that the far
    // quad was drawn at all.
    EXPECT_TRUE(ColorNear(Pixel(cam, 2, 2), kGreen));
    // Objects of the first round must be gone before the second, or their draws would take part in
    // it and hide a fault of the other order.
    Object::DestroyImmediate(cam->gameObject());
    Object::DestroyImmediate(a->gameObject());
    Object::DestroyImmediate(b->gameObject());
  }
}

TEST_F(GlRenderTest, CullingMasksLeaveOutLayers) {
  Ref<Camera> cam = MakeCamera(16, 16);
  Ref<MeshRenderer> r = MakeQuadObject("Quad", Vector3(0, 0, 3), ShaderMaterial("Unlit", kRed), 4.0f);
  r->gameObject()->set_layer(7);
  // Clears only bit 7, the quad's layer. The second mask sets only that bit, so the same unmoved
  // quad appears.
  cam->set_cullingMask(~(1 << 7));
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 8, 8), kBlack));
  cam->set_cullingMask(1 << 7);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 8, 8), kRed));
}

TEST_F(GlRenderTest, ClearFlagsKeepOrClearThePicture) {
  Ref<Camera> cam = MakeCamera(16, 16);
  Ref<MeshRenderer> r = MakeQuadObject("Quad", Vector3(0, 0, 3), ShaderMaterial("Unlit", kRed), 0.2f);
  Step();
  // Stops the test here if the quad is not visible, since the later checks rely on this red being
  // in the target.
  ASSERT_TRUE(ColorNear(Pixel(cam, 8, 8), kRed));
  // With the quad gone from view, red at the centre can only be left over from the first frame.
  r->transform().set_position(Vector3(100, 0, 3));  // out of view
  cam->set_clearFlags(CameraClearFlags::Depth);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 8, 8), kRed)) << "a depth-only clear keeps the colours";
  cam->set_clearFlags(CameraClearFlags::Nothing);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 8, 8), kRed));
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  cam->set_backgroundColor(kBlue);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 8, 8), kBlue));
}

TEST_F(GlRenderTest, ViewportRectsDrawIntoTheirPartOfTheTarget) {
  Ref<Camera> cam = MakeCamera(32, 32);
  // The rect is in fractions of the target: x from 0.5 with width 0.5 is columns 16 to 31 of 32.
  // Column 24 is inside, column 4 outside.
  cam->set_rect(Rect(0.5f, 0.0f, 0.5f, 1.0f));
  cam->set_backgroundColor(kBlue);
  // Green fills the whole target beforehand, so that a clear reaching past the rect would show.
  cam->targetTexture()->Clear(kGreen);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 24, 16), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(cam, 4, 16), kGreen)) << "the clear stays inside the rect";
}

TEST_F(GlRenderTest, ARenderTextureReadsBackThroughReadPixels) {
  Ref<Camera> cam = MakeCamera(20, 10);
  MakeQuadObject("Quad", Vector3(0, 0, 3), ShaderMaterial("Unlit", Color(0.25f, 0.5f, 0.75f, 1)), 10.0f);
  Step();
  // ReadPixels takes its pixels from the active render texture, so this has to be set first.
  RenderTexture::set_active(cam->targetTexture());
  Ref<Texture2D> copy = Object::New<Texture2D>(20, 10, TextureFormat::RGB24, false);
  copy->ReadPixels(Rect(0, 0, 20, 10), 0, 0);
  EXPECT_TRUE(ColorNear(copy->GetPixel(3, 7), Color(0.25f, 0.5f, 0.75f, 1)));
  // A single texel read straight from the GPU copy.
  Ref<Texture2D> one = Object::New<Texture2D>(4, 1, TextureFormat::RGBA32, false);
  cam->targetTexture()->SetPixel(5, 5, kRed);
  RenderTexture::set_active(cam->targetTexture());
  // Reads one pixel at (5, 5) and puts it at x = 2, y = 0 of the texture; source and destination
  // positions are independent.
  one->ReadPixels(Rect(5, 5, 1, 1), 2, 0);
  EXPECT_TRUE(ColorNear(one->GetPixel(2, 0), kRed));
}

TEST_F(GlRenderTest, InstancedDrawsOf2500InstancesInThreeBatchesCoverTheirPixels) {
  // An orthographic camera over 100 x 25 pixels, one pixel per world unit; one small quad per pixel.
  Ref<Camera> cam = MakeCamera(100, 25);
  cam->set_orthographic(true);
  // Half the height is 12.5, so 25 units cover 25 pixels, and the aspect of 4 makes the width 100.
  cam->set_orthographicSize(12.5f);
  // Centring the view on (50, 12.5) puts world (0, 0) at the lower left corner. Pixel (x, y) then
  // has its centre at (x + 0.5, y + 0.5), where the loop places each quad.
  cam->transform().set_position(Vector3(50.0f, 12.5f, -5.0f));
  Ref<Material> m = ShaderMaterial("Unlit", kGreen);
  m->set_enableInstancing(true);
  std::vector<Matrix4x4> all;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 100; ++x)
      all.push_back(Matrix4x4::TRS(Vector3(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0.0f),
                                   Quaternion::identity(), Vector3(0.4f, 0.4f, 0.4f)));
  const Ref<Mesh> quad = Quad();
  // Three batches: 1023, 1023, 454.
  for (std::size_t first = 0; first < all.size(); first += Graphics::kMaxInstances) {
    // The last batch takes only what is left, 2500 - 2046, because a full one would read past the
    // end of the vector.
    const std::size_t n = std::min<std::size_t>(Graphics::kMaxInstances, all.size() - first);
    Graphics::DrawMeshInstanced(quad, 0, m, std::span<const Matrix4x4>(all.data() + first, n), static_cast<int>(n));
  }
  Step();
  // Every pixel has its own instance, so a lost instance lowers the count by one and a lost batch
  // by hundreds.
  int lit = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 100; ++x) lit += ColorNear(Pixel(cam, x, y), kGreen) ? 1 : 0;
  EXPECT_EQ(lit, 2500);
}

TEST_F(GlRenderTest, AGlobalShaderValueChangesAPixel) {
  Ref<Camera> cam = MakeCamera(8, 8);
  // White light on a white material leaves the colour at white, a known start for the comparison.
  RenderSettings::set_ambientLight(Color::white());
  MakeQuadObject("Ground", Vector3(0, 0, 3), ShaderMaterial("Level/Opaque", Color::white()), 4.0f);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 4, 4), Color::white()));
  // Below the global height everything is shaded towards the global colour.
  Shader::SetGlobalColor("GlobalColorA", Color(0.5f, 0.25f, 1.0f, 1.0f));
  Shader::SetGlobalFloat("GlobalFloat1", 10.0f);
  // The material is not touched between the two frames, so the new colour can only come from the
  // global values.
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 4, 4), Color(0.5f, 0.25f, 1.0f, 1.0f)));
}

TEST_F(GlRenderTest, PropertyBlocksOverrideTheSharedMaterial) {
  Ref<Camera> cam = MakeCamera(16, 8);
  cam->set_orthographic(true);
  // Eight units over 8 pixels of height and 16 over 16 of width make one pixel per unit. The quads
  // are centred on columns 4 and 12 and reach 2 to either side, so they do not touch.
  cam->set_orthographicSize(4.0f);
  Ref<Material> shared = ShaderMaterial("Unlit", kRed);
  Ref<MeshRenderer> left = MakeQuadObject("Left", Vector3(-4, 0, 3), shared, 2.0f);
  MakeQuadObject("Right", Vector3(4, 0, 3), shared, 2.0f);
  MaterialPropertyBlock block;
  block.SetColor("Color", kBlue);
  // Only the left renderer gets the block. The right one staying red shows that the shared
  // material itself was not changed.
  left->SetPropertyBlock(&block);
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 4, 4), kBlue));
  EXPECT_TRUE(ColorNear(Pixel(cam, 12, 4), kRed));
}

TEST_F(GlRenderTest, TransparentDrawsBlendOverTheOpaqueOnes) {
  Ref<Camera> cam = MakeCamera(8, 8);
  MakeQuadObject("Back", Vector3(0, 0, 6), ShaderMaterial("Unlit", kRed), 8.0f);
  MakeQuadObject("Glass", Vector3(0, 0, 3), ShaderMaterial("Unlit/Transparent", Color(0, 0, 1, 0.5f)), 4.0f);
  Step();
  // Half of blue over half of red gives (0.5, 0, 0.5). One half has no exact 8-bit value, so the
  // tolerance allows a few steps of rounding.
  EXPECT_TRUE(ColorNear(Pixel(cam, 4, 4), Color(0.5f, 0, 0.5f, 1.0f), 3.0f / 255.0f));
}

TEST_F(GlRenderTest, BlitCopiesAndDrawsThroughAMaterial) {
  Ref<RenderTexture> a = Object::New<RenderTexture>(4, 4, 0);
  Ref<RenderTexture> b = Object::New<RenderTexture>(2, 2, 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) a->SetPixel(x, y, Color(x / 4.0f, y / 4.0f, 0, 1));
  Graphics::Blit(a, b);
  // Nearest: destination pixel (1, 1) reads source (3, 3), as the null backend does.
  EXPECT_TRUE(ColorNear(b->GetPixel(1, 1), Color(0.75f, 0.75f, 0, 1)));
  // Blit leaves its destination as the active render texture.
  EXPECT_EQ(RenderTexture::active(), b);
  Ref<Material> gamma = ShaderMaterial("Effects/Gamma");
  gamma->SetFloat("Gamma", 0.5f);  // colour squared
  // Source and destination are the same texture, so the result must not depend on pixels already
  // written. Pixel (2, 2) holds 2 / 4 = 0.5, which squared is 0.25.
  Graphics::Blit(a, a, gamma);
  EXPECT_TRUE(ColorNear(a->GetPixel(2, 2), Color(0.25f, 0.25f, 0, 1)));
}

TEST_F(GlRenderTest, AShaderWithoutAProgramIsNamedInOneError) {
  Shader::Register("Test/NoProgram", 1, {});
  Ref<Camera> cam = MakeCamera(8, 8);
  MakeQuadObject("Quad", Vector3(0, 0, 3), ShaderMaterial("Test/NoProgram", kRed), 4.0f);
  ExpectErrors(1);
  // Three frames draw the broken material three times, yet the one error announced above is all
  // that may be logged. The quad is left out and the pixel keeps the clear colour.
  Step(3);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Shader 'Test/NoProgram' has no GLSL program"));
  EXPECT_TRUE(ColorNear(Pixel(cam, 4, 4), kBlack));
}

}  // namespace
}  // namespace engine::test
