// Scene utilities, data-only components and the run-time side of the scatter tool.
#include <gtest/gtest.h>

#include "../WorldFixture.h"
#include "engine/JsonAsset.h"
#include "engine/Random.h"
#include "engine/RenderComponents.h"
#include "engine/RenderSettings.h"
#include "engine/Asset.h"
#include "engine/Resources.h"
#include "engine/TerrainData.h"
#include "engine/Texture.h"
#include "world/props/DataMarkers.h"
#include "world/props/ObjectScatter.h"
#include "world/props/ObjectUtilities.h"
#include "world/shadows/ShadowProjector.h"

using engine::Ref;
using engine::Vector3;

namespace {

class ObjectUtilitiesTest : public WorldFixture {
protected:
  // Wraps an object's transform in the reference type that the spawn helper takes as a parent.
  Ref<engine::Transform> T(const Ref<engine::GameObject>& go) { return Ref<engine::Transform>(&go->transform()); }
};

TEST_F(ObjectUtilitiesTest, ActivatorShowsHidesAndMovesOnlyAnActiveTarget) {
  auto target = Spawn("Target");
  auto activator = Spawn<ObjectActivator>("Activator");
  activator->Hide();  // no target yet: nothing
  activator->Target = target;
  target->SetActive(false);
  activator->MoveTo(Vector3(5, 0, 0));
  EXPECT_EQ(target->transform().position(), Vector3::zero()) << "an inactive target is not moved";
  activator->Hide();
  EXPECT_FALSE(target->activeSelf());
  activator->Show();
  // The second call finds the target already active and must leave it so.
  activator->Show();
  EXPECT_TRUE(target->activeSelf());
  activator->MoveTo(Vector3(5, 0, 0));
  EXPECT_EQ(target->transform().position(), Vector3(5, 0, 0));

  auto toggle = Spawn<ObjectToggle>("Toggle");
  // Without a target the call must do nothing; the same component is then given one and used
  // again.
  toggle->Activate();
  target->SetActive(false);
  toggle->Target = target;
  toggle->Activate();
  EXPECT_TRUE(target->activeSelf());
}

// Each flicker decision draws one random value: the draws between two states count the decisions.
int DrawsBetween(engine::Random::State from, engine::Random::State to) {
  // Replays the generator from the first state and compares before each draw, so equal states give
  // 0. On success the global generator is left at the second state, as if no replay had happened.
  // If that state is not met within 10000 draws the result is -1, which matches none of the
  // expected counts.
  engine::Random::set_state(from);
  for (int n = 0; n < 10000; ++n) {
    if (engine::Random::state() == to) return n;
    engine::Random::value();
  }
  return -1;
}

// The visit count runs on across frames. Ten renderers over 9 frames make 90 visits, with
// decisions at 21, 41, 61 and 81, so 4. Forty over 5 frames make 200 visits, with decisions from
// 21 to 181, so 9.
TEST_F(ObjectUtilitiesTest, FlickerDecidesAtEveryTwentiethRendererVisit) {
  struct Case {
    int renderers;
    int frames;
    int decisions;
  };
  // 10 renderers: the first decision at visit 21 (frame 3), then one every second frame; 40: two a frame.
  for (const Case& c : {Case{10, 2, 0}, Case{10, 3, 1}, Case{10, 9, 4}, Case{40, 1, 1}, Case{40, 5, 9}}) {
    std::vector<Ref<engine::SpriteRenderer>> sprites;
    for (int i = 0; i < c.renderers; ++i) sprites.push_back(Spawn<engine::SpriteRenderer>("Star"));
    auto flicker = Spawn<RandomRendererToggle>("Flicker");
    // Disabled, so the engine does not run its start or update; both are called by hand to make
    // the number of updates exact.
    flicker->set_enabled(false);
    Step();
    flicker->Start();
    ASSERT_EQ(flicker->Renderers.size(), static_cast<std::size_t>(c.renderers));
    // Saved after the start, so draws made there would not be counted as decisions.
    const auto before = engine::Random::state();
    for (int f = 0; f < c.frames; ++f) flicker->Update();
    EXPECT_EQ(DrawsBetween(before, engine::Random::state()), c.decisions) << c.renderers << " x " << c.frames;
    // Removed at once, so the next case collects just its own renderers.
    for (auto& s : sprites) engine::Object::DestroyImmediate(s->gameObject());
    engine::Object::DestroyImmediate(flicker->gameObject());
  }
  // Destroyed renderers are skipped and do not count as visits.
  std::vector<Ref<engine::SpriteRenderer>> sprites;
  for (int i = 0; i < 3; ++i) sprites.push_back(Spawn<engine::SpriteRenderer>("Star"));
  auto flicker = Spawn<RandomRendererToggle>("Flicker");
  flicker->set_enabled(false);
  flicker->Start();
  // Destroyed after the list was collected, so the list still holds an empty entry. One update
  // then makes two visits from three entries.
  engine::Object::DestroyImmediate(sprites[1]->gameObject());
  flicker->Update();
  EXPECT_EQ(flicker->StepCounter, 2);
}

TEST_F(ObjectUtilitiesTest, HierarchyCheckWalksAncestorsAndDescendantsInOrder) {
  auto root = Spawn("Root");
  auto mid = Spawn("Mid", T(root));
  auto check = Spawn<HierarchyStateCheck>("Check", T(mid));
  auto a = Spawn("A", T(check->gameObject()));
  auto a1 = Spawn("A1", T(a));
  Spawn("B", T(check->gameObject()));
  // The nearest parent comes first and the object itself is left out.
  const auto ancestors = HierarchyStateCheck::GetAncestors(check->transform());
  ASSERT_EQ(ancestors.size(), 2u);
  EXPECT_EQ(ancestors[0].get(), &mid->transform());
  EXPECT_EQ(ancestors[1].get(), &root->transform());
  std::vector<std::string> names;
  // This walk starts with the object itself and goes depth first, so A1 comes before its parent's
  // sibling B.
  for (const auto& t : HierarchyStateCheck::CollectHierarchy(check->transform())) names.push_back(t->gameObject()->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Check", "A", "A1", "B"}));

  EXPECT_TRUE(check->IsEffective());
  // The static object is a grandchild, so the check has to look at the whole subtree and not just
  // at direct children.
  a1->set_isStatic(true);
  EXPECT_FALSE(check->IsEffective()) << "a static child";
  a1->set_isStatic(false);
  auto batching = root->AddComponent<StaticBatchRoot>();
  EXPECT_FALSE(check->IsEffective()) << "under an enabled batching root";
  // A disabled batching root no longer counts, although the component is still on the ancestor.
  batching->set_enabled(false);
  EXPECT_TRUE(check->IsEffective());
  check->set_enabled(false);
  EXPECT_FALSE(check->IsEffective());
}

TEST_F(ObjectUtilitiesTest, BatchingRootSelfRemovalAndDelayedDestroy) {
  auto root = Spawn("Props");
  auto child = Spawn("Crate", T(root));
  auto renderer = child->AddComponent<engine::MeshRenderer>();
  root->AddComponent<StaticBatchRoot>();
  auto gone = Spawn<RemoveSelf>("Gone")->gameObject();
  auto later = Spawn<AutoDestroy>("Later");
  // The reference is to the object and is taken before any frame runs; it tests as empty once the
  // object is destroyed.
  Ref<engine::GameObject> laterGo(later->gameObject());
  Ref<engine::GameObject> goneGo = gone;
  Step();
  EXPECT_TRUE(renderer->isPartOfStaticBatch());
  EXPECT_FALSE(goneGo);
  // The frame above and these 4.9 s stay just below the 5 s limit; the next 0.2 s go past it.
  StepSeconds(4.9);
  EXPECT_TRUE(laterGo);
  StepSeconds(0.2);
  EXPECT_FALSE(laterGo) << "gone 5 s after its start";
}

TEST_F(ObjectUtilitiesTest, BlobShadowsAreSwitchedOnAtStart) {
  auto projector = Spawn<ShadowProjector>("Shadow");
  projector->set_enabled(false);
  Spawn<EnableAllOfType>("Switch");
  Step();
  EXPECT_TRUE(projector->enabled());
}

TEST_F(ObjectUtilitiesTest, AreaBoundsPrefersTheRendererThenTheTerrain) {
  auto area = Spawn<AreaBounds>("Area");
  EXPECT_FALSE(area->ComputeBounds());
  auto target = Spawn("Ground");
  target->transform().set_position(Vector3(10, 0, 0));
  area->Target = target;
  // The target has neither a renderer nor a terrain yet, so the call fails and logs a message.
  EXPECT_FALSE(area->ComputeBounds());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, texts::world::kAreaBoundsMissing));
  auto data = engine::Object::New<engine::TerrainData>();
  data->set_size(Vector3(20, 4, 30));
  // Two rows of different height, so the terrain is not flat and its bounds have a real height to
  // compare.
  ASSERT_TRUE(data->SetHeights(2, {0.0f, 0.0f, 1.0f, 1.0f}));
  target->AddComponent<engine::Terrain>()->set_terrainData(data);
  ASSERT_TRUE(area->ComputeBounds());
  // Terrain bounds are relative to the terrain, so the target's x of 10 is added. The renderer's
  // bounds further down are already in world space and are compared without an offset.
  EXPECT_EQ(area->Area.center, data->bounds().center + Vector3(10, 0, 0));
  EXPECT_EQ(area->Area.size(), data->bounds().size());
  auto filter = target->AddComponent<engine::MeshFilter>();
  filter->set_sharedMesh(engine::AssetRegistry::Load<engine::Mesh>("assets/meshes/cube"));
  // The terrain is still on the target, so the changed result shows that the renderer takes
  // precedence.
  auto renderer = target->AddComponent<engine::MeshRenderer>();
  ASSERT_TRUE(area->ComputeBounds());
  EXPECT_EQ(area->Area.center, renderer->bounds().center);
  EXPECT_EQ(area->Area.size(), renderer->bounds().size());
}

TEST_F(ObjectUtilitiesTest, LightmapProbeSamplesTheTerrainUnderItOnly) {
  // A flat 10 x 10 terrain at the origin, lightmap 0 of a 2 x 1 map: left half red, right half blue.
  auto data = engine::Object::New<engine::TerrainData>();
  data->set_size(Vector3(10, 1, 10));
  ASSERT_TRUE(data->SetHeights(2, {0.0f, 0.0f, 0.0f, 0.0f}));
  auto ground = Spawn("Ground");
  ground->set_layer(12);
  auto terrain = ground->AddComponent<engine::Terrain>();
  terrain->set_terrainData(data);
  // The collider is a separate component from the drawn terrain and is what a ray can hit; both
  // share the same data.
  ground->AddComponent<engine::TerrainCollider>()->set_terrainData(data);
  auto map = engine::Object::New<engine::Texture2D>(2, 1, engine::TextureFormat::RGBA32, false);
  map->SetPixel(0, 0, engine::Color(1, 0, 0, 1));
  map->SetPixel(1, 0, engine::Color(0, 0, 1, 1));
  map->Apply();
  engine::LightmapSettings::lightmaps() = {engine::LightmapData{map}};
  terrain->set_lightmapIndex(0);
  terrain->set_lightmapScaleOffset(engine::Vector4(0.5f, 1.0f, 0.0f, 0.0f));  // the terrain fills the left half

  auto probe = Spawn<GroundLightmapProbe>("Probe");
  // At x = 5 and z = 5 on a 10 x 10 terrain the position is 0.5, 0.5. Scaled by 0.5 and 1 with no
  // offset this becomes 0.25, 0.5, the text looked for in the log.
  probe->transform().set_position(Vector3(5, 3, 5));
  Step();
  EXPECT_TRUE(log().Contains(engine::LogLevel::Log, "0.25, 0.5"));
  EXPECT_EQ(probe->GroundColor, engine::Color(1, 0, 0, 1)) << "u' = 0.25 is the centre of the red pixel";

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  // The cases run in order on the same terrain and build on each other: the second restores layer
  // 12 before it changes the index, and the third keeps that layer. Reordering them would change
  // what each one tests.
  const Case misses[] = {
      {"another layer", [&] { ground->set_layer(0); }},
      {"a lightmap index above 253", [&] { ground->set_layer(12); terrain->set_lightmapIndex(254); }},
      {"no lightmap at the index", [&] { terrain->set_lightmapIndex(3); }},
  };
  for (const Case& c : misses) {
    c.change();
    // A fresh probe per case keeps the red sampled earlier from hiding a miss.
    auto again = Spawn<GroundLightmapProbe>("Probe");
    again->transform().set_position(Vector3(5, 3, 5));
    Step();
    // A miss leaves even alpha at 0, which tells it apart from a sampled opaque black.
    EXPECT_EQ(again->GroundColor, engine::Color(0, 0, 0, 0)) << c.what;
  }
  auto outside = Spawn<GroundLightmapProbe>("Outside");
  outside->transform().set_position(Vector3(50, 3, 5));
  Step();
  EXPECT_EQ(outside->GroundColor, engine::Color(0, 0, 0, 0)) << "nothing under it";
}

TEST_F(ObjectUtilitiesTest, DataOnlyComponentsAreRegisteredWithTheirDefaults) {
  auto holder = Spawn<DataComponentI>("Holder");
  EXPECT_EQ(holder->IntValue, 5);
  EXPECT_FLOAT_EQ(holder->FloatValue, -0.3f);
  // Scene data names its components by string, so each of these must be found under exactly this
  // name.
  for (const char* name : {"DataComponentA", "DataComponentB", "DataComponentD", "DataComponentE", "DataComponentF",
                           "DataComponentH", "EmptyMarkerB", "EmptyMarkerC", "EmptyMarkerD", "EmptyComponentG",
                           "EmptyComponentH", "AngleFold", "EmptyGraphic", "ObjectToggle", "ScatterBrush"})
    EXPECT_NE(engine::TypeRegistry::Current().Find(name), nullptr) << name;
}

// The editor's random variation of one placed object.
TEST_F(ObjectUtilitiesTest, ScatterSettingsApplyOnlyWhatIsSwitchedOn) {
  auto go = Spawn("Tree");
  go->transform().set_eulerAngles(Vector3(10, 20, 30));
  ScatterSettings settings;
  ScatterSettings::Apply(go->transform(), settings);
  EXPECT_EQ(go->transform().localScale(), Vector3::one()) << "the defaults change nothing";
  EXPECT_LT(Vector3::Distance(go->transform().eulerAngles(), Vector3(10, 20, 30)), 1e-3f);

  settings.RandomScale = true;
  // The scale is set anew at each call, not multiplied onto the old one; otherwise 50 applications
  // would soon leave the range of 0.8 to 1.2. One drawn value serves all three axes.
  for (int i = 0; i < 50; ++i) {
    ScatterSettings::Apply(go->transform(), settings);
    const Vector3 s = go->transform().localScale();
    EXPECT_EQ(s.x, s.y);
    EXPECT_EQ(s.x, s.z);
    EXPECT_GE(s.x, 0.8f);
    EXPECT_LE(s.x, 1.2f);
  }
  // The copy keeps the random scale switched on. With uniform scaling off, the height follows its
  // own range of 2 to 3, which does not touch the range used above.
  ScatterSettings free = settings.Clone();
  free.UniformScale = false;
  free.ScaleY = {2.0f, 3.0f};
  ScatterSettings::Apply(go->transform(), free);
  EXPECT_GE(go->transform().localScale().y, 2.0f);
  EXPECT_TRUE(settings.UniformScale) << "a clone is a copy";

  ScatterSettings yaw;
  yaw.RandomRotationY = true;
  engine::Random::InitState(7);
  ScatterSettings::Apply(go->transform(), yaw);
  // The same seed repeats the draw made inside the call, so the expected yaw is known. This holds
  // as long as the yaw is the first value drawn there.
  engine::Random::InitState(7);
  const float drawn = engine::Random::Range(-180.0f, 180.0f);
  const Vector3 e = go->transform().eulerAngles();
  EXPECT_NEAR(e.x, 10.0f, 1e-3f);
  EXPECT_NEAR(e.z, 30.0f, 1e-3f);
  // The drawn yaw runs from -180 to 180 but is read back as 0 to 360; the angle difference treats
  // -90 and 270 as equal.
  EXPECT_NEAR(engine::Mathf::DeltaAngle(e.y, drawn), 0.0f, 1e-3f);

  auto brush = Spawn<ScatterBrush>("Brush");
  // The same object is listed twice, and clearing empties the list without destroying what it
  // refers to.
  brush->Placed = {go, go};
  brush->ClearPlaced();
  EXPECT_TRUE(brush->Placed.empty());
  EXPECT_TRUE(go) << "the objects stay";
  EXPECT_EQ(ScatterItem(go).Target.get(), go.get());
}

TEST_F(ObjectUtilitiesTest, ShippedScatterDefinitionsLoadWithTheirPrefabs) {
  auto asset = engine::Resources::Load<engine::JsonAsset>("scatter/world1");
  ASSERT_TRUE(asset);
  const auto definition = asset->Read<ScatterWorldDefinition>();
  ASSERT_TRUE(definition);
  // An empty list would let the checks in the loop pass without testing anything.
  ASSERT_FALSE(definition->scatterObjects.empty());
  // Each entry needs a prefab that resolves, a spacing above zero and a scale range in the right
  // order. The entry's name is added to a failure so the faulty definition can be found.
  for (const SPS_Scatter_Object& o : definition->scatterObjects) {
    EXPECT_TRUE(o.prefab) << o.hierarchyName;
    EXPECT_GT(o.spacing, 0.0f) << o.hierarchyName;
    EXPECT_LE(o.minScale, o.maxScale) << o.hierarchyName;
  }
}

}  // namespace
