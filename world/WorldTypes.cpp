#include "world/WorldTypes.h"

#include "world/BikeEffects.h"
#include "world/audio/AmbienceAudio.h"
#include "world/camera/CameraBlendByState.h"
#include "world/camera/CameraCuts.h"
#include "world/camera/CameraEffects.h"
#include "world/camera/CameraModeSwitcher.h"
#include "world/camera/CameraYawFollow.h"
#include "world/camera/Followers.h"
#include "world/photo/PhotoCapture.h"
#include "world/creatures/CreatureTypes.h"
#include "world/motion/MotionScripts.h"
#include "world/props/DataMarkers.h"
#include "world/props/InteractiveProps.h"
#include "world/zones/RunStateZones.h"
#include "world/render/ColorPalette.h"
#include "world/render/ImageEffects.h"
#include "world/render/InstancedScatterRenderer.h"
#include "world/render/MeshTools.h"
#include "world/render/PlanarWater.h"
#include "world/render/ProfileShapes.h"
#include "world/render/ShaderGlobals.h"
#include "world/render/WaterFollower.h"
#include "world/shadows/ShadowProjector.h"
#include "world/shadows/ShadowProjectorManager.h"
#include "world/shadows/ShadowReceiver.h"

void RegisterWorldTypes(engine::TypeRegistry& registry) {
  registry.Register<AmbienceAudio>("AmbienceAudio");
  registry.Register<PhotoCapture>("PhotoCapture");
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
  RegisterZoneTypes(registry);
  RegisterPropTypes(registry);
  RegisterMotionTypes(registry);
  RegisterCreatureTypes(registry);
  RegisterRenderingTypes(registry);
}

void RegisterRenderingTypes(engine::TypeRegistry& registry) {
  registry.Register<WaterFollower>("WaterFollower");
  registry.Register<Buoyancy>("Buoyancy");
  registry.Register<PlanarWater>("PlanarWater");
  registry.Register<ProfileShapes>("ProfileShapes");
  registry.Register<PolygonMesh>("PolygonMesh");
  registry.Register<InstancedScatterRenderer>("InstancedScatterRenderer");
  registry.Register<ColorPalette>("ColorPalette");
  registry.Register<AtlasCell>("AtlasCell");
  registry.Register<MeshCombiner>("MeshCombiner");
  registry.Register<MeshRebuilder>("MeshRebuilder");
  registry.Register<BezierCurve>("BezierCurve");
  registry.Register<GlobalShaderSettings>("GlobalShaderSettings");
  registry.Register<GlobalShaderTexture>("GlobalShaderTexture");
  registry.Register<GlobalTextureSetter>("GlobalTextureSetter");
  registry.Register<ShaderKeywordHelper>("ShaderKeywordHelper");
  registry.RegisterEnum<ShadowCullMode>("ShadowCullMode", {{"None", ShadowCullMode::None},
                                                           {"RendererBounds", ShadowCullMode::RendererBounds},
                                                           {"Extrusion", ShadowCullMode::Extrusion}});
  registry.Register<ShadowProjectorManager>("ShadowProjectorManager");
  registry.Register<ProjectorCameraAim>("ProjectorCameraAim");
  registry.Register<ShadowProjector>("ShadowProjector");
  registry.Register<ShadowReceiver>("ShadowReceiver");
  registry.Register<ShadowTrigger>("ShadowTrigger");
  registry.Register<MeshLibrary>("MeshLibrary");
  registry.Register<BlitEffect>("BlitEffect");
  registry.Register<GammaEffect>("GammaEffect");
  registry.Register<RadialBlurEffect>("RadialBlurEffect");
  registry.Register<CameraMotionBlur>("CameraMotionBlur");
  registry.Register<ProjectionMatrixSetter>("ProjectionMatrixSetter");
  registry.Register<CameraSortMode>("CameraSortMode");
  registry.Register<CameraDepthTextureToggle>("CameraDepthTextureToggle");
}
