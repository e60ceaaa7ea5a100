#pragma once
#include <vector>

#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class ChallengeManager;

// A flock of birds that flees once when something enters its trigger, reporting the scare to the
// level's challenge tracking; a respawn brings it back.
class AnimalFlock : public engine::MonoBehaviour {
public:
  bool fled = false;
  float fleeHeight = 6.0f;
  std::vector<engine::Ref<engine::Transform>> members;
  std::vector<engine::Vector3> memberStart;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Respawn();

  static void Reflect(engine::TypeBuilder<AnimalFlock>& type);
};

// The scene's dressing: its flocks and its optional props, shown in full while a flock challenge
// is open and otherwise thinned out at random.
class LevelDressing : public engine::MonoBehaviour {
public:
  bool keepAll = false;
  std::vector<engine::Ref<AnimalFlock>> flocks;

  void Awake() override;
  void ApplyRandom();
  void ApplyFull();

  static void Reflect(engine::TypeBuilder<LevelDressing>& type);

private:
  void RespawnFlocks();
};
