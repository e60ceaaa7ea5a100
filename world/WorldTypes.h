#pragma once
#include "engine/Reflection.h"

// Registers the world, camera, effects and audio components.
void RegisterWorldTypes(engine::TypeRegistry& registry);
