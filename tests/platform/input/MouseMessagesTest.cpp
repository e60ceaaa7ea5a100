/*
 * Moves and clicks the mouse over two boxes in front of a camera and checks which mouse messages
 * their components receive, and in what order. SetUp builds the scene and asks Input for the
 * screen point of each box; the tests then inject events at those points, step a frame and compare
 * the recorded names. Hover and press are tracked separately: hover follows the pointer, while
 * drag and release go to the object that was pressed. Both carry over between frames, so each step
 * depends on the ones before it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/InputScript.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace engine {
namespace {

// Records the messages it gets in order of arrival, which lets a test compare a whole frame with
// one list.
class MouseProbe : public MonoBehaviour {
public:
  void OnMouseEnter() override { events.push_back("enter"); }
  void OnMouseOver() override { events.push_back("over"); }
  void OnMouseExit() override { events.push_back("exit"); }
  void OnMouseDown() override { events.push_back("down"); }
  void OnMouseDrag() override { events.push_back("drag"); }
  void OnMouseUp() override { events.push_back("up"); }
  void OnMouseUpAsButton() override { events.push_back("button"); }
  // Returns the record and leaves it empty, so each check sees only what arrived since the last
  // Take.
  std::vector<std::string> Take() { return std::exchange(events, {}); }
  std::vector<std::string> events;
};

using E = std::vector<std::string>;

// A main camera at z -10 looking at two boxes on the x axis, as a world map shows its nodes.
class MouseMessagesTest : public test::EngineFixture {
protected:
  void RegisterTypes(TypeRegistry& registry) override {
    registry.Register<MouseProbe>("MouseProbe");
  }
  // The base class sets the engine up first, because spawning needs it. The tag is what makes this
  // camera the main one, without which nothing is under the mouse.
  void SetUp() override {
    EngineFixture::SetUp();
    Ref<Camera> camera = Spawn<Camera>("Main Camera");
    camera->gameObject()->set_tag("MainCamera");
    camera->transform().set_position(Vector3(0, 0, -10));
    node = Node("Node", Vector3(0, 0, 0));
    other = Node("Other", Vector3(4, 0, 0));
    Step();
    // Screen points are asked for, not written as numbers, so the tests do not depend on the
    // screen size.
    nodePoint = *Input::ScreenPointOfObject("Node");
    otherPoint = *Input::ScreenPointOfObject("Other");
  }
  Ref<MouseProbe> Node(std::string name, Vector3 at) {
    Ref<GameObject> go = Spawn(std::move(name));
    go->transform().set_position(at);
    // The collider is what the mouse can hit. With size 2, the boxes span x -1 to 1 and 3 to 5, so
    // no point lies on both.
    go->AddComponent<BoxCollider>()->set_size(Vector3(2, 2, 2));
    return go->AddComponent<MouseProbe>();
  }
  void MoveTo(Vector2 p) {
    InputInjector::MouseMove(p.x, p.y);
    Step();
  }
  Ref<MouseProbe> node, other;
  Vector2 nodePoint, otherPoint;
  // A screen point that neither box covers, used to end a hover.
  const Vector2 nowhere{5.0f, 5.0f};
};

TEST_F(MouseMessagesTest, HoverPressDragAndReleaseFollowTheEngine) {
  // If both points were the same, dragging from one box to the other would prove nothing.
  ASSERT_NE(nodePoint.x, otherPoint.x);
  MoveTo(nodePoint);
  EXPECT_EQ(node->Take(), (E{"enter", "over"}));
  Step();
  EXPECT_EQ(node->Take(), (E{"over"}));
  InputInjector::MouseDown(0, nodePoint.x, nodePoint.y);
  Step();
  EXPECT_EQ(node->Take(), (E{"down", "over"}));
  MoveTo(otherPoint);  // dragged off onto the other node, still held
  // The pressed node still gets the drag although the pointer has left it. The exit comes after
  // the drag, and the newly hovered node gets its own enter in the same frame.
  EXPECT_EQ(node->Take(), (E{"drag", "exit"}));
  EXPECT_EQ(other->Take(), (E{"enter", "over"}));
  InputInjector::MouseUp(0, otherPoint.x, otherPoint.y);
  Step();
  EXPECT_EQ(node->Take(), (E{"up"})) << "released elsewhere: no button click";
  EXPECT_EQ(other->Take(), (E{"over"})) << "the other node was not pressed";
  MoveTo(nowhere);
  EXPECT_EQ(other->Take(), (E{"exit"}));
  Step();
  EXPECT_TRUE(node->Take().empty());
  EXPECT_TRUE(other->Take().empty());
}

TEST_F(MouseMessagesTest, AClickInOneFrameIsAButtonClick) {
  InputInjector::MouseDown(0, nodePoint.x, nodePoint.y);
  InputInjector::MouseUp(0, nodePoint.x, nodePoint.y);
  Step();
  // Button messages come before hover messages, so a click on a box that was not yet hovered
  // reports "down" ahead of "enter".
  EXPECT_EQ(node->Take(), (E{"down", "up", "button", "enter", "over"}));
  InputInjector::MouseClickOn("Other");
  Step();
  EXPECT_EQ(other->Take(), (E{"down", "up", "button", "enter", "over"}));
  EXPECT_EQ(node->Take(), (E{"exit"}));
}

TEST_F(MouseMessagesTest, IgnoredLayersDisabledReceiversAndNoCameraHearNothing) {
  node->gameObject()->set_layer(2);  // Ignore Raycast
  InputInjector::MouseDown(0, nodePoint.x, nodePoint.y);
  InputInjector::MouseUp(0, nodePoint.x, nodePoint.y);
  Step();
  EXPECT_TRUE(node->Take().empty());
  node->gameObject()->set_layer(0);
  // The disabled probe hears nothing, but its object still counts as hovered. That is why, once it
  // is enabled again and the camera is gone, it receives an "exit" without having received an
  // "enter".
  node->set_enabled(false);
  MoveTo(nodePoint);
  EXPECT_TRUE(node->Take().empty());
  node->set_enabled(true);
  Camera::main()->gameObject()->SetActive(false);
  MoveTo(nodePoint + Vector2(1, 0));
  EXPECT_EQ(node->Take(), (E{"exit"})) << "without a main camera nothing is under the mouse";
  InputInjector::MouseDown(0, nodePoint.x, nodePoint.y);
  InputInjector::MouseUp(0, nodePoint.x, nodePoint.y);
  Step();
  EXPECT_TRUE(node->Take().empty());
}

TEST_F(MouseMessagesTest, ScriptedClicksAtAPointOrOnAnObject) {
  // The first click gives a point and the second names an object. Neither names a button, so a
  // click works without one.
  const std::string script = "{\"frame\": 4, \"mouse\": {\"x\": " + std::to_string(nodePoint.x) + ", \"y\": " +
                             std::to_string(nodePoint.y) + ", \"action\": \"click\"}}\n" +
                             "{\"frame\": 6, \"mouse\": {\"object\": \"Other\", \"action\": \"click\"}}\n";
  Input::SetSource(ScriptedInputSource::Parse(script, "clicks"));
  while (Time::frameCount() < 6) Step();
  // Frame 4 gives "down" to the first "over", frame 5 the second "over" since the pointer rests
  // there, and frame 6 the "exit" as the pointer jumps to the other box.
  EXPECT_EQ(node->events, (E{"down", "up", "button", "enter", "over", "over", "exit"}));
  EXPECT_EQ(other->events, (E{"down", "up", "button", "enter", "over"}));
}

TEST(MouseScriptLines, MalformedClicksAreReported) {
  // In order: an object without an action, an object together with a point, an empty object name,
  // a click with button 1, and a click with no target at all.
  const char* bad[] = {R"({"frame": 1, "mouse": {"object": "Node"}})",
                       R"({"frame": 1, "mouse": {"object": "Node", "x": 1, "y": 2, "action": "click"}})",
                       R"({"frame": 1, "mouse": {"object": "", "action": "click"}})",
                       R"({"frame": 1, "mouse": {"x": 1, "y": 2, "button": 1, "action": "click"}})",
                       R"({"frame": 1, "mouse": {"action": "click"}})"};
  for (const char* line : bad) EXPECT_THROW(ScriptedInputSource::Parse(line), InputScriptError) << line;
}

}  // namespace
}  // namespace engine
