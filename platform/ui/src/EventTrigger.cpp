#include "engine/ui/EventTrigger.h"

namespace engine::ui {

void EventTrigger::Execute(EventTriggerType id, const PointerEventData& e) {
  // A callback may change the list or destroy this component: the entries present at the start are
  // visited by index while they still exist (an event's own invoke is safe against its removal).
  const Ref<Object> self(this);
  const std::size_t count = triggers.size();
  for (std::size_t i = 0; i < count && i < triggers.size() && self; ++i)
    if (triggers[i].eventID == id) triggers[i].callback.Invoke(e);
}

void EventTrigger::Reflect(TypeBuilder<EventTrigger>& b) { b.Field("triggers", &EventTrigger::triggers); }

void RegisterEventTriggerTypes(TypeRegistry& r) {
  r.RegisterEnum<EventTriggerType>(
      "EventTriggerType",
      {{"PointerEnter", EventTriggerType::PointerEnter}, {"PointerExit", EventTriggerType::PointerExit},
       {"PointerDown", EventTriggerType::PointerDown}, {"PointerUp", EventTriggerType::PointerUp},
       {"PointerClick", EventTriggerType::PointerClick}, {"Drag", EventTriggerType::Drag},
       {"Drop", EventTriggerType::Drop}, {"Scroll", EventTriggerType::Scroll},
       {"UpdateSelected", EventTriggerType::UpdateSelected}, {"Select", EventTriggerType::Select},
       {"Deselect", EventTriggerType::Deselect}, {"Move", EventTriggerType::Move},
       {"InitializePotentialDrag", EventTriggerType::InitializePotentialDrag},
       {"BeginDrag", EventTriggerType::BeginDrag}, {"EndDrag", EventTriggerType::EndDrag},
       {"Submit", EventTriggerType::Submit}, {"Cancel", EventTriggerType::Cancel}});
  r.RegisterStruct<EventTrigger::Entry>("EventTriggerEntry")
      .Field("eventID", &EventTrigger::Entry::eventID)
      .Field("callback", &EventTrigger::Entry::callback);
  r.Register<EventTrigger>("EventTrigger");
}

}  // namespace engine::ui
