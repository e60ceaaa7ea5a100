/*
 * Builds a playable bike level from code, so tests can run the real components without loading a
 * scene. The engine fixture registers the types and tags first; a test then lays ground boxes,
 * calls BuildBike, and calls WireBikeEvents if it wants the take-off and landing chain. BuildBike
 * fills the shared references at the end of the class and hands the model and rider parts to two
 * helpers that rely on what it has set so far. Challenge tracking is replaced by a double that
 * counts resets, since no level table stands behind it.
 */
#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/Session.h"
#include "bike/AirTrickRotation.h"
#include "bike/BikeModelFollower.h"
#include "bike/BikePhysics.h"
#include "bike/ComboScorer.h"
#include "bike/BikeState.h"
#include "bike/BikeTypes.h"
#include "bike/CrashDetector.h"
#include "bike/CrashResetController.h"
#include "bike/PlayerInput.h"
#include "bike/RiderAnimationController.h"
#include "bike/RiderAnimationDriver.h"
#include "bike/RiderOffsetFollower.h"
#include "bike/RiderRagdoll.h"
#include "bike/TouchJoystick.h"
#include "bike/TrickAnimator.h"
#include "bike/TrickController.h"
#include "bike/TrickPopup.h"
#include "bike/TrickSurface.h"
#include "core/AchievementManager.h"
#include "core/BikeStateSnapshot.h"
#include "core/ChallengeManager.h"
#include "core/CoreTypes.h"
#include "core/GameTexts.h"
#include "engine/Animation.h"
#include "engine/Animator.h"
#include "engine/Asset.h"
#include "engine/Camera.h"
#include "engine/Fx.h"
#include "engine/Joint.h"
#include "engine/Physics.h"
#include "engine/Render.h"
#include "engine/ProjectSettings.h"
#include "engine/Startup.h"
#include "engine/Time.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UI.h"
#include "engine/vcam/Cinemachine.h"
#include "support/EngineFixture.h"
#include "ui/HudController.h"
#include "ui/UiTypes.h"
#include "world/audio/BikeAudio.h"
#include "world/effects/BikeParticles.h"
#include "world/effects/BikeTrailEffects.h"
#include "world/effects/HapticFeedback.h"
#include "world/effects/MaterialWear.h"
#include "world/camera/CameraCuts.h"
#include "world/camera/CameraModeSwitcher.h"
#include "world/camera/CameraYawFollow.h"
#include "world/camera/Followers.h"
#include "world/props/DataMarkers.h"
#include "world/zones/RunStateZones.h"
#include "world/WorldTypes.h"
#include "support/HudRig.h"

// The level's challenge tracking without a level behind it: the bike's calls land, the run reset counts.
class ChallengeTrackingDouble : public ChallengeManager {
public:
  // Counts the run resets that reached the tracking, so a test can tell one reset from two.
  int resets = 0;
  // Reads the counter inherited from the manager; ResetRun puts it back to 0.
  int takeOffs() const { return takeOffCount; }
  // No table and no panels, but the references the combo scorer's checks read.
  void Start() override {
    // A test may run without a bike. The scorer and state references then stay unset, while the
    // HUD is still looked up on its own.
    if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) {
      comboScorer = root->GetComponent<ComboScorer>();
      bikeState = root->GetComponent<BikeState>();
    }
    hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
  }
  // Left empty so that the manager's per-frame work, which would expect a loaded challenge table,
  // does not run.
  void LateUpdate() override {}
  // Does not call the base version: just the take-off count is cleared, and the call itself is
  // recorded.
  void ResetRun() override {
    ++resets;
    takeOffCount = 0;
  }
};

// A level in code: ground boxes, the bike root with its components, the level manager with both sticks.
class BikeFixture : public engine::test::EngineFixture {
protected:
  // The hook for derived fixtures comes last, after the game's modules and the tracking double.
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
    RegisterTracking(registry);
    RegisterDoubles(registry);
  }
  virtual void RegisterDoubles(engine::TypeRegistry&) {}
  void RegisterTracking(engine::TypeRegistry& registry) {
    registry.Register<ChallengeTrackingDouble, ChallengeManager>("ChallengeTrackingDouble");
  }
  void BeforeStart() override {
    // Works on a copy of the current settings and sets it back whole. The added tags have to be
    // known before Ground gives one of them to an object.
    engine::ProjectSettings settings = engine::ProjectSettings::Current();
    for (auto tag : {texts::tags::kPlayer, texts::tags::kGround, texts::tags::kZoneB, texts::tags::kCrashZone})
      settings.tags.emplace_back(tag);
    engine::ProjectSettings::SetCurrent(settings);
  }

  // A box whose top face is at topY, centred on x, optionally tilted about z (degrees).
  engine::Ref<engine::BoxCollider> Ground(std::string name, float x, float topY, float length, int layer,
                                          float tilt = 0.0f) {
    auto go = Spawn(std::move(name));
    go->set_layer(layer);
    go->set_tag(texts::tags::kGround);
    go->transform().set_rotation(engine::Quaternion::Euler(0.0f, 0.0f, tilt));
    // The box is 2 high, so its centre lies 1 below the top face along its own up axis, which is
    // why the rotation is set first. Flat with topY 0 the centre is at y = -1. Tilted by 30
    // degrees, up is (-0.5, 0.87), so the centre moves to (x + 0.5, topY - 0.87) and the middle of
    // the top face stays at (x, topY).
    go->transform().set_position(engine::Vector3(x, topY, 0.0f) - go->transform().up() * 1.0f);
    auto box = go->AddComponent<engine::BoxCollider>();
    box->set_size(engine::Vector3(length, 2.0f, 20.0f));
    return box;
  }

  // The bike root, its moving body and the objects its components find by name.
  void BuildBike(engine::Vector3 bodyPosition) {
    using engine::Vector3;
    // The order below matters: the physics must exist before BuildModel, the rig before the bone
    // lookups, the rider model before BuildRider, and the riding camera that BuildRider makes
    // before the camera modes that refer to it.
    achievements = Spawn<AchievementManager>("Persistent");
    auto rootGo = Spawn(std::string(texts::objects::kBikeRoot));
    state = rootGo->AddComponent<BikeState>();
    detector = rootGo->AddComponent<CrashDetector>();
    hub = rootGo->AddComponent<CrashResetController>();
    particles = rootGo->AddComponent<BikeParticles>();
    audio = rootGo->AddComponent<BikeAudio>();
    rootGo->AddComponent<HapticFeedback>();
    wear = rootGo->AddComponent<MaterialWear>();
    scorer = rootGo->AddComponent<ComboScorer>();
    snapshot = rootGo->AddComponent<BikeStateSnapshot>();
    detector->materialWear = wear;
    detector->bikeAudio = audio;
    // A mask holds one bit per layer. Crashes look at terrain alone, while the ground mask of the
    // physics further down also takes in the trick surfaces, so a rail can be ridden without
    // counting as a crash surface.
    detector->crashMask = engine::LayerMask(1 << texts::layers::kTerrain);
    auto body = Spawn(std::string(texts::objects::kBikeBody), engine::Ref<engine::Transform>(&rootGo->transform()));
    // Set after parenting and in world space, so the caller's position holds wherever the root
    // stands.
    body->transform().set_position(bodyPosition);
    physics = body->AddComponent<BikePhysics>();
    physics->groundMask = engine::LayerMask((1 << texts::layers::kTrickSurface) | (1 << texts::layers::kTerrain));
    // Fixed here and not read from level data, so that expected motion can be worked out from
    // these numbers. Falling pulls harder than rising, and the ground value adds no pull at all.
    physics->groundGravity = 0.0f;
    physics->risingGravity = -15.0f;
    physics->fallingGravity = -20.0f;
    physics->drag = 0.5f;
    physics->trickDrag = 2.0f;
    physics->pushSpeed = 10.0f;
    auto head = Spawn("Head", engine::Ref<engine::Transform>(&body->transform()));
    // As a child of the body the head point moves and tilts with it, so the crash detector sees
    // the head where the bike has turned it.
    head->transform().set_localPosition(Vector3(0.0f, 1.5f, 0.0f));
    detector->headPoint = engine::Ref<engine::Transform>(&head->transform());
    hub->bikePhysics = physics;
    hub->bikeAudio = audio;
    Spawn(std::string(texts::objects::kBikeFollow), engine::Ref<engine::Transform>(&body->transform()));
    BuildModel(rootGo, body);

    engine::Transform& rigT = rig->transform();
    // Paths start below the rig's root, so they begin with FlipPivot. The results are used without
    // a null check, so renaming a bone in the prefab breaks the setup here.
    auto bone = [&rigT](std::string_view path) { return rigT.Find(path); };
    riderModel = bone("FlipPivot/BikeModel/RiderModel")->gameObject();
    riderAnimator = riderModel->GetComponent<engine::Animator>();
    bridge = riderModel->GetComponent<TrickEventBridge>();
    offsetFollowers = riderModel->GetComponentsInChildren<RiderOffsetFollower>();
    // These followers come with the prefab and know no bike until they are given this one's state.
    for (auto& f : offsetFollowers) f->bikeState = state;

    tricks = rootGo->AddComponent<TrickController>();
    tricks->bikePhysics = physics;
    tricks->turnRate = 60.0f;
    tricks->speedGain = 4.0f;
    tricks->maxSpeed = 0.4f;
    // Edges are searched on trick surfaces alone, a narrower mask than the one the physics rides
    // on.
    tricks->edgeMask = engine::LayerMask(1 << texts::layers::kTrickSurface);
    hub->trickController = tricks;
    rotation = rootGo->AddComponent<AirTrickRotation>();
    // The spin pivot is the rig's root and the flip pivot its child, so a spin carries the flip
    // axis around with it, and each angle can be read from its own pivot's local rotation.
    rotation->spinPivot = engine::Ref<engine::Transform>(&rigT);
    rotation->flipPivot = bone("FlipPivot");
    rotation->bikePhysics = physics;
    rider = rootGo->AddComponent<RiderAnimationController>();
    rider->riderAnimator = riderAnimator;
    rider->airReference = bone("FlipPivot/BikeModel/RiderModel/AirReference");
    // The three bones are nested, lean over manual over nose manual, so a turn of an outer one
    // carries the inner ones. The air reference sits beside them and is not moved by the lean.
    rider->leanBone = bone("FlipPivot/BikeModel/RiderModel/LeanBone");
    rider->manualBone = bone("FlipPivot/BikeModel/RiderModel/LeanBone/ManualBone");
    rider->noseManualBone = bone("FlipPivot/BikeModel/RiderModel/LeanBone/ManualBone/NoseManualBone");
    rider->wheelTransformX = bone("FlipPivot/BikeModel/FrontWheel");
    rider->wheelTransformZ = bone("FlipPivot/BikeModel/RearWheel");

    BuildRider(rootGo);

    // Follows the body through its child object; the ragdoll snap and the camera yaw share this
    // target.
    auto follow = engine::Ref<engine::Transform>(&FindObject("BikeRoot/BikeBody/BikeFollow")->transform());
    auto modesGo = Spawn(std::string(texts::objects::kCameraModes));
    modes = modesGo->AddComponent<CameraModeSwitcher>();
    modes->FirstCamera = Spawn<engine::vcam::CinemachineVirtualCamera>("FirstCamera");
    modes->RideCamera = vcam;
    modes->RagdollCamera = Spawn<engine::vcam::CinemachineVirtualCamera>("RagdollCamera");
    modes->ObstacleCrashCamera = Spawn<engine::vcam::CinemachineVirtualCamera>("ObstacleCamera");
    modes->FifthCamera = Spawn<engine::vcam::CinemachineVirtualCamera>("FifthCamera");
    modes->RagdollSnap = Spawn<SnapToTarget>("RagdollSnap");
    modes->RagdollSnap->Target = follow;
    yaw = Spawn<CameraYawFollow>(std::string(texts::objects::kCameraRig));
    yaw->Target = follow;
    trails = Spawn<BikeTrailEffects>(std::string(texts::objects::kBikeTrails));
    refresher = Spawn<CameraRefresher>(std::string(texts::objects::kCameraRefresher));
    auto mainCamera = Spawn("MainCamera");
    mainCamera->AddComponent<engine::Camera>();
    refresher->Brain = mainCamera->AddComponent<engine::vcam::CinemachineBrain>();
    refresher->Cameras = {modes->FirstCamera, vcam};

    // The object's name matters: the tracking double finds the HUD through it.
    auto manager = Spawn(std::string(texts::objects::kLevelManager));
    input = manager->AddComponent<PlayerInput>();
    hud = manager->AddComponent<HudController>();
    trickAnimator = manager->AddComponent<TrickAnimator>();
    tracking = manager->AddComponent<ChallengeTrackingDouble>();
    // Has to come before the next two lines, which copy the panels that it puts on the HUD.
    hudrig::Attach(*hud);
    hints = hud->HintPanel;
    popup = hud->TrickPopup;
    auto canvasGo = engine::GameObject::CreateWithTransform<engine::ui::RectTransform>("StickCanvas");
    canvasGo->AddComponent<engine::ui::Canvas>();
    left = Stick(std::string(texts::objects::kStickLeft), canvasGo, true, engine::Vector3(200.0f, 200.0f, 0.0f));
    right = Stick(std::string(texts::objects::kStickRight), canvasGo, false, engine::Vector3(900.0f, 200.0f, 0.0f));
  }

  // The visible model beside the moving body: the shipped rider rig below a pivot that follows and tilts.
  void BuildModel(engine::Ref<engine::GameObject> rootGo, engine::Ref<engine::GameObject> body) {
    // A sibling of the body and not its child: the model reaches the body through the follower
    // component, and starts at the same place so that it has no gap to close on the first frame.
    auto visual = Spawn("BikeVisual", engine::Ref<engine::Transform>(&rootGo->transform()));
    visual->transform().set_position(body->transform().position());
    model = visual->AddComponent<BikeModelFollower>();
    auto rigPrefab = engine::LoadAsset<engine::GameObject>("prefabs/rider");
    rig = engine::Object::Instantiate(rigPrefab, engine::Ref<engine::Transform>(&visual->transform()));
    // The instance is renamed after its role, since the prefab's root serves as the spin pivot.
    rig->set_name("SpinPivot");
    engine::Transform& rigT = rig->transform();
    model->target = engine::Ref<engine::Transform>(&body->transform());
    model->bikePhysics = physics;
    model->model = rigT.Find("FlipPivot/BikeModel");
    // The tilt acts on the outermost object, above the spin and flip pivots, so tilting to the
    // ground carries the air rotation along.
    model->tiltPivot = engine::Ref<engine::Transform>(&visual->transform());
    model->wheelA = rigT.Find("FlipPivot/BikeModel/RearWheel");
    model->wheelB = rigT.Find("FlipPivot/BikeModel/FrontWheel");
    model->groundMask = engine::LayerMask((1 << texts::layers::kTrickSurface) | (1 << texts::layers::kTerrain));
    hub->bikeModel = model;
  }

  // The rig's 14 pose sources on the bike root's marker, the ragdoll of 13 spheres joined in a chain, and the
  // riding camera with its driver.
  void BuildRider(engine::Ref<engine::GameObject> rootGo) {
    auto marker = rootGo->AddComponent<EmptyMarkerA>();
    auto sources = riderModel->transform().Find("LeanBone/ManualBone/NoseManualBone/Hips/PoseSources");
    for (int i = 0; i < 14; ++i) {
      // The position in this list is the slot in the marker, so the order must not change: slot 0
      // is the hips, slot 2 the helmet and slot 13 the neck. The spine is the one entry nested
      // under another source.
      static constexpr std::array<const char*, 14> kPaths = {
          "PoseHips", "PoseHips/PoseSpine", "PoseHelmet", "PoseChest", "PoseHead", "PoseUpperArmL", "PoseLowerArmL",
          "PoseUpperArmR", "PoseLowerArmR", "PoseThighL", "PoseShinL", "PoseThighR", "PoseShinR", "PoseNeck"};
      marker->PoseSources[static_cast<std::size_t>(i)] = sources->Find(kPaths[static_cast<std::size_t>(i)]);
    }
    auto ragdollGo = Spawn(std::string(texts::objects::kRagdoll));
    engine::Ref<engine::Rigidbody> previous;
    for (int k = 0; k < RiderRagdoll::kParts; ++k) {
      // The second part hangs below the first and moves with it; the other parts sit directly
      // under the ragdoll object, held to their neighbour by the joint alone.
      auto parent = k == 1 ? engine::Ref<engine::Transform>(&previous->transform())
                           : engine::Ref<engine::Transform>(&ragdollGo->transform());
      auto part = Spawn(std::string(texts::objects::kRagdollParts[static_cast<std::size_t>(k)]), parent);
      part->set_layer(texts::layers::kIgnoredByRiderC);
      auto sphere = part->AddComponent<engine::SphereCollider>();
      sphere->set_radius(0.08f);
      auto rb = part->AddComponent<engine::Rigidbody>();
      // Kinematic parts ignore gravity and joint forces, so the chain stays put until something
      // releases it.
      rb->set_isKinematic(true);
      // The first part has no neighbour to join, so 13 parts make 12 joints.
      if (previous) {
        auto joint = part->AddComponent<engine::CharacterJoint>();
        joint->set_connectedBody(previous);
      }
      previous = rb;
    }
    Spawn(std::string(texts::objects::kRagdollAttached));
    ragdoll = ragdollGo->AddComponent<RiderRagdoll>();
    ragdoll->burstParticles = Spawn<engine::ParticleSystem>("Burst");
    ragdoll->trailParticles = Spawn<engine::ParticleSystem>("Trail");
    // Both systems are stopped here, so one found playing later was started by the code under
    // test.
    ragdoll->burstParticles->Stop();
    ragdoll->trailParticles->Stop();

    auto rideCamera = Spawn(std::string(texts::objects::kRideCamera));
    vcam = rideCamera->AddComponent<engine::vcam::CinemachineVirtualCamera>();
    transposer = rideCamera->AddComponent<engine::vcam::CinemachineTransposer>();
    composer = rideCamera->AddComponent<engine::vcam::CinemachineComposer>();
    driver = rideCamera->AddComponent<RiderAnimationDriver>();
    driver->groundMask = engine::LayerMask((1 << texts::layers::kTrickSurface) | (1 << texts::layers::kTerrain));
  }

  engine::Ref<TouchJoystick> Stick(std::string name, engine::Ref<engine::GameObject> canvas, bool continuous,
                                   engine::Vector3 home) {
    auto go = engine::GameObject::CreateWithTransform<engine::ui::RectTransform>(std::move(name));
    go->transform().SetParent(engine::Ref<engine::Transform>(&canvas->transform()), false);
    // Comes after the parenting, which keeps local values; setting the world position first would
    // let the canvas shift the stick from its home.
    go->transform().set_position(home);
    auto stick = go->AddComponent<TouchJoystick>();
    stick->tracksDirection = true;
    stick->continuousDirection = continuous;
    stick->directionMode = 0;
    return stick;
  }

  // The scene wiring of the bike's take-off and landing, in the order the level tool writes it
  // (tests of the bare motion step wire their own).
  void WireBikeEvents() {
    // The state turns airborne first, so the handlers after it already see a bike in the air. The
    // listeners read the references when the event fires, so BuildBike must have run by then.
    // Calling this method twice would run the whole chain twice for one jump.
    physics->onTakeOff.AddListener([this] {
      state->SetAirborne(true);
      tricks->OnTakeOff();
      rotation->OnTakeOff();
      rider->ResetAirPose();
    });
    physics->onLand.AddListener([this] {
      // Both crash checks come before the rotation's OnLand, which folds the angles (a spin of 370
      // becomes 10, the flip becomes 0). Run later, they would judge the folded values and not how
      // the bike came down.
      detector->CheckAngles();
      detector->CheckLandingRays(true);
      state->SetAirborne(false);
      rotation->OnLand();
      tricks->OnLanding();
      scorer->Land();
      rider->PlayLanding();
    });
  }

  // One fixed step per frame.
  void FixedSteps(int n) {
    // A frame as long as the fixed step holds one physics step, so n frames advance the physics n
    // times. Zero or a negative n does nothing.
    for (int i = 0; i < n; ++i) StepFrame(engine::Time::fixedDeltaTime());
  }

  // Unset until BuildBike has run; a test that skips it must not use these references.
  engine::Ref<BikeState> state;
  engine::Ref<CrashDetector> detector;
  engine::Ref<CrashResetController> hub;
  engine::Ref<BikePhysics> physics;
  engine::Ref<BikeParticles> particles;
  engine::Ref<BikeAudio> audio;
  engine::Ref<MaterialWear> wear;
  engine::Ref<BikeModelFollower> model;
  engine::Ref<RiderRagdoll> ragdoll;
  // The same camera that the modes hold as RideCamera and that the refresher lists second.
  engine::Ref<engine::vcam::CinemachineVirtualCamera> vcam;
  engine::Ref<engine::vcam::CinemachineTransposer> transposer;
  engine::Ref<engine::vcam::CinemachineComposer> composer;
  engine::Ref<RiderAnimationDriver> driver;
  engine::Ref<CameraModeSwitcher> modes;
  engine::Ref<CameraYawFollow> yaw;
  engine::Ref<BikeTrailEffects> trails;
  engine::Ref<CameraRefresher> refresher;
  engine::Ref<PlayerInput> input;
  engine::Ref<HudController> hud;
  engine::Ref<TouchJoystick> left;
  engine::Ref<TouchJoystick> right;
  // Root of the rider prefab's instance, which doubles as the rotation's spin pivot.
  engine::Ref<engine::GameObject> rig;
  std::vector<engine::Ref<RiderOffsetFollower>> offsetFollowers;
  engine::Ref<engine::GameObject> riderModel;
  engine::Ref<engine::Animator> riderAnimator;
  engine::Ref<TrickEventBridge> bridge;
  engine::Ref<TrickController> tricks;
  engine::Ref<AirTrickRotation> rotation;
  engine::Ref<RiderAnimationController> rider;
  engine::Ref<TrickAnimator> trickAnimator;
  // This panel and the popup belong to the HUD and are kept here as shortcuts.
  engine::Ref<LevelHintPanel> hints;
  engine::Ref<TrickPopup> popup;
  engine::Ref<AchievementManager> achievements;
  engine::Ref<ComboScorer> scorer;
  engine::Ref<BikeStateSnapshot> snapshot;
  engine::Ref<ChallengeTrackingDouble> tracking;
};
