// Profile shapes, polygon bands, mesh tools and the Bezier curve.
#include <gtest/gtest.h>

#include "RenderingFixture.h"
#include "engine/Collider.h"
#include "world/render/MeshTools.h"
#include "world/render/ProfileShapes.h"

using namespace engine;

namespace {

class GeometryComponentsTest : public RenderingFixture {
protected:
  // Makes six stacked quads rather than a real cube: 24 vertices and 36 indices, enough for the
  // combiner's counts and offsets. The position is set after parenting, so it is a world position.
  Ref<MeshFilter> Cube(std::string name, Vector3 position, Ref<Transform> parent) {
    Ref<GameObject> go = Spawn(std::move(name), parent);
    go->transform().set_position(position);
    Ref<Mesh> m = Object::New<Mesh>();
    std::vector<Vector3> v;
    std::vector<Vector2> uv;
    std::vector<int> t;
    for (int i = 0; i < 24; ++i) {
      // Integer division picks the corner and the layer: i = 5 gives (1, 0, 0.1).
      v.emplace_back(static_cast<float>(i % 2), static_cast<float>((i / 2) % 2), static_cast<float>(i / 4) * 0.1f);
      uv.emplace_back(0.0f, 0.0f);
    }
    for (int f = 0; f < 6; ++f) t.insert(t.end(), {f * 4, f * 4 + 1, f * 4 + 2, f * 4, f * 4 + 2, f * 4 + 3});
    m->set_vertices(v);
    m->set_uv(uv);
    m->set_triangles(t);
    Ref<MeshFilter> f = go->AddComponent<MeshFilter>();
    f->set_sharedMesh(m);
    return f;
  }
};

TEST_F(GeometryComponentsTest, ProfilesAreCopiesAndUnknownTypesFallBack) {
  std::vector<Vector2> p = ProfileShapes::GetProfile(2);
  ASSERT_EQ(p.size(), 10u);
  // Writing to the returned vector must not reach the stored profile, which the next call shows.
  p[0] = Vector2(99, 99);
  EXPECT_EQ(ProfileShapes::GetProfile(2)[0], Vector2(-3, 2.8f));
  EXPECT_EQ(ProfileShapes::GetProfile(9).size(), 2u);
  EXPECT_TRUE(log().Contains(LogLevel::Log, "ProfileShape: unknown type 9"));
  const std::pair<int, float> seventh[] = {{2, 1.1f}, {3, 0.75f}, {4, 0.1f}, {5, 0.2f}, {6, 0.2f}, {8, 0.2f}, {0, 0.0f}, {7, 0.0f}};
  for (auto [type, x] : seventh) EXPECT_FLOAT_EQ(ProfileShapes::SeventhPointX(type), x) << "type " << type;
}

TEST_F(GeometryComponentsTest, APolygonBandRunsAlongItsOutline) {
  Ref<GameObject> go = Spawn("Band");
  go->AddComponent<MeshFilter>();
  Ref<PolygonMesh> band = go->AddComponent<PolygonMesh>();
  // Without points the filter still gets a mesh, one with no vertices, so sharedMesh() can be
  // read.
  band->BuildMesh();
  EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 0);
  band->AddPoint({1, 0, 0});
  band->BuildMesh();
  EXPECT_EQ(go->GetComponent<MeshFilter>()->sharedMesh()->vertexCount(), 0) << "one point builds the empty mesh";
  band->AddPoint({3, 0, 0});
  band->BuildMesh();
  Ref<Mesh> m = go->GetComponent<MeshFilter>()->sharedMesh();
  // Each outline point gives two vertices, itself and a copy offset sideways by the width of 1,
  // and each segment gives two triangles. The first texture coordinate is the distance along the
  // outline, here 2 at the second point.
  EXPECT_EQ(m->vertices(), (std::vector<Vector3>{{1, 0, 0}, {1, 0, 1}, {3, 0, 0}, {3, 0, 1}}));
  EXPECT_EQ(m->triangles(), (std::vector<int>{0, 1, 3, 0, 3, 2}));
  EXPECT_EQ(m->uv(), (std::vector<Vector2>{{0, 0}, {0, 1}, {2, 0}, {2, 1}}));

  band->ClearPoints();
  for (Vector3 p : {Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(4, 0, 4), Vector3(0, 0, 4)}) band->AddPoint(p);
  // Placed away from the outline, so that the move by ClosePolygon shows: x and z become the mean
  // of the corners, (0 + 4 + 4 + 0) / 4 = 2, and the height of 2 stays.
  go->transform().set_position({10, 2, 10});
  band->ClosePolygon();
  EXPECT_EQ(go->transform().position(), Vector3(2, 2, 2));
  m = go->GetComponent<MeshFilter>()->sharedMesh();
  // Closing repeats the first corner, so five outline points give ten vertices and four segments.
  EXPECT_EQ(m->vertexCount(), 10);
  EXPECT_EQ(m->triangles().size(), 4u * 6u);
  // The vertices are local to the moved object: corner (0, 0, 0) minus the position (2, 2, 2).
  EXPECT_EQ(m->vertices()[0], Vector3(-2, -2, -2));
  // The corner's offset point lies Width along the chord from the previous to the next corner, turned.
  const Vector3 side = m->vertices()[1] - m->vertices()[0];
  // For the first corner the chord runs from (0, 0, 4) to (4, 0, 0). At length 1 and turned by a
  // quarter, its x is the square root of 0.5.
  EXPECT_NEAR(side.magnitude(), 1.0f, 1e-5f);
  EXPECT_NEAR(side.x, std::sqrt(0.5f), 1e-5f);
}

TEST_F(GeometryComponentsTest, TheCombinerMergesActiveFiltersInWorldSpace) {
  Ref<GameObject> root = Spawn("Root");
  root->AddComponent<MeshCombiner>();
  Cube("A", {0, 0, 0}, Ref<Transform>(&root->transform()));
  Cube("B", {2, 0, 0}, Ref<Transform>(&root->transform()));
  Cube("Off", {5, 0, 0}, Ref<Transform>(&root->transform()))->gameObject()->SetActive(false);
  Ref<MeshFilter> noUv = Cube("NoUv", {7, 0, 0}, Ref<Transform>(&root->transform()));
  // This filter is active but has no texture coordinates, and the combiner leaves it out: the 48
  // vertices counted below are those of A and B alone.
  noUv->sharedMesh()->set_uv({});
  Ref<GameObject> combined = root->GetComponent<MeshCombiner>()->Combine();
  ASSERT_TRUE(combined);
  EXPECT_EQ(combined->name(), "CombinedMesh");
  Ref<Mesh> m = combined->GetComponent<MeshFilter>()->sharedMesh();
  ASSERT_EQ(m->vertexCount(), 48);
  const auto v = m->vertices();
  const auto t = m->triangles();
  // The vertices of B follow the 24 of A and are moved by its position. Its triangles start at
  // index 36, with 24 added to each vertex number.
  EXPECT_EQ(v[24], v[0] + Vector3(2, 0, 0));
  EXPECT_EQ(t[36], t[0] + 24);
  // The second coordinate set keeps the vertex's x and y from before the move to world space. A
  // stands at the origin, so its vertex 1 has the same values as the local vertex of B.
  EXPECT_EQ(m->uv2()[25], Vector2(v[1].x, v[1].y));
  EXPECT_TRUE(combined->GetComponent<MeshRenderer>());
}

TEST_F(GeometryComponentsTest, TheRebuilderBakesHeightsAboveTheTerrain) {
  // Terrain: a box whose top lies at y = -4 under x < 5, nothing under x > 5.
  Ref<GameObject> ground = Spawn("Ground");
  ground->set_layer(12);
  ground->transform().set_position({0, -4.5f, 0});
  ground->AddComponent<BoxCollider>()->set_size({10, 1, 10});
  Ref<GameObject> go = Spawn("Piece");
  Ref<Mesh> m = Object::New<Mesh>();
  // In turn a vertex 1 above the terrain, one exactly on it and one at x = 20, where there is no
  // ground below.
  m->set_vertices({{0, -3, 0}, {1, -4, 0}, {20, 0, 0}});
  m->set_triangles({0, 1, 2});
  go->AddComponent<MeshFilter>()->set_sharedMesh(m);
  Ref<BoxCollider> own = go->AddComponent<BoxCollider>();
  go->AddComponent<MeshRebuilder>()->BakeDepthColors();
  const auto c = go->GetComponent<MeshFilter>()->sharedMesh()->colors();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_NEAR(c[0].r, 0.25f, 1e-4f);  // 1 above the terrain, range 0 - (-4)
  EXPECT_NEAR(c[0].a, 0.25f, 1e-4f);
  EXPECT_NEAR(c[1].r, 0.0f, 1e-4f);
  EXPECT_EQ(c[2], Color(0, 0, 0, 1)) << "a miss is black";
  // The piece's own collider ends up disabled, so it no longer stands between a vertex and the
  // terrain.
  EXPECT_FALSE(own->enabled());
  // The colours go into a new mesh; the one assigned at first may be shared with other objects.
  EXPECT_FALSE(m == go->GetComponent<MeshFilter>()->sharedMesh());
}

TEST_F(GeometryComponentsTest, ARebuilderWithoutRangeGivesZeroToEveryHit) {
  Ref<GameObject> ground = Spawn("Ground");
  ground->set_layer(12);
  ground->transform().set_position({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->set_size({10, 1, 10});
  Ref<GameObject> go = Spawn("Flat");
  Ref<Mesh> m = Object::New<Mesh>();
  // The ground's top is at y = 0, so these vertices lie 1, 2 and 1 above it. Each is a hit, and
  // its alpha of 0 tells it apart from a miss, which has alpha 1.
  m->set_vertices({{0, 1, 0}, {1, 2, 0}, {0, 1, 1}});
  m->set_triangles({0, 1, 2});
  go->AddComponent<MeshFilter>()->set_sharedMesh(m);
  go->AddComponent<MeshRebuilder>()->BakeDepthColors();
  for (const Color& c : go->GetComponent<MeshFilter>()->sharedMesh()->colors()) EXPECT_EQ(c, Color(0, 0, 0, 0));
}

TEST_F(GeometryComponentsTest, BezierPointsAndDerivatives) {
  const Vector3 p0(0, 0, 0), p1(1, 2, 0), p2(3, 2, 0), p3(4, 0, 1);
  EXPECT_EQ(BezierCurve::PointAt(p0, p1, p2, p3, 0.0f), p0);
  EXPECT_EQ(BezierCurve::PointAt(p0, p1, p2, p3, 1.0f), p3);
  // A parameter beyond 1 is clamped to the end point.
  EXPECT_EQ(BezierCurve::PointAt(p0, p1, p2, p3, 1.5f), p3);
  // At the start the slope depends on the first two points alone: 3 x (1, 2, 0) = (3, 6, 0).
  EXPECT_EQ(BezierCurve::DerivativeAt(p0, p1, p2, p3, 0.0f), (p1 - p0) * 3.0f);
  // At one half the weights are 1/8, 3/8, 3/8 and 1/8, so x = (3 + 9 + 4) / 8 = 2, y = (6 + 6) / 8
  // = 1.5 and z = 1 / 8.
  const Vector3 mid = BezierCurve::PointAt(p0, p1, p2, p3, 0.5f);
  EXPECT_NEAR(mid.x, 2.0f, 1e-5f);
  EXPECT_NEAR(mid.y, 1.5f, 1e-5f);
  EXPECT_NEAR(mid.z, 0.125f, 1e-5f);
}

}  // namespace
