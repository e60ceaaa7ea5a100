// Property-block tints, shader inputs, fog and the small scene set-up helpers.
#include <gtest/gtest.h>

#include "../WorldFixture.h"
#include "engine/Mathf.h"
#include "engine/Random.h"
#include "engine/RenderComponents.h"
#include "engine/RenderSettings.h"
#include "engine/Asset.h"
#include "engine/Resources.h"
#include "world/render/SceneSetup.h"
#include "world/render/ShaderInputs.h"
#include "world/render/Tints.h"

using engine::Color;
using engine::Ref;
using engine::Vector3;

namespace {

class TintsAndSceneSetupTest : public WorldFixture {
protected:
  // Gives the object the shared obstacle material, so tests can show that tints leave it alone.
  // Pass a parent for components that look for renderers below themselves.
  Ref<engine::MeshRenderer> Drawn(std::string name, Ref<engine::Transform> parent = {}) {
    auto go = Spawn(std::move(name), parent);
    go->AddComponent<engine::MeshFilter>()->set_sharedMesh(engine::AssetRegistry::Load<engine::Mesh>("assets/meshes/cube"));
    auto r = go->AddComponent<engine::MeshRenderer>();
    r->set_sharedMaterial(engine::AssetRegistry::Load<engine::Material>("assets/materials/obstacle"));
    return r;
  }
  // Reads the tint from the renderer's property block, not from its material, because the shared
  // material does not hold the per-renderer colour.
  static Color Tint(const engine::Renderer& r) {
    engine::MaterialPropertyBlock b;
    r.GetPropertyBlock(b);
    return b.GetColor(texts::world::kTintColor);
  }
};

TEST_F(TintsAndSceneSetupTest, FoliageShadesFollowThePlaceLeavesAndTrunksApart) {
  auto tree = Spawn<FoliageTint>("Tree");
  tree->transform().set_position(Vector3(1, 2, 3));
  tree->LeafColorA = Color(0, 1, 0, 1);
  tree->LeafColorB = Color(0, 0, 1, 1);
  tree->TreeColorA = Color(1, 0, 0, 1);
  tree->TreeColorB = Color(1, 1, 1, 1);
  const Ref<engine::Transform> root(&tree->transform());
  auto leaves = Drawn("LeafCrown", root);
  auto trunk = Drawn("Trunk", root);
  Step();
  // The sine is moved from -1..1 to a 0..1 blend factor. At (1, 2, 3) the leaves use the plain sum
  // 6, giving about 0.36. The trunk's terms fit weights of 1.3, 1.4 and 1.78 on x, y and z, add up
  // to 9.44 and give about 0.49.
  const float leafT = (engine::Mathf::Sin(6.0f) + 1.0f) * 0.5f;
  const float trunkT = (engine::Mathf::Sin(1.3f + 2.8f + 5.34f) + 1.0f) * 0.5f;
  EXPECT_EQ(Tint(*leaves), Color::Lerp(tree->LeafColorA, tree->LeafColorB, leafT));
  EXPECT_EQ(Tint(*trunk), Color::Lerp(tree->TreeColorA, tree->TreeColorB, trunkT));
  EXPECT_EQ(leaves->sharedMaterial(), trunk->sharedMaterial()) << "the material stays shared";
}

TEST_F(TintsAndSceneSetupTest, PaletteRandomAndAnimatedTints) {
  auto target = Drawn("Rock");
  auto palette = Spawn<PaletteTint>("Palette");
  palette->Target = target;
  Step();
  EXPECT_FALSE(target->HasPropertyBlock()) << "an empty palette changes nothing";
  palette->Palette = {Color(0.2f, 0.3f, 0.4f, 1)};
  palette->Apply();
  EXPECT_EQ(Tint(*target), Color(0.2f, 0.3f, 0.4f, 1)) << "one entry: always that colour";

  auto crowd = Spawn<RandomTint>("Crowd");
  // Kept disabled until the renderer list is filled and the generator is seeded, so that its draw
  // happens inside the Step below.
  crowd->set_enabled(false);
  crowd->Renderers = {Drawn("A"), Drawn("B")};
  // Seeding twice with the same number replays the sequence: t is the first value after the seed,
  // and the component's first draw must equal it. Another draw in between would shift the sequence
  // and break the comparison.
  engine::Random::InitState(3);
  const float t = engine::Random::value();
  engine::Random::InitState(3);
  crowd->set_enabled(true);
  Step();
  EXPECT_EQ(crowd->ChosenColor, Color::Lerp(crowd->ColorA, crowd->ColorB, t));
  EXPECT_EQ(Tint(*crowd->Renderers[0]), crowd->ChosenColor);
  EXPECT_EQ(Tint(*crowd->Renderers[1]), crowd->ChosenColor);

  auto animated = Spawn<ColorProperty>("Animated");
  auto part = Drawn("Part", Ref<engine::Transform>(&animated->transform()));
  Step();
  // The colour changes after the first frame, so a component that tinted only at start would fail
  // here. The renderer sits on a child, so the tint must also reach down the hierarchy.
  animated->Color = Color(1, 0.5f, 0, 1);
  Step();
  EXPECT_EQ(Tint(*part), Color(1, 0.5f, 0, 1)) << "written every frame";
}

TEST_F(TintsAndSceneSetupTest, InstancingTestMakesAThousandColouredCopiesOnlyWithAMaterial) {
  auto prefab = Drawn("Template")->gameObject();
  auto test = Spawn<InstancedPaletteTint>("Instancing");
  test->Prefab = prefab;
  Step();
  EXPECT_EQ(engine::Object::FindObjectsOfType<engine::MeshRenderer>().size(), 1u) << "no material: nothing";
  // The component turns instancing on in the material it is given, so it gets a copy and the
  // registry's shared asset keeps its setting.
  auto material = engine::Object::Instantiate(engine::AssetRegistry::Load<engine::Material>("assets/materials/obstacle"));
  auto second = Spawn<InstancedPaletteTint>("Instancing");
  second->Prefab = test->Prefab;
  second->InstancedMaterial = material;
  Step();
  EXPECT_TRUE(material->enableInstancing());
  const auto renderers = engine::Object::FindObjectsOfType<engine::MeshRenderer>();
  // One template plus 10 x 10 x 10 copies; the bounds checked below span ten unit steps on each
  // axis.
  ASSERT_EQ(renderers.size(), 1001u);
  for (const auto& r : renderers) {
    if (r->gameObject()->name() == "Template") continue;
    const Vector3 p = r->transform().position();
    EXPECT_TRUE(p.x >= -5 && p.x <= 4 && p.y >= 0 && p.y <= 9 && p.z >= -5 && p.z <= 4) << p.ToString();
    EXPECT_EQ(Tint(*r).a, 1.0f);
  }
}

TEST_F(TintsAndSceneSetupTest, DelayedPositionLagsByDelayFramesPlusOne) {
  auto follower = Drawn("Trail");
  auto shader = follower->gameObject()->AddComponent<DelayedPositionShader>();
  shader->TargetRenderer = follower;
  // With no delay frames the lag is one step: after the move to x = 1 the delayed value is still
  // the 0 recorded in the step before.
  shader->DelayFrames = 0;
  Step();
  ASSERT_TRUE(shader->Material());
  EXPECT_NE(shader->Material(), engine::AssetRegistry::Load<engine::Material>("assets/materials/obstacle")) << "its own instance";
  follower->transform().set_position(Vector3(1, 0, 0));
  Step();
  EXPECT_EQ(shader->Material()->GetVector(texts::world::kDelayedPosition), engine::Vector4(0, 0, 0, 0));
  EXPECT_EQ(shader->Material()->GetVector(texts::world::kCurrentPosition), engine::Vector4(1, 0, 0, 0));
  // Position 1 is still in the history when the delay grows to 2. Adding 2 and 3 makes three
  // entries, so the old output 0 stays; adding 4 pushes 1 out, three frames behind.
  shader->DelayFrames = 2;
  for (float x : {2.0f, 3.0f}) {
    follower->transform().set_position(Vector3(x, 0, 0));
    Step();  // the history fills up to three positions: nothing is taken out
    EXPECT_EQ(shader->Material()->GetVector(texts::world::kDelayedPosition), engine::Vector4(0, 0, 0, 0));
  }
  follower->transform().set_position(Vector3(4, 0, 0));
  Step();
  EXPECT_EQ(shader->Material()->GetVector(texts::world::kDelayedPosition), engine::Vector4(1, 0, 0, 0))
      << "three frames before the current one";
}

TEST_F(TintsAndSceneSetupTest, ImpactsRippleAndFadeWithinHalfASecond) {
  auto wall = Drawn("Wall");
  // Moving the wall off the origin makes local and world contact points differ: (3, 0, 10) less
  // (0, 0, 10) is (3, 0, 0).
  wall->transform().set_position(Vector3(0, 0, 10));
  auto impact = wall->gameObject()->AddComponent<ImpactShaderEffect>();
  Step();
  engine::Collision hit;
  for (float x : {1.0f, 2.0f, 3.0f}) {
    engine::ContactPoint contact;
    contact.point = Vector3(x, 0, 10);
    hit.contacts.push_back(contact);
  }
  impact->OnCollisionEnter(hit);
  EXPECT_EQ(impact->Material->GetVector(texts::world::kImpactPoint), engine::Vector4(3, 0, 0, 0)) << "the last contact, local";
  EXPECT_EQ(impact->Intensity, 500.0f);
  // A steady loss of 1000 per second fits these checks: 500 - 0.25 x 1000 = 250, with 20 allowed
  // for frame rounding. At 0.55 s the sum would be below zero, so the intensity must stop at
  // exactly 0.
  StepSeconds(0.25);
  EXPECT_NEAR(impact->Material->GetFloat(texts::world::kImpactIntensity), 250.0f, 20.0f);
  StepSeconds(0.3);
  EXPECT_EQ(impact->Intensity, 0.0f);
  EXPECT_EQ(impact->Material->GetFloat(texts::world::kImpactIntensity), 0.0f);

  auto sw = wall->gameObject()->AddComponent<MaterialFloatSwitch>();
  Step();
  sw->On();
  EXPECT_EQ(sw->Material->GetFloat(texts::world::kSwitchAmount), 1.0f);
  sw->Off();
  EXPECT_EQ(sw->Material->GetFloat(texts::world::kSwitchAmount), 0.0f);
}

TEST_F(TintsAndSceneSetupTest, PresetsReachTheFogOnceOnTheNextFrameLastCallWins) {
  auto environment = Spawn<FogSettings>(std::string(texts::world::kEnvironment));
  auto dusk = Spawn<EnvironmentPreset>("Dusk");
  dusk->AmbientColor = Color(0.5f, 0.4f, 0.3f, 1);
  dusk->FogColor = Color(0.9f, 0.5f, 0.3f, 1);
  dusk->FogDensity = 0.02f;
  auto night = Spawn<EnvironmentPreset>("Night");
  // Disabled so that its start does not hand over values and compete with dusk; later it acts only
  // through direct Apply calls.
  night->set_enabled(false);
  night->FogColor = Color(0.05f, 0.05f, 0.2f, 1);
  night->FogDensity = 0.05f;
  engine::RenderSettings::set_fog(false);
  Step();  // the preset's start hands its values over; the fog applies them this frame or the next
  Step();
  EXPECT_TRUE(engine::RenderSettings::fog());
  EXPECT_EQ(engine::RenderSettings::fogMode(), engine::FogMode::ExponentialSquared);
  EXPECT_EQ(engine::RenderSettings::fogColor(), dusk->FogColor);
  EXPECT_EQ(engine::RenderSettings::ambientSkyColor(), dusk->AmbientColor);
  EXPECT_TRUE(environment->IsApplied);

  // A value set by hand survives the next frame only if the fog is not rewritten every frame, so
  // this zero would expose repeated application.
  engine::RenderSettings::set_fogDensity(0.0f);
  Step();
  EXPECT_EQ(engine::RenderSettings::fogDensity(), 0.0f) << "applied once per hand-over";
  night->Apply();
  dusk->Apply();
  Step();
  EXPECT_EQ(engine::RenderSettings::fogColor(), dusk->FogColor) << "two calls in a frame: the last one";
  EXPECT_FLOAT_EQ(engine::RenderSettings::fogDensity(), 0.02f);

  engine::Object::DestroyImmediate(environment->gameObject());
  night->Apply();  // no environment object: nothing
}

TEST_F(TintsAndSceneSetupTest, SceneSingletonKeepsTheFirstAndLetsGoWhenItIsGone) {
  auto first = Spawn<SceneSingleton>("First");
  auto second = Spawn<SceneSingleton>("Second");
  // Taken before the Step, because the second object is destroyed during it and the component can
  // no longer be asked afterwards.
  Ref<engine::GameObject> secondGo(second->gameObject());
  Step();
  EXPECT_EQ(SceneSingleton::Instance.get(), first.get());
  EXPECT_FALSE(secondGo);
  // Destroy takes effect at the end of the frame, so a Step is needed before Instance reads as
  // empty and a third object can take the place.
  engine::Object::Destroy(Ref<engine::Object>(first->gameObject()));
  Step();
  EXPECT_FALSE(SceneSingleton::Instance);
  auto third = Spawn<SceneSingleton>("Third");
  Step();
  EXPECT_EQ(SceneSingleton::Instance.get(), third.get());
}

TEST_F(TintsAndSceneSetupTest, MeshColliderComesFromTheSkinnedMeshBeforeTheFilter) {
  auto cube = engine::AssetRegistry::Load<engine::Mesh>("assets/meshes/cube");
  auto plane = engine::AssetRegistry::Load<engine::Mesh>("assets/meshes/plane");
  auto both = Spawn("Both");
  both->AddComponent<engine::MeshFilter>()->set_sharedMesh(cube);
  both->AddComponent<engine::SkinnedMeshRenderer>()->set_sharedMesh(plane);
  both->AddComponent<AddMeshCollider>();
  auto none = Spawn<AddMeshCollider>("None");
  Step();
  ASSERT_TRUE(both->GetComponent<engine::MeshCollider>());
  EXPECT_EQ(both->GetComponent<engine::MeshCollider>()->sharedMesh().get(), plane.get());
  EXPECT_FALSE(none->GetComponent<engine::MeshCollider>());
}

TEST_F(TintsAndSceneSetupTest, DistanceLodForcesTheFirstLevelOnlyInsideItsDistance) {
  auto lod = Spawn<DistanceLod>("Tree");
  auto group = lod->gameObject()->AddComponent<engine::LODGroup>();
  Step();  // no main camera: nothing
  EXPECT_EQ(group->forcedLOD(), -1);
  // The tree stands at the origin, so the camera is 9.5 away here and exactly 10 after the move;
  // the limit itself already counts as outside. A forced level of -1 means that the group chooses
  // by itself.
  auto camera = MainCamera(Vector3(0, 0, -9.5f));
  Step();
  EXPECT_EQ(group->forcedLOD(), 0);
  camera->transform().set_position(Vector3(0, 0, -10));
  Step();
  EXPECT_EQ(group->forcedLOD(), -1) << "exactly at the distance releases it";
}

}  // namespace
