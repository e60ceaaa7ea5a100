#include "world/WorldTypes.h"

#include "world/BikeEffects.h"
#include "world/CameraRig.h"
#include "world/creatures/CreatureTypes.h"
#include "world/motion/MotionScripts.h"
#include "world/props/InteractiveProps.h"
#include "world/zones/RunStateZones.h"

void RegisterWorldTypes(engine::TypeRegistry& registry) {
  registry.Register<CameraYawFollow>("CameraYawFollow");
  registry.Register<CameraModeSwitcher>("CameraModeSwitcher");
  registry.Register<CameraRefresher>("CameraRefresher");
  registry.Register<BikeAudio>("BikeAudio");
  registry.Register<BikeTrailEffects>("BikeTrailEffects");
  registry.Register<BikeParticles>("BikeParticles");
  registry.Register<HapticFeedback>("HapticFeedback");
  registry.Register<MaterialWear>("MaterialWear");
  RegisterZoneTypes(registry);
  RegisterPropTypes(registry);
  RegisterMotionTypes(registry);
  RegisterCreatureTypes(registry);
}
