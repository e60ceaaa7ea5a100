/*
 * Checks ray hits on a heightfield terrain and the rules for the data behind it. The setup links a
 * small sloped height set to a collider on a moved object, so world results combine the object's
 * position with heights scaled by the terrain size. Tests cast straight down through a helper and
 * compare point, normal and coordinates. Heights replaced later are expected in queries after the
 * collider is refreshed.
 */
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "engine/TerrainData.h"

namespace engine::test {
namespace {

class TerrainTest : public PhysicsFixture {
protected:
  // A 3 x 3 field rising along x from 0 to full height, 10 wide, 4 high and 20 deep, at (100, 2, 50).
  void SetUp() override {
    PhysicsFixture::SetUp();
    data = Object::New<TerrainData>();
    data->set_size(Vector3(10.0f, 4.0f, 20.0f));
    // Samples are given row by row along x, with the row advancing in z. All three rows are the
    // same, so the height depends on x alone.
    ASSERT_TRUE(data->SetHeights(3, {0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f, 0.0f, 0.5f, 1.0f}));
    go = Spawn("Terrain");
    go->set_layer(12);
    go->transform().set_position(Vector3(100.0f, 2.0f, 50.0f));
    collider = go->AddComponent<TerrainCollider>();
    collider->set_terrainData(data);
  }

  // Starts well above the highest terrain point, which is 2 + 4 = 6 in world space.
  bool Down(float x, float z, RaycastHit& hit) {
    return Physics::Raycast(Vector3(x, 50.0f, z), Vector3(0.0f, -1.0f, 0.0f), hit, 1000.0f);
  }

  Ref<TerrainData> data;
  Ref<GameObject> go;
  Ref<TerrainCollider> collider;
};

TEST_F(TerrainTest, RayHitsCarryTheHeightAndTheLightmapCoordinateOfThePoint) {
  struct Case {
    float x, z, y, u, v;
  };
  // World height is 2 + 4 * u, so x = 109 gives u = 0.9 and y = 5.6. The first two cases have
  // equal u and v; only the third, with v = 0.95, would reveal swapped axes.
  for (const Case& c : {Case{105.0f, 60.0f, 4.0f, 0.5f, 0.5f}, Case{102.5f, 55.0f, 3.0f, 0.25f, 0.25f},
                        Case{109.0f, 69.0f, 5.6f, 0.9f, 0.95f}}) {
    RaycastHit hit;
    ASSERT_TRUE(Down(c.x, c.z, hit)) << c.x << ", " << c.z;
    EXPECT_NEAR(hit.point.y, c.y, 1e-3f);
    EXPECT_NEAR(hit.lightmapCoord.x, c.u, 1e-4f);
    EXPECT_NEAR(hit.lightmapCoord.y, c.v, 1e-4f);
    EXPECT_EQ(hit.textureCoord, hit.lightmapCoord);
    EXPECT_EQ(hit.collider.get(), collider.get());
    EXPECT_GT(hit.normal.y, 0.9f) << "the slope faces up";
    EXPECT_LT(hit.normal.x, 0.0f) << "and away from the rise";
  }
  // This height is in the terrain's own space, 0.25 * 4 = 1, without the object's offset of 2.
  EXPECT_NEAR(data->GetInterpolatedHeight(0.25f, 0.25f), 1.0f, 1e-5f);
}

// The field covers x from 100 to 110 and z from 50 to 70, so each of the first two rays leaves it
// along one axis only.
TEST_F(TerrainTest, OutsideTheFieldAndFromBelowNothingIsHit) {
  RaycastHit hit;
  EXPECT_FALSE(Down(99.0f, 60.0f, hit));
  EXPECT_FALSE(Down(105.0f, 71.0f, hit));
  EXPECT_FALSE(Physics::Raycast(Vector3(105.0f, -10.0f, 60.0f), Vector3(0.0f, 1.0f, 0.0f), hit, 1000.0f))
      << "the underside is a back face";
}

TEST_F(TerrainTest, NewHeightsAreHitAfterARefreshAndBadHeightsAreRefused) {
  ASSERT_TRUE(data->SetHeights(2, {0.25f, 0.25f, 0.25f, 0.25f}));
  collider->Refresh();
  RaycastHit hit;
  ASSERT_TRUE(Down(105.0f, 60.0f, hit));
  // The sample 0.25 times the height of 4, plus the object's y of 2.
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
  EXPECT_FALSE(data->SetHeights(3, {0.0f, 1.0f})) << "nine samples are needed";
  // The sample count does match a resolution of 1, so it is the resolution itself that is refused.
  // The check below shows that refused calls leave the former data in place.
  EXPECT_FALSE(data->SetHeights(1, {0.0f}));
  EXPECT_EQ(data->heightmapResolution(), 2);
  const Bounds b = data->bounds();
  EXPECT_EQ(b.center, Vector3(5.0f, 1.0f, 10.0f));
  // The bounds follow the actual samples, not the full height of 4: a flat field has no vertical
  // extent and is centred at y = 1.
  EXPECT_EQ(b.size(), Vector3(10.0f, 0.0f, 20.0f));
}

}  // namespace
}  // namespace engine::test
