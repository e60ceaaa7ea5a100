/*
 * Injects raw key, mouse, touch and UI click events and checks the state that Input reports after
 * the next frame. The pattern throughout is inject, step, read: injected events take effect in the
 * frame that follows, and edges such as GetKeyDown hold for that frame only. Held keys and fingers
 * carry over from step to step, so the frame tables are sequences whose rows can't be reordered.
 * Input and the project settings are static, which makes clean-up between tests matter.
 */
#include "engine/Input.h"

#include <gtest/gtest.h>

#include "engine/Errors.h"
#include "engine/ProjectSettings.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

class InputTest : public test::EngineFixture {
protected:
  // Settings installed by a test are dropped before the base class shuts down, so the virtual
  // buttons of one test do not leak into the next.
  void TearDown() override {
    ProjectSettings::ResetCurrent();
    EngineFixture::TearDown();
  }
  // The three answers for one key in one frame. The defaulted comparison lets a test check them
  // with a single EXPECT_EQ.
  struct Edges {
    bool held, down, up;
    bool operator==(const Edges&) const = default;
  };
  static Edges Of(KeyCode k) { return {Input::GetKey(k), Input::GetKeyDown(k), Input::GetKeyUp(k)}; }
};

TEST_F(InputTest, EdgesAndHeldStateOverFrames) {
  struct FrameCase {
    std::vector<bool> events;  // true down, false up, in arrival order
    Edges expected;
  };
  // The key state left by one row is the start of the next. In the sixth row the key begins
  // released, goes down and up within the frame, and so shows both edges while not held. In the
  // last row the "up" is ignored because the key is already released, and the "down" then leaves
  // it held.
  const FrameCase frames[] = {
      {{true}, {true, true, false}},
      {{}, {true, false, false}},
      {{true}, {true, false, false}},  // a repeated down while held is no new edge
      {{false}, {false, false, true}},
      {{}, {false, false, false}},
      {{true, false}, {false, true, true}},  // both edges in one frame, released after
      {{false, true}, {true, true, false}},  // an up while released is no edge
  };
  int n = 0;
  for (const FrameCase& f : frames) {
    for (bool down : f.events) down ? InputInjector::KeyDown(KeyCode::Space) : InputInjector::KeyUp(KeyCode::Space);
    Step();
    EXPECT_EQ(Of(KeyCode::Space), f.expected) << "frame case " << n++;
    EXPECT_EQ(Of(KeyCode::A), (Edges{false, false, false}));
  }
}

TEST_F(InputTest, KeyNumbersAndNamesMatchTheEngine) {
  // Pins the numeric values, which digits and letters share with ASCII: Alpha5 is 53, the code of
  // '5', and C is 99, the code of lower-case 'c'. Each pair is looked up in both directions.
  const std::pair<const char*, int> cases[] = {{"Alpha5", 53}, {"C", 99}, {"R", 114}, {"W", 119}, {"Z", 122},
                                               {"UpArrow", 273}, {"LeftArrow", 276}, {"LeftShift", 304},
                                               {"LeftControl", 306}, {"Mouse0", 323}, {"F1", 282}, {"Escape", 27}};
  for (const auto& [name, code] : cases) {
    ASSERT_TRUE(KeyCodeFromName(name)) << name;
    EXPECT_EQ(static_cast<int>(*KeyCodeFromName(name)), code) << name;
    EXPECT_EQ(KeyCodeName(static_cast<KeyCode>(code)), name);
  }
  // Name lookup is case-sensitive, and an unknown name gives an empty result instead of an error.
  EXPECT_FALSE(KeyCodeFromName("space"));
}

TEST_F(InputTest, EdgesHoldInsideFixedSteps) {
  InputInjector::KeyDown(KeyCode::Space);
  int downsSeen = 0;
  // Counts the fixed steps that see the down edge. One 0.05 s frame gives a count of 2, so the
  // edge belongs to the whole frame and is not used up by the first step that reads it.
  engine().AddPhaseHook(Phase::FixedPhysics, [&] { downsSeen += Input::GetKeyDown(KeyCode::Space) ? 1 : 0; });
  StepFrame(0.05);
  EXPECT_EQ(downsSeen, 2);
}

TEST_F(InputTest, MouseButtonsAndPosition) {
  InputInjector::MouseDown(0, 10.0f, 20.0f);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // A mouse button is also a key, so the same press can be read through either call.
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse0));
  EXPECT_EQ(Input::mousePosition().x, 10.0f);
  InputInjector::MouseMove(30.0f, 40.0f);
  InputInjector::MouseUp(0, 30.0f, 40.0f);
  Step();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().y, 40.0f);
  EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, VirtualButtonsMapToTheirKeys) {
  ProjectSettings settings = ProjectSettings::Defaults();
  // "Fire" has two valid keys. "Restart" mixes a valid key with an unknown name, which must not
  // stop R from working.
  settings.input.buttons = {{"Fire", {"LeftControl", "Mouse0"}}, {"Restart", {"R", "NoSuchKey"}}};
  ProjectSettings::SetCurrent(settings);
  InputInjector::MouseDown(0, 0.0f, 0.0f);
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Fire"));
  EXPECT_TRUE(Input::GetButton("Fire"));
  // One key of "Fire" goes down in the same frame as the other goes up. The button reports the
  // edges of both keys and counts as held while either is down, so all three reads are true.
  InputInjector::KeyDown(KeyCode::LeftControl);
  InputInjector::MouseUp(0, 0.0f, 0.0f);
  Step();
  EXPECT_TRUE(Input::GetButton("Fire"));
  EXPECT_TRUE(Input::GetButtonUp("Fire"));
  EXPECT_TRUE(Input::GetButtonDown("Fire"));

  InputInjector::KeyDown(KeyCode::R);
  Step();
  EXPECT_TRUE(Input::GetButtonDown("Restart"));
  EXPECT_TRUE(Input::GetButton("Restart"));
  // "Restart" has been read twice by now, yet its bad key name is logged a single time.
  EXPECT_EQ(log().Count(LogLevel::Error), 1);  // the unknown key name, once
  EXPECT_TRUE(log().Contains(LogLevel::Error, "NoSuchKey"));

  EXPECT_FALSE(Input::GetButton("Jump"));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "button Jump is not set up"));
  // One error for NoSuchKey and one for the button Jump, which has no entry in the settings.
  ExpectErrors(2);
}

TEST_F(InputTest, TouchesFollowTheirPhases) {
  InputInjector::TouchEvent(0, TouchPhase::Began, 100.0f, 100.0f);
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));  // the first finger stands in for the mouse
  // With no new event the finger stays listed, and its phase changes from Began to Stationary.
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  InputInjector::TouchEvent(0, TouchPhase::Moved, 130.0f, 90.0f);
  Step();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is measured from the previous position: 130 - 100 = 30 and 90 - 100 = -10.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition.x, 30.0f);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition.y, -10.0f);
  EXPECT_EQ(Input::mousePosition().x, 130.0f);
  InputInjector::TouchEvent(0, TouchPhase::Ended, 130.0f, 90.0f);
  // An ended touch is still reported for this one frame, so that readers can see the Ended phase.
  // It is gone in the next frame, where index 0 is out of range.
  Step();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Step();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_THROW(Input::GetTouch(0), IndexOutOfRange);
}

TEST_F(InputTest, WithMultiTouchOffOnlyTheFirstFingerIsReportedUntilAllAreUp) {
  Input::set_multiTouchEnabled(false);
  struct FrameCase {
    std::vector<std::pair<int, TouchPhase>> events;
    std::vector<int> reported;
  };
  // Finger 3 is down first and is the only one reported. Finger 5 does not take its place when 3
  // lifts, because it went down while another finger was tracked. It has to lift and touch again,
  // as the last two rows show.
  const FrameCase frames[] = {
      {{{3, TouchPhase::Began}}, {3}},
      {{{5, TouchPhase::Began}}, {3}},
      {{{3, TouchPhase::Ended}}, {3}},
      {{}, {}},                           // finger 5 still down: not reported
      {{{5, TouchPhase::Ended}}, {}},
      {{{5, TouchPhase::Began}}, {5}},    // all were up: the next first finger
  };
  int n = 0;
  for (const FrameCase& f : frames) {
    for (const auto& [finger, phase] : f.events) InputInjector::TouchEvent(finger, phase, 1.0f, 1.0f);
    Step();
    std::vector<int> ids;
    for (int i = 0; i < Input::touchCount(); ++i) ids.push_back(Input::GetTouch(i).fingerId);
    EXPECT_EQ(ids, f.reported) << "frame case " << n++;
  }
  // Finger 5 is still down from the last row, so finger 6 makes two.
  Input::set_multiTouchEnabled(true);
  InputInjector::TouchEvent(6, TouchPhase::Began, 1.0f, 1.0f);
  Step();
  EXPECT_EQ(Input::touchCount(), 2);
}

TEST_F(InputTest, UiClicksPressAndReleaseAtTheObjectsCentre) {
  // The resolver turns an object path into a screen point. An empty result means there is nothing
  // to click: no press follows and the path is logged as an error.
  Input::SetUiClickResolver([](std::string_view path) -> std::optional<Vector2> {
    if (path == "Hud/Pause") return Vector2(50.0f, 60.0f);
    return std::nullopt;
  });
  InputInjector::UiClick("Hud/Pause");
  Step();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // A UI click presses and releases within one frame, so both edges show and the button is not
  // held afterwards.
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition().x, 50.0f);
  InputInjector::UiClick("Hud/Missing");
  Step();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(log().Contains(LogLevel::Error, "Hud/Missing"));
  ExpectErrors(1);
}

}  // namespace
}  // namespace engine
