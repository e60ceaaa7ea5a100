/*
 * Enters the creature and dressing components in the engine's type registry, each under a string
 * equal to its class name; RandomWander comes from LevelDressing.h, not from a header of its own.
 */
#include "world/creatures/CreatureTypes.h"

#include "world/creatures/AmbientCharacter.h"
#include "world/creatures/AmbientSpawner.h"
#include "world/creatures/AnimalFlock.h"
#include "world/creatures/LevelDressing.h"

void RegisterCreatureTypes(engine::TypeRegistry& registry) {
  registry.Register<AmbientCharacter>("AmbientCharacter");
  registry.Register<AmbientSpawner>("AmbientSpawner");
  registry.Register<TagMessageTrigger>("TagMessageTrigger");
  registry.Register<AnimalFlock>("AnimalFlock");
  registry.Register<LevelDressing>("LevelDressing");
  registry.Register<RandomWander>("RandomWander");
}
