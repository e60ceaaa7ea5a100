/*
 * Sends a group of animals fleeing along tweened paths when a collider enters the trigger while
 * the first member is far enough ahead of the followed transform. Awake records poses and flee
 * targets in vectors that share their index with Members, and the flight and both resets read them
 * back. Scared blocks a second flight until the first member's tween completes and ReturnRoutine
 * trades it for FlownAway; the next Update then puts the members back at their start positions.
 * Respawn is the full reset, rotations included, and needs no finished flight.
 */
#include "world/creatures/AnimalFlock.h"

#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/Animator.h"
#include "engine/DOTween.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"

using engine::Random;
using engine::Vector3;
namespace tw = engine::tween;
namespace wt = texts::world;

// When the followed object isn't found, FollowTransform stays empty and the trigger never scares
// the flock. Challenges and Audio are optional, since both are tested before use.
void AnimalFlock::Start() {
  if (auto follow = engine::GameObject::Find(texts::objects::kBikeFollow))
    FollowTransform = engine::Ref<engine::Transform>(&follow->transform());
  Challenges = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  Audio = GetComponent<engine::AudioSource>();
}

void AnimalFlock::Awake() {
  // Every vector gets one entry per member, empty slots included, so an index means the same
  // animal in all of them.
  const std::size_t n = Members.size();
  StartPositions.assign(n, Vector3::zero());
  StartRotations.assign(n, engine::Quaternion::identity());
  FleeTargets.assign(n, Vector3::zero());
  GroundHeights.assign(n, 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& member = Members[i];
    if (!member) continue;
    const engine::Transform& t = member->transform();
    StartPositions[i] = t.position();
    StartRotations[i] = t.rotation();
    // The target is fixed here from the waking pose, so members turned about after one flight
    // still flee to the same spot on the next. With up along +Y and forward along +Z, a member at
    // the origin gets (0, 20, 40) when flying and (0, 0, 30) otherwise.
    FleeTargets[i] = t.position() + (Flying ? t.up() * 20.0f + t.forward() * 40.0f : t.forward() * 30.0f);
    PlayState(member, PickIdleState());
  }
}

std::string_view AnimalFlock::PickIdleState() const {
  // A draw of 0.2 gives the first state, 0.5 the second and 0.9 the third, so the three are about
  // equally likely.
  const float r = Random::Range(0.0f, 1.0f);
  if (r < 0.33f) return wt::kFlockIdleStates[0];
  if (r < 0.66f) return wt::kFlockIdleStates[1];
  return wt::kFlockIdleStates[2];
}

void AnimalFlock::PlayState(const engine::Ref<engine::GameObject>& member, std::string_view state) const {
  if (auto animator = member->GetComponent<engine::Animator>()) animator->Play(state);
}

void AnimalFlock::OnTriggerEnter(engine::Collider& other) {
  // While Scared is set, further colliders neither restart the tweens nor report the scare again.
  if (other.gameObject()->name() == wt::kFlockIgnoredCollider || Scared) return;
  if (Members.empty() || !Members[0] || !FollowTransform) return;
  // The first member stands for the whole flock. Its position in the followed transform's local
  // space must have z of 2.5 or more: 4 starts the flight, while 1 or a negative value (already
  // passed) doesn't.
  if (FollowTransform->InverseTransformPoint(Members[0]->transform().position()).z < 2.5f) return;
  Scared = true;
  if (Challenges) Challenges->OnFlockScared();
  for (std::size_t i = 0; i < Members.size() && i < FleeTargets.size(); ++i) {
    const auto& member = Members[i];
    if (!member) continue;
    tw::Tween move = tw::DOMove(member->transform(), FleeTargets[i], 1.2f, false).SetEase(tw::Ease::InQuad);
    // The first member, known to exist from the check above, leaves without delay and alone
    // carries the completion callback, so the return begins once per flight. The others may still
    // have up to 0.1 seconds to go by then.
    if (i == 0) move.OnComplete(this, &AnimalFlock::BeginReturn);
    else move.SetDelay(Random::Range(0.0f, 0.1f));
    PlayFleeSound();
    PlayState(member, wt::kFlockFlightState);
  }
}

void AnimalFlock::PlayFleeSound() {
  // Called once per fleeing member, so clips can overlap. A draw other than 1 or 2 falls to
  // FleeSound3.
  const int k = Random::Range(1, 4);
  const engine::Ref<engine::AudioClip> clip = k == 1 ? FleeSound1 : k == 2 ? FleeSound2 : FleeSound3;
  if (Audio) Audio->PlayOneShot(clip);
}

// The coroutine is started by the name under which Reflect registers it, so the two strings must
// stay equal.
void AnimalFlock::BeginReturn() { StartCoroutine("ReturnRoutine"); }

engine::Coroutine AnimalFlock::ReturnRoutine() {
  for (const auto& member : Members)
    if (member) member->transform().Rotate(Vector3(0.0f, 180.0f, 0.0f), engine::Space::Self);
  // The flags change only after this wait; until then Scared still holds off the trigger and keeps
  // SnapToGround working.
  co_yield engine::WaitForSecondsRealtime{0.0f};
  FlownAway = true;
  Scared = false;
}

// The members stay turned about until the next respawn.
void AnimalFlock::ResetFlock() {
  // Clearing the flag at once makes this a single reset per finished flight, though it is polled
  // every frame.
  if (!FlownAway) return;
  FlownAway = false;
  for (std::size_t i = 0; i < Members.size() && i < StartPositions.size(); ++i) {
    const auto& member = Members[i];
    if (!member) continue;
    // A delayed member's tween may still be running and would move it away again after the
    // position is set.
    tw::DOKill(member->transform(), false);
    member->transform().set_position(StartPositions[i]);
    PlayState(member, PickIdleState());
  }
}

// The flee tween runs in a straight line, so a flock on foot is set onto the ground beneath it
// each frame while it flees.
void AnimalFlock::SnapToGround() {
  if (!Scared || Flying) return;
  for (std::size_t i = 0; i < Members.size() && i < GroundHeights.size(); ++i) {
    const auto& member = Members[i];
    if (!member) continue;
    const Vector3 p = member->transform().position();
    // Zero means no height has been found yet, and the member's own height is used. With 3.0
    // stored, the ray starts at 4.0 and points down; a hit at 3.4 moves the member there and is
    // the base for the next frame. A miss leaves both position and stored height alone.
    const float h = GroundHeights[i] != 0.0f ? GroundHeights[i] : p.y;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(Vector3(p.x, h + 1.0f, p.z), Vector3(0.0f, -1.0f, 0.0f), hit)) continue;
    member->transform().set_position(Vector3(p.x, hit.point.y, p.z));
    GroundHeights[i] = hit.point.y;
  }
}

// Killing the flight tweens fires no completion, so a flight cut short never turns the members about.
void AnimalFlock::Respawn() {
  for (std::size_t i = 0; i < Members.size(); ++i) {
    const auto& member = Members[i];
    if (!member) continue;
    member->SetActive(true);
    // A member under an inactive parent is only switched on itself; its pose and animation are
    // left alone.
    if (!member->activeInHierarchy() || i >= StartPositions.size()) continue;
    tw::DOKill(member->transform(), false);
    member->transform().set_position(StartPositions[i]);
    PlayState(member, PickIdleState());
    member->transform().set_rotation(StartRotations[i]);
    FlownAway = false;
    Scared = false;
  }
}

void AnimalFlock::HideMembers() {
  for (const auto& member : Members)
    if (member) member->SetActive(false);
}

void AnimalFlock::Reflect(engine::TypeBuilder<AnimalFlock>& type) {
  type.Field("Members", &AnimalFlock::Members)
      .Field("Flying", &AnimalFlock::Flying)
      .Field("FleeSound1", &AnimalFlock::FleeSound1)
      .Field("FleeSound2", &AnimalFlock::FleeSound2)
      .Field("FleeSound3", &AnimalFlock::FleeSound3)
      .Method("Respawn", &AnimalFlock::Respawn)
      .Method("HideMembers", &AnimalFlock::HideMembers)
      .CoroutineMethod("ReturnRoutine", &AnimalFlock::ReturnRoutine);
}
