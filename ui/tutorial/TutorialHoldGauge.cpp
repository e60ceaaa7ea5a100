#include "ui/tutorial/TutorialHoldGauge.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"

engine::Ref<engine::Transform> TutorialHoldGauge::FindDeepChild(engine::Ref<engine::Transform> parent,
                                                                std::string_view name) {
  for (engine::Transform* child : parent->children())
    if (child->gameObject()->name() == name) return engine::Ref<engine::Transform>(child);
  for (engine::Transform* child : parent->children())
    if (auto found = FindDeepChild(engine::Ref<engine::Transform>(child), name)) return found;
  return {};
}
