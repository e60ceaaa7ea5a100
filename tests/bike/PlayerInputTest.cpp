/*
 * Drives the bike's input component by writing stick fields, calling its press and swipe handlers
 * or injecting keys, then steps frames and reads back lean, flags and direction codes. The setup
 * puts the bike on flat ground, holds its body still and records the quick presses and swipes that
 * the input raises. Time matters in these tests: the lean grows while a stick is held, and a press
 * counts as quick only inside a window.
 */
#include "BikeFixture.h"
#include "ui/tutorial/TutorialController.h"
#include "ui/tween/PanelTween.h"
#include "core/PrefsBool.h"
#include "engine/Application.h"
#include "engine/Input.h"

using engine::KeyCode;
using engine::Vector3;

namespace {

class PlayerInputTest : public BikeFixture {
protected:
  void SetUp() override {
    BikeFixture::SetUp();
    Ground("Track", 0.0f, 0.0f, 200.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    FixedSteps(2);
    physics->isHeld = true;
    input->inputActive = true;
    input->onLeftQuickPress.AddListener([this] { ++leftQuick; });
    input->onSwipe.AddListener([this](int code, float) { swipes.push_back(code); });
  }
  void TearDown() override {
    // The editor flag is static and outlives the fixture, so it is cleared here even when the key
    // test fails halfway; otherwise later tests would start with it still set.
    engine::Application::set_isEditor(false);
    BikeFixture::TearDown();
  }
  // A press has two halves, the stick's own isPressed and the input's handler. Both are set
  // together so that the frame update finds them in agreement.
  void PressLeft() {
    left->isPressed = true;
    input->OnLeftStickPress(true);
  }
  void ReleaseLeft() {
    left->isPressed = false;
    input->OnLeftStickPress(false);
  }
  int leftQuick = 0;
  std::vector<int> swipes;
};

TEST_F(PlayerInputTest, LeanFromHeldSticks) {
  PressLeft();
  StepSeconds(0.8);
  // The lean grows over time instead of jumping: -1.1 after 0.8 s and -1.2 after 2 s in total.
  EXPECT_NEAR(input->lean, -1.1f, 0.01f);
  StepSeconds(1.2);
  EXPECT_NEAR(input->lean, -1.2f, 1e-4f);
  right->isPressed = true;
  input->OnRightStickPress(true);
  Step(1);
  EXPECT_FLOAT_EQ(input->lean, 0.0f) << "both sticks without a manual";
  state->IsManualHeld = true;
  // With a manual held the two axes add up, -0.3 + 0.8 = 0.5. The obstacle crash below then forces
  // 0 although both sticks are still held.
  left->axisX = -0.3f;
  right->axisX = 0.8f;
  Step(1);
  EXPECT_NEAR(input->lean, 0.5f, 1e-5f);
  state->IsObstacleCrashed = true;
  Step(1);
  EXPECT_FLOAT_EQ(input->lean, 0.0f);
}

TEST_F(PlayerInputTest, QuickPressesWithinTheWindow) {
  PressLeft();
  StepSeconds(0.05);
  ReleaseLeft();
  // The second press comes 0.15 s after the first and counts. The third comes 0.25 s after the
  // second and does not.
  StepSeconds(0.1);
  PressLeft();
  EXPECT_EQ(leftQuick, 1);
  EXPECT_TRUE(input->leftQuickPressFlag);
  ReleaseLeft();
  StepSeconds(0.25);
  PressLeft();
  EXPECT_EQ(leftQuick, 1) << "outside the 0.2 s window";
  EXPECT_TRUE(input->leftRepressWindow) << "a new window opens";
  ReleaseLeft();
  StepSeconds(0.3);
  state->RestartTimerA();
  // By now 0.5 s have passed since the last press, so the repress window cannot explain the count.
  // Only the timer restarted 0.2 s ago can.
  StepSeconds(0.2);
  PressLeft();
  EXPECT_EQ(leftQuick, 2) << "a first press within 0.3 s after the ground trick";
}

TEST_F(PlayerInputTest, ManualRequestNeedsTheAbilityAndBothSticks) {
  left->isPressed = right->isPressed = true;
  input->leftPressed = input->rightPressed = true;
  left->directionCode = right->directionCode = 5;
  Step(1);
  EXPECT_FALSE(input->manualRequested);
  PrefsBool::SetBool(texts::cloudkeys::kManualAbility, true);
  // Storing the preference is followed by a reload, which brings the ability into the input before
  // the next frame.
  input->LoadAbilities();
  Step(1);
  EXPECT_TRUE(input->manualRequested);
  left->directionCode = 3;
  Step(1);
  EXPECT_TRUE(input->manualRequested) << "survives direction changes while both stay pressed";
  input->rightPressed = false;
  Step(1);
  EXPECT_FALSE(input->manualRequested);
}

TEST_F(PlayerInputTest, SwipeRelayGatesFlipsDuringTheTutorialLesson) {
  // The controller's object stays inactive (no tip panels here); only the trick tips are shown.
  auto tutorialGo = Spawn("Tutorial");
  tutorialGo->SetActive(false);
  auto tutorial = tutorialGo->AddComponent<TutorialController>();
  tutorial->TrickTips = Spawn<UITweenGroup>("TrickTips");
  input->tutorial = tutorial;
  tutorial->LessonActive = true;
  tutorial->IsFirstLevel = true;
  // Code 1 is dropped during the lesson while 2, 3 and 5 pass. The lock further down then stops
  // code 3 too, which had just been let through.
  input->OnSwipe(1, 500.0f);
  input->OnSwipe(2, 500.0f);
  input->OnSwipe(3, 500.0f);
  input->OnSwipe(5, 500.0f);
  EXPECT_EQ(swipes, (std::vector<int>{2, 3, 5}));
  EXPECT_TRUE(tutorial->TrickTipShown);
  input->tricksLocked = true;
  input->OnSwipe(3, 500.0f);
  EXPECT_EQ(swipes.size(), 3u);
}

TEST_F(PlayerInputTest, KeyPathInTheEditor) {
  engine::Application::set_isEditor(true);
  engine::InputInjector::KeyDown(KeyCode::RightArrow);
  Step(1);
  EXPECT_TRUE(input->rightPressed);
  EXPECT_EQ(swipes, (std::vector<int>{3}));
  EXPECT_EQ(input->rightCode, 3);
  StepSeconds(0.8);
  EXPECT_NEAR(input->lean, 1.1f, 0.01f);
  engine::InputInjector::KeyUp(KeyCode::RightArrow);
  // Releasing right and pressing left in the same frame must clear one side and set the other. The
  // right code still follows the left arrow and becomes 7.
  engine::InputInjector::KeyDown(KeyCode::LeftArrow);
  Step(1);
  EXPECT_FALSE(input->rightPressed);
  EXPECT_TRUE(input->leftPressed);
  EXPECT_EQ(input->rightCode, 7);
  EXPECT_EQ(swipes, (std::vector<int>{3, 7}));
  engine::InputInjector::KeyUp(KeyCode::LeftArrow);
  engine::InputInjector::KeyDown(KeyCode::Space);
  Step(1);
  EXPECT_TRUE(input->holdingStill);
  EXPECT_TRUE(input->rightPressed) << "Space holds the right stick";
  EXPECT_FALSE(input->leftPressed);
}

TEST_F(PlayerInputTest, ResetKeepsAHeldLeftStick) {
  PressLeft();
  right->isPressed = true;
  input->OnRightStickPress(true);
  // A restart is requested first so that the reset has something to clear. Both sticks report
  // pressed at this point, yet only the left press survives.
  input->RequestRestart();
  input->ResetInput();
  EXPECT_TRUE(input->leftPressed);
  EXPECT_FALSE(input->rightPressed);
  EXPECT_FALSE(input->inputActive);
  EXPECT_FALSE(input->restartRequested);
  EXPECT_FLOAT_EQ(input->trickAngle, -1.0f);
}

}  // namespace
