#pragma once
// Pointer events to scene-wired events. Like the engine's component, it handles every pointer event
// kind whether or not it has an entry for it, so it also takes drags and presses from its ancestors.
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"
#include "engine/UnityEvent.h"
#include "engine/ui/EventSystem.h"

namespace engine::ui {

// The engine's numbering: scene data may give an event id as its number. The routing here produces
// the pointer kinds; the others are kept so that data naming them loads.
enum class EventTriggerType {
  PointerEnter = 0, PointerExit = 1, PointerDown = 2, PointerUp = 3, PointerClick = 4, Drag = 5, Drop = 6,
  Scroll = 7, UpdateSelected = 8, Select = 9, Deselect = 10, Move = 11, InitializePotentialDrag = 12,
  BeginDrag = 13, EndDrag = 14, Submit = 15, Cancel = 16
};

using TriggerEvent = UnityEvent<const PointerEventData&>;

class EventTrigger : public MonoBehaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    TriggerEvent callback;
  };
  std::vector<Entry> triggers;

  void OnPointerEnter(PointerEventData& e) override { Execute(EventTriggerType::PointerEnter, e); }
  void OnPointerExit(PointerEventData& e) override { Execute(EventTriggerType::PointerExit, e); }
  void OnPointerDown(PointerEventData& e) override { Execute(EventTriggerType::PointerDown, e); }
  void OnPointerUp(PointerEventData& e) override { Execute(EventTriggerType::PointerUp, e); }
  void OnPointerClick(PointerEventData& e) override { Execute(EventTriggerType::PointerClick, e); }
  void OnInitializePotentialDrag(PointerEventData& e) override {
    Execute(EventTriggerType::InitializePotentialDrag, e);
  }
  void OnBeginDrag(PointerEventData& e) override { Execute(EventTriggerType::BeginDrag, e); }
  void OnDrag(PointerEventData& e) override { Execute(EventTriggerType::Drag, e); }
  void OnEndDrag(PointerEventData& e) override { Execute(EventTriggerType::EndDrag, e); }

  static void Reflect(TypeBuilder<EventTrigger>& b);

private:
  // Every entry of that id, in list order.
  void Execute(EventTriggerType id, const PointerEventData& e);
};

// The event-id enum, the entry struct and the component.
void RegisterEventTriggerTypes(TypeRegistry& registry);

}  // namespace engine::ui
