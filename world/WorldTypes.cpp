/*
 * Fills the type registry with the world components, pairing each class with the text name it is
 * registered under. RegisterWorldTypes registers the camera, follower, audio, photo, effect and
 * device components itself, then hands the registry to one function per remaining group, with the
 * rendering group last. RegisterRenderingTypes works the same way and passes the registry on again
 * for tints, shader inputs and scene setup. Nothing is returned, so the whole effect of these
 * calls is what they leave in the registry.
 */
#include "world/WorldTypes.h"

#include "world/audio/AmbienceAudio.h"
#include "world/audio/AudioSnapshots.h"
#include "world/audio/BikeAudio.h"
#include "world/audio/SoundHelpers.h"
#include "world/effects/BikeParticles.h"
#include "world/effects/BikeTrailEffects.h"
#include "world/effects/DeviceSettings.h"
#include "world/effects/HapticFeedback.h"
#include "world/effects/MaterialWear.h"
#include "world/photo/PhotoCapture.h"
#include "world/photo/PoseBaker.h"
#include "world/camera/CameraBlendByState.h"
#include "world/camera/CameraCuts.h"
#include "world/camera/CameraEffects.h"
#include "world/camera/CameraModeSwitcher.h"
#include "world/camera/CameraYawFollow.h"
#include "world/camera/Followers.h"
#include "world/creatures/CreatureTypes.h"
#include "world/motion/MotionScripts.h"
#include "world/props/DataMarkers.h"
#include "world/props/InteractiveProps.h"
#include "world/props/ObjectScatter.h"
#include "world/props/ObjectUtilities.h"
#include "world/devtools/DevelopmentTools.h"
#include "world/zones/RunStateZones.h"
#include "world/render/ColorPalette.h"
#include "world/render/ImageEffects.h"
#include "world/render/InstancedScatterRenderer.h"
#include "world/render/MeshTools.h"
#include "world/render/PlanarWater.h"
#include "world/render/ProfileShapes.h"
#include "world/render/SceneSetup.h"
#include "world/render/ShaderGlobals.h"
#include "world/render/ShaderInputs.h"
#include "world/render/Tints.h"
#include "world/render/WaterFollower.h"
#include "world/shadows/ShadowProjector.h"
#include "world/shadows/ShadowProjectorManager.h"
#include "world/shadows/ShadowReceiver.h"

// The template argument and the string are written separately and the compiler does not compare
// them: a slip in the string of Register<FollowBike>("FollowBike") would still build and register
// the class under the wrong name. Each string here equals its class name, so a rename has to
// change both. A class added to the list also needs its header included above.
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
  registry.Register<BikeAudio>("BikeAudio");
  registry.Register<AmbienceAudio>("AmbienceAudio");
  registry.Register<AudioSnapshots>("AudioSnapshots");
  registry.Register<ButtonClickSound>("ButtonClickSound");
  registry.Register<RandomSoundPlayer>("RandomSoundPlayer");
  registry.Register<PersistentSingleton>("PersistentSingleton");
  registry.Register<PhotoCapture>("PhotoCapture");
  registry.Register<PhotoTrigger>("PhotoTrigger");
  registry.Register<PoseBaker>("PoseBaker");
  registry.Register<BikeTrailEffects>("BikeTrailEffects");
  registry.Register<BikeParticles>("BikeParticles");
  registry.Register<SpeedParticles>("SpeedParticles");
  registry.Register<SpeedStretchParticles>("SpeedStretchParticles");
  registry.Register<ParticleBurst>("ParticleBurst");
  registry.Register<MaterialWear>("MaterialWear");
  registry.Register<SkinMaterialSwitcher>("SkinMaterialSwitcher");
  registry.Register<HapticFeedback>("HapticFeedback");
  registry.Register<ResolutionManager>("ResolutionManager");
  registry.Register<OldDeviceDisabler>("OldDeviceDisabler");
  registry.Register<FrameRateSetter>("FrameRateSetter");
  registry.Register<GravitySetter>("GravitySetter");
  // From here on each call registers a whole group into the same registry. A class that belongs to
  // one of these groups is added in that group's function and not in the list above, since naming
  // it in both places would register it twice in one pass.
  RegisterZoneTypes(registry);
  RegisterPropTypes(registry);
  RegisterDataMarkerTypes(registry);
  RegisterObjectUtilityTypes(registry);
  RegisterScatterTypes(registry);
  RegisterDevelopmentToolTypes(registry);
  RegisterMotionTypes(registry);
  RegisterCreatureTypes(registry);
  RegisterRenderingTypes(registry);
}

// RegisterWorldTypes already runs this as its last step, so calling both on the same registry
// would repeat every name below. Called alone, it gives a registry that holds just the rendering
// side, including the three groups it delegates.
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
  // Tints, shader inputs and scene setup have their own registration functions, so look there for
  // a class of those groups that is not named in this list.
  RegisterTintTypes(registry);
  RegisterShaderInputTypes(registry);
  RegisterSceneSetupTypes(registry);
  // Unlike the component types, which need just a name, an enum is registered with its values
  // spelled out as pairs of text and value. The pairs are kept by hand: an enumerator added to
  // ShadowCullMode without a pair here gets no text name from this call.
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
