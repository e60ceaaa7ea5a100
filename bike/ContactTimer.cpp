/*
 * Decides when touching a bonus zone counts as a contact. LayerContactCounter reports the first
 * zone entered and the last one left, and ContactTimer turns these into IsInContact on the shared
 * BikeState, which ComboScorer reads to pay points. A contact is accepted once enough time has
 * passed since the previous one.
 */
#include "bike/ContactTimer.h"

#include <algorithm>

#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

using engine::Vector3;

void ContactTimer::Start() {
  bikeState = GetComponent<BikeState>();
  comboScorer = GetComponent<ComboScorer>();
}

// Only the frame time drives the timer: a rearm every frame would keep it below the threshold for good.
void ContactTimer::Update() { AccumulateTime(); }

void ContactTimer::AccumulateTime() { elapsed += engine::Time::deltaTime(); }

void ContactTimer::RearmIfElapsed() {
  if (elapsed >= threshold) elapsed = 0.0f;
}

// A refused attempt is not retried while the bike stays in the zone. Leaving and coming back 0.1 s
// after a contact fired is refused at the default threshold of 0.25, and the matching Release then
// does nothing because hasFired is false.
void ContactTimer::TryFire() {
  if (elapsed < threshold || hasFired) return;
  hasFired = true;
  elapsed = 0.0f;
  comboScorer->AddContact();
  bikeState->IsInContact = true;
}

void ContactTimer::Release() {
  if (!hasFired) return;
  hasFired = false;
  bikeState->IsInContact = false;
}

void ContactTimer::Reflect(engine::TypeBuilder<ContactTimer>& type) {
  type.Field("threshold", &ContactTimer::threshold)
      .Field("elapsed", &ContactTimer::elapsed)
      .Field("hasFired", &ContactTimer::hasFired)
      .Method("AccumulateTime", &ContactTimer::AccumulateTime)
      .Method("RearmIfElapsed", &ContactTimer::RearmIfElapsed)
      .Method("TryFire", &ContactTimer::TryFire)
      .Method("Release", &ContactTimer::Release);
}

void LayerContactCounter::Start() {
  if (auto found = engine::FindComponent<BikeState>(texts::objects::kBikeRoot)) bikeState = found;
  if (auto found = engine::FindComponent<ContactTimer>(texts::objects::kBikeRoot)) contactTimer = found;
}

void LayerContactCounter::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject()->layer() != texts::layers::kContactBonus) return;
  contactCount += 1;
  if (contactCount != 1) return;
  contactTimer->TryFire();
  transform().set_localScale(Vector3(2.2f, 2.2f, 3.0f));
}

void LayerContactCounter::OnTriggerExit(engine::Collider& other) {
  if (other.gameObject()->layer() != texts::layers::kContactBonus) return;
  // Clamped because an exit without a matching enter would leave -1; the next enter would then
  // reach 0 instead of 1 and never call TryFire.
  const int c = contactCount - 1;
  contactCount = std::max(c, 0);
  if (c > 0) return;
  contactTimer->Release();
  transform().set_localScale(Vector3(1.5f, 1.8f, 2.2f));
}

void LayerContactCounter::Reflect(engine::TypeBuilder<LayerContactCounter>& type) {
  type.Field("contactCount", &LayerContactCounter::contactCount);
}
