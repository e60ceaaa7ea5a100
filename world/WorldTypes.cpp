#include "world/WorldTypes.h"

#include "world/BikeEffects.h"
#include "world/LevelDressing.h"
#include "world/camera/CameraBlendByState.h"
#include "world/camera/CameraCuts.h"
#include "world/camera/CameraEffects.h"
#include "world/camera/CameraModeSwitcher.h"
#include "world/camera/CameraYawFollow.h"
#include "world/camera/Followers.h"
#include "world/props/DataMarkers.h"
#include "world/RunStateZones.h"

void RegisterWorldTypes(engine::TypeRegistry& registry) {
  registry.Register<CameraYawFollow>("CameraYawFollow");
  registry.Register<CameraModeSwitcher>("CameraModeSwitcher");
  registry.Register<CameraRefresher>("CameraRefresher");
  registry.Register<CameraBlendByState>("CameraBlendByState");
  registry.Register<VirtualCameraTargets>("VirtualCameraTargets");
  registry.Register<SpeedEffectSetting>("SpeedEffectSetting");
  registry.Register<SpeedCameraEffects>("SpeedCameraEffects");
  registry.Register<SpeedShake>("SpeedShake");
  registry.Register<CameraShake>("CameraShake");
  registry.Register<CameraParamsCopy>("CameraParamsCopy");
  registry.Register<FindTarget>("FindTarget");
  registry.Register<SmoothFollowTarget>("SmoothFollowTarget");
  registry.Register<SideOffset>("SideOffset");
  registry.Register<SnapToTarget>("SnapToTarget");
  registry.Register<ResetToTarget>("ResetToTarget");
  registry.Register<FollowBike>("FollowBike");
  registry.Register<AttachToTarget>("AttachToTarget");
  registry.Register<TargetSwitchFollower>("TargetSwitchFollower");
  registry.Register<SmoothFollower>("SmoothFollower");
  registry.Register<EmptyMarkerA>("EmptyMarkerA");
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
