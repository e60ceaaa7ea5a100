/*
 * Checks that particle and trail renderers take the ordinary renderer path for materials, bounds,
 * culling and draw records. A test places objects relative to a camera, steps the engine, and then
 * reads RenderLog, which holds the renders of the latest step. Trails also gather their points
 * during a step, so the number of steps decides how many points there are.
 */
#include <gtest/gtest.h>

#include "engine/Fx.h"
#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

class EffectRendererTest : public test::EngineFixture {
protected:
  // The camera keeps its spawn pose, from which objects at positive z are in view and those at
  // negative z are behind it.
  Ref<Camera> MakeCamera() {
    Ref<Camera> cam = Spawn<Camera>("Camera");
    cam->set_targetTexture(Object::New<RenderTexture>(200, 100, 24));
    return cam;
  }
};

// Both effect renderers are renderers: their materials instance like any renderer's, cameras cull them
// by their bounds and record their draws with their materials.
TEST_F(EffectRendererTest, EffectRenderersAreRenderersWithMaterials) {
  MakeCamera();
  Ref<Material> smoke = Object::New<Material>(Ref<Shader>());
  smoke->set_name("Smoke");
  Ref<GameObject> dust = Spawn("Dust");
  dust->transform().set_position(Vector3(0.0f, 0.0f, 20.0f));
  Ref<ParticleSystem> ps = dust->AddComponent<ParticleSystem>();
  ps->main().set_startSpeed(2.0f);
  ps->main().set_startLifetime(1.5f);
  ps->main().set_startSize(1.0f);
  Ref<ParticleSystemRenderer> psr = dust->AddComponent<ParticleSystemRenderer>();
  psr->set_sharedMaterial(smoke);
  EXPECT_EQ(psr->bounds().size(), Vector3(7.0f, 7.0f, 7.0f));  // 2 x (2 x 1.5 + 0.5)
  Ref<Renderer> asRenderer = dust->GetComponent<Renderer>();
  EXPECT_TRUE(asRenderer == Ref<Renderer>(psr));
  // The first call creates a copy for this renderer, and the next returns the same copy. The
  // shared material keeps its name, and the draw records below must carry the copy.
  Ref<Material> instance = psr->material();
  EXPECT_EQ(instance->name(), "Smoke (Instance)");
  EXPECT_TRUE(psr->material() == instance);
  EXPECT_TRUE(smoke->name() == "Smoke");

  Ref<TrailRenderer> trail = Spawn<TrailRenderer>("Trail");
  // Two slots with the same material tell draws per slot apart from draws per distinct material.
  trail->set_sharedMaterials({smoke, smoke});
  trail->transform().set_position(Vector3(0.0f, 0.0f, 10.0f));
  // Each step records the current position, so moving between two steps gives two points, and the
  // bounds span exactly those.
  Step();
  trail->transform().set_position(Vector3(2.0f, 0.0f, 10.0f));
  Step();
  ASSERT_EQ(trail->positionCount(), 2);
  EXPECT_EQ(trail->bounds().min(), Vector3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(trail->bounds().max(), Vector3(2.0f, 0.0f, 10.0f));

  const auto& renders = RenderLog::renders();
  // Two steps have run but one render is listed, since the log does not pile up across steps.
  ASSERT_EQ(renders.size(), 1u);
  int particleDraws = 0, trailDraws = 0;
  for (const DrawRecord& d : renders[0].draws) {
    if (d.renderer == Ref<Renderer>(psr)) {
      ++particleDraws;
      EXPECT_TRUE(d.material == instance);
    }
    if (d.renderer == Ref<Renderer>(trail)) {
      ++trailDraws;
      EXPECT_TRUE(d.material == smoke);
    }
  }
  EXPECT_EQ(particleDraws, 1);
  EXPECT_EQ(trailDraws, 2);  // one per material slot

  // Behind the camera: culled out.
  dust->transform().set_position(Vector3(0.0f, 0.0f, -20.0f));
  Step();
  // Despite its name, the culled list holds the renderers that passed culling, so the hidden one
  // must be absent.
  for (const Ref<Renderer>& r : RenderLog::renders()[0].culled) EXPECT_FALSE(r == Ref<Renderer>(psr));
}

// A disabled trail renderer records no positions and is not drawn; enabled again it records from there.
TEST_F(EffectRendererTest, DisabledTrailRecordsNothing) {
  MakeCamera();
  Ref<TrailRenderer> trail = Spawn<TrailRenderer>("Trail");
  trail->transform().set_position(Vector3(0.0f, 0.0f, 5.0f));
  trail->set_enabled(false);
  for (int i = 0; i < 3; ++i) {
    // The trail moves on every step, so standing still cannot be the reason that no point is
    // recorded.
    trail->transform().set_position(Vector3(static_cast<float>(i), 0.0f, 5.0f));
    Step();
  }
  EXPECT_EQ(trail->positionCount(), 0);
  EXPECT_TRUE(RenderLog::renders()[0].culled.empty());
  trail->set_enabled(true);
  Step();
  // One point and not four: the positions passed while disabled are not filled in later.
  EXPECT_EQ(trail->positionCount(), 1);
}

}  // namespace
}  // namespace engine
