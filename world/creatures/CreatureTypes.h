#pragma once
#include "engine/Reflection.h"

// Registers the ambient creatures, their spawner, the flocks and the level dressing.
void RegisterCreatureTypes(engine::TypeRegistry& registry);
