/*
 * Ties the start, pause, resume and restart of a run to one component that holds handles to the
 * bike, rider, trick, scoring, HUD and camera parts. Start and Update are the engine's hooks, and
 * the other public methods are the entry points for the rest of the game. The two obstacle flags
 * and obstacleZone live on the object, so they carry over from one call to the next.
 */
#pragma once
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// Forward declarations are enough because the class only keeps Ref handles to these types. Code
// that reaches through a handle needs the full header of that type.
class AirTrickRotation;
class BikeAudio;
class BikeModelFollower;
class BikeParticles;
class BikePhysics;
class BikeState;
class BikeStateSnapshot;
class BikeTrailEffects;
class CameraRefresher;
class CameraYawFollow;
class ChallengeManager;
class ComboScorer;
class CrashDetector;
class HudController;
class PlayerInput;
class RiderAnimationController;
class RiderAnimationDriver;
class RiderRagdoll;
class TrickAnimator;
class TrickController;
class TrickEventBridge;

// The run hub on the bike root: starts the run on the first input, applies the obstacle end,
// pauses the rider for the pause menu and restarts the run in one fixed reset order.
class CrashResetController : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  engine::Ref<PlayerInput> playerInput;
  engine::Ref<BikePhysics> bikePhysics;
  engine::Ref<TrickController> trickController;
  engine::Ref<BikeModelFollower> bikeModel;
  engine::Ref<BikeAudio> bikeAudio;
  engine::Ref<RiderAnimationController> riderAnimation;
  engine::Ref<AirTrickRotation> airRotation;
  engine::Ref<RiderRagdoll> ragdoll;
  engine::Ref<TrickAnimator> trickAnimator;
  engine::Ref<HudController> hud;
  engine::Ref<TrickEventBridge> trickEventBridge;
  engine::Ref<ComboScorer> comboScorer;
  engine::Ref<ChallengeManager> challenges;
  engine::Ref<CameraYawFollow> cameraYawFollow;
  engine::Ref<RiderAnimationDriver> riderDriver;
  engine::Ref<BikeTrailEffects> bikeTrails;
  engine::Ref<BikeParticles> bikeParticles;
  engine::Ref<CrashDetector> crashDetector;
  engine::Ref<engine::GameObject> riderModelObject;
  engine::Ref<CameraRefresher> cameraRefresher;
  engine::Ref<BikeStateSnapshot> stateSnapshot;
  bool obstacleHitPending = false;
  bool obstacleHitApplied = false;
  engine::Ref<engine::Transform> obstacleZone;

  void Start() override;
  void Update() override;
  void StartRun();
  void ResetRun();
  void OnObstacleCrash(engine::Ref<engine::Transform> zone, float offset);
  void PauseRider();
  void ResumeRider();
  void DismissTutorialTip();
  // As a coroutine it can pause and go on in a later frame, by which time the state it works on
  // may have changed.
  engine::Coroutine EnableTricksRoutine();

  static void Reflect(engine::TypeBuilder<CrashResetController>& type);
};
