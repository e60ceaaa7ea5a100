/*
 * Feeds small scripts of one JSON object per line to the parser and checks what comes out when
 * they are polled by frame and time. Two tests call PollAt directly with chosen frames and times,
 * one passes bad text to Parse and inspects the thrown error, and the fixture test installs a
 * parsed script as the Input source so that the engine loop polls it. A script remembers which
 * lines it has delivered, so the polls within a test build on each other and their order matters.
 */
#include "engine/InputScript.h"

#include <gtest/gtest.h>

#include "engine/MonoBehaviour.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// Eight entries and one blank line, which lineCount leaves out. The frame 4 touch stands after the
// frame 5 key, so delivery can't rely on triggers rising down the text.
constexpr std::string_view kScript = R"({"frame": 3, "key": "Space", "action": "down"}
{"frame": 5, "key": "Space", "action": "up"}

{"frame": 4, "touch": 0, "phase": "began", "x": 220, "y": 180}
{"t": 0.1, "mouse": {"x": 100, "y": 200, "button": 0, "action": "down"}}
{"t": 0.12, "mouse": {"x": 110, "y": 210}}
{"frame": 6, "ui": "click", "object": "HudCanvas/PauseButton"}
{"frame": 7, "app": "focus", "value": false}
{"frame": 9, "quit": true}
)";

TEST(InputScript, LinesAreDueByFrameOrTime) {
  auto script = ScriptedInputSource::Parse(kScript, "demo.jsonl");
  EXPECT_EQ(script->lineCount(), 8u);
  struct Poll {
    int frame;
    double time;
    std::size_t keys, mouse, touches, ui, app;
    bool quit;
  };
  // Each row continues from the one before, because a delivered line does not come again. Frame 4
  // at 0.1 s yields the touch through its frame and the mouse press through its time. No row polls
  // frame 7, yet its focus line arrives at frame 8: a line is due once its trigger is reached or
  // passed.
  const Poll polls[] = {{1, 0.0, 0, 0, 0, 0, 0, false},   {3, 0.05, 1, 0, 0, 0, 0, false},
                        {4, 0.1, 0, 1, 1, 0, 0, false},   {5, 0.1, 1, 0, 0, 0, 0, false},
                        {6, 0.12, 0, 1, 0, 1, 0, false},  {8, 0.2, 0, 0, 0, 0, 1, false},
                        {9, 0.2, 0, 0, 0, 0, 0, true}};
  for (const Poll& p : polls) {
    SCOPED_TRACE(p.frame);
    // Made anew for each poll, so the counts cover only what this poll delivered.
    FrameEvents out;
    script->PollAt(p.frame, p.time, out);
    EXPECT_EQ(out.keys.size(), p.keys);
    EXPECT_EQ(out.mouse.size(), p.mouse);
    EXPECT_EQ(out.touches.size(), p.touches);
    EXPECT_EQ(out.uiClicks.size(), p.ui);
    EXPECT_EQ(out.app.size(), p.app);
    EXPECT_EQ(out.quit, p.quit);
  }
  EXPECT_TRUE(script->finished());
}

TEST(InputScript, LinesDueTogetherArriveInScriptOrderWhateverTheirTriggers) {
  // Out of order on purpose: the script's order decides, not the frame or the time.
  auto script = ScriptedInputSource::Parse(R"({"frame": 4, "key": "A", "action": "down"}
{"t": 0.05, "key": "B", "action": "down"}
{"frame": 2, "key": "C", "action": "down"}
{"frame": 4, "key": "D", "action": "down"}
{"t": 0.01, "key": "E", "action": "down"}
{"frame": 9, "key": "F", "action": "down"})");
  auto keys = [&](int frame, double time) {
    FrameEvents out;
    script->PollAt(frame, time, out);
    std::string names;
    for (const FrameEvents::Key& k : out.keys) names += KeyCodeName(k.key);
    return names;
  };
  EXPECT_EQ(keys(1, 0.0), "");
  // A and D are due by frame 4, C by frame 2, B and E by time 0.1. F waits for frame 9, which is
  // why the script is not finished after the empty poll at frame 5.
  EXPECT_EQ(keys(4, 0.1), "ABCDE");
  EXPECT_EQ(keys(5, 0.2), "");
  EXPECT_FALSE(script->finished());
  EXPECT_EQ(keys(9, 0.3), "F");
  EXPECT_TRUE(script->finished());
}

TEST(InputScript, MalformedLinesAreReportedByNumber) {
  struct Case {
    const char* text;
    int line;
    const char* part;
  };
  const Case cases[] = {
      {"{\"frame\": 1, \"key\": \"Space\", \"action\": \"down\"}\n{oops", 2, "not valid JSON"},
      {"[1, 2]", 1, "JSON object"},
      {"{\"key\": \"Space\", \"action\": \"down\"}", 1, "exactly one of \"frame\" and \"t\""},
      {"{\"frame\": 1, \"t\": 2, \"quit\": true}", 1, "exactly one of \"frame\" and \"t\""},
      {"\n\n{\"frame\": 1, \"key\": \"Spcae\", \"action\": \"down\"}", 3, "unknown key \"Spcae\""},
      {"{\"frame\": 1, \"key\": \"Space\", \"action\": \"hold\"}", 1, "\"action\""},
      {"{\"frame\": 0, \"quit\": true}", 1, "\"frame\""},
      {"{\"frame\": 1.5, \"quit\": true}", 1, "\"frame\""},
      {"{\"t\": -1, \"quit\": true}", 1, "\"t\""},
      {"{\"frame\": 1, \"touch\": 0, \"phase\": \"tapped\", \"x\": 1, \"y\": 1}", 1, "touch phase"},
      {"{\"frame\": 1, \"touch\": 0, \"phase\": \"began\", \"x\": 1}", 1, "\"y\""},
      {"{\"frame\": 1, \"mouse\": {\"x\": 1, \"y\": 1, \"button\": 9, \"action\": \"down\"}}", 1, "button"},
      {"{\"frame\": 1, \"ui\": \"click\"}", 1, "\"object\""},
      {"{\"frame\": 1, \"app\": \"resume\", \"value\": true}", 1, "\"app\""},
      {"{\"frame\": 1, \"quit\": true, \"key\": \"A\"}", 1, "exactly one of key"},
      {"{\"frame\": 1, \"quit\": true, \"extra\": 1}", 1, "unknown field \"extra\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Caught by hand instead of with EXPECT_THROW, because the line number and the message of the
    // error are checked too.
    try {
      ScriptedInputSource::Parse(c.text, "run.jsonl");
      ADD_FAILURE() << "no error";
    } catch (const InputScriptError& e) {
      EXPECT_EQ(e.line(), c.line);
      const std::string what = e.what();
      // A result of 0 from rfind with start 0 means that the message begins with the "name:line: "
      // prefix.
      EXPECT_EQ(what.rfind("run.jsonl:" + std::to_string(c.line) + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.part), std::string::npos) << what;
    }
  }
}

class FocusProbe : public MonoBehaviour {
public:
  void OnApplicationFocus(bool focused) override { seen.push_back(focused); }
  std::vector<bool> seen;
};

class InputScriptInEngine : public test::EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& registry) override { registry.Register<FocusProbe>("FocusProbe"); }
};

TEST_F(InputScriptInEngine, DrivesTheFrameThroughTheLoop) {
  Ref<FocusProbe> probe = Spawn<FocusProbe>("probe");
  // Both lines are due in frame 3 but surface at different times: the key is readable in that same
  // frame, while the focus message reaches the probe in the next.
  Input::SetSource(ScriptedInputSource::Parse(
      "{\"frame\": 3, \"key\": \"Space\", \"action\": \"down\"}\n{\"frame\": 3, \"app\": \"focus\", \"value\": false}"));
  Step();  // frame 2
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Step();  // frame 3
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(probe->seen.empty());
  Step();  // frame 4: application events are delivered before the latch of the next frame
  EXPECT_EQ(probe->seen, std::vector<bool>{false});
  // No "up" line follows, so the key stays held while its down edge lasts for one frame.
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
}

}  // namespace
}  // namespace engine
