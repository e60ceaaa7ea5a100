#pragma once
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class ChallengeManager;

// A group of animals along the track that takes flight once when the rider comes through while it
// still lies ahead, reports the scare to the level's challenges, and is put back afterwards.
class AnimalFlock : public engine::MonoBehaviour {
public:
  std::vector<engine::Ref<engine::GameObject>> Members;
  bool Flying = true;
  engine::Ref<engine::AudioClip> FleeSound1, FleeSound2, FleeSound3;
  std::vector<engine::Vector3> StartPositions;
  std::vector<engine::Quaternion> StartRotations;
  std::vector<engine::Vector3> FleeTargets;
  std::vector<float> GroundHeights;
  engine::Ref<engine::Transform> FollowTransform;
  engine::Ref<ChallengeManager> Challenges;
  engine::Ref<engine::AudioSource> Audio;
  bool Scared = false;
  bool FlownAway = false;

  // The start poses are taken on waking, so a respawn from the level's first Start finds them.
  void Awake() override;
  // The scene's other objects are found once every object of the level is awake.
  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override { ResetFlock(); }
  void LateUpdate() override { SnapToGround(); }
  void ResetFlock();
  void SnapToGround();
  void Respawn();
  void HideMembers();
  engine::Coroutine ReturnRoutine();

  static void Reflect(engine::TypeBuilder<AnimalFlock>& type);

private:
  void BeginReturn();
  std::string_view PickIdleState() const;
  void PlayFleeSound();
  void PlayState(const engine::Ref<engine::GameObject>& member, std::string_view state) const;
};
