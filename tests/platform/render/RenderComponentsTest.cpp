/*
 * Builds small scenes, runs a frame with Step() and reads RenderLog to see what the camera drew.
 * Culled() flattens the logged records into object names, and single records are indexed for the
 * material or skybox used. Scene changes show up in the log after the next Step(), so the tests
 * alternate between changing something and stepping. The gizmo test needs no frame, because Gizmos
 * keeps its own list that fills as the draw calls are made.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RenderFixture.h"

namespace engine::test {
namespace {

class RenderComponentsTest : public RenderFixture {
protected:
  // The renderers the only camera culled in at the last frame.
  std::vector<std::string> Culled() {
    // Names are appended per camera record without removing duplicates, so a second camera would
    // list a renderer twice. Tests that compare exact lists therefore keep to one camera.
    std::vector<std::string> names;
    for (const CameraRenderRecord& r : RenderLog::renders())
      for (const Ref<Renderer>& c : r.culled) names.push_back(c->gameObject()->name());
    return names;
  }
};

TEST_F(RenderComponentsTest, SpriteRendererDrawsItsSpriteWithinTheSpritesBounds) {
  MakeCamera();
  Ref<Texture2D> texture = Object::New<Texture2D>(64, 32);
  Ref<Sprite> sprite = Sprite::Create(texture, Rect(0, 0, 64, 32), Vector2(0.0f, 0.0f), 32.0f);
  Ref<SpriteRenderer> r = Spawn<SpriteRenderer>("Flag");
  r->transform().set_position(Vector3(0.0f, 0.0f, 5.0f));
  // Without a sprite the bounds have zero size, even though the object is already placed.
  EXPECT_EQ(r->bounds().size(), Vector3::zero());
  r->set_sprite(sprite);
  r->set_color(Color(1.0f, 0.0f, 0.0f, 1.0f));
  Ref<Material> m = Object::New<Material>(Ref<Shader>());
  r->set_sharedMaterial(m);
  // 64 x 32 pixels at 32 pixels per unit make a 2 x 1 sprite. With the pivot in the corner, the
  // centre lies half that size from the position: (0 + 1, 0 + 0.5, 5).
  EXPECT_EQ(r->bounds().center, Vector3(1.0f, 0.5f, 5.0f));  // pivot at the bottom-left corner
  EXPECT_EQ(r->bounds().size(), Vector3(2.0f, 1.0f, 0.0f));
  Step();
  // An ASSERT, because the next line indexes the first record and its first draw.
  ASSERT_EQ(Culled(), (std::vector<std::string>{"Flag"}));
  EXPECT_TRUE(RenderLog::renders()[0].draws[0].material == m);
  // The camera sits at the origin and looks down +z, so z = -5 is behind it and the flag must drop
  // out.
  r->transform().set_position(Vector3(0.0f, 0.0f, -5.0f));
  Step();
  EXPECT_TRUE(Culled().empty());
}

// Three levels of one group: the forced level alone is drawn, whatever the distance; without a force the
// height on screen chooses, and past the last level nothing of the group is drawn.
TEST_F(RenderComponentsTest, LodGroupShowsOneLevel) {
  Ref<Camera> cam = MakeCamera();
  // The fixture's far plane is at 11. It is pushed out so that at distances 20 and 100 the level
  // choice, not the far plane, decides what is drawn.
  cam->set_farClipPlane(1000.0f);
  Ref<GameObject> root = Spawn("Tree");
  Ref<LODGroup> group = root->AddComponent<LODGroup>();
  // Height on screen is size / (2 x distance x tan(fov / 2)), and the fixture's 90 degree camera
  // makes the tangent 1. At distance 5 that gives 2 / 10 = 0.2, which is under High's 0.5 but over
  // Mid's 0.1, so Mid is drawn.
  group->set_size(2.0f);
  std::vector<LOD> lods;
  const char* names[] = {"High", "Mid", "Low"};
  const float heights[] = {0.5f, 0.1f, 0.02f};
  for (int i = 0; i < 3; ++i) {
    Ref<MeshRenderer> r = MakeCube(names[i], Vector3::zero());
    r->transform().SetParent(Ref<Transform>(&root->transform()), false);
    lods.push_back({heights[i], {r}});
  }
  group->SetLODs(lods);
  // Ground is outside the group and is expected in each case, which shows that the group hides its
  // own renderers alone.
  MakeCube("Ground", Vector3(0.0f, 0.0f, 5.0f));
  // A forced value of -1 leaves the choice to the height; 0 to 2 pick a level by index.
  const struct { float distance; int forced; std::vector<std::string> drawn; } cases[] = {
      {1.5f, -1, {"High", "Ground"}},  // 2 / (2 x 1.5 x tan 45) = 0.67
      {5.0f, -1, {"Mid", "Ground"}},   // 0.2
      {20.0f, -1, {"Low", "Ground"}},  // 0.05
      {100.0f, -1, {"Ground"}},        // 0.01: below the last level
      {1.5f, 2, {"Low", "Ground"}},    {100.0f, 0, {"High", "Ground"}},
      {5.0f, 7, {"Ground"}},           // past the last level
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("distance " + std::to_string(c.distance) + " forced " + std::to_string(c.forced));
    root->transform().set_position(Vector3(0.0f, 0.0f, c.distance));
    group->ForceLOD(c.forced);
    Step();
    std::vector<std::string> culled = Culled(), expected = c.drawn;
    // Both lists are sorted because the order of culling is not part of what is checked.
    std::sort(culled.begin(), culled.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(culled, expected);
  }
  group->set_enabled(false);  // a disabled group hides nothing
  Step();
  // Three levels plus Ground. The group is still at distance 5 with level 7 forced from the last
  // case, so this also shows that a force has no effect once the group is disabled.
  EXPECT_EQ(Culled().size(), 4u);
}

TEST_F(RenderComponentsTest, SkyboxOfTheCameraOrTheRenderSettings) {
  Ref<Camera> cam = MakeCamera();
  Ref<Material> global = Object::New<Material>(Ref<Shader>()), own = Object::New<Material>(Ref<Shader>());
  RenderSettings::set_skybox(global);
  Step();
  EXPECT_TRUE(RenderLog::renders()[0].skybox == global);
  Ref<Skybox> sky = cam->gameObject()->AddComponent<Skybox>();
  sky->set_material(own);
  Step();
  // The camera's own Skybox component wins over the global material, which is still set.
  EXPECT_TRUE(RenderLog::renders()[0].skybox == own);
  cam->set_clearFlags(CameraClearFlags::SolidColor);
  Step();
  // With a solid colour clear no skybox is recorded, although both materials are still there.
  EXPECT_FALSE(RenderLog::renders()[0].skybox);

  Ref<OcclusionArea> area = Spawn<OcclusionArea>("Area");
  EXPECT_EQ(area->size(), Vector3(1.0f, 1.0f, 1.0f));
  area->set_size(Vector3(10.0f, 2.0f, 30.0f));
  EXPECT_EQ(area->size(), Vector3(10.0f, 2.0f, 30.0f));
}

TEST_F(RenderComponentsTest, GizmosAreRecordedOnlyWhileRecording) {
  Gizmos::DrawLine(Vector3::zero(), Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(Gizmos::recorded().empty());
  Gizmos::SetRecording(true);
  Gizmos::set_color(Color(0.0f, 1.0f, 0.0f, 1.0f));
  Gizmos::DrawWireSphere(Vector3(1.0f, 2.0f, 3.0f), 0.5f);
  Gizmos::set_matrix(Matrix4x4::Translate(Vector3(10.0f, 0.0f, 0.0f)));
  Gizmos::DrawLine(Vector3::zero(), Vector3(1.0f, 0.0f, 0.0f));
  Gizmos::DrawWireCube(Vector3::zero(), Vector3(2.0f, 2.0f, 2.0f));
  // The line drawn before SetRecording(true) is not among the three. The colour and the matrix are
  // state that applies to later draws, so the order of the calls above matters.
  ASSERT_EQ(Gizmos::recorded().size(), 3u);
  const GizmoRecord& sphere = Gizmos::recorded()[0];
  EXPECT_EQ(sphere.shape, GizmoShape::WireSphere);
  // The sphere was drawn before the matrix was set, so its centre is unchanged. Its radius is kept
  // in b.x.
  EXPECT_EQ(sphere.a, Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(sphere.b.x, 0.5f);
  EXPECT_EQ(sphere.color, Color(0.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_EQ(Gizmos::recorded()[1].b, Vector3(11.0f, 0.0f, 0.0f));  // through the matrix
  EXPECT_EQ(Gizmos::recorded()[2].b, Vector3(2.0f, 2.0f, 2.0f));   // a size is not moved
  Gizmos::ClearRecorded();
  EXPECT_TRUE(Gizmos::recorded().empty());
}

}  // namespace
}  // namespace engine::test
