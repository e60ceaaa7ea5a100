/*
 * Checks the camera against values worked out by hand: projection and view matrices, conversion
 * between world and screen, frustum planes, and the choice of the main camera. The later tests run
 * whole frames with Step and then read RenderLog, which holds one entry per camera render with its
 * culled renderers. Most expected numbers follow from the fixture's camera: a 90 degree field of
 * view, a 200 x 100 target, near plane 1 and far plane 11.
 */
#include "engine/Camera.h"

#include <gtest/gtest.h>

#include "RenderFixture.h"

namespace engine::test {
namespace {

void ExpectMatrixNear(const Matrix4x4& actual, const Matrix4x4& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual(r, c), expected(r, c), 1e-5f) << "element " << r << "," << c;
}

class CameraTest : public RenderFixture {};

TEST_F(CameraTest, DefaultsMatchTheEngine) {
  Ref<Camera> cam = Spawn<Camera>("Cam");
  EXPECT_EQ(cam->fieldOfView(), 60.0f);
  EXPECT_EQ(cam->nearClipPlane(), 0.3f);
  EXPECT_EQ(cam->farClipPlane(), 1000.0f);
  EXPECT_EQ(cam->orthographicSize(), 5.0f);
  EXPECT_FALSE(cam->orthographic());
  EXPECT_EQ(cam->clearFlags(), CameraClearFlags::Skybox);
  // As a bit mask, -1 has every bit set, so a new camera draws all layers.
  EXPECT_EQ(cam->cullingMask(), -1);
  EXPECT_EQ(cam->backgroundColor(), Color(0.192f, 0.302f, 0.475f, 0.0f));
}

TEST_F(CameraTest, ProjectionMatricesMatchHandValues) {
  Ref<Camera> cam = MakeCamera();
  // With a 90 degree field of view m11 is 1 / tan(45) = 1, and an aspect of 2 halves it to 0.5 for
  // m00. Near 1 and far 11 give m22 = -(11 + 1) / (11 - 1) = -1.2 and m23 = -2 * 11 * 1 / 10 =
  // -2.2.
  Matrix4x4 perspective;
  perspective.m00 = 0.5f;
  perspective.m11 = 1.0f;
  perspective.m22 = -1.2f;
  perspective.m23 = -2.2f;
  perspective.m32 = -1.0f;
  ExpectMatrixNear(cam->projectionMatrix(), perspective);

  cam->set_orthographic(true);
  // Here the size is half the view height: m11 = 1 / 5 = 0.2 and m00 = 1 / (5 * 2) = 0.1. Depth is
  // linear, so m22 = -2 / 10 and m23 = -12 / 10.
  Matrix4x4 ortho;
  ortho.m00 = 0.1f;
  ortho.m11 = 0.2f;
  ortho.m22 = -0.2f;
  ortho.m23 = -1.2f;
  ortho.m33 = 1.0f;
  ExpectMatrixNear(cam->projectionMatrix(), ortho);

  // A matrix set by hand wins over the camera's own settings until it is reset. The size of 50 is
  // stored meanwhile, and shows after the reset as m00 = 1 / (50 * 2) = 0.01.
  const Matrix4x4 fixed = Matrix4x4::Scale(Vector3(2.0f, 2.0f, 2.0f));
  cam->set_projectionMatrix(fixed);
  cam->set_orthographicSize(50.0f);
  ExpectMatrixNear(cam->projectionMatrix(), fixed);
  cam->ResetProjectionMatrix();
  EXPECT_NEAR(cam->projectionMatrix().m00, 0.01f, 1e-6f);
}

TEST_F(CameraTest, WorldToCameraFlipsZ) {
  Ref<Camera> cam = MakeCamera();
  cam->transform().set_position(Vector3(1.0f, 2.0f, 3.0f));
  // The point lies 5 in front of the camera. World space looks along +z but camera space along -z,
  // hence -5.
  const Vector3 p = cam->worldToCameraMatrix().MultiplyPoint(Vector3(1.0f, 2.0f, 8.0f));
  EXPECT_EQ(p, Vector3(0.0f, 0.0f, -5.0f));
  const Vector3 back = cam->cameraToWorldMatrix().MultiplyPoint(p);
  EXPECT_EQ(back, Vector3(1.0f, 2.0f, 8.0f));
}

TEST_F(CameraTest, WorldPointToScreenAndBack) {
  Ref<Camera> cam = MakeCamera();
  cam->transform().set_position(Vector3(0.0f, 0.0f, -1.0f));
  // The turn by 30 degrees brings rotation into the round trip. Screen z has to carry the distance
  // from the camera, since x and y alone could not lead back to one world point.
  cam->transform().set_rotation(Quaternion::Euler(0.0f, 30.0f, 0.0f));
  struct Case {
    Vector3 world;
  } cases[] = {{{0.0f, 0.0f, 5.0f}}, {{1.5f, -0.5f, 4.0f}}, {{-2.0f, 1.0f, 7.0f}}};
  for (const Case& c : cases) {
    const Vector3 screen = cam->WorldToScreenPoint(c.world);
    const Vector3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, c.world.x, 1e-3f);
    EXPECT_NEAR(back.y, c.world.y, 1e-3f);
    EXPECT_NEAR(back.z, c.world.z, 1e-3f);
  }
  cam->transform().set_position(Vector3::zero());
  cam->transform().set_rotation(Quaternion::identity());
  const Vector3 centre = cam->WorldToScreenPoint(Vector3(0.0f, 0.0f, 5.0f));
  EXPECT_NEAR(centre.x, 100.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 50.0f, 1e-3f);
  EXPECT_NEAR(centre.z, 5.0f, 1e-5f);
  // At distance 5 the view reaches 10 to each side and 5 up and down. So x = 5 is halfway from the
  // centre to the right edge, 100 + 50 = 150, and (-10, -5) is the lower left corner.
  const Vector3 right = cam->WorldToScreenPoint(Vector3(5.0f, 0.0f, 5.0f));
  EXPECT_NEAR(right.x, 150.0f, 1e-3f);
  const Vector3 lowLeft = cam->WorldToViewportPoint(Vector3(-10.0f, -5.0f, 5.0f));
  EXPECT_NEAR(lowLeft.x, 0.0f, 1e-5f);
  EXPECT_NEAR(lowLeft.y, 0.0f, 1e-5f);
  // The ray starts on the near plane, one unit ahead of the camera, and not at the camera itself.
  const Ray ray = cam->ViewportPointToRay(Vector3(0.5f, 0.5f, 0.0f));
  EXPECT_EQ(ray.origin, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(ray.direction, Vector3::forward());
}

TEST_F(CameraTest, FrustumPlanesOfAKnownCamera) {
  Ref<Camera> cam = MakeCamera();
  const auto planes = GeometryUtility::CalculateFrustumPlanes(*cam);
  // The side planes have slope 2, so their inward normals are (0.5, 0, 1) before scaling, with
  // length sqrt(0.25 + 1).
  const float s = 1.0f / std::sqrt(1.25f);
  struct Expected {
    Vector3 normal;
    // The order is left, right, bottom, top, near, far. Normals point into the frustum and a point
    // is inside when dot(normal, p) + distance is positive: the near plane gives z - 1, the far
    // plane 11 - z.
    float distance;
  } expected[] = {{{0.5f * s, 0.0f, s}, 0.0f},
                  {{-0.5f * s, 0.0f, s}, 0.0f},
                  {{0.0f, 0.70710678f, 0.70710678f}, 0.0f},
                  {{0.0f, -0.70710678f, 0.70710678f}, 0.0f},
                  {{0.0f, 0.0f, 1.0f}, -1.0f},
                  {{0.0f, 0.0f, -1.0f}, 11.0f}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(planes[i].normal.x, expected[i].normal.x, 1e-5f) << "plane " << i;
    EXPECT_NEAR(planes[i].normal.y, expected[i].normal.y, 1e-5f) << "plane " << i;
    EXPECT_NEAR(planes[i].normal.z, expected[i].normal.z, 1e-5f) << "plane " << i;
    EXPECT_NEAR(planes[i].distance, expected[i].distance, 1e-4f) << "plane " << i;
  }
  // Six planes need six slots, so a span of five must be refused.
  std::array<Plane, 5> tooFew;
  EXPECT_THROW(GeometryUtility::CalculateFrustumPlanes(*cam, std::span<Plane>(tooFew)), ArgumentError);
}

TEST_F(CameraTest, MainIsTheFirstEnabledTaggedCamera) {
  Ref<Camera> untagged = Spawn<Camera>("Untagged");
  Ref<Camera> first = Spawn<Camera>("First");
  Ref<Camera> second = Spawn<Camera>("Second");
  first->gameObject()->set_tag("MainCamera");
  second->gameObject()->set_tag("MainCamera");
  EXPECT_TRUE(Camera::main() == first);
  // A disabled component and an inactive object both drop a camera from the search. Once neither
  // tagged camera is left the result is empty; the untagged one is no fallback.
  first->set_enabled(false);
  EXPECT_TRUE(Camera::main() == second);
  second->gameObject()->SetActive(false);
  EXPECT_FALSE(Camera::main());
  (void)untagged;
}

TEST_F(CameraTest, CopyFromCopiesSettingsPoseAndLayer) {
  Ref<Camera> source = MakeCamera("Source", 40.0f);
  source->transform().set_position(Vector3(3.0f, 4.0f, 5.0f));
  source->gameObject()->set_layer(5);
  // A projection set by hand has to travel with the copy. Identity could not come out of a 40
  // degree field of view, so the last check tells the two apart.
  source->set_projectionMatrix(Matrix4x4::identity());
  Ref<Camera> copy = Spawn<Camera>("Copy");
  copy->CopyFrom(*source);
  EXPECT_EQ(copy->fieldOfView(), 40.0f);
  EXPECT_TRUE(copy->targetTexture() == source->targetTexture());
  EXPECT_EQ(copy->transform().position(), Vector3(3.0f, 4.0f, 5.0f));
  EXPECT_EQ(copy->gameObject()->layer(), 5);
  EXPECT_EQ(copy->projectionMatrix(), Matrix4x4::identity());
}

class OrderProbe : public MonoBehaviour {
public:
  // Shared by all probes because AddComponent passes no arguments. It must point to a live vector
  // while frames run, and the test sets it back to null before its local vector goes away.
  static inline std::vector<std::string>* events = nullptr;
  void OnPreCull() override { events->push_back(gameObject()->name() + ".PreCull"); }
  void OnPostRender() override { events->push_back(gameObject()->name() + ".PostRender"); }
};

TEST_F(CameraTest, CamerasRenderInDepthOrderAndClearTheirTarget) {
  std::vector<std::string> events;
  OrderProbe::events = &events;
  // The camera with the higher depth is made first, so creation order alone would give the wrong
  // sequence.
  Ref<Camera> late = MakeCamera("Late");
  late->set_depth(5.0f);
  Ref<Camera> early = MakeCamera("Early");
  early->set_depth(-1.0f);
  early->set_clearFlags(CameraClearFlags::SolidColor);
  early->set_backgroundColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
  late->gameObject()->AddComponent<OrderProbe>();
  early->gameObject()->AddComponent<OrderProbe>();
  RenderLog::Clear();
  Step();
  ASSERT_EQ(RenderLog::renders().size(), 2u);
  EXPECT_TRUE(RenderLog::renders()[0].camera == early);
  EXPECT_TRUE(RenderLog::renders()[1].camera == late);
  EXPECT_EQ(events, (std::vector<std::string>{"Early.PreCull", "Early.PostRender", "Late.PreCull", "Late.PostRender"}));
  EXPECT_EQ(early->targetTexture()->GetPixel(10, 10), Color(1.0f, 0.0f, 0.0f, 1.0f));
  OrderProbe::events = nullptr;
}

TEST_F(CameraTest, RenderersOutsideTheFrustumOrMaskAreCulledAndGetVisibilityMessages) {
  Ref<Camera> cam = MakeCamera();
  // One cube is in view, one is behind the camera, and one is in view but on layer 3, whose bit
  // the mask clears. Each reason for culling is thus tested apart from the other.
  Ref<MeshRenderer> inside = MakeCube("Inside", Vector3(0.0f, 0.0f, 5.0f));
  Ref<MeshRenderer> behind = MakeCube("Behind", Vector3(0.0f, 0.0f, -5.0f));
  Ref<MeshRenderer> masked = MakeCube("Masked", Vector3(0.0f, 0.0f, 6.0f));
  masked->gameObject()->set_layer(3);
  cam->set_cullingMask(~(1 << 3));
  RenderLog::Clear();
  Step();
  ASSERT_EQ(RenderLog::renders().size(), 1u);
  const auto& culled = RenderLog::renders()[0].culled;
  ASSERT_EQ(culled.size(), 1u);
  EXPECT_TRUE(culled[0] == inside);
  EXPECT_TRUE(inside->isVisible());
  EXPECT_FALSE(behind->isVisible());
  // Visibility is worked out while rendering, so the move needs another frame before isVisible can
  // change.
  inside->transform().set_position(Vector3(0.0f, 0.0f, -20.0f));
  Step();
  EXPECT_FALSE(inside->isVisible());
}

}  // namespace
}  // namespace engine::test
