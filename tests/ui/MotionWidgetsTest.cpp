/*
 * Steps small motion widgets and the screen flash through time and compares their geometry,
 * colours and alpha with fixed values. Each test builds its own objects, assigns the references a
 * widget needs and steps at least once before reading results. Changing a duration or ease in a
 * widget moves the sample points used here.
 */
#include "ui/MotionWidgets.h"
#include "ui/ScreenFlash.h"
#include "ui/UiGameFixture.h"

class MotionWidgetsTest : public UiGameFixture {};

TEST_F(MotionWidgetsTest, TiltFollowAndScaleToFit) {
  auto source = Rect("Source");
  RT(source).set_sizeDelta({100, 50});
  auto follower = Rect("Follower");
  auto tilt = follower->AddComponent<UITiltFollow>();
  tilt->source = source->GetComponent<engine::ui::RectTransform>();
  Step(2);
  EXPECT_NEAR(At(follower).x, -48.91f, 0.01f);
  EXPECT_NEAR(At(follower).y, -10.40f, 0.01f);

  auto reference = Rect("Reference");
  RT(reference).set_sizeDelta({100, 10});
  auto fit = Rect("Fit")->AddComponent<UIScaleToFit>();
  fit->reference = reference->GetComponent<engine::ui::RectTransform>();
  struct Case {
    float width, factor, scale;
  };
  // The expected scale is factor * min(1, 100 / width). Width 200 gives 0.5 and width 50 is capped
  // from 2 to 1; a factor of 2 then doubles both.
  for (const Case c : {Case{200, 1, 0.5f}, Case{50, 1, 1.0f}, Case{200, 2, 1.0f}, Case{50, 2, 2.0f}}) {
    fit->scaleFactor = c.factor;
    // Cleared so that each case is worked out afresh and not against the ratio left by the case
    // before.
    fit->lastRatio = 0.0f;
    fit->GetComponent<engine::ui::RectTransform>()->set_sizeDelta({c.width, 10});
    Step(1);
    EXPECT_FLOAT_EQ(fit->transform().localScale().x, c.scale) << c.width << " " << c.factor;
  }
}

TEST_F(MotionWidgetsTest, BlinkDarkensMarksInTurn) {
  auto go = Rect("Pips");
  auto blink = go->AddComponent<UIBlinkSequence>();
  for (int i = 0; i < 3; ++i) blink->marks.push_back(Rect("Pip", go)->AddComponent<engine::ui::Image>());
  Step(1);
  // Two of three marks are to darken: the first between 0.7 and 0.8 s, the second by 1.0 s. The
  // third must still be white a second later.
  blink->Play(2);
  StepSeconds(0.70);
  EXPECT_EQ(blink->marks[0]->color(), engine::Color::white());
  StepSeconds(0.1);
  EXPECT_NE(blink->marks[0]->color(), engine::Color::white());
  EXPECT_EQ(blink->marks[1]->color(), engine::Color::white());
  StepSeconds(0.2);
  EXPECT_NE(blink->marks[1]->color(), engine::Color::white());
  StepSeconds(1.0);
  EXPECT_EQ(blink->marks[2]->color(), engine::Color::white());
}

TEST_F(MotionWidgetsTest, FlashRisesFallsAndSwitchesOff) {
  auto go = Rect("Flash");
  auto image = go->AddComponent<engine::ui::Image>();
  auto flash = go->AddComponent<ScreenFlash>();
  flash->secondImage = Rect("Second")->AddComponent<engine::ui::Image>();
  Step(1);
  EXPECT_FALSE(image->enabled());
  flash->FlashOn();
  // Samples at 0.05, 0.075 and 0.175 s cover the rise, a higher point and the end, where both
  // images are disabled and not just transparent.
  StepSeconds(0.05);
  EXPECT_NEAR(flash->secondImage->color().a, 0.04f, 1e-4f);
  StepSeconds(0.025);
  EXPECT_NEAR(image->color().a, 0.2f, 1e-4f);
  StepSeconds(0.1);
  EXPECT_FLOAT_EQ(image->color().a, 0.0f);
  EXPECT_FALSE(image->enabled());
  EXPECT_FALSE(flash->secondImage->enabled());
  // Toggle takes effect within the call, so no step is needed before the checks.
  flash->Toggle();
  EXPECT_TRUE(image->enabled());
  flash->Toggle();
  EXPECT_FALSE(image->enabled());
  EXPECT_FALSE(flash->on);
}

TEST_F(MotionWidgetsTest, QuadEffectDrawsAFixedSquare) {
  auto canvas = Rect("Canvas");
  canvas->AddComponent<engine::ui::Canvas>();
  auto go = Rect("Quad", canvas);
  RT(go).set_sizeDelta({50, 500});
  go->AddComponent<UIQuadEffect>();
  Step(1);
  const auto& vertices = go->GetComponent<engine::ui::CanvasRenderer>()->vertices();
  ASSERT_EQ(vertices.size(), 4u);
  // Opposite corners at -100 and 100 show a square of 200 units that ignores the 50 by 500
  // rectangle.
  EXPECT_EQ(vertices[0].position, (engine::Vector3{-100, -100, 0}));
  EXPECT_EQ(vertices[2].position, (engine::Vector3{100, 100, 0}));
}
