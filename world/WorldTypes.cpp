#include "world/WorldTypes.h"

#include "world/BikeEffects.h"
#include "world/CameraRig.h"
#include "world/LevelDressing.h"
#include "world/RunStateZones.h"

void RegisterWorldTypes(engine::TypeRegistry& registry) {
  registry.Register<CameraYawFollow>("CameraYawFollow");
  registry.Register<CameraModeSwitcher>("CameraModeSwitcher");
  registry.Register<CameraRefresher>("CameraRefresher");
  registry.Register<BikeAudio>("BikeAudio");
  registry.Register<BikeTrailEffects>("BikeTrailEffects");
  registry.Register<BikeParticles>("BikeParticles");
  registry.Register<HapticFeedback>("HapticFeedback");
  registry.Register<MaterialWear>("MaterialWear");
  registry.Register<GoalTrigger>("GoalTrigger");
  registry.Register<BikeContactZone>("BikeContactZone");
  registry.Register<BikeZoneTrigger>("BikeZoneTrigger");
  registry.Register<PlayerFlagZone>("PlayerFlagZone");
  registry.Register<FallHeightMarker>("FallHeightMarker");
  registry.Register<LevelModeSetter>("LevelModeSetter");
  registry.Register<AnimalFlock>("AnimalFlock");
  registry.Register<LevelDressing>("LevelDressing");
}
