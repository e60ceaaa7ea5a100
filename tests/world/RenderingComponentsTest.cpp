// Scatter drawing, palettes, atlas cells, shader globals and keywords, water, reflections, image effects.
#include <gtest/gtest.h>

#include "RenderingFixture.h"
#include "core/MathUtils.h"
#include "engine/Time.h"
#include "world/render/ColorPalette.h"
#include "world/render/ImageEffects.h"
#include "world/render/InstancedScatterRenderer.h"
#include "world/render/PlanarWater.h"
#include "world/render/ShaderGlobals.h"
#include "world/render/WaterFollower.h"

using namespace engine;
using engine::test::ColorNear;

namespace {

class RenderingComponentsTest : public RenderingFixture {};

TEST_F(RenderingComponentsTest, ScatterDrawsEveryChildInBatchesOf1023) {
  // Number of children and the expected batch sizes. The scatter root counts as an instance too,
  // so 1023 children make 1024 instances, one more than a batch holds, and 2499 make 1023 + 1023 +
  // 454.
  const std::pair<int, std::vector<int>> cases[] = {{0, {1}}, {1022, {1023}}, {1023, {1023, 1}}, {2499, {1023, 1023, 454}}};
  for (const auto& [children, batches] : cases) {
    Ref<GameObject> templ = Spawn("Template");
    templ->AddComponent<MeshFilter>()->set_sharedMesh(Quad());
    Ref<Material> m = ShaderMaterial("Level/Opaque");
    // Instanced draws need this flag on the material.
    m->set_enableInstancing(true);
    Ref<GameObject> root = Spawn("Scatter");
    for (int i = 0; i < children; ++i) Spawn("c", Ref<Transform>(&root->transform()));
    Ref<InstancedScatterRenderer> s = root->AddComponent<InstancedScatterRenderer>();
    s->Template = templ;
    s->InstanceMaterial = m;
    s->PaletteColors = {Color(1, 0, 0, 1), Color(0, 0, 1, 1)};
    MakeCamera(8, 8);
    Step();
    ASSERT_EQ(s->InstanceMatrices.size(), static_cast<std::size_t>(children + 1));
    std::vector<int> counts;
    for (const DrawRecord& d : RenderLog::renders().at(0).draws) counts.push_back(d.instanceCount);
    EXPECT_EQ(counts, batches) << children << " children";
    // Each batch has its own property block; the second draw must carry the colours of block 1 and
    // not repeat those of block 0.
    if (batches.size() > 1) {
      EXPECT_EQ(RenderLog::renders()[0].draws[1].block.GetColor(Material::ColorId()),
                s->PropertyBlocks[1].GetColor(Material::ColorId()));
    }
    // Destroyed at once and not at the end of the frame, so that the next case finds only its own
    // objects and its own camera.
    Object::DestroyImmediate(root);
    Object::DestroyImmediate(templ);
    for (auto& c : Camera::allCameras()) Object::DestroyImmediate(c->gameObject());
  }
}

TEST_F(RenderingComponentsTest, PalettesAndHexColours) {
  EXPECT_TRUE(ColorNear(ColorPalette::ParseHex("FF8000"), Color(1, 128.0f / 255.0f, 0, 1), 1e-5f));
  // Lower case is accepted and each pair of characters is read by itself: "ff" is 255, a blank and
  // "8" is 8, and "00" is 0.
  EXPECT_TRUE(ColorNear(ColorPalette::ParseHex("ff 800"), Color(1, 8.0f / 255.0f, 0, 1), 1e-5f));
  // A weight of 1 gives palette B in full, and a weight below 0 is clamped and gives palette A.
  const ColorQuad b = ColorPalette::Blend(0, 5, 1.0f);
  EXPECT_EQ(b.Color2, ColorPalette::PaletteB().Color2);
  EXPECT_EQ(ColorPalette::Blend(0, 5, -1.0f).Color1, ColorPalette::PaletteA().Color1);
  EXPECT_EQ(ColorPalette::PaletteA().Color1, ColorPalette::PaletteA().Color3);
  // The result is not used; the call is made for its log line.
  ColorPalette::GetPalette(3);
  EXPECT_TRUE(log().Contains(LogLevel::Log, "ColorPalette: unknown palette 3"));
}

TEST_F(RenderingComponentsTest, AtlasCellsWriteThroughThePropertyBlockAndDraw) {
  Ref<Camera> cam = MakeCamera(16, 16);
  // The atlas has one texel per colour. Point filtering keeps the red neighbours from mixing into
  // the single green texel at x = 5, y = 2.
  Ref<Texture2D> atlas = Object::New<Texture2D>(6, 4, TextureFormat::RGBA32, false);
  atlas->set_filterMode(FilterMode::Point);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) atlas->SetPixel(x, y, x >= 5 && y == 2 ? Color(0, 1, 0, 1) : Color(1, 0, 0, 1));
  Ref<Material> m = ShaderMaterial("Level/Atlas");
  m->set_mainTexture(atlas);
  RenderSettings::set_ambientLight(Color::white());
  Ref<MeshRenderer> r = MakeQuadObject("Cell", Vector3(0, 0, 2), m, 4.0f);
  // Set before the cell exists: the cell has to read the renderer's block and add to it, since
  // writing a fresh one would lose this value.
  MaterialPropertyBlock other;
  other.SetFloat("Kept", 3.0f);
  r->SetPropertyBlock(&other);
  Ref<AtlasCell> cell = r->gameObject()->AddComponent<AtlasCell>();
  cell->CellIndex = 7;
  Step();
  // 5 / 6, the left edge of the sixth texel column; the scale of 0.25 is one of the four rows.
  EXPECT_NEAR(cell->CellOffset.x, 0.8333f, 1e-4f);
  EXPECT_NEAR(cell->CellScale.y, 0.25f, 1e-4f);
  MaterialPropertyBlock read;
  r->GetPropertyBlock(read);
  EXPECT_EQ(read.GetFloat("Kept"), 3.0f);
  EXPECT_TRUE(ColorNear(Pixel(cam, 8, 8), Color(0, 1, 0, 1))) << "cell 7 is the green texel column";
  cell->CellIndex = 12;  // out of range: the last cell stays
  Step();
  EXPECT_NEAR(cell->CellOffset.x, 0.8333f, 1e-4f);
}

TEST_F(RenderingComponentsTest, VariantNamesFollowTheKeywordGroups) {
  Ref<Material> opaque = ShaderMaterial("Level/Opaque");
  EXPECT_EQ(ShaderKeywordHelper::VariantName(*opaque), "Level/Opaque");
  EXPECT_TRUE(ShaderKeywordHelper::FindVariantShader(*opaque));
  // A keyword moves the name into the variant folder and adds a suffix; without one the shader's
  // own name is used.
  opaque->EnableKeyword("USE_VERTEXLIGHT");
  EXPECT_EQ(ShaderKeywordHelper::VariantName(*opaque), "Level/Variant/Opaque_LIGHT");
  // Replaces the whole keyword list, so the light keyword set above is gone and the fog suffix
  // stands alone.
  opaque->set_shaderKeywords({"USE_FOG"});
  EXPECT_EQ(ShaderKeywordHelper::FindVariantShader(*opaque), Shader::Find("Level/Variant/Opaque_FOG"));
  Ref<Material> glass = ShaderMaterial("Level/Transparent");
  // Alpha is listed first but comes last in the name: the order follows the keyword groups, not
  // the material's list.
  glass->set_shaderKeywords({"USE_ALPHA", "USE_TINT"});
  EXPECT_EQ(ShaderKeywordHelper::VariantName(*glass), "Level/Variant/Transparent_TINT_ALPHA");
}

TEST_F(RenderingComponentsTest, GlobalSettingsPushTheirValuesAndTheTime) {
  Ref<GameObject> go = Spawn("Globals");
  Ref<GlobalShaderSettings> g = go->AddComponent<GlobalShaderSettings>();
  g->GlobalColorB = Color(0.1f, 0.2f, 0.3f, 1);
  go->AddComponent<ShaderKeywordHelper>();
  Step(3);
  EXPECT_EQ(Shader::GetGlobalColor("GlobalColorB"), Color(0.1f, 0.2f, 0.3f, 1));
  // The test never sets this field, so 100 is the component's default reaching the shader.
  EXPECT_EQ(Shader::GetGlobalFloat("GlobalFloat6"), 100.0f);
  // Equal to the current time after three steps, so the value is pushed as frames pass and not
  // just once at start.
  EXPECT_EQ(Shader::GetGlobalFloat("GlobalTime"), Time::time());
  // Takes effect at once, without a further step.
  g->ApplyNeutral();
  EXPECT_EQ(Shader::GetGlobalFloat("GlobalFloat1"), -500.0f);
  EXPECT_EQ(Shader::GetGlobalColor("GlobalColorA"), Color::white());
  Ref<GlobalTextureSetter> setter = go->AddComponent<GlobalTextureSetter>();
  // A name that climbs out of the texture folder must leave the global texture unset.
  setter->TextureName = "../../assets/shaders/x";
  setter->LoadAndSet();
  EXPECT_FALSE(Shader::GetGlobalTexture("GlobalTexture"));
  AllowErrors();
}

TEST_F(RenderingComponentsTest, WaterFollowerEvaluatesTheWaveModel) {
  Ref<Material> water = ShaderMaterial("Water");
  water->SetFloat("WaveScale", 1.0f);
  // Zero speed freezes the waves, so the results depend on the position alone.
  water->SetFloat("WaveSpeed", 0.0f);
  water->SetFloat("WaveHeight", 1.0f);
  Ref<WaterFollower> f = Spawn<WaterFollower>("Buoy");
  f->WaterMaterial = water;
  f->WavesSupported = true;
  f->WaveCount = 1;
  // The object stays where it is; the test calls the height and normal functions directly.
  f->StickToSurface = false;
  EXPECT_NEAR(f->GetWaveHeight({0, 5, 0}).y, 0.0f, 1e-6f);
  // At the origin the surface rises with slope 1 along x, so the normal leans back by as much as
  // it points up. Both parts are 1 / sqrt(3), which leaves the same size for z in a vector of
  // length 1.
  const Vector3 n = f->GetWaveNormal({0, 0, 0});
  EXPECT_NEAR(n.x, -1.0f / std::sqrt(3.0f), 1e-5f);
  EXPECT_NEAR(n.y, 1.0f / std::sqrt(3.0f), 1e-5f);
  // One and four waves are modelled, but a count of three is treated as flat water: height 0 and a
  // normal straight up.
  f->WaveCount = 3;
  EXPECT_EQ(f->GetWaveHeight({1, 0, 2}).y, 0.0f);
  EXPECT_EQ(f->GetWaveNormal({1, 0, 2}), Vector3::up());
  f->WaveCount = 4;
  const float h = f->GetWaveHeight({0.3f, 0, 0.7f}).y;
  f->HeightScale = 2.0f;
  EXPECT_NEAR(f->GetWaveHeight({0.3f, 0, 0.7f}).y, 2.0f * h, 1e-5f);
  // Without wave support the point comes back unchanged, its own height of 2 included, and a
  // warning is logged.
  f->WavesSupported = false;
  EXPECT_EQ(f->GetWaveHeight({1, 2, 3}), Vector3(1, 2, 3));
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "WaterFollower: waves not supported (height)"));
}

TEST_F(RenderingComponentsTest, TheWaterShowsTheSceneMirroredAcrossItsPlane) {
  // The viewer above the water looks down at 30 degrees; a red block floats above the water.
  Ref<Camera> cam = MakeCamera(64, 64);
  cam->set_backgroundColor(Color(0, 0, 0, 1));
  cam->transform().set_position({0, 3, -6});
  cam->transform().set_eulerAngles({30, 0, 0});
  Ref<Material> waterMaterial = ShaderMaterial("Water");
  // With no waves and full reflectivity the surface acts as a plain mirror, so a pixel can be
  // compared with a known colour.
  waterMaterial->SetFloat("WaveHeight", 0.0f);
  waterMaterial->SetFloat("Reflectivity", 1.0f);
  Ref<MeshRenderer> water = MakeQuadObject("Water", {0, 0, 4}, waterMaterial, 20.0f);
  // A flat surface in the object's x-z plane: its up axis is the water's normal.
  Ref<Mesh> flat = Object::New<Mesh>();
  flat->set_vertices({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}});
  // This winding turns the faces upwards, towards the viewer above the water.
  flat->set_triangles({0, 1, 2, 0, 2, 3});
  water->GetComponent<MeshFilter>()->set_sharedMesh(flat);
  water->gameObject()->set_layer(4);
  Ref<PlanarWater> planar = water->gameObject()->AddComponent<PlanarWater>();
  planar->ReflectionSize = 128;
  Ref<MeshRenderer> block = MakeQuadObject("Block", {0, 1.5f, 4}, ShaderMaterial("Unlit", Color(1, 0, 0, 1)), 0.5f);
  block->transform().set_eulerAngles({0, 0, 0});
  Step();
  ASSERT_TRUE(planar->ReflectionTarget);
  // One entry for each camera that has looked at the water, here just one.
  EXPECT_EQ(planar->CameraTable.size(), 1u);
  // The water lies at y = 0, so the block at height 1.5 has its mirror image at -1.5. The screen
  // position of that point is where the reflection must show.
  const Vector3 direct = cam->WorldToScreenPoint({0, 1.5f, 4});
  const Vector3 mirrored = cam->WorldToScreenPoint({0, -1.5f, 4});
  EXPECT_TRUE(ColorNear(Pixel(cam, static_cast<int>(direct.x), static_cast<int>(direct.y)), Color(1, 0, 0, 1)));
  EXPECT_TRUE(ColorNear(Pixel(cam, static_cast<int>(mirrored.x), static_cast<int>(mirrored.y)), Color(1, 0, 0, 1), 0.02f))
      << "the reflection of the block at its mirror point";
  // A point on the water three units to the side must not be red, which rules out a surface that
  // is red all over.
  const Vector3 aside = cam->WorldToScreenPoint({3, 0, 4});
  EXPECT_FALSE(ColorNear(Pixel(cam, static_cast<int>(aside.x), static_cast<int>(aside.y)), Color(1, 0, 0, 1), 0.2f));
  EXPECT_FALSE(PlanarWater::IsRendering);
  // Disabling releases the reflection texture and empties the camera table.
  planar->set_enabled(false);
  EXPECT_FALSE(planar->ReflectionTarget);
  EXPECT_TRUE(planar->CameraTable.empty());
}

TEST_F(RenderingComponentsTest, GammaAndRadialBlurChangeAKnownPicture) {
  Ref<Camera> cam = MakeCamera(32, 32);
  cam->set_backgroundColor(Color(0.25f, 0.25f, 0.25f, 1));
  Ref<GammaEffect> gamma = cam->gameObject()->AddComponent<GammaEffect>();
  // The exponent is 1 / 0.5 = 2, so 0.25 becomes 0.0625.
  gamma->Gamma = 0.5f;  // squares the colour
  Step();
  EXPECT_TRUE(ColorNear(Pixel(cam, 5, 5), Color(0.0625f, 0.0625f, 0.0625f, 1)));
  EXPECT_FALSE(gamma->PassTextureSize);
  // Removed at once, so that the gamma does not alter the pictures compared below.
  Object::DestroyImmediate(gamma);
  // A white dot in the middle: the radial blur spreads it towards the centre, the centre itself stays.
  cam->set_backgroundColor(Color(0, 0, 0, 1));
  MakeQuadObject("Dot", {0, 0, 2}, ShaderMaterial("Unlit", Color::white()), 0.3f);
  Step();
  // Both pixels are read before the blur is added: the centre as the reference, and the edge to
  // show that the dot alone does not reach it.
  const Color before = Pixel(cam, 16, 16);
  const Color edge = Pixel(cam, 30, 16);
  Ref<RadialBlurEffect> radial = cam->gameObject()->AddComponent<RadialBlurEffect>();
  radial->SampleCount = 16;
  radial->Strength = 1.0f;
  Step(2);
  EXPECT_TRUE(ColorNear(Pixel(cam, 16, 16), before));
  EXPECT_TRUE(ColorNear(edge, Color(0, 0, 0, 1)));
  EXPECT_GT(Pixel(cam, 22, 16).r, 0.05f) << "the dot is smeared outwards from the centre";
}

TEST_F(RenderingComponentsTest, MotionBlurStartsUnblurred) {
  Ref<Camera> cam = MakeCamera(32, 32);
  Ref<CameraMotionBlur> blur = cam->gameObject()->AddComponent<CameraMotionBlur>();
  blur->EffectMaterial = ShaderMaterial("Hidden/MotionBlur");
  blur->Amount = 1.0f;
  cam->transform().set_position({0, 0, -3});
  Step();
  // In the first frame there is no earlier view to compare with, so the matrix that leads from
  // this view to the previous one is the identity.
  const Matrix4x4 r = blur->Reprojection;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(r(i, j), i == j ? 1.0f : 0.0f, 1e-4f) << i << "," << j;
  cam->transform().set_position({1, 0, -3});
  Step();
  // A sideways move must show in the first row. Which of the two columns takes it depends on the
  // projection, so their sizes are added.
  EXPECT_GT(std::fabs(blur->Reprojection(0, 3)) + std::fabs(blur->Reprojection(0, 2)), 1e-3f);
  blur->set_enabled(false);
  blur->set_enabled(true);
  Step();
  EXPECT_NEAR(blur->Reprojection(0, 3), 0.0f, 1e-4f) << "enabling again starts unblurred";
}

TEST_F(RenderingComponentsTest, CameraSettingsComponents) {
  Ref<Camera> cam = MakeCamera(8, 8);
  cam->gameObject()->set_tag("MainCamera");
  // 3 is both depth flags together, 1 for depth and 2 for depth with normals. Turning the depth
  // texture off must clear the first alone and leave 2.
  cam->set_depthTextureMode(static_cast<DepthTextureMode>(3));
  Ref<CameraDepthTextureToggle> toggle = cam->gameObject()->AddComponent<CameraDepthTextureToggle>();
  toggle->DepthTextureOn = false;
  toggle->ApplyDepthTexture();
  EXPECT_EQ(static_cast<int>(cam->depthTextureMode()), 2);
  cam->gameObject()->AddComponent<CameraSortMode>();
  Ref<GameObject> light = Spawn("Light");
  light->AddComponent<Light>();
  Ref<ProjectionMatrixSetter> setter = light->AddComponent<ProjectionMatrixSetter>();
  setter->LightScale = 2.0f;
  Step();
  EXPECT_EQ(cam->opaqueSortMode(), OpaqueSortMode::NoDistanceSort);
  // With a scale of 2 the results fit v / 2 + 0.5 for x and y: 1 gives 1 and 0 gives 0.5, which
  // takes the range -1 to 1 into texture space from 0 to 1.
  const Vector3 p = Shader::GetGlobalMatrix("LightProjection").MultiplyPoint({1, 0, 1});
  EXPECT_NEAR(p.x, 1.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.5f, 1e-5f);
  EXPECT_NEAR(p.z, 0.5f, 1e-5f);
  // The first array starts as zeros, so a helper that left a plane unfilled would fail the
  // comparison. Both results must list the planes in the same order.
  std::array<Plane, 6> a{}, b = GeometryUtility::CalculateFrustumPlanes(*cam);
  MathUtils::CalculateFrustumPlanes(a, *cam);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i].normal, b[i].normal);
}

}  // namespace
