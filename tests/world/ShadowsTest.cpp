// Blob shadows: the manager's passes, projector quads, receivers, triggers and the mesh library.
#include <gtest/gtest.h>

#include "RenderingFixture.h"
#include "engine/Collider.h"
#include "world/shadows/ShadowProjector.h"
#include "world/shadows/ShadowProjectorManager.h"
#include "world/shadows/ShadowReceiver.h"

using namespace engine;
using engine::test::ColorNear;

namespace {

// Scene lays out the floor and camera, and Projector adds a caster on top of it. Pixels are read
// after stepping frames, because the shadow passes have to render first.
class ShadowsTest : public RenderingFixture {
protected:
  // A white floor at y = 0 seen from straight above by the main camera.
  Ref<Camera> Scene() {
    Ref<Camera> cam = MakeCamera(64, 64, "Main");
    cam->gameObject()->set_tag("MainCamera");
    cam->set_orthographic(true);
    // An orthographic size of 4 is half the view height, so the square view covers 8 by 8 units,
    // exactly the floor. One unit is then 8 pixels of the 64.
    cam->set_orthographicSize(4.0f);
    cam->transform().set_position({0, 10, 0});
    cam->transform().set_eulerAngles({90, 0, 0});
    Ref<GameObject> floor = Spawn("Floor");
    Ref<Mesh> m = Object::New<Mesh>();
    // Both triangles share the diagonal from (-4, -4) to (4, 4) and run clockwise as seen from
    // above, so the visible face points up at the camera.
    m->set_vertices({{-4, 0, -4}, {-4, 0, 4}, {4, 0, 4}, {4, 0, -4}});
    m->set_triangles({0, 1, 2, 0, 2, 3});
    m->RecalculateBounds();
    floor->AddComponent<MeshFilter>()->set_sharedMesh(m);
    floor->AddComponent<MeshRenderer>()->set_sharedMaterial(ShaderMaterial("Unlit", Color::white()));
    floor->AddComponent<BoxCollider>()->set_size({8, 0.01f, 8});
    floor->AddComponent<ShadowReceiver>();
    return cam;
  }

  Ref<ShadowProjector> Projector(Vector3 at) {
    Ref<GameObject> go = Spawn("Caster");
    go->transform().set_position(at);
    // The object stays inactive while the component is added, so the material is already in place
    // when SetActive(true) wakes the projector.
    go->SetActive(false);
    Ref<ShadowProjector> p = go->AddComponent<ShadowProjector>();
    p->QuadMaterial = ShaderMaterial("Shadow/Quad", Color(0, 0, 0, 1));
    go->SetActive(true);
    return p;
  }
};

TEST_F(ShadowsTest, AProjectorDarkensTheReceiverBelowIt) {
  Ref<Camera> cam = Scene();
  Ref<ShadowProjector> p = Projector({1, 1, 1});
  Step(3);
  ASSERT_TRUE(ShadowProjectorManager::HasInstance());
  ShadowProjectorManager& m = ShadowProjectorManager::Instance();
  EXPECT_EQ(m.ProjectorCount(false), 1);
  EXPECT_EQ(m.ReceiverCount(), 1);
  EXPECT_TRUE(m.FirstCamera()->enabled());
  EXPECT_FALSE(m.InverseCamera()->enabled());
  EXPECT_FALSE(p->IsQuadVisible()) << "hidden again after the shadow camera rendered";
  // At 8 pixels per unit from the centre at 32, (1, 0, 1) lands near pixel (40, 40), straight
  // below the caster, and (-2.5, 0, -2.5) near (12, 12), well clear of it.
  const Vector3 under = cam->WorldToScreenPoint({1, 0, 1});
  const Vector3 away = cam->WorldToScreenPoint({-2.5f, 0, -2.5f});
  EXPECT_LT(Pixel(cam, static_cast<int>(under.x), static_cast<int>(under.y)).r, 0.2f);
  EXPECT_TRUE(ColorNear(Pixel(cam, static_cast<int>(away.x), static_cast<int>(away.y)), Color::white()));
  // The shadow texture: cleared to transparent white, the quad drawn onto it.
  Ref<RenderTexture> tex = m.GetShadowTexture();
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->width(), 256);
  EXPECT_TRUE(ColorNear(tex->GetPixel(0, 0), Color(1, 1, 1, 0)));
}

TEST_F(ShadowsTest, AutoFadeShrinksAndFadesTheShadowWithHeight) {
  Ref<Camera> cam = Scene();
  Ref<ShadowProjector> p = Projector({1, 5, 1});
  p->AutoFade = true;
  Step(3);
  EXPECT_NEAR(p->QuadOpacity(), 0.5f, 0.01f);
  EXPECT_NEAR(p->QuadSize(), 1.5f, 0.01f);
  const Vector3 under = cam->WorldToScreenPoint({1, 0, 1});
  const float half = Pixel(cam, static_cast<int>(under.x), static_cast<int>(under.y)).r;
  // Black at opacity 0.5 over white leaves about 0.5. The wide band allows for variation in the
  // drawn shadow while still ruling out both full black and untouched white.
  EXPECT_GT(half, 0.3f);
  EXPECT_LT(half, 0.7f);
  p->transform().set_position({1, 20, 1});
  Step(3);
  // The comparison is exact because the fade has to bottom out at zero, neither lingering as a
  // faint remainder nor going negative. The old screen point stays valid since x and z did not
  // change.
  EXPECT_EQ(p->QuadOpacity(), 0.0f);
  EXPECT_TRUE(ColorNear(Pixel(cam, static_cast<int>(under.x), static_cast<int>(under.y)), Color::white()));
}

TEST_F(ShadowsTest, QuadMeshesFollowTheTextureRectAndMirrors) {
  Scene();
  Ref<ShadowProjector> p = Projector({0, 1, 0});
  p->set_TextureRect(Rect(0.25f, 0.5f, 0.25f, 0.5f));
  // The rect starts at (0.25, 0.5) and measures 0.25 by 0.5, so u runs from 0.25 to 0.5 and v from
  // 0.5 to 1. The order is top left, top right, bottom left, bottom right.
  EXPECT_EQ(p->QuadMesh()->uv(), (std::vector<Vector2>{{0.25f, 1}, {0.5f, 1}, {0.25f, 0.5f}, {0.5f, 0.5f}}));
  ShadowProjectorManager::set_MirrorU(true);
  ShadowProjectorManager::set_MirrorV(true);
  // Mirroring swaps the two ends of each axis, so the first corner goes from (0.25, 1) to (0.5,
  // 0.5). It also reaches a projector that already existed when the setting changed.
  EXPECT_EQ(p->QuadMesh()->uv(), (std::vector<Vector2>{{0.5f, 0.5f}, {0.25f, 0.5f}, {0.5f, 1}, {0.25f, 1}}));
  const Ref<Mesh> before = p->QuadMesh();
  // Writing the value it already has must not rebuild the mesh.
  p->set_QuadOpacity(p->QuadOpacity());
  EXPECT_EQ(p->QuadMesh(), before);
  // An index past the end is clamped to 4, and the texture already has the matching width of 1024
  // without a frame in between.
  ShadowProjectorManager::set_TextureSizeIndex(9);
  EXPECT_EQ(ShadowProjectorManager::TextureSizeIndex(), 4);
  EXPECT_EQ(ShadowProjectorManager::Instance().GetShadowTexture()->width(), 1024);
}

TEST_F(ShadowsTest, AProjectorLeavesThePassItJoinedAndTheInversePassHasItsOwnCamera) {
  Scene();
  Ref<ShadowProjector> p = Projector({0, 1, 0});
  ShadowProjectorManager& m = ShadowProjectorManager::Instance();
  p->IsInverse = true;  // changed while registered in the first pass
  // Removal has to use the pass that was joined, not the current flag. Going by IsInverse here
  // would search the inverse pass and leave a stale entry in the first one.
  p->set_enabled(false);
  EXPECT_EQ(m.ProjectorCount(false), 0);
  EXPECT_FALSE(m.FirstCamera()->enabled());
  p->set_enabled(true);
  EXPECT_EQ(m.ProjectorCount(true), 1);
  EXPECT_TRUE(m.InverseCamera()->enabled());
  EXPECT_TRUE(m.InverseTexture());
  // Cameras with a lower depth render earlier, so -2 gets the inverse texture drawn ahead of
  // cameras at higher depths.
  EXPECT_EQ(m.InverseCamera()->depth(), -2.0f);
}

TEST_F(ShadowsTest, TriggersReportEnteringStayingAndLeaving) {
  Ref<ShadowTrigger> t = Spawn<ShadowTrigger>("Point");
  int entered = 0, stayed = 0, left = 0;
  t->ShadowEntered = [&] { ++entered; };
  t->ShadowStayed = [&] { ++stayed; };
  t->ShadowLeft = [&] { ++left; };
  // The first true enters, the next two stay, the first false leaves and the last false reports
  // nothing. The entering update does not count as a stay, hence 2 and not 3.
  for (bool s : {true, true, true, false, false}) t->UpdateState(s);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(stayed, 2);
  EXPECT_EQ(left, 1);
  EXPECT_FALSE(ShadowProjectorManager::HasInstance()) << "a trigger never makes the manager";
}

TEST_F(ShadowsTest, TriggersInTheShadowAreSampledInAlternateFrames) {
  Scene();
  Projector({1, 1, 1});
  Ref<GameObject> point = Spawn("Point");
  point->transform().set_position({1, 0.5f, 1});
  point->SetActive(false);
  Ref<ShadowTrigger> t = point->AddComponent<ShadowTrigger>();
  t->WatchShadows = true;
  Step();
  point->SetActive(true);  // the manager exists now
  // With sampling in alternate frames a single step could miss the point's turn; four steps
  // include one whatever the parity.
  Step(4);
  EXPECT_TRUE(t->InShadow);
}

TEST_F(ShadowsTest, TheLibraryAnswersByChildName) {
  Ref<GameObject> lib = Spawn("Library");
  lib->SetActive(false);
  for (const char* name : {"0", "5", "1"}) {
    Ref<GameObject> c = Spawn(name, Ref<Transform>(&lib->transform()));
    c->AddComponent<MeshFilter>()->set_sharedMesh(Quad());
  }
  Spawn("x2", Ref<Transform>(&lib->transform()))->AddComponent<MeshFilter>();
  Ref<MeshLibrary> library = lib->AddComponent<MeshLibrary>();
  // Waking the library scans its children, so the expected error is announced beforehand. The
  // child "x2" accounts for it and must not end up answering for 2.
  ExpectErrors(1);
  lib->SetActive(true);
  EXPECT_EQ(MeshLibrary::Instance(), library);
  EXPECT_TRUE(library->GetMesh(0));
  EXPECT_TRUE(library->GetMesh(1));
  EXPECT_TRUE(library->GetMesh(5));
  EXPECT_FALSE(library->GetMesh(2));
}

}  // namespace
