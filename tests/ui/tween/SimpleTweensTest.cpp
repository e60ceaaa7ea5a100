/*
 * Puts the tween-driven UI widgets through repeated, reversed and paused calls and checks the
 * state they settle in. A test builds its objects with Rect, wires a widget's fields, lets time
 * pass with Step or StepSeconds, then reads positions, alphas, enabled flags, material values or
 * the number of playing tweens. That number is one static total, not a count per widget, so the
 * expected values hold only while nothing else in the test animates.
 */
#include "engine/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "ui/MotionWidgets.h"
#include "ui/UiGameFixture.h"
#include "ui/tween/SimpleTweens.h"

using engine::Vector2;
using engine::tween::DOTween;

class SimpleTweensTest : public UiGameFixture {};

TEST_F(SimpleTweensTest, SlideInTwiceStartsOneSlideAndOutAfterSetStartNone) {
  auto go = Rect("Slide");
  auto slide = go->AddComponent<UISlideIn>();
  slide->StartPosition = {-500, 0};
  slide->EndPosition = {0, 0};
  slide->SetStart();
  slide->SlideIn();
  slide->SlideIn();
  // No frame has passed since the two SlideIn calls, so a total of one means the second call left
  // no extra tween beside the first.
  EXPECT_EQ(DOTween::TotalPlayingTweens(), 1);
  slide->SetStart();
  slide->SlideOut();
  EXPECT_EQ(DOTween::TotalPlayingTweens(), 1);
  // Independent slides run while the game is paused.
  auto other = Rect("Other");
  auto paused = other->AddComponent<UISlideIn>();
  paused->StartPosition = {-500, 0};
  paused->IndependentUpdate = true;
  paused->SetStart();
  SetTimeScale(0.0f);
  paused->SlideIn();
  // The time scale is zero, so the slide can arrive only if IndependentUpdate makes it run on
  // unscaled time. EndPosition is not set for this slide, which also ties its default to the
  // origin.
  StepSeconds(0.3);
  EXPECT_EQ(At(other), (Vector2{0, 0}));
}

// Ten shows and hides of the blinking label leave at most one tween on it at any time.
TEST_F(SimpleTweensTest, BlinkSurvivesAShowHideStorm) {
  auto go = Rect("Distance");
  auto text = go->AddComponent<engine::TMP_Text>();
  text->set_alpha(0.0f);
  auto blink = go->AddComponent<BlinkingText>();
  Step(1);
  for (int i = 0; i < 10; ++i) {
    blink->FadeUp();
    // The repeated call is deliberate: a second FadeUp must not stack another tween on the label.
    blink->FadeUp();
    Step(3);
    EXPECT_LE(DOTween::TotalPlayingTweens(), 1);
    blink->FadeDown();
    Step(2);
    EXPECT_LE(DOTween::TotalPlayingTweens(), 1);
  }
  blink->FadeUp();
  StepSeconds(0.3);
  EXPECT_TRUE(blink->IsShown);
  StepSeconds(0.3);
  EXPECT_LT(text->alpha(), 0.8f);  // it keeps blinking
  EXPECT_EQ(DOTween::TotalPlayingTweens(), 1);
  blink->FadeDown();
  StepSeconds(0.3);
  EXPECT_FLOAT_EQ(text->alpha(), 0.0f);
  EXPECT_FALSE(blink->IsShown);
  // A blink that repeats would not end by itself, so a total of zero shows that FadeDown also
  // ended the blinking and left nothing behind.
  EXPECT_EQ(DOTween::TotalPlayingTweens(), 0);
}

// A hide right after a show ends hidden, without input, at y 150.
TEST_F(SimpleTweensTest, FadeScalePanelHideAfterShowStaysHidden) {
  auto go = Rect("Panel");
  auto group = go->AddComponent<engine::ui::CanvasGroup>();
  auto panel = go->AddComponent<FadeScalePanel>();
  panel->Group = group;
  group->set_alpha(0.0f);
  Step(1);
  panel->Show();
  // Show moves the panel to its start height at once, before a frame has passed; the last check
  // finds it at y 0 once the show is done.
  EXPECT_EQ(At(go), (Vector2{0, 150}));
  StepSeconds(0.1);
  panel->Hide();
  // One second is longer than the 0.6 s in which a show completes below, so anything left over
  // from the interrupted show would have taken effect by now.
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(group->alpha(), 0.0f);
  EXPECT_FALSE(group->interactable());
  EXPECT_FALSE(group->blocksRaycasts());
  EXPECT_EQ(At(go), (Vector2{0, 150}));
  panel->Show();
  StepSeconds(0.6);
  EXPECT_TRUE(group->interactable());
  EXPECT_EQ(At(go), (Vector2{0, 0}));
}

TEST_F(SimpleTweensTest, MaterialFadeInAfterOutKeepsTheImage) {
  auto go = Rect("Veil");
  auto image = go->AddComponent<engine::ui::Image>();
  auto material = engine::Object::New<engine::Material>(engine::Ref<engine::Shader>());
  image->set_material(material);
  auto fade = go->AddComponent<UIMaterialFade>();
  Step(1);
  fade->FadeIn();
  StepSeconds(0.3);
  fade->FadeOut();
  StepSeconds(0.1);
  // Time stops while the fade out is under way, so the fade in has to finish on unscaled time and
  // the image must stay enabled despite the earlier FadeOut.
  SetTimeScale(0.0f);
  fade->FadeIn();
  StepSeconds(0.5);
  EXPECT_TRUE(image->enabled());
  EXPECT_FLOAT_EQ(material->GetFloat("UiFade"), 1.0f);
}

TEST_F(SimpleTweensTest, FadePanelShowAfterHideKeepsTheTarget) {
  auto go = Rect("Fade");
  auto panel = go->AddComponent<FadePanel>();
  // The loop goes over the addresses of the three fields, so that each new slide is stored in the
  // panel itself and not in a copy.
  for (auto* slot : {&panel->SlideA, &panel->SlideB, &panel->SlideC}) *slot = Rect("Slide", go)->AddComponent<UISlideIn>();
  panel->Group = Rect("Group", go)->AddComponent<engine::ui::CanvasGroup>();
  panel->Label = Rect("Label", go)->AddComponent<engine::TMP_Text>();
  panel->Target = Rect("Target", go);
  Step(1);
  panel->Hide();
  // The hide is still running here: it gets 0.6 s at the end of the test before Target is expected
  // to be inactive.
  StepSeconds(0.2);
  panel->Show();
  StepSeconds(1.0);
  EXPECT_TRUE(panel->Target->activeSelf());
  EXPECT_FLOAT_EQ(panel->Group->alpha(), 1.0f);
  panel->Hide();
  StepSeconds(0.6);
  EXPECT_FALSE(panel->Target->activeSelf());
}

// A slide in right after a slide out is not switched off by the slide out's pending hide.
TEST_F(SimpleTweensTest, BlurPanelSlideInAfterOutStaysOn) {
  auto go = Rect("Blur");
  auto canvas = go->AddComponent<engine::ui::Canvas>();
  auto graphicObject = Rect("Graphic", go);
  auto graphic = graphicObject->AddComponent<engine::ui::Image>();
  graphic->set_material(engine::Object::New<engine::Material>(engine::Ref<engine::Shader>()));
  auto blur = go->AddComponent<BlurSlidePanel>();
  blur->blurGraphic = graphic;
  blur->panel = Rect("Side", go)->GetComponent<engine::ui::RectTransform>();
  Step(2);
  blur->SlideOut();
  StepSeconds(0.1);
  blur->SlideIn();
  StepSeconds(1.0);
  EXPECT_TRUE(canvas->enabled());
  EXPECT_TRUE(graphic->enabled());
  EXPECT_FLOAT_EQ(graphic->material()->GetFloat("BlurAmount"), 6.0f);
  // Paused: the slide in completes, a slide out waits for the time scale.
  blur->SlideOut();
  StepSeconds(0.5);
  EXPECT_FALSE(canvas->enabled());
  SetTimeScale(0.0f);
  blur->SlideIn();
  StepSeconds(1.0);
  EXPECT_FLOAT_EQ(graphic->material()->GetFloat("BlurAmount"), 6.0f);
  blur->SlideOut();
  // Half a second was enough for the slide out above at normal speed. Twice that with the time
  // scale at zero must leave the canvas on.
  StepSeconds(1.0);
  EXPECT_TRUE(canvas->enabled());
}
