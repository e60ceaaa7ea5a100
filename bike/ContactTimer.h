#pragma once
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class ComboScorer;

// On the bike root: gives the contact bonus at most once per threshold of ride time.
class ContactTimer : public engine::MonoBehaviour {
public:
  float threshold = 0.25f;
  float elapsed = 0.0f;
  engine::Ref<BikeState> bikeState;
  engine::Ref<ComboScorer> comboScorer;
  bool hasFired = false;

  void Start() override;
  void Update() override;
  void AccumulateTime();
  void RearmIfElapsed();
  void TryFire();
  void Release();

  static void Reflect(engine::TypeBuilder<ContactTimer>& type);
};

// On a trigger volume of the bike: counts the contact bonus zones inside it and grows while any is.
class LayerContactCounter : public engine::MonoBehaviour {
public:
  engine::Ref<BikeState> bikeState;
  engine::Ref<ContactTimer> contactTimer;
  int contactCount = 0;

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Reflect(engine::TypeBuilder<LayerContactCounter>& type);
};
