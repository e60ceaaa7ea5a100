#pragma once
#include <string_view>

#include "engine/MonoBehaviour.h"

// The tutorial's hold gauge; its search for a descendant by name is shared with the world's followers.
class TutorialHoldGauge : public engine::MonoBehaviour {
public:
  // A direct child by name, else a depth-first search of all descendants; empty when none matches.
  static engine::Ref<engine::Transform> FindDeepChild(engine::Ref<engine::Transform> parent, std::string_view name);
};
