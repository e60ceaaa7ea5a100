/*
 * Tests the run reset twice over: as a strict sequence of calls and by the state it leaves behind.
 * For the sequence, recording subclasses of the bike, camera, HUD and scoring components write a
 * name to one shared list when their reset methods run, and the whole list is compared with the
 * expected order. The other tests build an ordinary bike and drive it through the input, the hub
 * or a contact zone. Recording happens only while the shared list pointer is set, which a single
 * test does.
 */
#include "BikeFixture.h"

using engine::Vector3;

namespace {

// Points at a vector owned by the running test, and null means nothing is recorded. It is global
// because the engine creates the doubles, so the test has no constructor through which to hand
// them a list.
std::vector<std::string>* g_steps = nullptr;
// The null check lets the doubles run during scene set-up and in tests that do not look at the
// order.
void Record(const char* step) {
  if (g_steps) g_steps->push_back(step);
}

class RecordingYaw : public CameraYawFollow {
public:
  // The name is recorded before the base method runs, so the list shows the order in which steps
  // are entered; a reset called from inside another would appear after its caller.
  void ResetFollow() override { Record("CameraYawFollow.ResetFollow"), CameraYawFollow::ResetFollow(); }
};
class RecordingDetector : public CrashDetector {
public:
  void ResetDetector() override { Record("CrashDetector.ResetDetector"), CrashDetector::ResetDetector(); }
};
class RecordingState : public BikeState {
public:
  void ResetState() override { Record("BikeState.ResetState"), BikeState::ResetState(); }
};
class RecordingPhysics : public BikePhysics {
public:
  void RestoreSnapshot() override { Record("BikePhysics.RestoreSnapshot"), BikePhysics::RestoreSnapshot(); }
};
class RecordingInput : public PlayerInput {
public:
  void ResetInput() override { Record("PlayerInput.ResetInput"), PlayerInput::ResetInput(); }
};
class RecordingHud : public HudController {
public:
  void Restart() override { Record("HudController.Restart"), HudController::Restart(); }
};
class RecordingTrails : public BikeTrailEffects {
public:
  void ResetTrails() override { Record("BikeTrailEffects.ResetTrails"), BikeTrailEffects::ResetTrails(); }
};
class RecordingRefresher : public CameraRefresher {
public:
  // No base call: the step is only noted, and the real refresh does not run in the test scene.
  void Refresh() override { Record("CameraRefresher.Refresh"); }
};
// The frame callbacks are emptied as well, so the component can sit in a bare scene without the
// objects its real version works on. Only the reset call is of interest.
class RecordingRagdoll : public RiderRagdoll {
public:
  void Start() override {}
  void FixedUpdate() override {}
  void LateUpdate() override {}
  void ResetRagdoll() override { Record("RiderRagdoll.ResetRagdoll"); }
};
class RecordingDriver : public RiderAnimationDriver {
public:
  void Start() override {}
  void Update() override {}
  void ResetDriver() override { Record("RiderAnimationDriver.ResetDriver"); }
};
// Update is emptied so that the model does not follow the bike during the frames before the reset.
class RecordingModel : public BikeModelFollower {
public:
  void Update() override {}
  void ResetToStart() override { Record("BikeModelFollower.ResetToStart"); }
};
class RecordingParticles : public BikeParticles {
public:
  void ResetEffects() override { Record("BikeParticles.ResetEffects"), BikeParticles::ResetEffects(); }
};

class RecordingTricks : public TrickController {
public:
  void Start() override {}
  void Update() override {}
  void FixedUpdate() override {}
  void ResetTricks() override { Record("TrickController.ResetTricks"); }
};
class RecordingRider : public RiderAnimationController {
public:
  void Start() override {}
  void Update() override {}
  void ResetAnimator() override { Record("RiderAnimationController.ResetAnimator"); }
};
class RecordingRotation : public AirTrickRotation {
public:
  void Start() override {}
  void Update() override {}
  void LateUpdate() override {}
  void ResetRotation() override { Record("AirTrickRotation.ResetRotation"); }
};
class RecordingBridge : public TrickEventBridge {
public:
  void ResetBridge() override { Record("TrickEventBridge.ResetBridge"); }
};
// Start, Update and LateUpdate do nothing here, so no scoring runs in the frames before recording
// begins. The real reset of the score is covered by the scorer's own tests.
class RecordingScorer : public ComboScorer {
public:
  void Start() override {}
  void Update() override {}
  void LateUpdate() override {}
  void ResetScore() override { Record("ComboScorer.ResetScore"); }
};
// Three separate calls are recorded because the reset must first clear the tricks, then stop a
// prompt that is showing, and only then offer a new one.
class RecordingTrickAnimator : public TrickAnimator {
public:
  void ResetTricks() override { Record("TrickAnimator.ResetTricks"); }
  void StopPrompt() override { Record("TrickAnimator.StopPrompt"); }
  void ShowPromptIfEnabled() override { Record("TrickAnimator.ShowPromptIfEnabled"); }
};
class RecordingSnapshot : public BikeStateSnapshot {
public:
  // The base restore does run, but with nothing captured it leaves the start pose as it is.
  void Restore() override { Record("BikeStateSnapshot.Restore"), BikeStateSnapshot::Restore(); }
};
class RecordingChallenges : public ChallengeTrackingDouble {
public:
  // The recorded name differs from the base class, ChallengeTrackingDouble; the expected list has
  // to use this same text.
  void ResetRun() override { Record("ChallengeManager.ResetRun"), ChallengeTrackingDouble::ResetRun(); }
};

class CrashResetControllerTest : public BikeFixture {
protected:
  // The second type argument names the base class, so that code asking for the base type finds the
  // recording double. A new recording class needs an entry here before it can be added to an
  // object.
  void RegisterDoubles(engine::TypeRegistry& r) override {
    r.Register<RecordingYaw, CameraYawFollow>("RecordingYaw");
    r.Register<RecordingDetector, CrashDetector>("RecordingDetector");
    r.Register<RecordingState, BikeState>("RecordingState");
    r.Register<RecordingPhysics, BikePhysics>("RecordingPhysics");
    r.Register<RecordingInput, PlayerInput>("RecordingInput");
    r.Register<RecordingHud, HudController>("RecordingHud");
    r.Register<RecordingTrails, BikeTrailEffects>("RecordingTrails");
    r.Register<RecordingRefresher, CameraRefresher>("RecordingRefresher");
    r.Register<RecordingParticles, BikeParticles>("RecordingParticles");
    r.Register<RecordingRagdoll, RiderRagdoll>("RecordingRagdoll");
    r.Register<RecordingDriver, RiderAnimationDriver>("RecordingDriver");
    r.Register<RecordingModel, BikeModelFollower>("RecordingModel");
    r.Register<RecordingTricks, TrickController>("RecordingTricks");
    r.Register<RecordingRider, RiderAnimationController>("RecordingRider");
    r.Register<RecordingRotation, AirTrickRotation>("RecordingRotation");
    r.Register<RecordingBridge, TrickEventBridge>("RecordingBridge");
    r.Register<RecordingScorer, ComboScorer>("RecordingScorer");
    r.Register<RecordingTrickAnimator, TrickAnimator>("RecordingTrickAnimator");
    r.Register<RecordingSnapshot, BikeStateSnapshot>("RecordingSnapshot");
    r.Register<RecordingChallenges, ChallengeTrackingDouble>("RecordingChallenges");
  }
  void Level() {
    Ground("Track", 0.0f, 0.0f, 200.0f, texts::layers::kTrickSurface);
    BuildBike(Vector3(0.0f, 0.55f, 0.0f));
    FixedSteps(3);
  }
  // The vector was a local of the test body and is already gone at this point. The pointer is
  // cleared before the base fixture takes the scene down, so no double can write to it while
  // objects are being destroyed.
  void TearDown() override {
    g_steps = nullptr;
    BikeFixture::TearDown();
  }
};

// The scene is put together by hand, not with BuildBike, so that the recording types take the
// places of the real ones. Objects get their names from the shared text constants, and a few
// references are set directly on the resetter.
TEST_F(CrashResetControllerTest, ResetRunCallsEachStepInItsOrder) {
  auto root = Spawn(std::string(texts::objects::kBikeRoot));
  root->AddComponent<RecordingState>();
  root->AddComponent<RecordingDetector>();
  auto resetter = root->AddComponent<CrashResetController>();
  root->AddComponent<RecordingParticles>();
  root->AddComponent<RecordingRider>();
  root->AddComponent<RecordingRotation>();
  root->AddComponent<RecordingScorer>();
  resetter->trickController = root->AddComponent<RecordingTricks>();
  // Disabled, so its frame callbacks stay quiet, yet its reset is still expected in the list: the
  // controller has to reach disabled components too. The same goes for the trick animator below.
  Spawn(std::string(texts::objects::kRiderModel))->AddComponent<RecordingBridge>()->set_enabled(false);
  root->AddComponent<RecordingSnapshot>();
  auto body = Spawn(std::string(texts::objects::kBikeBody), engine::Ref<engine::Transform>(&root->transform()));
  body->transform().set_position(Vector3(0.0f, 5.0f, 0.0f));
  resetter->bikePhysics = body->AddComponent<RecordingPhysics>();
  // There is no ground in this scene, so the body is held in place while the two frames pass.
  resetter->bikePhysics->isHeld = true;
  Spawn<RecordingYaw>(std::string(texts::objects::kCameraRig))->Target = engine::Ref<engine::Transform>(&body->transform());
  Spawn<RecordingRagdoll>(std::string(texts::objects::kRagdoll));
  Spawn<RecordingDriver>(std::string(texts::objects::kRideCamera));
  resetter->bikeModel = Spawn<RecordingModel>("BikeVisual", engine::Ref<engine::Transform>(&root->transform()));
  Spawn<RecordingTrails>(std::string(texts::objects::kBikeTrails));
  Spawn<RecordingRefresher>(std::string(texts::objects::kCameraRefresher));
  auto manager = Spawn(std::string(texts::objects::kLevelManager));
  manager->AddComponent<RecordingInput>();
  hudrig::Attach(*manager->AddComponent<RecordingHud>());
  manager->AddComponent<RecordingTrickAnimator>()->set_enabled(false);
  manager->AddComponent<RecordingChallenges>();
  for (auto name : {texts::objects::kStickLeft, texts::objects::kStickRight}) Spawn<TouchJoystick>(std::string(name));
  // Two frames let the start-up code run before recording begins; any reset made during start-up
  // would otherwise end up in the list.
  Step(2);
  std::vector<std::string> steps;
  g_steps = &steps;
  resetter->ResetRun();
  // The comparison is exact, so a missing, repeated, extra or moved step fails. One order that
  // shows in play is BikePhysics.RestoreSnapshot before BikeStateSnapshot.Restore: the bike is
  // placed first, so a captured position takes effect one reset later.
  EXPECT_EQ(steps, (std::vector<std::string>{
                       "CameraYawFollow.ResetFollow", "RiderRagdoll.ResetRagdoll",
                       "RiderAnimationDriver.ResetDriver", "CrashDetector.ResetDetector", "BikeState.ResetState",
                       "BikePhysics.RestoreSnapshot", "TrickController.ResetTricks", "PlayerInput.ResetInput",
                       "RiderAnimationController.ResetAnimator", "AirTrickRotation.ResetRotation",
                       "HudController.Restart", "BikeModelFollower.ResetToStart", "TrickEventBridge.ResetBridge",
                       "ComboScorer.ResetScore", "BikeTrailEffects.ResetTrails", "CameraRefresher.Refresh",
                       "TrickAnimator.ResetTricks", "TrickAnimator.StopPrompt", "TrickAnimator.ShowPromptIfEnabled",
                       "BikeStateSnapshot.Restore", "BikeParticles.ResetEffects", "ChallengeManager.ResetRun"}));
}

TEST_F(CrashResetControllerTest, ARestartGivesTheRunStateOfAFreshLoad) {
  Level();
  input->OnRightStickPress(true);
  Step(1);
  ASSERT_TRUE(state->IsRunning);
  // The stick is released so that the press after the restart is a new one and nothing held over
  // can start the run.
  input->OnRightStickPress(false);
  // Tricks and input are not checked until this wait is over, so that the restart has something to
  // switch off.
  StepSeconds(1.5);
  EXPECT_TRUE(state->AreTricksEnabled);
  EXPECT_TRUE(input->inputActive);
  detector->ForceCrash();
  // A score is set by hand so that the zero after the restart proves it was cleared.
  state->Score = 120;
  // The request only sets a flag; the reset happens in the next frame, which also clears the flag.
  input->RequestRestart();
  Step(1);
  EXPECT_FALSE(state->IsCrashed);
  EXPECT_FALSE(state->IsRunning);
  EXPECT_EQ(state->Score, 0);
  EXPECT_EQ(state->CrashReason, 0);
  EXPECT_FLOAT_EQ(state->TargetYaw, 999.0f);
  EXPECT_TRUE(state->AreTricksAllowedHere);
  EXPECT_FALSE(input->inputActive);
  EXPECT_FALSE(input->restartRequested);
  EXPECT_TRUE(physics->isHeld);
  EXPECT_EQ(physics->transform().position(), physics->startPosition);
  EXPECT_FALSE(hub->obstacleHitPending);
  input->OnRightStickPress(true);
  Step(1);
  EXPECT_TRUE(state->IsRunning) << "the first input starts the next run";
}

TEST_F(CrashResetControllerTest, ObstacleEndBumpsOncePerRun) {
  Level();
  auto zone = Spawn("Obstacle");
  hub->OnObstacleCrash(engine::Ref<engine::Transform>(&zone->transform()), 0.0f);
  EXPECT_FALSE(hub->obstacleHitPending) << "ignored before the run started";
  state->IsRunning = true;
  // A speed above zero is needed to see the hit, which is stored as pending first and stops the
  // bike in the next frame.
  physics->speed = 0.2f;
  hub->OnObstacleCrash(engine::Ref<engine::Transform>(&zone->transform()), 3.0f);
  EXPECT_TRUE(state->IsObstacleCrashed);
  ASSERT_TRUE(hub->obstacleHitPending);
  Step(1);
  EXPECT_TRUE(hub->obstacleHitApplied);
  EXPECT_FLOAT_EQ(physics->speed, 0.0f);
  // The speed is raised again because a second hit would bring it back to 0; a value that stays
  // near 0.3 shows that the call was dropped.
  physics->speed = 0.3f;
  hub->OnObstacleCrash(engine::Ref<engine::Transform>(&zone->transform()), 0.0f);
  Step(1);
  EXPECT_GT(physics->speed, 0.28f) << "the second call is ignored (only the ground decay of the riding control applies)";
  StepSeconds(1.2);
  EXPECT_FLOAT_EQ(physics->slowFactor, 0.0f) << "the stop routine leaves the bike standing";
  // An obstacle hit on the ground ends the run without counting as a crash, unlike one in the air.
  EXPECT_FALSE(state->IsCrashed);
}

TEST_F(CrashResetControllerTest, ObstacleContactZoneHandsTheEntryToTheHub) {
  Level();
  state->IsRunning = true;
  auto zoneGo = Spawn("Obstacle");
  auto zone = zoneGo->AddComponent<BikeContactZone>();
  // The collider and the player tag are in place before the entry is reported, so the zone
  // receives what a real overlap with the bike would pass it. The direct call needs no physics
  // step.
  auto bikeCollider = physics->gameObject()->AddComponent<engine::BoxCollider>();
  physics->gameObject()->set_tag(texts::tags::kPlayer);
  zone->OnTriggerEnter(*bikeCollider);
  EXPECT_TRUE(state->IsObstacleCrashed);
  // The hub has to keep the transform of the zone that was entered, not that of the bike collider
  // passed in.
  EXPECT_EQ(hub->obstacleZone, engine::Ref<engine::Transform>(&zoneGo->transform()));
}

}  // namespace
