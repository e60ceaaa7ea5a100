/*
 * Tests the on-screen stick at three levels: its angle-to-code functions, its pointer handlers
 * called directly, and touches sent through the event system. A gesture runs from press through
 * drags to lift, and the stick turns the offset from the press point into axes, an angle and a
 * direction code. The fixture records the press and stick events, so the tests can also check how
 * often and with what speed they are raised.
 */
#include <cmath>
#include <limits>

#include "BikeFixture.h"

using engine::Vector2;

namespace {

class TouchJoystickTest : public BikeFixture {
protected:
  void SetUp() override {
    BikeFixture::SetUp();
    auto canvasGo = engine::GameObject::CreateWithTransform<engine::ui::RectTransform>("Canvas");
    canvas = canvasGo->AddComponent<engine::ui::Canvas>();
    stick = Stick("Stick", canvasGo, true, engine::Vector3(100.0f, 100.0f, 0.0f));
    stick->onPress.AddListener([this](bool down) { presses.push_back(down); });
    stick->onStick.AddListener([this](int code, float speed) { sticks.emplace_back(code, speed); });
    Step(1);
  }
  // The default id makes plain calls act as one finger. Tests with a second finger pass another
  // id.
  engine::ui::PointerEventData At(float x, float y, int id = 1) {
    engine::ui::PointerEventData e;
    e.position = Vector2(x, y);
    e.pointerId = id;
    return e;
  }
  void Press(float x, float y, int id = 1) {
    auto e = At(x, y, id);
    stick->OnPointerDown(e);
  }
  void Drag(float x, float y, int id = 1) {
    auto e = At(x, y, id);
    stick->OnDrag(e);
  }
  void Lift(float x, float y, int id = 1) {
    auto e = At(x, y, id);
    stick->OnPointerUp(e);
  }
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<TouchJoystick> stick;
  std::vector<bool> presses;
  std::vector<std::pair<int, float>> sticks;
};

TEST_F(TouchJoystickTest, DirectionCodesAtTheSectorBoundaries) {
  struct Case {
    float angle;
    int four, eight;
  };
  // Angles run clockwise from the right: 90 is down (5), 180 left (7) and 270 up (1), with even
  // codes for diagonals. In the four-way split the exact boundaries belong to down and up; in the
  // eight-way split, to the straight directions, so 22.5 is still 3 and 22.6 is 4. The value -1
  // stands for no direction and gives 0.
  const Case cases[] = {{44.9f, 3, 4},  {45.0f, 5, 4},   {135.0f, 5, 6},  {135.1f, 7, 6},  {225.0f, 1, 8},
                        {315.0f, 1, 2}, {315.1f, 3, 2},  {22.5f, 3, 3},   {22.6f, 3, 4},   {67.5f, 5, 5},
                        {112.5f, 5, 6}, {157.5f, 7, 7},  {202.5f, 7, 8},  {247.5f, 1, 1},  {292.5f, 1, 2},
                        {337.5f, 3, 3}, {-1.0f, 0, 0},   {360.0f, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(TouchJoystick::FourWayCode(c.angle), c.four) << c.angle;
    EXPECT_EQ(stick->EightWayCode(c.angle), c.eight) << c.angle;
  }
  stick->sectorWidening = 10;
  // 30 degrees is past the normal limit of 22.5 and would be a diagonal. The widening moves it to
  // the right sector, while 45 stays diagonal.
  EXPECT_EQ(stick->EightWayCode(30.0f), 3) << "a widened main sector";
  EXPECT_EQ(stick->EightWayCode(45.0f), 4);
}

TEST_F(TouchJoystickTest, DragGivesAngleCodeAndAxesOutsideTheDeadZone) {
  Press(500.0f, 500.0f);
  Drag(560.0f, 500.0f);
  EXPECT_FLOAT_EQ(stick->angle, -1.0f) << "inside the dead zone of 80 px";
  EXPECT_EQ(stick->directionCode, 0);
  // The axes work inside the dead zone too: 60 px of a 100 px travel gives 0.6 although there is
  // no direction yet.
  EXPECT_FLOAT_EQ(stick->axisX, 0.6f);
  struct Case {
    float dx, dy, angle;
    int code;
  };
  // Pointing right is reported as 360, not 0. All four drags belong to one gesture, so the code
  // follows each change.
  const Case cases[] = {{100, 0, 360, 3}, {-100, 0, 180, 7}, {0, -100, 90, 5}, {0, 100, 270, 1}};
  for (const Case& c : cases) {
    Drag(500.0f + c.dx, 500.0f + c.dy);
    EXPECT_NEAR(stick->angle, c.angle, 1e-3f);
    EXPECT_EQ(stick->directionCode, c.code);
  }
  EXPECT_FALSE(stick->isCentred);
  // The lift must clear the axis and the angle as well as move the knob, even though the pointer
  // is still 100 px from the press point.
  Lift(500.0f, 600.0f);
  EXPECT_EQ(presses, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(stick->axisX, 0.0f);
  EXPECT_FLOAT_EQ(stick->angle, -1.0f);
  EXPECT_EQ(stick->transform().position(), engine::Vector3(100.0f, 100.0f, 0.0f)) << "the knob flies home";
}

TEST_F(TouchJoystickTest, FarPointerIsClampedPerAxisFirst) {
  // Mode 1 uses the eight-way codes; the expected code 2 does not exist in the four-way set.
  stick->directionMode = 1;
  Press(500.0f, 500.0f);
  Drag(750.0f, 580.0f);
  const engine::Vector3 knob = stick->transform().position();
  // The offset (250, 80) is first cut to (100, 80), whose length is about 128, then scaled to
  // length 100, giving (78.1, 62.5). The order shows in the angle: 321.3 degrees is a diagonal,
  // whereas the uncut offset would give about 342 and code 3.
  EXPECT_NEAR(knob.x - 500.0f, 78.1f, 0.1f);
  EXPECT_NEAR(knob.y - 500.0f, 62.5f, 0.1f);
  EXPECT_NEAR(stick->angle, 321.3f, 0.1f);
  EXPECT_EQ(stick->directionCode, 2);
}

TEST_F(TouchJoystickTest, PointerFarOffTheScreenKeepsItsSide) {
  const float far = 1e12f, inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, y;
    float knobX, knobY;
    int code;
  };
  // Scaling an infinite offset by its own length would give NaN. Cutting each axis to 100 first
  // keeps the numbers finite and the side right.
  const Case cases[] = {{far, 500, 100, 0, 3},  {-far, 500, -100, 0, 7}, {500, far, 0, 100, 1},
                        {500, -far, 0, -100, 5}, {inf, 500, 100, 0, 3},  {-inf, 500, -100, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Press(500.0f, 500.0f);
    Drag(c.x, c.y);
    const engine::Vector3 knob = stick->transform().position();
    EXPECT_FLOAT_EQ(knob.x - 500.0f, c.knobX);
    EXPECT_FLOAT_EQ(knob.y - 500.0f, c.knobY);
    EXPECT_EQ(stick->directionCode, c.code);
    // The lift uses the same extreme position, and it ends the gesture so that the next case can
    // press again.
    Lift(c.x, c.y);
  }
}

TEST_F(TouchJoystickTest, OneShotStickRaisesItsSwipeOnceWithDistanceOverTime) {
  stick->continuousDirection = false;
  Press(500.0f, 500.0f);
  StepFrame(0.25);
  Drag(600.0f, 500.0f);
  ASSERT_EQ(sticks.size(), 1u);
  EXPECT_EQ(sticks[0].first, 3);
  // 100 px in 0.25 s is 400 px a second.
  EXPECT_NEAR(sticks[0].second, 400.0f, 1.0f);
  Drag(500.0f, 400.0f);
  EXPECT_EQ(sticks.size(), 1u) << "a second direction in the gesture is ignored";
  EXPECT_EQ(stick->directionCode, 3);
  // Lifting ends the gesture and lets the next one raise its own event.
  Lift(500.0f, 400.0f);
  Press(500.0f, 500.0f);
  Drag(500.0f, 600.0f);
  ASSERT_EQ(sticks.size(), 2u);
  // Press and drag fall in the same frame, so the distance is divided by zero time. Listeners must
  // cope with an infinite speed.
  EXPECT_EQ(sticks[1].second, std::numeric_limits<float>::infinity()) << "no frame time yet";
}

TEST_F(TouchJoystickTest, TapsAndOtherPointers) {
  Press(500.0f, 500.0f);
  Press(800.0f, 800.0f, 2);
  EXPECT_EQ(stick->pointerId, 1) << "a second finger cannot take over";
  Lift(800.0f, 800.0f, 2);
  EXPECT_TRUE(stick->isPressed);
  // A press of 0.15 s counts as a tap and one of 0.25 s does not, so the limit lies between them.
  StepSeconds(0.15);
  Lift(500.0f, 500.0f);
  EXPECT_TRUE(stick->wasTapped);
  Press(500.0f, 500.0f);
  StepSeconds(0.25);
  Lift(500.0f, 500.0f);
  EXPECT_FALSE(stick->wasTapped) << "too long for a tap";
  Press(500.0f, 500.0f);
  // This release is quick enough for a tap, so only the direction can rule it out.
  Drag(600.0f, 500.0f);
  Lift(600.0f, 500.0f);
  EXPECT_FALSE(stick->wasTapped) << "a release with a direction";
}

TEST_F(TouchJoystickTest, CanvasScaleWidensTheDeadZone) {
  auto canvasGo = engine::GameObject::CreateWithTransform<engine::ui::RectTransform>("Canvas2");
  canvasGo->AddComponent<engine::ui::Canvas>()->set_scaleFactor(2.0f);
  auto big = Stick("Big", canvasGo, true, engine::Vector3(0.0f, 0.0f, 0.0f));
  Step(1);
  // The 80 px dead zone is multiplied by the canvas scale of 2.
  EXPECT_FLOAT_EQ(big->deadZone, 160.0f);
  auto e = At(300.0f, 300.0f);
  big->OnPointerDown(e);
  // The pointer moves 700 px, far beyond 160, but the cut to the knob's travel comes first and
  // leaves the offset inside the dead zone.
  e = At(1000.0f, 300.0f);
  big->OnDrag(e);
  EXPECT_EQ(big->directionCode, 0) << "the dead zone is larger than the travel";
}

// Through the event system, with touches as the input module reports them.
class TouchJoystickRouted : public TouchJoystickTest {
protected:
  void SetUp() override {
    TouchJoystickTest::SetUp();
    engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
    auto& rt = static_cast<engine::ui::RectTransform&>(stick->transform());
    // The event system finds its target by raycast, so the stick needs a graphic with an area. It
    // surrounds the home position (100, 100), where the touches begin.
    rt.set_sizeDelta(Vector2(300.0f, 300.0f));
    stick->gameObject()->AddComponent<engine::ui::Image>();
    Step(1);
  }
  void Touch(engine::TouchPhase phase, float x, float y) {
    engine::InputInjector::TouchEvent(0, phase, x, y);
    // One frame for each touch event, so that the input module handles every phase by itself.
    Step(1);
  }
};

TEST_F(TouchJoystickRouted, AFlickAfterARestingThumbIsMeasuredFromTheRest) {
  stick->continuousDirection = false;
  Touch(engine::TouchPhase::Began, 100.0f, 100.0f);
  Touch(engine::TouchPhase::Moved, 115.0f, 100.0f);  // a drag begins, still centred
  Step(60);                                          // the thumb rests for a second
  Touch(engine::TouchPhase::Moved, 215.0f, 100.0f);
  ASSERT_EQ(sticks.size(), 1u);
  EXPECT_EQ(sticks[0].first, 3);
  // Measured from the first touch, 115 px over about a second would be only some 110 px a second.
  // The rest has to move the starting point and time forward.
  EXPECT_NEAR(sticks[0].second, 100.0f * 60.0f, 1.0f) << "100 px in one frame";
  Touch(engine::TouchPhase::Ended, 215.0f, 100.0f);
}

TEST_F(TouchJoystickRouted, AStickReleasedDuringARestStaysWithoutDirection) {
  Touch(engine::TouchPhase::Began, 100.0f, 100.0f);
  Touch(engine::TouchPhase::Moved, 200.0f, 100.0f);
  ASSERT_EQ(stick->directionCode, 3);
  stick->Release();  // a pause releases the sticks while the finger stays down
  // The finger is still down at 200 during these frames. The stick must not work out its direction
  // again from that old position.
  Step(30);
  EXPECT_EQ(stick->directionCode, 0);
  EXPECT_FLOAT_EQ(stick->angle, -1.0f);
  EXPECT_FALSE(stick->isPressed);
}

}  // namespace
