#pragma once
#include <array>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Data-only: the fourteen transforms that follow the animated rider, read by the ragdoll by position.
class EmptyMarkerA : public engine::MonoBehaviour {
public:
  std::array<engine::Ref<engine::Transform>, 14> PoseSources;

  static void Reflect(engine::TypeBuilder<EmptyMarkerA>& type);
};
