#pragma once
// Pointer routing (mouse as pointer -1, touches by finger id). Events are queued by the input bridge and
// by the injection calls, and routed in the input-dispatch phase; Process() routes the queue at once.
#include <map>
#include <string_view>
#include <vector>

#include "engine/Reflection.h"
#include "engine/Vector.h"

namespace engine::ui {

class Graphic;

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

struct RaycastResult {
  Ref<GameObject> gameObject;
  Vector2 screenPosition{0.0f, 0.0f};
};

struct PointerEventData {
  Vector2 position{0.0f, 0.0f}, delta{0.0f, 0.0f}, pressPosition{0.0f, 0.0f};
  int pointerId = -1;
  InputButton button = InputButton::Left;
  int clickCount = 0;
  float clickTime = 0.0f;
  bool useDragThreshold = true, dragging = false, eligibleForClick = false;
  Ref<GameObject> pointerPress, rawPointerPress, pointerDrag, pointerEnter;
  RaycastResult pointerCurrentRaycast, pointerPressRaycast;
  std::vector<Ref<GameObject>> hovered;
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

struct IPointerDownHandler { virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData&) = 0; };
struct IPointerUpHandler { virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData&) = 0; };
struct IPointerClickHandler { virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData&) = 0; };
struct IPointerEnterHandler { virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData&) = 0; };
struct IPointerExitHandler { virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData&) = 0; };
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData&) = 0;
};
struct IBeginDragHandler { virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData&) = 0; };
struct IDragHandler { virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData&) = 0; };
struct IEndDragHandler { virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData&) = 0; };

enum class PointerAction { Down, Move, Up };
struct PointerEvent {
  int pointerId = -1;
  PointerAction action = PointerAction::Move;
  Vector2 position{0.0f, 0.0f};
};

class EventSystem : public Behaviour {
public:
  int pixelDragThreshold = 10;
  bool sendNavigationEvents = true;

  // The first enabled event system on an active object.
  static Ref<EventSystem> current();

  // The topmost raycast-target graphic's object under a screen point (null when none).
  static Ref<GameObject> RaycastTop(Vector2 screenPoint);
  static void RaycastAll(Vector2 screenPoint, std::vector<RaycastResult>& results);

  // Queued for the next input dispatch (or Process()).
  static void InjectPointerDown(int pointerId, Vector2 screenPosition);
  static void InjectPointerMove(int pointerId, Vector2 screenPosition);
  static void InjectPointerUp(int pointerId, Vector2 screenPosition);
  // Press and release at the centre of the named active object's rect; false when there is none.
  static bool InjectClick(std::string_view path);
  // Routes every queued event now (nothing happens without an enabled event system).
  static void Process();
  static std::size_t queuedEvents();

  // The state of a pointer that has been seen; null otherwise.
  const PointerEventData* pointer(int pointerId) const;
  bool IsPointerOverGameObject(int pointerId = -1) const;

  void Route(const PointerEvent& e);
  static void Reflect(TypeBuilder<EventSystem>& b);

protected:
  void OnEngineDisable() override;

private:
  void Down(PointerEventData& d, Vector2 p);
  void Move(PointerEventData& d, Vector2 p);
  void Up(PointerEventData& d, Vector2 p);
  void UpdateHover(PointerEventData& d, Ref<GameObject> over);
  std::map<int, PointerEventData> pointers_;
};

// Finds the first object from go up its ancestors with an enabled component implementing H.
template <class H>
Ref<GameObject> FindHandler(const Ref<GameObject>& go);

}  // namespace engine::ui
