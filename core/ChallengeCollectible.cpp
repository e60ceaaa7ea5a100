/*
 * Reports the player's touch to the ChallengeManager under the group's name and knocks the model
 * over. When the tilt completes, SpringBack swings it back to the rest angles read in Start.
 * Update watches the bike's running flag and sets the model upright when a run ends.
 */
#include "core/ChallengeCollectible.h"

#include "bike/BikeState.h"
#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"

namespace tw = engine::tween;

// The group is named by the object two levels up, so the marker needs that depth of hierarchy.
void ChallengeCollectible::Awake() { groupName = transform().parent()->parent()->gameObject()->name(); }

void ChallengeCollectible::Start() {
  manager = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  restEuler = model->localEulerAngles();
}

void ChallengeCollectible::OnTriggerEnter(engine::Collider& other) {
  if (!other.gameObject()->CompareTag(texts::tags::kPlayer)) return;
  manager->OnCollected(groupName, false, false, true);
  // The target is built from the rest angles, not the current ones, so repeated hits do not add
  // up.
  tw::DOLocalRotate(*model, restEuler + engine::Vector3(90.0f, 10.0f, 10.0f), 0.15f)
      .SetEase(tw::Ease::OutQuad)
      .OnComplete(this, &ChallengeCollectible::SpringBack);
  if (particles) particles->Play();
  if (sound) sound->Play();
}

void ChallengeCollectible::SpringBack() {
  tw::DOLocalRotate(*model, restEuler, 1.0f).SetEase(tw::Ease::OutElastic);
}

void ChallengeCollectible::Update() {
  const bool running = bikeState->IsRunning;
  // The flag limits the reset to one per stop. The tweens are killed first, as a running one would
  // overwrite the angles.
  if (!restored && !running) {
    tw::DOTween::Kill(*model);
    model->set_localEulerAngles(restEuler);
    restored = true;
  }
  if (restored && running) restored = false;
}

void ChallengeCollectible::Reflect(engine::TypeBuilder<ChallengeCollectible>& type) {
  type.Field("model", &ChallengeCollectible::model)
      .Field("particles", &ChallengeCollectible::particles)
      .Field("sound", &ChallengeCollectible::sound)
      .Method("SpringBack", &ChallengeCollectible::SpringBack);
}
