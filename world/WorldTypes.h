#pragma once
#include "engine/Reflection.h"

// Registers the world, camera, effects and audio components.
void RegisterWorldTypes(engine::TypeRegistry& registry);

// The rendering helpers, water, blob shadows and image effects (part of the above).
void RegisterRenderingTypes(engine::TypeRegistry& registry);
