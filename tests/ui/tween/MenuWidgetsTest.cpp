/*
 * Runs the menu widgets in a live UI scene and checks them by their visible results: positions,
 * alpha, colours, label texts and stored preferences. Each test builds its objects, fills in the
 * component fields, and only then steps frames, because the widgets read those fields once they
 * start running. The carousel tests share a fixture that lays out the entries, while the settings
 * tests share a colour theme installed before the scene starts. Expected numbers are worked out
 * from the sizes and distances set up in the same test.
 */
#include <cmath>

#include "core/PrefsBool.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/PlayerPrefs.h"
#include "engine/TMP_Text.h"
#include "engine/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "ui/ColorThemes.h"
#include "ui/UiGameFixture.h"
#include "ui/tween/LayoutHelpers.h"
#include "ui/tween/MenuCameraRig.h"
#include "ui/tween/QuadGraphic.h"
#include "ui/tween/ScrollSnap.h"
#include "ui/tween/SettingsSwitches.h"

namespace {

class ScrollSnapTest : public UiGameFixture {
protected:
  // Five entries 800 apart on a content strip, the centre at the carousel's middle.
  void MakeCarousel(int entries = 5) {
    auto view = Rect("Carousel");
    view->AddComponent<engine::ui::ScrollRect>();
    snap = view->AddComponent<ScrollSnap>();
    auto content = Rect("Content", view);
    // Only Content is handed over. The ScrollRect is never assigned here although Release uses it,
    // so the snap has to pick it up from its own object.
    snap->Content = content->GetComponent<engine::ui::RectTransform>();
    for (int i = 0; i < entries; ++i) {
      auto item = Rect("Item" + std::to_string(i), content);
      RT(item).set_anchoredPosition({800.0f * static_cast<float>(i), 0.0f});
      snap->Items.push_back(item->GetComponent<engine::ui::RectTransform>());
    }
    snap->Center = engine::Ref<engine::Transform>(&Rect("Center", view)->transform());
    snap->ParallaxLayer = Rect("Parallax", view)->GetComponent<engine::ui::RectTransform>();
    auto bar = Rect("Bar", view);
    bar->AddComponent<engine::ui::Image>();
    snap->Scrollbar = bar->AddComponent<engine::ui::Scrollbar>();
    snap->Scrollbar->set_size(0.3f);
    // The first frame comes after the entries and references are in place, so that the spacing of
    // 800 can be measured from them.
    Step(1);
  }
  float ContentX() const { return snap->Content->anchoredPosition().x; }
  // Imitates a finger letting go with the content at contentX. The velocity is set before EndDrag
  // so that it is there when the entry is chosen, and no frame runs in between, so callers see the
  // choice itself and not the easing that follows.
  void Release(float contentX, float velocityX) {
    snap->Content->set_anchoredPosition({contentX, 0.0f});
    snap->BeginDrag();
    snap->ScrollRect->set_velocity({velocityX, 0.0f});
    snap->EndDrag();
  }
  engine::Ref<ScrollSnap> snap;
};

TEST_F(ScrollSnapTest, JumpPlacesTheContentOnTheEntry) {
  MakeCarousel();
  EXPECT_EQ(snap->Spacing, 800);
  // JumpTo counts from one: entry 3 has index 2, and its place is -2 x 800 = -1600.
  snap->JumpTo(3);
  EXPECT_FLOAT_EQ(ContentX(), -1600.0f);
  EXPECT_EQ(snap->CurrentIndex, 2);
  snap->ResetScroll();
  EXPECT_FLOAT_EQ(ContentX(), 0.0f);
  // ResetScroll moves only the content; the current index stays where the jump left it.
  EXPECT_EQ(snap->CurrentIndex, 2);
}

// The current entry counts six times while moving away, the ends a sixth while pulled past them.
TEST_F(ScrollSnapTest, ReleaseChoosesTheEntryToRestOn) {
  MakeCarousel();
  struct Case {
    int current;
    float contentX, velocity;
    int chosen;
  };
  const Case cases[] = {
      {0, -350.0f, -500.0f, 1},  // 350 x 6 against 450: on to the next
      {0, -100.0f, 0.0f, 0},     // less than a seventh of the spacing: back
      {0, -120.0f, 0.0f, 1},     // more than a seventh: on
      {0, 300.0f, 200.0f, 0},    // the first pulled right past the start comes back
      {4, -3600.0f, 0.0f, 4},    // the last pulled left past its end
  };
  // The weighted distances decide: at -100 the current entry scores 100 x 6 = 600 against 700 and
  // keeps its place, at -120 it scores 720 against 680 and loses it. Pulled to -3600, the last
  // entry is 400 off but counts as about 67, far below the 1200 of its neighbour.
  for (const Case& c : cases) {
    snap->CurrentIndex = c.current;
    Release(c.contentX, c.velocity);
    EXPECT_EQ(snap->CurrentIndex, c.chosen) << c.contentX << " " << c.velocity;
    EXPECT_FALSE(snap->Dragging);
  }
}

TEST_F(ScrollSnapTest, EasesToTheEntryOnceSlowAndDrivesTheIndicator) {
  MakeCarousel();
  snap->CurrentIndex = 1;
  snap->ScrollRect->set_velocity({5000.0f, 0.0f});
  Step(1);
  EXPECT_FLOAT_EQ(ContentX(), 0.0f);  // still gliding: no snap
  snap->ScrollRect->set_velocity({0.0f, 0.0f});
  StepSeconds(1.0);
  EXPECT_NEAR(ContentX(), -800.0f, 1.0f);
  // Content and index are set to agree, so the easing has nothing to move and the scrollbar
  // reading is exact. The two ends of the range map to 0.025 and 0.975 rather than 0 and 1.
  snap->Content->set_anchoredPosition({0.0f, 0.0f});
  snap->CurrentIndex = 0;
  Step(1);
  EXPECT_NEAR(snap->Scrollbar->value(), 0.025f, 1e-5f);
  snap->CurrentIndex = 4;
  snap->Content->set_anchoredPosition({-3200.0f, 0.0f});
  Step(1);
  EXPECT_NEAR(snap->Scrollbar->value(), 0.975f, 1e-4f);
  // Pulled right past the start by a quarter of the range: the handle shrinks by 0.2125.
  snap->Dragging = true;
  // The range is 4 x 800 = 3200, so 800 is the quarter, and the handle is left with a size of
  // 0.0875.
  snap->Content->set_anchoredPosition({800.0f, 0.0f});
  Step(1);
  EXPECT_NEAR(snap->Scrollbar->size(), 0.3f - 0.2125f, 1e-5f);
}

TEST_F(ScrollSnapTest, TheParallaxLayerMovesTwoThirdsAndWraps) {
  MakeCarousel();
  // While dragging, the snap leaves the content where the test puts it; otherwise the easing
  // toward the current entry could shift it before the layer is read.
  snap->Dragging = true;
  snap->Content->set_anchoredPosition({-300.0f, 0.0f});
  Step(1);
  EXPECT_NEAR(snap->ParallaxLayer->anchoredPosition().x, -200.0f, 1e-3f);
  snap->Content->set_anchoredPosition({-600.0f, 0.0f});
  Step(1);
  // Two thirds of -600 is -400, which wraps at 256 to -144. std::fmod keeps the sign of its first
  // argument, so the layer stays on the negative side.
  EXPECT_NEAR(snap->ParallaxLayer->anchoredPosition().x, std::fmod(-400.0f, 256.0f), 1e-3f);
}

TEST_F(ScrollSnapTest, CarouselEntriesFadeByDistanceAndStopTakingClicks) {
  auto root = Rect("Root");
  struct Case {
    float x, alpha;
    bool clickable;
  };
  const Case cases[] = {{0.0f, 1.1f, true}, {540.0f, 0.2f, true}, {600.0f, 0.1f, false}};
  for (const Case& c : cases) {
    auto item = Rect("Entry", root);
    RT(item).set_anchoredPosition({c.x, 0.0f});
    item->AddComponent<engine::ui::Image>();
    auto button = item->AddComponent<engine::ui::Button>();
    auto group = item->AddComponent<engine::ui::CanvasGroup>();
    item->AddComponent<CarouselItemFade>();
    Step(2);
    EXPECT_NEAR(group->alpha(), std::min(c.alpha, 1.0f), 1e-4f) << c.x;
    EXPECT_EQ(button->interactable(), c.clickable) << c.x;
    EXPECT_EQ(group->blocksRaycasts(), c.clickable) << c.x;
  }
}

// ---------------------------------------------------------------------------------------------

class MenuCameraTest : public UiGameFixture {};

TEST_F(MenuCameraTest, TargetsShiftByTheScreenShapeAndMovesReachThem) {
  engine::Screen::SetDeviceSize(2436, 1125);
  auto rigObject = Spawn("Rig");
  auto rig = rigObject->AddComponent<MenuCameraRig>();
  auto t4 = Spawn("Target4");
  // A quarter turn about y lays this target's z axis along world x, so a sideways shift shows up
  // in z below.
  t4->transform().set_eulerAngles({0.0f, 90.0f, 0.0f});
  rig->Target1 = engine::Ref<engine::Transform>(&Spawn("Target1")->transform());
  rig->Target2 = engine::Ref<engine::Transform>(&Spawn("Target2")->transform());
  rig->Target4 = engine::Ref<engine::Transform>(&t4->transform());
  rig->Target5 = engine::Ref<engine::Transform>(&Spawn("Target5")->transform());
  rig->Target5->set_position({0.0f, 2.0f, -4.0f});
  Step(1);
  // Height over width, about 0.462 for this screen.
  const float r = 1125.0f / 2436.0f;
  const engine::Vector3 shifted = rig->Target1->localPosition();
  EXPECT_NEAR(shifted.z, r, 1e-4f);  // world x expressed in the fourth target's space
  rig->ApplyScreenOffset();
  EXPECT_NEAR(rig->Target1->localPosition().z, shifted.z, 1e-6f);  // applied again: the same
  rig->MoveToTarget5();
  StepSeconds(0.35);
  // Compared with the target's present position and not with the 2.0 set above, because the screen
  // offset may have moved the target since.
  EXPECT_NEAR(rigObject->transform().position().y, rig->Target5->position().y, 1e-3f);
}

TEST_F(MenuCameraTest, OrbitTurnsTheMainCameraAndToggles) {
  auto cam = Spawn("Camera");
  // The orbit gets no camera reference, so the tag is its way to find the one to turn.
  cam->set_tag("MainCamera");
  cam->AddComponent<engine::Camera>();
  cam->transform().set_position({0.0f, 0.0f, -10.0f});
  auto orbit = Spawn("Orbit")->AddComponent<MenuCameraOrbit>();
  auto shown = Spawn("Shown");
  orbit->ToggledObject = engine::Ref<engine::Transform>(&shown->transform());
  StepSeconds(1.0);
  // The camera starts at x = 0, so a sideways move of more than 1 can only come from the orbit,
  // which runs without being toggled on first.
  EXPECT_GT(std::fabs(cam->transform().position().x), 1.0f);
  orbit->Toggle();
  EXPECT_FALSE(orbit->Orbiting);
  EXPECT_FALSE(shown->activeSelf());
  const engine::Vector3 still = cam->transform().position();
  StepSeconds(0.5);
  EXPECT_NEAR(cam->transform().position().x, still.x, 1e-5f);
  orbit->Toggle();
  EXPECT_TRUE(orbit->Orbiting);
  EXPECT_TRUE(shown->activeSelf());
}

// ---------------------------------------------------------------------------------------------

class SettingsSwitchesTest : public UiGameFixture {
protected:
  void BeforeStart() override {
    UiGameFixture::BeforeStart();
    // The base call has to come first, because the lookup of Persistent needs that object to
    // exist. Adding the theme at this stage lets the widgets find its colours when they start.
    auto theme = engine::GameObject::Find("Persistent")->AddComponent<UIColorTheme>();
    theme->CurrentFirstColor = {0.1f, 0.2f, 0.3f, 1.0f};
    theme->CurrentSecondColor = {0.4f, 0.5f, 0.6f, 1.0f};
  }
};

TEST_F(SettingsSwitchesTest, ThemedSwitchStartsFromItsDefaultAndDebounces) {
  auto go = Rect("Switch");
  auto s = go->AddComponent<ThemedOptionSwitch>();
  s->Key = "settings.vibration";
  s->DefaultValue = true;
  s->Knob = Rect("Knob", go)->GetComponent<engine::ui::RectTransform>();
  s->OnMarker = Rect("On", go)->GetComponent<engine::ui::RectTransform>();
  s->OffMarker = Rect("Off", go)->GetComponent<engine::ui::RectTransform>();
  s->OnMarker->set_anchoredPosition({60.0f, 0.0f});
  s->OffMarker->set_anchoredPosition({-60.0f, 0.0f});
  s->GraphicA = Rect("A", go)->AddComponent<engine::ui::Image>();
  s->GraphicB = Rect("B", go)->AddComponent<engine::ui::Image>();
  Step(2);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.vibration"), 1);  // a missing key stored as the default
  EXPECT_FLOAT_EQ(s->Knob->anchoredPosition().x, 60.0f);
  // While the switch is on, GraphicA wears the first theme colour; once it is off, GraphicB does.
  EXPECT_EQ(s->GraphicA->color(), (engine::Color{0.1f, 0.2f, 0.3f, 1.0f}));
  StepSeconds(0.3);
  s->SetOff();  // within 0.5 s of the start's set
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.vibration"), 1);
  StepSeconds(0.3);
  // Now about 0.6 s after the start's set, so the 0.5 s block has passed and the call counts. The
  // ignored call at 0.3 s must not have restarted the wait, or this one would be dropped too.
  s->SetOff();
  // Gives the knob time to slide from the on marker at 60 to the off marker at -60.
  StepSeconds(0.3);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.vibration"), 0);
  EXPECT_FLOAT_EQ(s->Knob->anchoredPosition().x, -60.0f);
  EXPECT_EQ(s->GraphicB->color(), (engine::Color{0.1f, 0.2f, 0.3f, 1.0f}));
}

TEST_F(SettingsSwitchesTest, LabelsShowAndFlipTheirFlags) {
  auto stored = Rect("Stored");
  stored->AddComponent<engine::TMP_Text>();
  auto label = stored->AddComponent<StoredOptionLabel>();
  label->Key = "settings.freespinstop";
  engine::PlayerPrefs::SetInt("ability.trickprompt", 0);
  auto pref = Rect("Pref");
  auto toggle = pref->AddComponent<PrefToggleLabel>();
  toggle->Key = "ability.trickprompt";
  toggle->Prefix = "Prompt";
  toggle->Text = pref->AddComponent<engine::TMP_Text>();
  auto fresh = Rect("Fresh");
  auto missing = fresh->AddComponent<PrefToggleLabel>();
  missing->Key = "ability.nosemanual";
  missing->Prefix = "Nose";
  missing->Text = fresh->AddComponent<engine::TMP_Text>();
  auto image = Rect("Accent")->AddComponent<engine::ui::Image>();
  image->gameObject()->AddComponent<ThemeColorApplier>();
  Step(1);
  // Nothing has stored this key, and the label reads it as off. PrefToggleLabel does the opposite:
  // its missing key shows True below.
  EXPECT_EQ(label->Text->text(), "Off");
  label->Toggle();
  EXPECT_EQ(label->Text->text(), "On");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("settings.freespinstop"), 1);
  EXPECT_EQ(toggle->Text->text(), "Prompt: False");
  toggle->Toggle();
  EXPECT_EQ(toggle->Text->text(), "Prompt: True");
  EXPECT_TRUE(PrefsBool::GetBool("ability.trickprompt"));
  EXPECT_EQ(missing->Text->text(), "Nose: True");
  missing->Toggle();
  EXPECT_FALSE(PrefsBool::GetBool("ability.nosemanual"));
  // Checks that the toggle really wrote the key, since a false reading alone could also come from
  // a default.
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("ability.nosemanual"));
  // The applier takes the second theme colour when left at its default settings.
  EXPECT_EQ(image->color(), (engine::Color{0.4f, 0.5f, 0.6f, 1.0f}));
}

// ---------------------------------------------------------------------------------------------

class LayoutHelpersTest : public UiGameFixture {};

TEST_F(LayoutHelpersTest, QuadGraphicDrawsItsCornersAndKeepsAnEqualTexture) {
  auto go = Rect("Quad");
  auto quad = go->AddComponent<QuadGraphic>();
  quad->Corners = {{-50, 50}, {50, 50}, {50, -50}, {-50, -50}};
  quad->set_color({1.0f, 0.0f, 0.0f, 1.0f});
  // Clears the dirty flag, so that a later dirty state can only come from SetTexture.
  quad->Rebuild();
  EXPECT_FALSE(quad->isDirty());
  engine::ui::VertexHelper vh;
  // Corners run clockwise from the top left, and each texture coordinate belongs to the corner
  // with the same index, so index 2 is the bottom right with (1, 0).
  const auto v = quad->BuildQuad({engine::Vector2{-50, 50}, {50, 50}, {50, -50}, {-50, -50}},
                                 {engine::Vector2{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  EXPECT_EQ(v[0].position, (engine::Vector3{-50, 50, 0}));
  EXPECT_EQ(v[2].uv0, (engine::Vector2{1, 0}));
  EXPECT_EQ(v[1].color.r, 255);
  EXPECT_EQ(v[1].color.g, 0);
  // With no texture set the quad falls back to the plain white one, which leaves the vertex colour
  // unchanged.
  EXPECT_EQ(quad->mainTexture().get(), engine::Texture2D::whiteTexture().get());
  quad->SetTexture({});
  EXPECT_FALSE(quad->isDirty());  // the same (empty) texture: no rebuild
  auto texture = engine::Object::New<engine::Texture2D>(4, 4);
  quad->SetTexture(texture);
  EXPECT_TRUE(quad->isDirty());
  EXPECT_EQ(quad->mainTexture().get(), texture.get());
}

TEST_F(LayoutHelpersTest, PlacerScalerAndParallax) {
  auto reference = Rect("Reference");
  RT(reference).set_sizeDelta({1024.0f, 1536.0f});
  auto placerObject = Rect("Placer");
  auto placer = placerObject->AddComponent<OffscreenPlacer>();
  placer->Reference = reference->GetComponent<engine::ui::RectTransform>();
  // Pointers to the placer's own fields, listed from left to right, so one loop can fill them and
  // another can compare them with the expected positions in the same order.
  engine::Ref<engine::ui::RectTransform>* panels[] = {&placer->PanelLeft2, &placer->PanelLeft1, &placer->PanelRight1,
                                                     &placer->PanelRight2, &placer->PanelRight3};
  for (auto* p : panels) *p = Rect("Panel")->GetComponent<engine::ui::RectTransform>();
  auto scaler = Rect("Scaled")->AddComponent<WidthScaler>();
  scaler->Reference = placer->Reference;
  auto parallaxObject = Rect("Parallax");
  RT(parallaxObject).set_anchoredPosition({0.0f, 20.0f});
  auto parallax = parallaxObject->AddComponent<UIParallax>();
  auto target = Spawn("Target");
  target->transform().set_position({10.0f, 0.0f, 0.0f});
  parallax->Target = engine::Ref<engine::Transform>(&target->transform());
  Step(2);
  // Neighbouring places are 1524 apart, the reference width of 1024 plus 500: the panels stand at
  // -2, -1, 1, 2 and 3 times that, leaving 0 free.
  const float expected[] = {-3048.0f, -1524.0f, 1524.0f, 3048.0f, 4572.0f};
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ((*panels[i])->anchoredPosition().x, expected[i]);
  // Moves a panel by hand to show that the placer acts on a change of width and not on every
  // frame, so it does not fight other code that moves panels.
  placer->PanelRight1->set_anchoredPosition({0.0f, 0.0f});
  Step(1);
  EXPECT_FLOAT_EQ(placer->PanelRight1->anchoredPosition().x, 0.0f);  // same width: nothing moves
  EXPECT_FLOAT_EQ(scaler->transform().localScale().x, 0.75f);
  // The target's x of 10 moves the object by a fifth, to 2, while its own y of 20 is kept.
  EXPECT_EQ(At(parallaxObject), (engine::Vector2{2.0f, 20.0f}));
}

}  // namespace
