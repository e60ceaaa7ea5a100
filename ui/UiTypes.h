#pragma once
#include "engine/Reflection.h"

// Registers the menus, HUD and level flow components.
void RegisterUiTypes(engine::TypeRegistry& registry);
