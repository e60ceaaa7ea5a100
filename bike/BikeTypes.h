#pragma once
#include "engine/Reflection.h"

// Registers the bike, rider and trick components.
void RegisterBikeTypes(engine::TypeRegistry& registry);
