/*
 * Runs a panel that draws through OnGUI and checks the recorded controls, clicks made by caption,
 * and who gets a pass. GUI::Click only leaves a request; the Button call with that caption returns
 * true in the next pass and the request is then used up. BeforeStart switches the GUI on, since no
 * pass runs while it is off.
 */
#include <string>
#include <vector>

#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

// A development panel: a label and two buttons each pass, counting the clicks it saw.
class DevPanel : public MonoBehaviour {
public:
  int passes = 0, resets = 0, skips = 0;
  void OnGUI() override {
    // Counted before the label is drawn, so the second pass already reads "Speed 2".
    ++passes;
    GUI::Label(Rect(10, 10, 200, 20), "Speed " + std::to_string(passes));
    if (GUI::Button(Rect(10, 40, 120, 30), "Reset")) ++resets;
    if (GUI::Button(Rect(10, 80, 120, 30), "Skip")) ++skips;
  }
};

class GuiTest : public EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& r) override { r.Register<DevPanel>("DevPanel"); }
  void BeforeStart() override { GUI::SetEnabled(true); }
};

TEST_F(GuiTest, OnGuiRunsEachFrameAndRecordsItsControls) {
  Ref<DevPanel> panel = Spawn<DevPanel>("Panel");
  Step(2);
  EXPECT_EQ(panel->passes, 2);
  const std::vector<GUI::Call>& calls = GUI::calls();
  // Two frames have run but only three calls are listed: the record holds the latest pass, not a
  // history.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].control, "Label");
  EXPECT_EQ(calls[0].text, "Speed 2");
  EXPECT_EQ(calls[1].control, "Button");
  EXPECT_EQ(calls[1].text, "Reset");
  EXPECT_EQ(calls[1].position.y, 40.0f);
  EXPECT_EQ(calls[1].owner, "Panel");
  EXPECT_FALSE(calls[1].clicked);
}

TEST_F(GuiTest, AClickByCaptionIsTrueOnceAtTheNextPass) {
  Ref<DevPanel> panel = Spawn<DevPanel>("Panel");
  Step();
  GUI::Click("Reset");
  Step();
  EXPECT_EQ(panel->resets, 1);
  EXPECT_EQ(panel->skips, 0);
  EXPECT_TRUE(GUI::calls()[1].clicked);
  Step(3);
  EXPECT_EQ(panel->resets, 1);
}

TEST_F(GuiTest, TheInputScriptClicksAButtonByCaption) {
  Ref<DevPanel> panel = Spawn<DevPanel>("Panel");
  // The scripted click is set for frame 4, so the five frames stepped below reach it.
  Input::SetSource(ScriptedInputSource::Parse("{\"frame\": 4, \"gui\": \"click\", \"caption\": \"Skip\"}\n"));
  Step(5);
  EXPECT_EQ(panel->skips, 1);
  EXPECT_EQ(panel->resets, 0);
}

TEST_F(GuiTest, AClickNoButtonShowsIsDroppedWithAWarning) {
  Ref<DevPanel> panel = Spawn<DevPanel>("Panel");
  GUI::Click("Quit");
  Step(2);
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "\"Quit\" found no button"));
  EXPECT_EQ(panel->resets + panel->skips, 0);
}

TEST_F(GuiTest, DisabledOrInactiveReceiversGetNoPass) {
  Ref<DevPanel> panel = Spawn<DevPanel>("Panel");
  Ref<DevPanel> hidden = Spawn<DevPanel>("Hidden");
  // Made inactive before the first frame, so its count stays at zero throughout.
  hidden->gameObject()->SetActive(false);
  Step();
  panel->set_enabled(false);
  Step();
  EXPECT_EQ(panel->passes, 1);
  EXPECT_EQ(hidden->passes, 0);
  // With the whole GUI off, an enabled panel gets no pass either, and a click warns right away
  // without waiting for a frame.
  GUI::SetEnabled(false);
  panel->set_enabled(true);
  Step();
  EXPECT_EQ(panel->passes, 1);
  GUI::Click("Reset");
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "the immediate-mode GUI is off"));
}

}  // namespace
}  // namespace engine::test
