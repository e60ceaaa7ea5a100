/*
 * Watches for the conditions that end a ride and funnels them into Crash, which marks BikeState
 * and fires sound, haptics, wear and the crash event. Update polls the state flags and a ray below
 * the head while the ride runs and the ragdoll is inactive. CrashTrigger adds crashes from
 * colliders on bike parts, and other callers can use the guarded Crash variants.
 * RiderCollisionSensor causes no crash and just plays hit sounds afterwards. ResetDetector must
 * run between rides so that the next crash is reported again.
 */
#include "bike/CrashDetector.h"

#include <cmath>

#include "bike/BikeState.h"
#include "core/AchievementManager.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "world/audio/BikeAudio.h"
#include "world/effects/HapticFeedback.h"
#include "world/effects/MaterialWear.h"

using engine::Physics;
using engine::RaycastHit;
using engine::Vector3;

void CrashDetector::Start() {
  bikeState = GetComponent<BikeState>();
  if (auto follow = engine::FindComponent<engine::Transform>(texts::objects::kBikeFollow)) followTransform = follow;
  haptics = GetComponent<HapticFeedback>();
}

void CrashDetector::Update() {
  BikeState& state = *bikeState;
  if (state.IsRagdollActive || !state.IsRunning) return;
  if (state.IsAirborne && state.IsObstacleCrashed) Crash(1);
  // A crash requested in the air through crashOnGround waits for touchdown, then the flag is
  // cleared so it acts once.
  if (!state.IsAirborne && crashOnGround) {
    Crash(1);
    crashOnGround = false;
  }
  CheckCrashZone();
  CheckHeadRay();
}

void CrashDetector::ResetDetector() {
  crashOnGround = false;
  crashReported_ = false;
}

// May be called many times for one crash, for instance from Update on successive frames. Repeat
// calls still overwrite CrashReason, but achievements, the event and the effects run on the first
// call alone. The state is written before onCrash so that listeners already see IsCrashed.
void CrashDetector::Crash(int reason) {
  const bool first = !crashReported_;
  if (first) {
    auto achievements = AchievementManager::Instance();
    achievements->AddCrash100();
    achievements->AddCrash500();
  }
  crashReported_ = true;
  bikeState->IsCrashed = true;
  bikeState->CrashReason = reason;
  if (!first) return;
  onCrash.Invoke();
  if (haptics) haptics->CrashImpact();
  if (materialWear) materialWear->AddCrashWear();
  if (bikeAudio) bikeAudio->PlayCrashSound();
}

// The nearest collider in crashMask within 0.2 units must itself be terrain; another masked layer
// lying above the terrain prevents this crash.
void CrashDetector::CheckHeadRay() {
  RaycastHit hit;
  if (Physics::Raycast(headPoint->position(), Vector3::down(), hit, 0.2f, crashMask) &&
      hit.collider->gameObject()->layer() == texts::layers::kTerrain)
    Crash(1);
}

void CrashDetector::CheckCrashZone() {
  if (bikeState->InCrashZone) Crash(1);
}

// Accepts a spin that ends within 40 degrees of a whole turn: 390 leaves 30 and passes, while 100
// crashes. The flip limits depend on the direction of FlipRate: a remainder of 72 crashes when it
// is positive and passes when negative, and 312 does the opposite. With a FlipRate of zero the
// flip angle is not checked.
void CrashDetector::CheckAngles() {
  const BikeState& state = *bikeState;
  const float s = std::fmod(state.SpinAngle, 360.0f);
  const float f = std::fabs(std::fmod(state.FlipAngle, 360.0f));
  if (state.IsTrickUnfinished && !state.IsCrashed) {
    Crash(1);
  } else if (std::fabs(s) > 40.0f && std::fabs(s) < 320.0f) {
    Crash(1);
  }
  if (state.FlipRate > 0.0f) {
    if (f > 70.0f && f < 310.0f) Crash(1);
  } else if (state.FlipRate < 0.0f) {
    if (f > 75.0f && f < 315.0f) Crash(1);
  }
}

// Unlike CrashUnlessCrashed, this also holds back after an obstacle crash.
void CrashDetector::CrashIfNotCrashed() {
  if (!bikeState->IsCrashed && !bikeState->IsObstacleCrashed) Crash(1);
}

void CrashDetector::ForceCrash() { Crash(1); }

void CrashDetector::CrashIfAirborne() {
  if (bikeState->IsAirborne && !bikeState->IsCrashed && !bikeState->IsObstacleCrashed) Crash(1);
}

// Passes reason 5 where the other callers here pass 1, and the guard keeps it from replacing the
// reason of an earlier crash.
void CrashDetector::CrashFromFall() {
  if (!bikeState->IsCrashed) Crash(5);
}

void CrashDetector::CrashUnlessCrashed() {
  if (!bikeState->IsCrashed) Crash(1);
}

// Probes ahead of the bike for something to land on. With the bike level, the ray starts 3 units
// above the follow point and reaches 7 below it. Finding nothing counts as a crash, just like
// finding terrain.
void CrashDetector::CheckLandingRays(bool enabled) {
  if (!enabled || !bikeState->IsAirborne || bikeState->IsCrashed) return;
  const Vector3 origin = followTransform->position() + transform().forward() * 3.0f + transform().up() * 3.0f;
  RaycastHit hit;
  if (!Physics::Raycast(origin, Vector3::down(), hit, 10.0f, crashMask)) {
    Crash(1);
  } else if (hit.collider->gameObject()->layer() == texts::layers::kTerrain) {
    Crash(1);
  }
}

void CrashDetector::Reflect(engine::TypeBuilder<CrashDetector>& type) {
  type.Field("followTransform", &CrashDetector::followTransform)
      .Field("crashMask", &CrashDetector::crashMask)
      .Field("onCrash", &CrashDetector::onCrash)
      .Field("headPoint", &CrashDetector::headPoint)
      .Field("crashOnGround", &CrashDetector::crashOnGround)
      .Field("materialWear", &CrashDetector::materialWear)
      .Field("bikeAudio", &CrashDetector::bikeAudio)
      .Method("ResetDetector", &CrashDetector::ResetDetector)
      .Method("Crash", &CrashDetector::Crash)
      .Method("CheckAngles", &CrashDetector::CheckAngles)
      .Method("CrashIfNotCrashed", &CrashDetector::CrashIfNotCrashed)
      .Method("ForceCrash", &CrashDetector::ForceCrash)
      .Method("CrashIfAirborne", &CrashDetector::CrashIfAirborne)
      .Method("CrashFromFall", &CrashDetector::CrashFromFall)
      .Method("CrashUnlessCrashed", &CrashDetector::CrashUnlessCrashed)
      .Method("CheckLandingRays", &CrashDetector::CheckLandingRays);
}

void CrashTrigger::Start() {
  if (auto found = engine::FindComponent<BikeState>(texts::objects::kBikeRoot)) bikeState = found;
}

void CrashTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.isTrigger()) return;
  const int layer = other.gameObject()->layer();
  auto detector = transform().root()->GetComponent<CrashDetector>();
  // Terrain and trick surfaces crash only where the part's flag is set, and not after an obstacle
  // crash. Any other solid layer crashes the rider even then, unless a crash is already recorded.
  if ((layer == texts::layers::kTerrain && crashOnTerrain) || (layer == texts::layers::kTrickSurface && crashOnSurface)) {
    detector->CrashIfNotCrashed();
  } else if (layer != texts::layers::kTerrain && layer != texts::layers::kTrickSurface) {
    detector->CrashUnlessCrashed();
  }
}

void CrashTrigger::Reflect(engine::TypeBuilder<CrashTrigger>& type) {
  type.Field("crashOnTerrain", &CrashTrigger::crashOnTerrain).Field("crashOnSurface", &CrashTrigger::crashOnSurface);
}

void RiderCollisionSensor::Start() {
  if (auto found = engine::FindComponent<BikeState>(texts::objects::kBikeRoot)) bikeState = found;
  if (auto found = engine::FindComponent<BikeAudio>(texts::objects::kBikeRoot)) bikeAudio = found;
}

void RiderCollisionSensor::OnTriggerEnter(engine::Collider& other) {
  const int layer = other.gameObject()->layer();
  if (layer == texts::layers::kIgnoredByRiderB || layer == texts::layers::kIgnoredByRiderC ||
      layer == texts::layers::kIgnoredByRiderA)
    return;
  auto game = GameManager::Instance();
  // The missing-manager check comes before the sound setting is read, so without a GameManager no
  // hit sound plays.
  if (bikeState->IsCrashed && game && game->AmbientSoundOn) bikeAudio->PlayHitSound();
}
