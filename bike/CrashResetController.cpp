/*
 * Runs the ride from the first input through an obstacle hit to the restart. Update waits for a
 * start key, then StartRun sets the run flags and wakes physics, rider animation and input, while
 * a coroutine enables tricks a little later. OnObstacleCrash records the hit and reports to the
 * challenges, and the next Update applies the bump. ResetRun returns the components to their
 * starting state, after which Update waits for input again. BikeState carries the flags that
 * decide which of these steps may happen.
 */
#include "bike/CrashResetController.h"

#include "bike/AirTrickRotation.h"
#include "bike/BikeModelFollower.h"
#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "bike/CrashDetector.h"
#include "bike/PlayerInput.h"
#include "bike/RiderAnimationController.h"
#include "bike/RiderAnimationDriver.h"
#include "bike/RiderRagdoll.h"
#include "bike/TrickAnimator.h"
#include "bike/TrickController.h"
#include "core/BikeStateSnapshot.h"
#include "core/ChallengeManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/HudController.h"
#include "world/audio/BikeAudio.h"
#include "world/effects/BikeParticles.h"
#include "world/effects/BikeTrailEffects.h"
#include "world/camera/CameraCuts.h"
#include "world/camera/CameraYawFollow.h"

void CrashResetController::Start() {
  bikeState = GetComponent<BikeState>();
  crashDetector = GetComponent<CrashDetector>();
  riderAnimation = GetComponent<RiderAnimationController>();
  airRotation = GetComponent<AirTrickRotation>();
  comboScorer = GetComponent<ComboScorer>();
  playerInput = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
  ragdoll = engine::FindComponent<RiderRagdoll>(texts::objects::kRagdoll);
  hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
  riderModelObject = engine::GameObject::Find(texts::objects::kRiderModel);
  if (riderModelObject) trickEventBridge = riderModelObject->GetComponent<TrickEventBridge>();
  challenges = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  // Levels with the simple rider leave riderDriver unset, so its users have to test it first.
  if (!bikeState->IsSimpleRiderLevel)
    riderDriver = engine::FindComponent<RiderAnimationDriver>(texts::objects::kRideCamera);
  cameraYawFollow = engine::FindComponent<CameraYawFollow>(texts::objects::kCameraRig);
  bikeTrails = engine::FindComponent<BikeTrailEffects>(texts::objects::kBikeTrails);
  cameraRefresher = engine::FindComponent<CameraRefresher>(texts::objects::kCameraRefresher);
  trickAnimator = engine::FindComponent<TrickAnimator>(texts::objects::kLevelManager);
  stateSnapshot = GetComponent<BikeStateSnapshot>();
  bikeParticles = GetComponent<BikeParticles>();
}

void CrashResetController::Update() {
  BikeState& state = *bikeState;
  // A crashed bike cannot be started from here; it has to go through ResetRun first.
  if (!state.IsRunning && !state.IsCrashed &&
      (playerInput->leftPressed || playerInput->rightPressed || engine::Input::GetKeyDown(engine::KeyCode::Space))) {
    StartRun();
    StartCoroutine(EnableTricksRoutine());
    DismissTutorialTip();
    hud->HideHint();
  }

  // The pending flag stays set after the hit, so obstacleHitApplied is what limits the bump and
  // the sound to one per run.
  if (obstacleHitPending && !obstacleHitApplied) {
    bikePhysics->Bump(obstacleZone);
    bikeAudio->PlayObstacleSound();
    obstacleHitApplied = true;
  }

  if ((state.IsRunning || state.IsCrashed) && playerInput->restartRequested) ResetRun();
}

void CrashResetController::StartRun() {
  bikeState->IsRunning = true;
  bikeState->HasStarted = true;
  bikePhysics->BeginRide();
  riderAnimation->StartRiding();
  playerInput->BeginInputDelay();
}

// Tricks stay locked for the first 1.25 seconds after the start. Update launches this routine, so
// calling StartRun by itself does not enable them.
engine::Coroutine CrashResetController::EnableTricksRoutine() {
  co_yield engine::WaitForSeconds{1.25f};
  bikeState->AreTricksEnabled = true;
}

// ResetDetector is what lets the next crash fire its effects again. ResetScore clears the rotation
// counts but leaves airRotation alone, so ResetRotation is needed beside it. The snapshot is
// restored after ResetState, so the state reset cannot overwrite what it puts back. Clearing both
// obstacle flags at the end arms the bump for the next run.
void CrashResetController::ResetRun() {
  cameraYawFollow->ResetFollow();
  ragdoll->ResetRagdoll();
  // Levels with the simple rider have no driver; the rest of the reset must still run there.
  if (riderDriver) riderDriver->ResetDriver();
  crashDetector->ResetDetector();
  bikeState->ResetState();
  bikePhysics->RestoreSnapshot();
  trickController->ResetTricks();
  playerInput->ResetInput();
  riderAnimation->ResetAnimator();
  airRotation->ResetRotation();
  hud->Restart();
  bikeModel->ResetToStart();
  trickEventBridge->ResetBridge();
  comboScorer->ResetScore();
  bikeTrails->ResetTrails();
  cameraRefresher->Refresh();
  trickAnimator->ResetTricks();
  trickAnimator->StopPrompt();
  trickAnimator->ShowPromptIfEnabled();
  stateSnapshot->Restore();
  bikeParticles->ResetEffects();
  challenges->ResetRun();
  obstacleHitPending = false;
  obstacleHitApplied = false;
}

// Acts on a running, grounded bike that has not crashed yet. Setting IsObstacleCrashed makes the
// guard reject further hits, so the finish challenges are reported once per run. It does not set
// IsCrashed; CrashDetector does that if the bike is then airborne. The score reported here is the
// contact count that GetComboPoints returns.
void CrashResetController::OnObstacleCrash(engine::Ref<engine::Transform> zone, float) {
  const BikeState& state = *bikeState;
  if (state.IsAirborne || state.IsCrashed || state.IsObstacleCrashed || !state.IsRunning) return;
  obstacleHitPending = true;
  obstacleZone = zone;
  challenges->CompleteFinishChallenges();
  challenges->ReportRunScore(comboScorer->GetComboPoints());
  challenges->CheckFlocksAtFinish();
  challenges->CheckNoCollectAtFinish();
  challenges->CheckEventLimitAtFinish();
  bikeState->IsObstacleCrashed = true;
  riderAnimation->OnObstacleCrash();
  hud->OnCrash();
}

void CrashResetController::PauseRider() { riderAnimation->Freeze(); }

void CrashResetController::ResumeRider() { riderAnimation->Resume(); }

// Does nothing outside the two tutorial levels, or when there is no GameManager or tutorial object
// to ask.
void CrashResetController::DismissTutorialTip() {
  auto game = GameManager::Instance();
  if (!game) return;
  const std::string key = game->GetLevelKey();
  if (key != texts::scenes::kTutorialLevel1 && key != texts::scenes::kTutorialLevel2) return;
  if (auto tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial)) tutorial->DismissStartTip();
}

void CrashResetController::Reflect(engine::TypeBuilder<CrashResetController>& type) {
  // These four references are not looked up in Start, so they have to be assigned through their
  // registered fields before Update or ResetRun uses them.
  type.Field("bikePhysics", &CrashResetController::bikePhysics)
      .Field("trickController", &CrashResetController::trickController)
      .Field("bikeModel", &CrashResetController::bikeModel)
      .Field("bikeAudio", &CrashResetController::bikeAudio)
      .Method("StartRun", &CrashResetController::StartRun)
      .Method("ResetRun", &CrashResetController::ResetRun)
      .Method("OnObstacleCrash", &CrashResetController::OnObstacleCrash)
      .Method("PauseRider", &CrashResetController::PauseRider)
      .Method("ResumeRider", &CrashResetController::ResumeRider)
      .Method("DismissTutorialTip", &CrashResetController::DismissTutorialTip)
      .CoroutineMethod("EnableTricksRoutine", &CrashResetController::EnableTricksRoutine);
}
