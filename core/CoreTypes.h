#pragma once

namespace engine {
class TypeRegistry;
}

// Registers the game-state, stored-value and challenge components and their records.
void RegisterGameStateTypes(engine::TypeRegistry& registry);
