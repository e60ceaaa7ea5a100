/*
 * Declares components that do no work of their own: two carry data fields, and the others are
 * empty or override engine messages with empty bodies. RegisterDataMarkerTypes registers each
 * component declared here.
 */
#pragma once
#include <array>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Data-only: the fourteen transforms that follow the animated rider, read by the ragdoll by position.
class EmptyMarkerA : public engine::MonoBehaviour {
public:
  // The index is the only link between an entry and its reader, so reordering the entries changes
  // which transform is followed.
  std::array<engine::Ref<engine::Transform>, 14> PoseSources;

  static void Reflect(engine::TypeBuilder<EmptyMarkerA>& type);
};

// Markers and holders of settings that scenes place on objects; nothing reads them.
class DataComponentI : public engine::MonoBehaviour {
public:
  // Defaults for an object whose data sets no value.
  int IntValue = 5;
  float FloatValue = -0.3f;

  static void Reflect(engine::TypeBuilder<DataComponentI>& type);
};

// With no fields or methods of their own, these can tell a reader only that they are present on an
// object.
class DataComponentA : public engine::MonoBehaviour {};
class DataComponentB : public engine::MonoBehaviour {};
class DataComponentD : public engine::MonoBehaviour {};
class DataComponentE : public engine::MonoBehaviour {};
class DataComponentF : public engine::MonoBehaviour {};
class DataComponentH : public engine::MonoBehaviour {};
class EmptyMarkerD : public engine::MonoBehaviour {};

class EmptyMarkerB : public engine::MonoBehaviour {
public:
  void Start() override {}
};

class EmptyComponentG : public engine::MonoBehaviour {
public:
  void Start() override {}
  void Update() override {}
};
class EmptyComponentH : public engine::MonoBehaviour {
public:
  void Start() override {}
  void Update() override {}
};
class EmptyMarkerC : public engine::MonoBehaviour {
public:
  void Start() override {}
  void Update() override {}
};
class AngleFold : public engine::MonoBehaviour {
public:
  void Start() override {}
  void Update() override {}
};

// Not derived from MonoBehaviour, so these cannot be placed on objects as components.
struct DataClassA {};
struct DataClassJ {};
struct DataClassL {};

void RegisterDataMarkerTypes(engine::TypeRegistry& registry);
