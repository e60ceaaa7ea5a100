/*
 * Reports a touched pick-up to ChallengeManager and plays its effects. Awake finds the manager,
 * and Start prepares the clips, the particles and the group name that OnTriggerEnter relies on.
 * When the collect tween ends, the model is restored and the parent object hidden, so the manager
 * can show the same pick-up again on the next run.
 */
#include "core/ChallengeItem.h"

#include <array>

#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/Tween.h"

namespace tw = engine::tween;

void ChallengeItem::Awake() {
  manager = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
}

void ChallengeItem::Start() {
  const auto& clips = texts::tracking::kItemClips;
  struct ClipUse {
    bool on;
    std::string_view name;
    float speed;
  };
  // The order of the flags is clip 1, clip 4, clip 2, clip 3.
  const std::array<ClipUse, 4> uses = {{{clip1, clips[0], 3.0f}, {clip4, clips[3], 2.5f}, {clip2, clips[1], 3.0f},
                                        {clip3, clips[2], 3.0f}}};
  for (const ClipUse& use : uses) {
    if (!use.on) continue;
    // Fetched only when a clip flag is set. OnTriggerEnter tests the same four flags before it
    // uses anim.
    anim = model->GetComponent<engine::Animation>();
    (*anim)[use.name].speed = use.speed;
    // Sample poses the model from a playing clip, so Play has to come before it; Stop then leaves
    // the model in the first pose until the pick-up is touched.
    anim->Rewind();
    anim->Play();
    anim->Sample();
    anim->Stop();
  }
  if (animateAway) ResetModel();
  if (hasParticles) particles = model->GetComponent<engine::ParticleSystem>();
  // The group is two levels up. Its name must equal the challenge's collectGroupName, because
  // OnCollected finds the slot by comparing the two strings.
  groupName = transform().parent()->parent()->gameObject()->name();
}

void ChallengeItem::ResetModel() {
  // Running tweens are ended first, or they would go on changing the values set below.
  tw::DOTween::Kill(*model);
  model->set_localScale(engine::Vector3::one());
  model->set_eulerAngles(engine::Vector3::zero());
  model->set_localPosition(engine::Vector3::zero());
}

void ChallengeItem::OnTriggerEnter(engine::Collider& other) {
  if (other.gameObject()->name() != texts::tracking::kItemTrigger) return;
  // countNow is false, so a challenge that also asks for a combo can hold the pick-up back until
  // that combo is checked.
  manager->OnCollected(groupName, false, useOnceIcon, true);
  if (clip1 || clip2 || clip3 || clip4) anim->Play();
  if (animateAway) PlayCollectTween();
  if (hasParticles) particles->Play();
}

void ChallengeItem::PlayCollectTween() {
  // The move is the longest of the three tweens (0.5 s against 0.25 s and 0.4 s), so it carries
  // the callback and the others have ended by then.
  tw::DOScale(*model, 0.0f, 0.25f);
  tw::DORotate(*model, engine::Vector3(0.0f, 359.0f, 0.0f), 0.4f, tw::RotateMode::WorldAxisAdd);
  tw::DOLocalMoveY(*model, 1.0f, 0.5f).OnComplete(this, &ChallengeItem::OnCollectTweenDone);
}

void ChallengeItem::OnCollectTweenDone() {
  if (!animateAway) return;
  ResetModel();
  transform().parent()->gameObject()->SetActive(false);
}

void ChallengeItem::Reflect(engine::TypeBuilder<ChallengeItem>& type) {
  type.Field("model", &ChallengeItem::model)
      .Field("animateAway", &ChallengeItem::animateAway)
      .Field("clip1", &ChallengeItem::clip1)
      .Field("clip2", &ChallengeItem::clip2)
      .Field("clip3", &ChallengeItem::clip3)
      .Field("hasParticles", &ChallengeItem::hasParticles)
      .Field("clip4", &ChallengeItem::clip4)
      .Field("useOnceIcon", &ChallengeItem::useOnceIcon)
      .Method("PlayCollectTween", &ChallengeItem::PlayCollectTween)
      .Method("OnCollectTweenDone", &ChallengeItem::OnCollectTweenDone);
}
