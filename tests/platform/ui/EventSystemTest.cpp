/*
 * Sends pointer and touch input at two images under one canvas and checks which object hears which
 * events, and in what order. Each image carries a recorder that appends a word per callback, and
 * the lists are compared whole, so an extra, missing or reordered callback fails. Injected pointer
 * events wait in a queue until Process or a frame handles them, which lets a test batch a whole
 * gesture or change the scene between its parts.
 */
#include "UiFixture.h"
#include "engine/Input.h"

namespace engine::test {
namespace {

// Takes all six interfaces on one component, so a single list shows how press, click and drag
// callbacks interleave on the same object.
struct Recorder : MonoBehaviour, ui::IPointerDownHandler, ui::IPointerUpHandler, ui::IPointerClickHandler,
                  ui::IBeginDragHandler, ui::IDragHandler, ui::IEndDragHandler {
  std::vector<std::string> events;
  void OnPointerDown(ui::PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(ui::PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(ui::PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(ui::PointerEventData&) override { events.push_back("begin"); }
  void OnDrag(ui::PointerEventData&) override { events.push_back("drag"); }
  void OnEndDrag(ui::PointerEventData&) override { events.push_back("end"); }
};

class EventSystemTest : public UiFixture {
protected:
  // MakeCanvas also creates the EventSystem object that handles the queue. The images are 100 wide
  // with centres 400 apart, so no point lies in both.
  void SetUp() override {
    UiFixture::SetUp();
    canvas = MakeCanvas();
    a = MakeImage("A", canvas, {-200, 0}, {100, 100})->gameObject();
    b = MakeImage("B", canvas, {200, 0}, {100, 100})->gameObject();
    ra = a->AddComponent<Recorder>();
    rb = b->AddComponent<Recorder>();
  }
  // Corners 0 and 2 are diagonal opposites, so their mean is the middle whatever the pivot is.
  // Under this canvas world positions are screen pixels, so the result can go straight to the
  // injectors.
  Vector2 Centre(const Ref<GameObject>& go) {
    std::array<Vector3, 4> c;
    RT(go).GetWorldCorners(c);
    return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
  }
 public:
  using E = std::vector<std::string>;
  Ref<GameObject> canvas, a, b;
  Ref<Recorder> ra, rb;
};

TEST_F(EventSystemTest, ClickAndDragBelowThreshold) {
  const Vector2 p = Centre(a);
  ui::EventSystem::InjectPointerDown(-1, p);
  // Three pixels stay below the drag threshold, so the release still counts as a click and no drag
  // word appears.
  ui::EventSystem::InjectPointerMove(-1, p + Vector2(3, 0));
  ui::EventSystem::InjectPointerUp(-1, p + Vector2(3, 0));
  ui::EventSystem::Process();
  EXPECT_EQ(ra->events, (E{"down", "up", "click"}));
  EXPECT_TRUE(rb->events.empty());
}

// The press target keeps the pointer until release: B gets nothing although the pointer ends over
// it, and A gets no click after the drag. The up comes before the drag's end.
TEST_F(EventSystemTest, DragAndUpGoToPressTargetAfterLeaving) {
  ui::EventSystem::InjectPointerDown(-1, Centre(a));
  ui::EventSystem::InjectPointerMove(-1, Centre(b));
  ui::EventSystem::InjectPointerUp(-1, Centre(b));
  ui::EventSystem::Process();
  EXPECT_EQ(ra->events, (E{"down", "begin", "drag", "up", "end"}));
  EXPECT_TRUE(rb->events.empty());
}

TEST_F(EventSystemTest, ARestingFingerIsNoDrag) {
  const Vector2 p = Centre(a);
  InputInjector::TouchEvent(0, TouchPhase::Began, p.x, p.y);
  Step();
  // Twenty pixels cross the threshold, and the same move yields both the begin and the first drag.
  InputInjector::TouchEvent(0, TouchPhase::Moved, p.x + 20, p.y);
  Step();
  Step(5);  // the finger rests: stationary every frame
  EXPECT_EQ(ra->events, (E{"down", "begin", "drag"}));
  InputInjector::TouchEvent(0, TouchPhase::Moved, p.x + 30, p.y);
  Step();
  // Ends where the last move left the finger, so the release adds no third drag.
  InputInjector::TouchEvent(0, TouchPhase::Ended, p.x + 30, p.y);
  Step();
  EXPECT_EQ(ra->events, (E{"down", "begin", "drag", "drag", "up", "end"}));
}

// Both presses are held at the same time before either is released, so the press state has to be
// kept per pointer id.
TEST_F(EventSystemTest, TwoPointersOnTwoElementsAtOnce) {
  ui::EventSystem::InjectPointerDown(0, Centre(a));
  ui::EventSystem::InjectPointerDown(1, Centre(b));
  ui::EventSystem::InjectPointerUp(0, Centre(a));
  ui::EventSystem::InjectPointerUp(1, Centre(b));
  ui::EventSystem::Process();
  EXPECT_EQ(ra->events, (E{"down", "up", "click"}));
  EXPECT_EQ(rb->events, (E{"down", "up", "click"}));
}

TEST_F(EventSystemTest, GatesStopDelivery) {
  struct Case {
    const char* name;
    std::function<void(EventSystemTest&)> gate;
  };
  const Case cases[] = {
      {"group blocks raycasts", [](EventSystemTest& t) { t.a->AddComponent<ui::CanvasGroup>()->set_blocksRaycasts(false); }},
      {"inactive", [](EventSystemTest& t) { t.a->SetActive(false); }},
      {"disabled handler", [](EventSystemTest& t) { t.ra->set_enabled(false); }},
      {"event system disabled", [](EventSystemTest&) { ui::EventSystem::current()->set_enabled(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so each pass first undoes what an earlier gate did. The group
    // goes with DestroyImmediate because a deferred destroy would wait for a frame's end, and no
    // frame runs in this loop.
    ra->events.clear();
    ra->set_enabled(true);
    a->SetActive(true);
    if (auto g = a->GetComponent<ui::CanvasGroup>()) Object::DestroyImmediate(Ref<Object>(g));
    for (auto& es : Object::FindObjectsOfType<ui::EventSystem>()) es->set_enabled(true);
    c.gate(*this);
    ui::EventSystem::InjectPointerDown(-1, Centre(a));
    ui::EventSystem::InjectPointerUp(-1, Centre(a));
    ui::EventSystem::Process();
    EXPECT_TRUE(ra->events.empty());
  }
}

TEST_F(EventSystemTest, HiddenPressedObjectNeverSeesUp) {
  ui::EventSystem::InjectPointerDown(-1, Centre(a));
  // The press needs its own Process call: queued together with the release, it would be handled
  // after A is hidden and the down would be missing too.
  ui::EventSystem::Process();
  a->SetActive(false);
  ui::EventSystem::InjectPointerUp(-1, Centre(a));
  ui::EventSystem::Process();
  EXPECT_EQ(ra->events, (E{"down"}));
}

TEST_F(EventSystemTest, ButtonClickThroughInjectedClickInTheFrame) {
  auto button = b->AddComponent<ui::Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // The target is named by its hierarchy path, and the click is delivered by the next frame
  // without a call to Process.
  ASSERT_TRUE(ui::EventSystem::InjectClick("Canvas/B"));
  Step();
  EXPECT_EQ(clicks, 1);
  button->set_interactable(false);
  ui::EventSystem::InjectClick("Canvas/B");
  Step();
  EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, TopmostGraphicWins) {
  // Shares A's centre and is added to the canvas after it, so the tested point lies in both images
  // and the later sibling is on top.
  Ref<GameObject> over = MakeImage("Over", canvas, {-200, 0}, {50, 50})->gameObject();
  EXPECT_EQ(ui::EventSystem::RaycastTop(Centre(a)), over);
}

}  // namespace
}  // namespace engine::test
