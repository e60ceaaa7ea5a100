#pragma once
#include <string>

#include "engine/Audio.h"
#include "engine/Fx.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class BikeState;
class ChallengeManager;

// A pick-up marker of a collection challenge: the rider knocks it over, it counts and springs back.
class ChallengeCollectible : public engine::MonoBehaviour {
public:
  engine::Ref<ChallengeManager> manager;
  engine::Ref<engine::Transform> model;
  std::string groupName;
  engine::Vector3 restEuler = engine::Vector3::zero();
  engine::Ref<engine::ParticleSystem> particles;
  engine::Ref<engine::AudioSource> sound;
  engine::Ref<BikeState> bikeState;
  bool restored = false;

  void Awake() override;
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;
  void SpringBack();

  static void Reflect(engine::TypeBuilder<ChallengeCollectible>& type);
};
