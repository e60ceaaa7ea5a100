/*
 * Runs small props that react to trigger contacts or calls: tilting signs, swinging gates,
 * pick-ups, fading surfaces, frozen stacks and two-clip animations. Most follow one path: a
 * trigger entry passes the player tag check, starts a tween, and the tween's completion callback
 * moves the prop to its next state. Resting poses are stored in Start, before a tween has moved
 * the object, and the return tweens aim at them.
 */
#include "world/props/InteractiveProps.h"

#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/DOTween.h"
#include "world/props/EventRelay.h"

using engine::Vector3;
namespace tw = engine::tween;

namespace {
bool IsPlayer(engine::Collider& other) { return other.CompareTag(texts::tags::kPlayer); }
constexpr int kPhysicalPropsLayer = 10;
}  // namespace

// Derives the motion from Reverse alone; the tilt and the times are not reflected fields. A full
// cycle takes 0.15 + 1 = 1.15 seconds, or 0.3 + 4 = 4.3 seconds when reversed.
void TriggeredTweenProp::Start() {
  if (Reverse) {
    TiltBy = Vector3(-80.0f, 0.0f, 0.0f);
    TiltTime = 0.3f;
    ReturnTime = 4.0f;
  } else {
    TiltBy = Vector3(80.0f, 2.0f, 2.0f);
    TiltTime = 0.15f;
    ReturnTime = 1.0f;
  }
  StartAngles = transform().localEulerAngles();
}

void TriggeredTweenProp::OnTriggerEnter(engine::Collider& other) {
  // LocalAxisAdd turns relative to the current pose, so without the busy check a second entry
  // would stack another tilt on the first.
  if (!IsPlayer(other) || IsBusy) return;
  tw::DORotate(transform(), TiltBy, TiltTime, tw::RotateMode::LocalAxisAdd)
      .SetEase(tw::Ease::OutQuad)
      .OnComplete(this, &TriggeredTweenProp::ReturnBack);
  IsBusy = true;
  auto game = GameManager::Instance();
  if (game && game->AmbientSoundOn && Sound) Sound->Play();
}

void TriggeredTweenProp::ReturnBack() {
  // Aims at the stored angles rather than turning back by TiltBy, so the prop returns to rest
  // wherever the tilt ended.
  tw::DOLocalRotate(transform(), StartAngles, ReturnTime, tw::RotateMode::Fast)
      .SetEase(tw::Ease::OutElastic)
      .OnComplete(this, &TriggeredTweenProp::FinishReturn);
}

void TriggeredTweenProp::FinishReturn() {
  IsBusy = false;
  // Sets the exact resting angles, so small tween errors cannot build up over many cycles.
  transform().set_localEulerAngles(StartAngles);
}

void TriggeredTweenProp::Reflect(engine::TypeBuilder<TriggeredTweenProp>& type) {
  type.Field("Reverse", &TriggeredTweenProp::Reverse)
      .Field("Sound", &TriggeredTweenProp::Sound)
      .Method("ReturnBack", &TriggeredTweenProp::ReturnBack)
      .Method("FinishReturn", &TriggeredTweenProp::FinishReturn);
}

void SwingGate::Start() {
  // Without a parent the gate has nothing to turn, and an entry only plays the sound.
  if (auto hinge = transform().parent()) StartAngles = hinge->localEulerAngles();
}

// No busy guard: every entry swings again over a swing still running.
void SwingGate::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other)) return;
  // The target is counted from the resting angles, not the current ones, so repeated entries do
  // not add up. A hinge resting at (0, 90, 0) goes to (90, 100, 10) each time.
  if (auto hinge = transform().parent())
    tw::DOLocalRotate(*hinge, StartAngles + Vector3(90.0f, 10.0f, 10.0f), 0.15f, tw::RotateMode::Fast)
        .SetEase(tw::Ease::OutQuad)
        .OnComplete(this, &SwingGate::SwingBack);
  if (Sound) Sound->Play();
}

void SwingGate::SwingBack() {
  if (auto hinge = transform().parent())
    tw::DOLocalRotate(*hinge, StartAngles, 1.0f, tw::RotateMode::Fast).SetEase(tw::Ease::OutElastic);
}

void SwingGate::Reflect(engine::TypeBuilder<SwingGate>& type) {
  type.Field("Sound", &SwingGate::Sound).Method("SwingBack", &SwingGate::SwingBack);
}

void CollectiblePop::ResetVisual() {
  if (!Visual) return;
  // Running tweens must end first, or they would overwrite the values set below on their next
  // step.
  tw::DOKill(*Visual);
  Visual->set_localScale(Vector3::one());
  Visual->set_eulerAngles(Vector3::zero());
  Visual->set_localPosition(Vector3::zero());
}

// A pick-up that is activated again starts at full size and in place, even if it was switched off
// in the middle of a pop.
void CollectiblePop::OnEnable() { ResetVisual(); }

void CollectiblePop::OnTriggerEnter(engine::Collider& other) {
  if (IsPlayer(other)) Pop();
}

void CollectiblePop::Pop() {
  if (!Visual) return;
  tw::DOScale(*Visual, 0.0f, 0.25f);
  tw::DORotate(*Visual, Vector3(0.0f, 359.0f, 0.0f), 0.4f, tw::RotateMode::WorldAxisAdd);
  // The rise is the longest of the three tweens, 0.5 seconds against 0.25 and 0.4, so Hide hangs
  // on it and cuts neither of the others short.
  tw::DOLocalMoveY(*Visual, 1.0f, 0.5f, false).OnComplete(this, &CollectiblePop::Hide);
}

void CollectiblePop::Hide() {
  ResetVisual();
  gameObject()->SetActive(false);
}

void CollectiblePop::Reflect(engine::TypeBuilder<CollectiblePop>& type) {
  type.Field("Visual", &CollectiblePop::Visual).Method("Pop", &CollectiblePop::Pop).Method("Hide", &CollectiblePop::Hide);
}

void TouchFadeTrigger::Start() {
  // The material keeps its last value beyond this object, so a surface faded earlier is brought
  // back here.
  if (FadeMaterial) FadeMaterial->SetFloat(texts::world::kFadeAmount, 1.0f);
}

// The tween changes only Value; this copies it to the material once a frame while the fade runs.
void TouchFadeTrigger::Update() {
  if (IsFading && FadeMaterial) FadeMaterial->SetFloat(texts::world::kFadeAmount, Value);
}

// Value is never raised again: a later touch fades from 0 to 0 and the surface stays faded.
void TouchFadeTrigger::OnTriggerEnter(engine::Collider& other) {
  if (!IsPlayer(other) || IsFading) return;
  engine::Ref<TouchFadeTrigger> self(this);
  // SetUpdate(true) makes the tween ignore the time scale, so the fade goes on while the game is
  // paused or slowed.
  tw::DOTween::To<float>(
      engine::Ref<engine::Object>(self), [self] { return self->Value; }, [self](float v) { self->Value = v; }, 0.0f,
      0.6f)
      .SetUpdate(true)
      .OnComplete(this, &TouchFadeTrigger::EndFade);
  IsFading = true;
}

void TouchFadeTrigger::EndFade() {
  IsFading = false;
  // Update stops copying once IsFading is false, so the final 0 is written here.
  if (FadeMaterial) FadeMaterial->SetFloat(texts::world::kFadeAmount, 0.0f);
}

void TouchFadeTrigger::Reflect(engine::TypeBuilder<TouchFadeTrigger>& type) {
  type.Field("FadeMaterial", &TouchFadeTrigger::FadeMaterial)
      .Field("Value", &TouchFadeTrigger::Value)
      .Method("EndFade", &TouchFadeTrigger::EndFade);
}

void KinematicUntilHit::OnTriggerEnter(engine::Collider& other) {
  // Goes by layer, not by the player tag. Nothing here makes the body kinematic again, so the
  // release is final.
  if (other.gameObject()->layer() == kPhysicalPropsLayer && Body) Body->set_isKinematic(false);
}

void KinematicUntilHit::Reflect(engine::TypeBuilder<KinematicUntilHit>& type) {
  type.Field("Body", &KinematicUntilHit::Body);
}

void OneShotAnimation::Start() { Anim = GetComponent<engine::Animation>(); }

void OneShotAnimation::PlayFirst() {
  // IsOpen changes when a clip starts, not when it ends; IsBusy stays set until OnClipFinished is
  // called.
  if (IsBusy || IsOpen) return;
  if (Anim) Anim->Play(texts::world::kClipOpen);
  IsBusy = true;
  IsOpen = true;
}

void OneShotAnimation::PlaySecond() {
  if (!IsOpen) return;
  if (Anim) Anim->Play(texts::world::kClipClose);
  IsBusy = true;
  IsOpen = false;
}

void OneShotAnimation::OnClipFinished() {
  // Cleared before PlayFirst, which would otherwise refuse. The queued request is used up even if
  // the prop is already open and PlayFirst does nothing.
  IsBusy = false;
  if (PlayFirstOnFinish) {
    PlayFirst();
    PlayFirstOnFinish = false;
  }
}

void OneShotAnimation::Reflect(engine::TypeBuilder<OneShotAnimation>& type) {
  type.Field("PlayFirstOnFinish", &OneShotAnimation::PlayFirstOnFinish)
      .Method("PlayFirst", &OneShotAnimation::PlayFirst)
      .Method("PlaySecond", &OneShotAnimation::PlaySecond)
      .Method("OnClipFinished", &OneShotAnimation::OnClipFinished);
}

// EventRelay is registered here too, as it lives entirely in its header.
void RegisterPropTypes(engine::TypeRegistry& registry) {
  registry.Register<TriggeredTweenProp>("TriggeredTweenProp");
  registry.Register<SwingGate>("SwingGate");
  registry.Register<CollectiblePop>("CollectiblePop");
  registry.Register<TouchFadeTrigger>("TouchFadeTrigger");
  registry.Register<KinematicUntilHit>("KinematicUntilHit");
  registry.Register<EventRelay>("EventRelay");
  registry.Register<OneShotAnimation>("OneShotAnimation");
}
