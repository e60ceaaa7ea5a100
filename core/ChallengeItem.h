#pragma once
#include <string>

#include "engine/Animation.h"
#include "engine/Fx.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class ChallengeManager;

// A pick-up item of a collection challenge: it can play clips and particles and shrinks, spins
// and rises away when the bike's item trigger touches it.
class ChallengeItem : public engine::MonoBehaviour {
public:
  engine::Ref<ChallengeManager> manager;
  engine::Ref<engine::Transform> model;
  bool animateAway = false;
  std::string groupName;
  bool clip1 = false;
  bool clip2 = false;
  bool clip3 = false;
  bool hasParticles = false;
  bool clip4 = false;
  bool useOnceIcon = false;
  engine::Ref<engine::Animation> anim;
  engine::Ref<engine::ParticleSystem> particles;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void PlayCollectTween();
  void OnCollectTweenDone();

  static void Reflect(engine::TypeBuilder<ChallengeItem>& type);

private:
  void ResetModel();
};
