/*
 * Makes the marker components known to the type registry and describes the fields of the two that
 * hold data.
 */
#include "world/props/DataMarkers.h"

#include "engine/Transform.h"

void EmptyMarkerA::Reflect(engine::TypeBuilder<EmptyMarkerA>& type) {
  type.Field("PoseSources", &EmptyMarkerA::PoseSources);
}

void DataComponentI::Reflect(engine::TypeBuilder<DataComponentI>& type) {
  type.Field("IntValue", &DataComponentI::IntValue).Field("FloatValue", &DataComponentI::FloatValue);
}

// Registers the component types under string names that are separate from the class names, so
// renaming a class alone leaves its registered name as it was. The plain structs of the header are
// not components and are left out.
void RegisterDataMarkerTypes(engine::TypeRegistry& registry) {
  registry.Register<EmptyMarkerA>("EmptyMarkerA");
  registry.Register<DataComponentI>("DataComponentI");
  registry.Register<DataComponentA>("DataComponentA");
  registry.Register<DataComponentB>("DataComponentB");
  registry.Register<DataComponentD>("DataComponentD");
  registry.Register<DataComponentE>("DataComponentE");
  registry.Register<DataComponentF>("DataComponentF");
  registry.Register<DataComponentH>("DataComponentH");
  registry.Register<EmptyMarkerD>("EmptyMarkerD");
  registry.Register<EmptyMarkerB>("EmptyMarkerB");
  registry.Register<EmptyComponentG>("EmptyComponentG");
  registry.Register<EmptyComponentH>("EmptyComponentH");
  registry.Register<EmptyMarkerC>("EmptyMarkerC");
  registry.Register<AngleFold>("AngleFold");
}
