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
  const Case cases[] = {{44.9f, 3, 4},  {45.0f, 5, 4},   {135.0f, 5, 6},  {135.1f, 7, 6},  {225.0f, 1, 8},
                        {315.0f, 1, 2}, {315.1f, 3, 2},  {22.5f, 3, 3},   {22.6f, 3, 4},   {67.5f, 5, 5},
                        {112.5f, 5, 6}, {157.5f, 7, 7},  {202.5f, 7, 8},  {247.5f, 1, 1},  {292.5f, 1, 2},
                        {337.5f, 3, 3}, {-1.0f, 0, 0},   {360.0f, 3, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(TouchJoystick::FourWayCode(c.angle), c.four) << c.angle;
    EXPECT_EQ(stick->EightWayCode(c.angle), c.eight) << c.angle;
  }
  stick->sectorWidening = 10;
  EXPECT_EQ(stick->EightWayCode(30.0f), 3) << "a widened main sector";
  EXPECT_EQ(stick->EightWayCode(45.0f), 4);
}

TEST_F(TouchJoystickTest, DragGivesAngleCodeAndAxesOutsideTheDeadZone) {
  Press(500.0f, 500.0f);
  Drag(560.0f, 500.0f);
  EXPECT_FLOAT_EQ(stick->angle, -1.0f) << "inside the dead zone of 80 px";
  EXPECT_EQ(stick->directionCode, 0);
  EXPECT_FLOAT_EQ(stick->axisX, 0.6f);
  struct Case {
    float dx, dy, angle;
    int code;
  };
  const Case cases[] = {{100, 0, 360, 3}, {-100, 0, 180, 7}, {0, -100, 90, 5}, {0, 100, 270, 1}};
  for (const Case& c : cases) {
    Drag(500.0f + c.dx, 500.0f + c.dy);
    EXPECT_NEAR(stick->angle, c.angle, 1e-3f);
    EXPECT_EQ(stick->directionCode, c.code);
  }
  EXPECT_FALSE(stick->isCentred);
  Lift(500.0f, 600.0f);
  EXPECT_EQ(presses, (std::vector<bool>{true, false}));
  EXPECT_FLOAT_EQ(stick->axisX, 0.0f);
  EXPECT_FLOAT_EQ(stick->angle, -1.0f);
  EXPECT_EQ(stick->transform().position(), engine::Vector3(100.0f, 100.0f, 0.0f)) << "the knob flies home";
}

TEST_F(TouchJoystickTest, FarPointerIsClampedPerAxisFirst) {
  stick->directionMode = 1;
  Press(500.0f, 500.0f);
  Drag(750.0f, 580.0f);
  const engine::Vector3 knob = stick->transform().position();
  EXPECT_NEAR(knob.x - 500.0f, 78.1f, 0.1f);
  EXPECT_NEAR(knob.y - 500.0f, 62.5f, 0.1f);
  EXPECT_NEAR(stick->angle, 321.3f, 0.1f);
  EXPECT_EQ(stick->directionCode, 2);
}

TEST_F(TouchJoystickTest, OneShotStickRaisesItsSwipeOnceWithDistanceOverTime) {
  stick->continuousDirection = false;
  Press(500.0f, 500.0f);
  StepFrame(0.25);
  Drag(600.0f, 500.0f);
  ASSERT_EQ(sticks.size(), 1u);
  EXPECT_EQ(sticks[0].first, 3);
  EXPECT_NEAR(sticks[0].second, 400.0f, 1.0f);
  Drag(500.0f, 400.0f);
  EXPECT_EQ(sticks.size(), 1u) << "a second direction in the gesture is ignored";
  EXPECT_EQ(stick->directionCode, 3);
  Lift(500.0f, 400.0f);
  Press(500.0f, 500.0f);
  Drag(500.0f, 600.0f);
  ASSERT_EQ(sticks.size(), 2u);
  EXPECT_EQ(sticks[1].second, std::numeric_limits<float>::infinity()) << "no frame time yet";
}

TEST_F(TouchJoystickTest, TapsAndOtherPointers) {
  Press(500.0f, 500.0f);
  Press(800.0f, 800.0f, 2);
  EXPECT_EQ(stick->pointerId, 1) << "a second finger cannot take over";
  Lift(800.0f, 800.0f, 2);
  EXPECT_TRUE(stick->isPressed);
  StepSeconds(0.15);
  Lift(500.0f, 500.0f);
  EXPECT_TRUE(stick->wasTapped);
  Press(500.0f, 500.0f);
  StepSeconds(0.25);
  Lift(500.0f, 500.0f);
  EXPECT_FALSE(stick->wasTapped) << "too long for a tap";
  Press(500.0f, 500.0f);
  Drag(600.0f, 500.0f);
  Lift(600.0f, 500.0f);
  EXPECT_FALSE(stick->wasTapped) << "a release with a direction";
}

TEST_F(TouchJoystickTest, CanvasScaleWidensTheDeadZone) {
  auto canvasGo = engine::GameObject::CreateWithTransform<engine::ui::RectTransform>("Canvas2");
  canvasGo->AddComponent<engine::ui::Canvas>()->set_scaleFactor(2.0f);
  auto big = Stick("Big", canvasGo, true, engine::Vector3(0.0f, 0.0f, 0.0f));
  Step(1);
  EXPECT_FLOAT_EQ(big->deadZone, 160.0f);
  auto e = At(300.0f, 300.0f);
  big->OnPointerDown(e);
  e = At(1000.0f, 300.0f);
  big->OnDrag(e);
  EXPECT_EQ(big->directionCode, 0) << "the dead zone is larger than the travel";
}

}  // namespace
