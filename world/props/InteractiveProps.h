#pragma once
#include <functional>

#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Material.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"

// A sign or post that tips over when the bike passes and springs back; ignores the bike while moving.
class TriggeredTweenProp : public engine::MonoBehaviour {
public:
  bool Reverse = false;
  engine::Vector3 TiltBy = engine::Vector3::zero();
  engine::Vector3 StartAngles = engine::Vector3::zero();
  float TiltTime = 0.0f;
  float ReturnTime = 0.0f;
  bool IsBusy = false;
  engine::Ref<engine::AudioSource> Sound;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void ReturnBack();
  void FinishReturn();

  static void Reflect(engine::TypeBuilder<TriggeredTweenProp>& type);
};

// A gate that swings its parent (the hinge) open on every player entry and back.
class SwingGate : public engine::MonoBehaviour {
public:
  engine::Vector3 StartAngles = engine::Vector3::zero();
  engine::Ref<engine::AudioSource> Sound;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void SwingBack();

  static void Reflect(engine::TypeBuilder<SwingGate>& type);
};

// A pick-up that pops (shrinks, turns and rises) and then deactivates its object.
class CollectiblePop : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Transform> Visual;

  void OnEnable() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Pop();
  void Hide();

  static void Reflect(engine::TypeBuilder<CollectiblePop>& type);

private:
  void ResetVisual();
};

// A surface whose shared material fades out once the bike has touched it, for the rest of the scene.
class TouchFadeTrigger : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Material> FadeMaterial;
  float Value = 1.0f;
  bool IsFading = false;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void EndFade();

  static void Reflect(engine::TypeBuilder<TouchFadeTrigger>& type);
};

// A stack that stays frozen until a prop-layer collider enters its trigger.
class KinematicUntilHit : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Rigidbody> Body;

  void OnTriggerEnter(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<KinematicUntilHit>& type);
};

// A two-clip prop (open, close) that plays each clip once and ignores requests while busy.
class OneShotAnimation : public engine::MonoBehaviour {
public:
  engine::Ref<engine::Animation> Anim;
  bool IsOpen = false;
  bool IsBusy = false;
  bool PlayFirstOnFinish = false;

  void Start() override;
  void PlayFirst();
  void PlaySecond();
  void OnClipFinished();

  static void Reflect(engine::TypeBuilder<OneShotAnimation>& type);
};

void RegisterPropTypes(engine::TypeRegistry& registry);
