/*
 * Covers how materials, shader properties, property blocks and meshes store values and turn down
 * bad ones. The draw tests queue work through Graphics, run a frame with Step and look at the
 * draws listed in RenderLog: renderers come first here, queued draws after them. Several tests
 * reuse or change an object after handing it over, to show whether the receiver kept its own copy.
 * ExpectErrors announces how many errors a test is going to log.
 */
#include "engine/Material.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace engine::test {
namespace {

class MaterialTest : public RenderFixture {};

TEST_F(MaterialTest, MaterialIsInstancedOnceOnFirstAccess) {
  Ref<Material> shared = Object::New<Material>(Ref<Shader>());
  shared->set_name("Body");
  shared->set_color(Color::red());
  Ref<MeshRenderer> r = MakeCube("Cube", Vector3::zero(), shared);
  EXPECT_TRUE(r->sharedMaterial() == shared);
  // The first material() call clones the shared material and puts the clone into the renderer.
  // From then on sharedMaterial() returns the clone too, and changes to it leave the original red.
  Ref<Material> instance = r->material();
  EXPECT_FALSE(instance == shared);
  EXPECT_EQ(instance->name(), "Body (Instance)");
  EXPECT_TRUE(r->material() == instance);
  EXPECT_TRUE(r->sharedMaterial() == instance);
  instance->set_color(Color::blue());
  EXPECT_EQ(shared->color(), Color::red());
}

TEST_F(MaterialTest, PropertiesByNameAndIdAndShaderDefaults) {
  // The shader has two passes and three properties; the texture has no default value. A material
  // that has not set a property reads the shader's default, as the colour and gloss checks show.
  Ref<Shader> shader = Shader::Register("Test/Lit", 2,
                                        {{"Color", ShaderPropertyType::Color, ShaderValue(Color(0.5f, 0.5f, 0.5f, 1.0f))},
                                         {"Gloss", ShaderPropertyType::Float, ShaderValue(0.25f)},
                                         {"MainTex", ShaderPropertyType::Texture, std::nullopt}});
  EXPECT_TRUE(Shader::Find("Test/Lit") == shader);
  EXPECT_FALSE(Shader::Find("Test/Missing"));
  Ref<Material> m = Object::New<Material>(shader);
  EXPECT_EQ(m->color(), Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(m->GetFloat("Gloss"), 0.25f);
  EXPECT_EQ(m->passCount(), 2);
  EXPECT_TRUE(m->HasProperty("Gloss"));
  EXPECT_FALSE(m->HasProperty("Other"));
  const int id = Shader::PropertyToID("Gloss");
  EXPECT_EQ(id, Shader::PropertyToID("Gloss"));
  m->SetFloat(id, 0.75f);
  EXPECT_EQ(m->GetFloat("Gloss"), 0.75f);
  m->SetTextureOffset("MainTex", Vector2(0.5f, 0.25f));
  // The tiling vector holds the scale in x and y and the offset in z and w. Setting only the
  // offset leaves the scale at 1.
  EXPECT_EQ(m->GetVector("MainTex_ST"), Vector4(1.0f, 1.0f, 0.5f, 0.25f));
  m->EnableKeyword("WEAR_ON");
  // Keywords form a set: enabling one twice keeps a single entry, so one disable is enough to
  // remove it.
  m->EnableKeyword("WEAR_ON");
  EXPECT_EQ(m->shaderKeywords().size(), 1u);
  m->DisableKeyword("WEAR_ON");
  EXPECT_FALSE(m->IsKeywordEnabled("WEAR_ON"));
  // Without a shader there is no property list to consult, so a property exists only once it has
  // been set on the material.
  Ref<Material> unknown = Object::New<Material>(Ref<Shader>());
  EXPECT_FALSE(unknown->HasProperty("Gloss"));
  unknown->SetFloat("Gloss", 1.0f);
  EXPECT_TRUE(unknown->HasProperty("Gloss"));
}

TEST_F(MaterialTest, PropertyBlocksOverridePerRendererInTheDrawQueue) {
  Ref<Camera> cam = MakeCamera();
  Ref<Material> shared = Object::New<Material>(Ref<Shader>());
  Ref<MeshRenderer> a = MakeCube("A", Vector3(-1.0f, 0.0f, 5.0f), shared);
  Ref<MeshRenderer> b = MakeCube("B", Vector3(1.0f, 0.0f, 5.0f), shared);
  MaterialPropertyBlock block;
  block.SetColor("Color", Color::green());
  a->SetPropertyBlock(&block);
  // The same block is reused for three colours. The renderer must keep green and the queued draw
  // blue, so both have to copy the values at the time of the call.
  block.SetColor("Color", Color::blue());
  Graphics::DrawMesh(a->GetComponent<MeshFilter>()->sharedMesh(), Matrix4x4::Translate(Vector3(0.0f, 0.0f, 6.0f)), shared,
                     0, {}, 0, &block);
  block.SetColor("Color", Color::red());
  RenderLog::Clear();
  Step();
  ASSERT_EQ(RenderLog::renders().size(), 1u);
  const auto& draws = RenderLog::renders()[0].draws;
  ASSERT_EQ(draws.size(), 3u);
  const int color = Shader::PropertyToID("Color");
  EXPECT_TRUE(draws[0].renderer == a);
  EXPECT_EQ(draws[0].block.GetColor(color), Color::green());
  EXPECT_TRUE(draws[1].renderer == b);
  EXPECT_TRUE(draws[1].block.empty());
  EXPECT_EQ(draws[2].block.GetColor(color), Color::blue());
  EXPECT_TRUE(draws[0].material == shared && draws[1].material == shared);
  MaterialPropertyBlock read;
  // Reading a block replaces its contents, so a value that was in it before may not survive.
  read.SetFloat("Junk", 1.0f);
  a->GetPropertyBlock(read);
  EXPECT_FALSE(read.HasProperty("Junk"));
  EXPECT_EQ(read.GetColor("Color"), Color::green());
  RenderLog::Clear();
  Step();
  // The two cubes are drawn again, while the DrawMesh call counted for the previous frame only.
  EXPECT_EQ(RenderLog::renders()[0].draws.size(), 2u) << "queued draws last one frame";
  (void)cam;
}

// The queue keeps its entries' buffers from frame to frame; nothing of an earlier draw may show in a later one.
TEST_F(MaterialTest, QueuedDrawsTakeNothingFromAnEarlierFrame) {
  Ref<Camera> cam = MakeCamera();
  Ref<Mesh> mesh = MakeCube("A", Vector3(0.0f, 0.0f, 5.0f))->GetComponent<MeshFilter>()->sharedMesh();
  Ref<Material> m = Object::New<Material>(Ref<Shader>());
  m->set_enableInstancing(true);
  const Matrix4x4 at = Matrix4x4::Translate(Vector3(0.0f, 0.0f, 6.0f));
  MaterialPropertyBlock block;
  block.SetColor("Color", Color::green());
  block.SetFloat("Gloss", 0.5f);
  const std::vector<Matrix4x4> matrices(3, at);
  // The first frame fills queue entries with all that could linger: three matrices, two block
  // values, and shadows switched off. The cube's own draw takes index 0, so these two are at 1 and
  // 2.
  Graphics::DrawMeshInstanced(mesh, 0, m, matrices, 3, &block);
  Graphics::DrawMesh(mesh, at, m, 0, {}, 0, &block, false, false);
  RenderLog::Clear();
  Step();
  ASSERT_EQ(RenderLog::renders().at(0).draws.size(), 3u);
  EXPECT_EQ(RenderLog::renders()[0].draws[1].instances.size(), 3u);

  // Now index 1, earlier the instanced draw, is a plain one without a block. Index 2, earlier
  // without shadows and with a Color, uses default shadows and sets only Gloss.
  Graphics::DrawMesh(mesh, at, m, 0);
  MaterialPropertyBlock other;
  other.SetFloat("Gloss", 0.25f);
  Graphics::DrawMesh(mesh, at, m, 0, {}, 0, &other);
  RenderLog::Clear();
  Step();
  const auto& draws = RenderLog::renders().at(0).draws;
  ASSERT_EQ(draws.size(), 3u);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(draws[i].instanceCount, 1);
    EXPECT_TRUE(draws[i].instances.empty());
    EXPECT_TRUE(draws[i].castShadows && draws[i].receiveShadows);
  }
  EXPECT_TRUE(draws[1].block.empty());
  EXPECT_FALSE(draws[2].block.Has(Shader::PropertyToID("Color")));
  EXPECT_EQ(draws[2].block.GetFloat(Shader::PropertyToID("Gloss")), 0.25f);
  (void)cam;
}

TEST_F(MaterialTest, PropertyValuesAreKeptOnePerIdInIdOrder) {
  ShaderProperties p;
  // The names are looked up in this order, and the checks below rely on their ids rising in the
  // same order.
  const int a = Shader::PropertyToID("OrderA"), b = Shader::PropertyToID("OrderB"), c = Shader::PropertyToID("OrderC");
  p.Set(c, 3.0f);
  p.Set(a, 1.0f);
  p.Set(b, 2.0f);
  // Four calls leave three values, because the second one for this id overwrites 1 with 4.
  p.Set(a, 4.0f);
  ASSERT_EQ(p.values().size(), 3u);
  EXPECT_EQ(p.values()[0].first, a);
  EXPECT_EQ(p.values()[1].first, b);
  EXPECT_EQ(p.values()[2].first, c);
  EXPECT_EQ(p.GetFloat(a), 4.0f);
  p.Remove(b);
  // Removing an id that is no longer there changes nothing; a later read returns the fallback
  // passed in.
  p.Remove(b);
  EXPECT_FALSE(p.Has(b));
  EXPECT_EQ(p.GetFloat(c), 3.0f);
  EXPECT_EQ(p.GetFloat(b, -1.0f), -1.0f);
}

TEST_F(MaterialTest, DrawMeshInstancedLimits) {
  ExpectErrors(1);
  Ref<Mesh> mesh = Object::New<Mesh>();
  Ref<Material> m = Object::New<Material>(Ref<Shader>());
  std::vector<Matrix4x4> matrices(1024, Matrix4x4::identity());
  m->set_enableInstancing(true);
  // 1023 matrices are the most for one call, so 1024 throws. The next call asks for 11 from a span
  // of 10 and must throw instead of reading beyond it.
  EXPECT_THROW(Graphics::DrawMeshInstanced(mesh, 0, m, matrices, 1024), ArgumentError);
  EXPECT_THROW(Graphics::DrawMeshInstanced(mesh, 0, m, std::span<const Matrix4x4>(matrices).first(10), 11), ArgumentError);
  EXPECT_NO_THROW(Graphics::DrawMeshInstanced(mesh, 0, m, matrices, 1023));
  m->set_enableInstancing(false);
  // The count is fine here. A material without instancing is reported through the log and not by
  // an exception.
  Graphics::DrawMeshInstanced(mesh, 0, m, matrices, 5);
}

TEST_F(MaterialTest, MeshRefusesMismatchedAttributesAndOutOfRangeIndices) {
  // The four errors are one normal for three vertices, two colours for three vertices, index 3
  // with only vertices 0 to 2, and two indices where triangles need multiples of three.
  ExpectErrors(4);
  Ref<Mesh> mesh = Object::New<Mesh>();
  mesh->set_vertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh->set_normals({{0, 0, 1}});
  EXPECT_TRUE(mesh->normals().empty());
  const std::vector<Color> two(2, Color::red()), three(3, Color::blue());
  mesh->SetColors(three);
  // A refused array leaves the earlier one in place, so the three blue colours remain.
  mesh->SetColors(two);
  EXPECT_EQ(mesh->colors(), three);
  mesh->set_triangles({0, 1, 3});
  mesh->set_triangles({0, 1});
  EXPECT_TRUE(mesh->triangles().empty());
  mesh->set_triangles({0, 1, 2});
  // The edges (1, 0, 0) and (0, 1, 0) have the cross product (0, 0, 1), so this winding order
  // gives a normal along +z.
  mesh->RecalculateNormals();
  EXPECT_EQ(mesh->normals()[0], Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(mesh->bounds().size(), Vector3(1.0f, 1.0f, 0.0f));
  mesh->set_subMeshCount(2);
  // Each submesh has its own index list, and triangles() joins them: 3 + 3 = 6.
  mesh->SetTriangles({2, 1, 0}, 1);
  EXPECT_EQ(mesh->GetTriangles(1), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(mesh->triangles().size(), 6u);
  // With two submeshes the valid indices are 0 and 1. This mistake throws, so it is not among the
  // four logged errors.
  EXPECT_THROW(mesh->GetTriangles(2), IndexOutOfRange);
}

}  // namespace
}  // namespace engine::test
