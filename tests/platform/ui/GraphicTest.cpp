/*
 * Checks what graphics pass to their canvas renderer, which canvas they report, and how tint and
 * text bounds change over time. Setters take effect on a graphic's properties at once, but its
 * mesh follows only at a canvas update, so the tests call UpdateCanvases, ForceMeshUpdate or run a
 * frame before they read geometry.
 */
#include "UiFixture.h"

namespace engine::test {
namespace {

class GraphicTest : public UiFixture {};

// The quad starts at the bottom left and runs clockwise. For a size of 100 by 50 around a centred
// pivot the corners lie at plus or minus 50 and 25, and the two triangles share the diagonal from
// vertex 0 to vertex 2.
TEST_F(GraphicTest, ImageQuadOrderFillClampAndModifier) {
  Ref<GameObject> canvas = MakeCanvas();
  auto img = MakeImage("Img", canvas, {0, 0}, {100, 50});
  img->set_color(Color(1, 0, 0, 1));
  ui::UpdateCanvases();
  const auto& v = img->canvasRenderer().vertices();
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].position, Vector3(-50, -25, 0));
  EXPECT_EQ(v[1].position, Vector3(-50, 25, 0));
  EXPECT_EQ(v[2].position, Vector3(50, 25, 0));
  EXPECT_EQ(v[3].position, Vector3(50, -25, 0));
  EXPECT_EQ(v[0].color, Color32(255, 0, 0, 255));
  EXPECT_EQ(img->canvasRenderer().indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));

  // The setter itself clamps, so no update is needed here: -1 reads back as 0, 0.25 stays, and 3
  // becomes 1.
  for (float f : {-1.0f, 0.25f, 3.0f}) {
    img->set_fillAmount(f);
    EXPECT_EQ(img->fillAmount(), Mathf::Clamp01(f));
  }
  img->set_type(ui::Image::Type::Filled);
  img->set_fillMethod(ui::Image::FillMethod::Horizontal);
  // A quarter of the width 100 is 25, so the right edge moves from 50 to -50 + 25 = -25. Vertex 2
  // is on that edge.
  img->set_fillAmount(0.25f);
  ui::UpdateCanvases();
  EXPECT_FLOAT_EQ(img->canvasRenderer().vertices()[2].position.x, -25.0f);
}

// The canvas a graphic belongs to is remembered: it must follow re-parenting, canvases added and
// removed above, and a canvas switched off.
TEST_F(GraphicTest, CanvasFollowsTheHierarchyAndTheCanvasesAbove) {
  Ref<GameObject> outer = MakeCanvas();
  Ref<GameObject> panel = Rect("Panel", outer);
  auto img = MakeImage("Img", panel, {0, 0}, {10, 10});
  const Ref<ui::Canvas> outerCanvas = outer->GetComponent<ui::Canvas>();
  EXPECT_TRUE(img->canvas() == outerCanvas);

  // The nearest enabled canvas above wins; switching it off hands the image to the next one up,
  // and back again when it is enabled.
  Ref<ui::Canvas> panelCanvas = panel->AddComponent<ui::Canvas>();
  EXPECT_TRUE(img->canvas() == panelCanvas);
  panelCanvas->set_enabled(false);
  EXPECT_TRUE(img->canvas() == outerCanvas);
  panelCanvas->set_enabled(true);
  EXPECT_TRUE(img->canvas() == panelCanvas);

  Ref<GameObject> other = Rect("Other");
  const Ref<ui::Canvas> otherCanvas = other->AddComponent<ui::Canvas>();
  img->transform().SetParent(Ref<Transform>(&other->transform()), false);
  EXPECT_TRUE(img->canvas() == otherCanvas);
  // An empty parent makes the image a root object, with no canvas above it at all.
  img->transform().SetParent(Ref<Transform>(), false);
  EXPECT_FALSE(img->canvas());
  img->transform().SetParent(Ref<Transform>(&panel->transform()), false);
  EXPECT_TRUE(img->canvas() == panelCanvas);

  // Destroyed immediately because the next check runs without a frame in between.
  Object::DestroyImmediate(panelCanvas);
  EXPECT_TRUE(img->canvas() == outerCanvas);
  outerCanvas->set_enabled(false);
  EXPECT_FALSE(img->canvas());
}

// Lifts one vertex to a depth the flat quad never has, so a 7 in the output proves that the
// modifier ran.
struct Flip : MonoBehaviour, ui::IMeshModifier {
  void ModifyMesh(ui::VertexHelper& vh) override {
    ui::UIVertex v;
    vh.PopulateUIVertex(v, 0);
    v.position.z = 7;
    vh.SetUIVertex(v, 0);
  }
};

TEST_F(GraphicTest, MeshModifierRunsAtCanvasUpdate) {
  Ref<GameObject> canvas = MakeCanvas();
  auto img = MakeImage("Img", canvas, {0, 0}, {10, 10});
  img->gameObject()->AddComponent<Flip>();
  Step();
  EXPECT_FLOAT_EQ(img->canvasRenderer().vertices()[0].position.z, 7.0f);
}

TEST_F(GraphicTest, TintFadesOnUnscaledTimeAndGroupAlphaMultiplies) {
  Ref<GameObject> canvas = MakeCanvas();
  auto img = MakeImage("Img", canvas, {0, 0}, {10, 10});
  auto button = img->gameObject()->AddComponent<ui::Button>();
  // With scaled time stopped, only unscaled time can move the fade along.
  SetTimeScale(0.0f);
  ui::ColorBlock cb = button->colors();
  cb.normalColor = Color(0, 0, 0, 1);
  button->set_colors(cb);
  // A new colour block shows at once, without a fade. The fade under test starts when the button
  // stops being interactable.
  EXPECT_EQ(img->canvasRenderer().GetColor(), Color(0, 0, 0, 1));
  cb.normalColor = Color::white();
  button->set_colors(cb);
  button->set_interactable(false);
  Step(3);
  const Color mid = img->canvasRenderer().GetColor();
  EXPECT_GT(mid.a, cb.disabledColor.a);
  StepSeconds(0.2);
  EXPECT_EQ(img->canvasRenderer().GetColor(), cb.disabledColor);
  auto group = canvas->AddComponent<ui::CanvasGroup>();
  group->set_alpha(0.5f);
  EXPECT_FLOAT_EQ(img->displayedColor().a, cb.disabledColor.a * 0.5f);
}

TEST_F(GraphicTest, LabelBoundsChangeOnlyAtUpdate) {
  Ref<GameObject> canvas = MakeCanvas();
  Ref<GameObject> go = Rect("Label", canvas);
  RT(go).set_sizeDelta({400, 200});
  auto label = go->AddComponent<TextMeshProUGUI>();
  label->set_fontSize(20);
  label->set_text("Hello");
  label->ForceMeshUpdate();
  const Bounds one = label->bounds();
  label->set_text("Hello\nWorld");
  // The bounds still describe the old text until the next update, when the second line pushes the
  // lower edge down.
  EXPECT_EQ(label->bounds().min().y, one.min().y);
  Step();
  EXPECT_EQ(label->lineCount(), 2);
  EXPECT_LT(label->bounds().min().y, one.min().y);
  const Bounds two = label->bounds();
  Step();
  EXPECT_EQ(label->bounds().min().y, two.min().y);
  label->set_alpha(0.25f);
  EXPECT_EQ(label->color(), Color(1, 1, 1, 0.25f));
  ASSERT_EQ(ui::EnabledLabels().size(), 1u);
  EXPECT_EQ(ui::EnabledLabels()[0].text, "Hello\nWorld");
}

}  // namespace
}  // namespace engine::test
