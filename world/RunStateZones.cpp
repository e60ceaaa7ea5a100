/*
 * Turns trigger contacts into flags on the bike's BikeState and into crash calls. The goal and
 * contact zones reach their component through the root of whatever collider came in, while the
 * other components look up the bike root once, in Awake or Start, and keep the reference for
 * later. Their handlers rely on that lookup having succeeded.
 */
#include "world/RunStateZones.h"

#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "bike/CrashResetController.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace {
engine::Ref<BikeState> BikeRootState() { return engine::FindComponent<BikeState>(texts::objects::kBikeRoot); }

template <class T>
engine::Ref<T> OnRootOf(engine::Collider& other) {
  // The collider may sit on a child part, so the component is fetched from the top of its
  // hierarchy; callers test the result because a root may lack it.
  return other.transform().root()->GetComponent<T>();
}
}  // namespace

void GoalTrigger::OnTriggerEnter(engine::Collider& other) {
  if (IsOccupied) return;
  IsOccupied = true;
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  if (auto state = OnRootOf<BikeState>(other)) state->ReachedGoal = true;
}

void GoalTrigger::OnTriggerExit(engine::Collider& other) {
  if (!IsOccupied) return;
  IsOccupied = false;
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  if (auto state = OnRootOf<BikeState>(other)) state->ReachedGoal = false;
}

void BikeContactZone::OnTriggerEnter(engine::Collider& other) {
  if (!other.CompareTag(texts::tags::kPlayer)) return;
  // InverseTransformPoint divides by the zone's scale, and the multiplication puts it back: with a
  // local x scale of 4 and an unscaled parent, a bike 1 unit to the side gives 0.25 * 4 = 1.
  const float offset =
      transform().InverseTransformPoint(other.transform().position()).x * transform().localScale().x;
  if (auto hub = OnRootOf<CrashResetController>(other))
    hub->OnObstacleCrash(engine::Ref<engine::Transform>(&transform()), offset);
}

void BikeZoneTrigger::Awake() { State = BikeRootState(); }

void BikeZoneTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag(texts::tags::kZoneB)) State->InZoneB = true;
  // OnTriggerExit does not lower this flag, so it outlasts the contact.
  if (other.CompareTag(texts::tags::kCrashZone)) State->InCrashZone = true;
}

void BikeZoneTrigger::OnTriggerExit(engine::Collider& other) {
  if (other.CompareTag(texts::tags::kZoneB)) State->InZoneB = false;
}

void PlayerFlagZone::Start() { State = BikeRootState(); }

void PlayerFlagZone::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag(texts::tags::kPlayer)) State->AreTricksAllowedHere = false;
}

void PlayerFlagZone::OnTriggerExit(engine::Collider& other) {
  if (other.CompareTag(texts::tags::kPlayer)) State->AreTricksAllowedHere = true;
}

void FallHeightMarker::Start() {
  Detector = engine::FindComponent<CrashDetector>(texts::objects::kBikeRoot);
  State = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

// Reaching the marker is the test; what entered is not looked at.
void FallHeightMarker::OnTriggerEnter(engine::Collider&) { MarkFall(); }

void FallHeightMarker::MarkFall() {
  // A stored height above 100 counts as not yet set. With the marker at y = -5, a stored 1000
  // becomes -5, and a second call keeps that -5 but still reports the crash.
  if (State->FallHeight > 100.0f) State->FallHeight = transform().position().y;
  Detector->CrashFromFall();
}

void FallHeightMarker::Reflect(engine::TypeBuilder<FallHeightMarker>& type) {
  type.Method("MarkFall", &FallHeightMarker::MarkFall);
}

void LevelModeSetter::Start() {
  State = BikeRootState();
  State->IsRunning = true;
  State->IsSimpleRiderLevel = true;
}
