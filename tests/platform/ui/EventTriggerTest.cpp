/*
 * Loads a small scene from JSON whose trigger entries call methods of a listener by name, sends
 * pointer events at the node and compares the words the listener collected. RegisterTypes binds
 * those names to real methods, which the scene's callbacks need to resolve. Load splices a test's
 * entries into one fixed hierarchy, then stores the listener and its screen centre, so it has to
 * run before either is used.
 */
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "engine/SceneManager.h"
#include "engine/ui/EventTrigger.h"

namespace engine::test {
namespace {

// The method shapes cover the ways an entry can be wired: no argument, a constant string taken
// from "arg", and the event's own data when "dynamic" is set.
struct TriggerListener : MonoBehaviour {
  std::vector<std::string> heard;
  void Entered() { heard.push_back("enter"); }
  void Said(std::string word) { heard.push_back(word); }
  void PressedAt(const ui::PointerEventData& e) {
    // Cut to whole pixels, as the expected text is, so float formatting plays no part in the
    // comparison.
    heard.push_back("press " + std::to_string(static_cast<int>(e.position.x)));
  }
  // Records first, then asks for its trigger's destruction while that trigger is still running its
  // entries.
  void DestroyTrigger() {
    heard.push_back("destroy");
    Object::Destroy(GetComponent<ui::EventTrigger>());
  }
};

class EventTriggerTest : public UiFixture {
protected:
  // The base call keeps the types the fixture registers itself. The strings must match the "type"
  // and "method" values in the scene text exactly.
  void RegisterTypes(TypeRegistry& r) override {
    UiFixture::RegisterTypes(r);
    r.Register<TriggerListener>("TriggerListener")
        .Method("Entered", &TriggerListener::Entered)
        .Method("Said", &TriggerListener::Said)
        .Method("PressedAt", &TriggerListener::PressedAt)
        .Method("DestroyTrigger", &TriggerListener::DestroyTrigger);
  }
  // The listener component has id 4, which is what each callback's "ref": 4 points to. The node
  // sits inside a panel with a ScrollRect, so a second candidate for drags is above it. Returns
  // void because a fatal gtest assertion can only be used in such a function.
  void Load(const char* triggers) {
    const std::string text = std::string(R"({ "format": 1, "objects": [
      { "id": 1, "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas" } ], "children": [
        { "id": 2, "name": "Panel", "rect": { "sizeDelta": [400, 400] },
          "components": [ { "type": "Image" }, { "type": "ScrollRect" } ], "children": [
          { "id": 3, "name": "Node", "rect": { "sizeDelta": [100, 100] },
            "components": [ { "type": "Image" }, { "type": "TriggerListener", "id": 4 },
                            { "type": "EventTrigger", "fields": { "triggers": )") +
                             triggers + R"( } } ] } ] } ] },
      { "name": "EventSystem", "components": [ { "type": "EventSystem" } ] } ] })";
    SceneManager::LoadSceneFromJson("triggers", nlohmann::json::parse(text));
    // The frame comes before the lookup so that the loaded objects exist when Find searches for
    // them.
    Step();
    listener = Find<TriggerListener>("Canvas/Panel/Node");
    ASSERT_TRUE(listener);
    std::array<Vector3, 4> c;
    RT(listener->gameObject()).GetWorldCorners(c);
    centre = {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
  Ref<TriggerListener> listener;
  Vector2 centre;
};

// Entries wired in the scene: no argument, a constant argument, the event's own data; every entry of a
// kind runs, in list order; kinds without an entry do nothing.
TEST_F(EventTriggerTest, PointerEventsRunTheirWiredEntries) {
  // The third entry gives its kind as the number 4 and the fourth as "PointerClick". One click
  // runs both, in list order, so the two spellings mean the same kind.
  Load(R"([
    { "eventID": "PointerEnter", "callback": [ { "target": { "ref": 4 }, "method": "Entered" } ] },
    { "eventID": "PointerDown", "callback": [ { "target": { "ref": 4 }, "method": "PressedAt", "dynamic": true } ] },
    { "eventID": 4, "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "click" } ] },
    { "eventID": "PointerClick", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "again" } ] },
    { "eventID": "PointerUp", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "up" } ] },
    { "eventID": "PointerExit", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "exit" } ] } ])");
  ui::EventSystem::InjectPointerMove(-1, centre);
  ui::EventSystem::InjectPointerDown(-1, centre);
  ui::EventSystem::InjectPointerUp(-1, centre);
  // An offset of 300 each way leaves the 100 wide node, which produces the exit.
  ui::EventSystem::InjectPointerMove(-1, centre + Vector2(300, 300));
  Step();
  // "up" comes before "click" although its entry stands later in the list: the order of events
  // decides between kinds, and list order only within one kind.
  const std::vector<std::string> expected = {
      "enter", "press " + std::to_string(static_cast<int>(centre.x)), "up", "click", "again", "exit"};
  EXPECT_EQ(listener->heard, expected);
}

// The drag kinds; the trigger takes the drag from the scroll view above it, as the engine's does.
TEST_F(EventTriggerTest, DragKindsAndTheTriggerTakesTheDrag) {
  // "init" is heard from the press, before anything has moved. The click entry is wired only to
  // show that it stays silent, since the 40 pixel move turns the press into a drag.
  Load(R"([
    { "eventID": "InitializePotentialDrag", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "init" } ] },
    { "eventID": "BeginDrag", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "begin" } ] },
    { "eventID": "Drag", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "drag" } ] },
    { "eventID": "EndDrag", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "end" } ] },
    { "eventID": "PointerClick", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "click" } ] } ])");
  ui::EventSystem::InjectPointerDown(0, centre);
  ui::EventSystem::InjectPointerMove(0, centre + Vector2(0, 40));
  ui::EventSystem::InjectPointerUp(0, centre + Vector2(0, 40));
  Step();
  // One drag target per press: the trigger's entries seeing the drag means the scroll view did not.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"init", "begin", "drag", "end"}));
}

// A disabled trigger receives nothing; a destroyed one nothing after the frame it was destroyed in; an
// unknown event id is a data error naming it.
TEST_F(EventTriggerTest, DisabledOrDestroyedTriggerAndBadData) {
  // Two entries of one kind, so the first can destroy the trigger while the second has yet to run.
  Load(R"([
    { "eventID": "PointerDown", "callback": [ { "target": { "ref": 4 }, "method": "DestroyTrigger" } ] },
    { "eventID": "PointerDown", "callback": [ { "target": { "ref": 4 }, "method": "Said", "arg": "late" } ] } ])");
  Ref<ui::EventTrigger> trigger = listener->GetComponent<ui::EventTrigger>();
  // The press made while the trigger is off is lost, not kept for later: after enabling, only the
  // second press is heard.
  trigger->set_enabled(false);
  ui::EventSystem::InjectPointerDown(1, centre);
  ui::EventSystem::InjectPointerUp(1, centre);
  Step();
  EXPECT_TRUE(listener->heard.empty());
  trigger->set_enabled(true);
  ui::EventSystem::InjectPointerDown(1, centre);
  ui::EventSystem::InjectPointerUp(1, centre);
  Step();
  // Destruction waits for the frame's end, as in the engine: the entries of this event still run.
  EXPECT_EQ(listener->heard, (std::vector<std::string>{"destroy", "late"}));
  // The reference tests false once its object is destroyed, which has happened by the end of the
  // stepped frame.
  EXPECT_FALSE(trigger);
  ui::EventSystem::InjectPointerDown(1, centre);
  ui::EventSystem::InjectPointerUp(1, centre);
  Step();
  EXPECT_EQ(listener->heard.size(), 2u);

  // Comes before the load because this one is meant to fail. The failure is read from
  // lastLoadError after a frame, not caught as an exception from the load call.
  AllowErrors();
  SceneManager::LoadSceneFromJson("bad", nlohmann::json::parse(R"({ "format": 1, "objects": [
    { "name": "Node", "components": [ { "type": "EventTrigger", "fields": { "triggers": [
      { "eventID": "PointerWiggle", "callback": [] } ] } } ] } ] })"));
  Step();
  ASSERT_FALSE(SceneManager::lastLoadError().empty());
  // Looks only for the unknown name inside the message, so the rest of the wording may change
  // freely.
  EXPECT_NE(std::string(SceneManager::lastLoadError()[0].what()).find("PointerWiggle"), std::string::npos)
      << SceneManager::lastLoadError()[0].what();
}

}  // namespace
}  // namespace engine::test
