/*
 * Checks how anchors, pivot, anchored position and size delta combine into a rectangle and a local
 * position, and that writing one of these values keeps the others consistent. Further tests cover
 * canvas scaling to screen pixels and the scale factor itself. Results are read straight after the
 * setters, with no frame in between.
 */
#include "UiFixture.h"
#include "engine/Application.h"

namespace engine::test {
namespace {

class RectTransformTest : public UiFixture {};

// The expected rectangle is measured from the child's own pivot, the expected local position from
// the parent's.
struct LayoutCase {
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expectedRect;
  Vector2 expectedLocal;
};

TEST_F(RectTransformTest, LayoutUnderParent) {
  // The parent spans -200 to 200 and -100 to 100. Size is the anchor span times the parent's size
  // plus sizeDelta: in the fourth case 400 - 20 = 380 by 200 - 10 = 190. Position is the anchor
  // point plus anchoredPosition: in the fifth, y is -100 + 30 = -70.
  const LayoutCase cases[] = {
      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {0, 0}},
      {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-200 + 10, -100 + 20}},
      {{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 40}, {-40, -40, 40, 40}, {200 - 5, 100 - 5}},
      {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -10}, {-190, -95, 380, 190}, {0, 0}},
      {{0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 60}, {-200, 0, 400, 60}, {0, -100 + 30}},
  };
  Ref<GameObject> parent = Rect("Parent");
  RT(parent).set_sizeDelta({400, 200});
  for (const LayoutCase& c : cases) {
    Ref<GameObject> child = Rect("Child", parent);
    auto& rt = RT(child);
    rt.set_anchorMin(c.anchorMin);
    rt.set_anchorMax(c.anchorMax);
    rt.set_pivot(c.pivot);
    rt.set_anchoredPosition(c.anchoredPosition);
    rt.set_sizeDelta(c.sizeDelta);
    EXPECT_EQ(rt.rect(), c.expectedRect);
    EXPECT_FLOAT_EQ(rt.localPosition().x, c.expectedLocal.x);
    EXPECT_FLOAT_EQ(rt.localPosition().y, c.expectedLocal.y);
  }
}

TEST_F(RectTransformTest, ParentResizeAndDirectWritesStayConsistent) {
  Ref<GameObject> parent = Rect("Parent");
  RT(parent).set_sizeDelta({400, 200});
  Ref<GameObject> child = Rect("Child", parent);
  RT(child).set_anchorMin({1, 1});
  RT(child).set_anchorMax({1, 1});
  // The right edge moves from 200 to 300, and the child anchored there follows without being
  // touched.
  RT(parent).set_sizeDelta({600, 200});
  EXPECT_FLOAT_EQ(RT(child).localPosition().x, 300.0f);
  // Writing the local position changes the anchored one to match: 250 - 300 = -50.
  RT(child).set_localPosition({250, 100, 0});
  EXPECT_FLOAT_EQ(RT(child).anchoredPosition().x, -50.0f);
  RT(child).SetSizeWithCurrentAnchors(ui::RectTransform::Axis::Horizontal, 80);
  EXPECT_FLOAT_EQ(RT(child).rect().width, 80.0f);
  // The new width of 80 spreads evenly around the centred pivot, so the left edge lies 40 below
  // the anchored -50.
  EXPECT_FLOAT_EQ(RT(child).offsetMin().x, -50.0f - 40.0f);
}

TEST_F(RectTransformTest, OverlayCanvasWorldPositionsAreScreenPixels) {
  Ref<GameObject> canvas = MakeCanvas();
  // Two pixels per canvas unit: the offset (10, 20) lands at (20, 40), a default width of 100
  // covers 200 pixels, and the canvas is half as many units wide as the screen has pixels.
  canvas->GetComponent<ui::Canvas>()->set_scaleFactor(2.0f);
  Ref<GameObject> child = Rect("BottomLeft", canvas);
  RT(child).set_anchorMin({0, 0});
  RT(child).set_anchorMax({0, 0});
  RT(child).set_pivot({0, 0});
  RT(child).set_anchoredPosition({10, 20});
  std::array<Vector3, 4> corners;
  RT(child).GetWorldCorners(corners);
  EXPECT_FLOAT_EQ(corners[0].x, 20.0f);
  EXPECT_FLOAT_EQ(corners[0].y, 40.0f);
  EXPECT_FLOAT_EQ(corners[2].x, 20.0f + 200.0f);
  EXPECT_FLOAT_EQ(RT(canvas).position().x, static_cast<float>(Screen::width()) / 2.0f);
  EXPECT_FLOAT_EQ(RT(canvas).rect().width, static_cast<float>(Screen::width()) / 2.0f);
}

TEST_F(RectTransformTest, CanvasScalerMatchesWidthOrHeight) {
  ui::CanvasScaler s;
  s.uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  s.referenceResolution = {800, 600};
  s.matchWidthOrHeight = 0.0f;
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(1600, 600), 2.0f);
  s.matchWidthOrHeight = 1.0f;
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(1600, 600), 1.0f);
  // The width ratio is 1600 / 800 = 2 and the height ratio 600 / 600 = 1. Halfway between gives
  // their geometric mean, about 1.414, not the average 1.5.
  s.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(s.ComputeScaleFactor(1600, 600), std::sqrt(2.0f), 1e-5f);
}

}  // namespace
}  // namespace engine::test
