#pragma once
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Physics.h"
#include "engine/Reflection.h"

class AmbientSpawner;

// A small creature of an ambient spawner's pool: idles on a landing spot, travels between spots,
// flees, freezes, and drops when hit. Everything reaches it as a message by method name.
class AmbientCharacter : public engine::MonoBehaviour {
public:
  engine::Ref<engine::AudioClip> IdleSound1, IdleSound2;
  engine::Ref<engine::AudioClip> TakeOffSound1, TakeOffSound2;
  bool CanFlee = true;
  bool NoExtraIdles = false;
  engine::Ref<engine::Collider> TravelCollider;

  engine::Ref<AmbientSpawner> Spawner;
  bool Paused = false;
  bool AtIdle = true;
  bool Moving = false;
  bool Arrived = false;
  bool IdleActive = true;
  bool KnockedDown = false;
  engine::Vector3 SavedBoxCenter = engine::Vector3::zero();
  engine::Vector3 SavedBoxSize = engine::Vector3::one();
  float RemainingDistance = 0.0f;
  float IdleBlend = 0.5f;
  float SavedAnimatorSpeed = 1.0f;
  engine::Vector3 SavedVelocity = engine::Vector3::zero();
  // Trips whose routine is alive (started and neither ended nor stopped).
  int TripsRunning = 0;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  void SetSpawner(engine::Ref<AmbientSpawner> spawner);
  // The spawner's entry to a trip: a running trip is stopped first, so only one ever runs.
  void TravelTo(engine::Vector3 target);
  engine::Coroutine WalkTo(engine::Vector3 target);
  void Pause();
  void Resume();
  void Flee();
  void LeaveSpot();
  void Hit();
  void HitWithForce(engine::Vector3 force);
  void Revive();
  void StopMoving();
  void FleeToRandomPoint();
  void SetIdleVariant(int variant);
  void ResetIdleVariant();
  void ClearMoveFlags();
  void PlayRandomSound();
  void IdleTick();
  static float TurnAmount(engine::Vector3 forward, engine::Vector3 direction);

  static void Reflect(engine::TypeBuilder<AmbientCharacter>& type);

private:
  float Scale() const;
  bool ObstacleChecksOn() const;
  void GroundCheck(bool testTrigger);
  void CeilingCheck();
  bool ObstacleCheck();  // true when it stopped the trip
  void Push(float force);
  void SetTravelCollider(bool on);
  void KnockDown();

  engine::Ref<engine::BoxCollider> box_;
  engine::Ref<engine::Animator> animator_;
  engine::Ref<engine::Rigidbody> body_;
  engine::Ref<engine::AudioSource> audio_;
  int idleHash_ = 0, takeOffHash_ = 0, movingHash_ = 0, landingHash_ = 0, turnHash_ = 0, hitHash_ = 0;
  int idleVariantHashes_[4] = {0, 0, 0, 0};
  int idleVariantNumberHash_ = 0;
};
