#include "world/props/DataMarkers.h"

#include "engine/Transform.h"

void EmptyMarkerA::Reflect(engine::TypeBuilder<EmptyMarkerA>& type) {
  type.Field("PoseSources", &EmptyMarkerA::PoseSources);
}
