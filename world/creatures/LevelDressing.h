#pragma once
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class AnimalFlock;

// The level's optional decoration (its direct children) and its flocks, set up at level start and at
// every run reset by the challenge tracker: all shown for a flock challenge, else an even half.
class LevelDressing : public engine::MonoBehaviour {
public:
  bool KeepLayout = false;
  std::vector<engine::Ref<AnimalFlock>> Flocks;

  // Collected on waking, so a call from the level's first Start finds them.
  void Awake() override;
  void ApplyRandom();
  void ApplyFull();
  void SetShadeGrey();
  void SetShadeBlack();

  static void Reflect(engine::TypeBuilder<LevelDressing>& type);

private:
  void RespawnFlocks();
};

// Drifts around its start point inside a box, from one random nearby target to the next.
class RandomWander : public engine::MonoBehaviour {
public:
  float Speed = 10.0f;
  engine::Vector3 Extent = engine::Vector3(3.0f, 1.0f, 3.0f);
  engine::Vector3 Home = engine::Vector3::zero();
  engine::Vector3 LastPosition = engine::Vector3::zero();
  engine::Vector3 Target = engine::Vector3::zero();

  void Start() override;
  void Update() override;

  static void Reflect(engine::TypeBuilder<RandomWander>& type);
};
