/*
 * Varies the scenery by switching child objects on and off, and brings scared animal flocks back.
 * A flock records its children's places in Awake, lifts them when a collider enters its trigger
 * and restores them on Respawn. LevelDressing collects the flocks once in Awake and respawns them
 * before it applies either layout.
 */
#include "world/LevelDressing.h"

#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Random.h"

namespace {
// The camera's own collider passes through flocks without scaring them.
constexpr std::string_view kIgnoredCollider = "CameraCollider";
}  // namespace

void AnimalFlock::Awake() {
  members.clear();
  memberStart.clear();
  const engine::Transform& self = transform();
  for (int i = 0; i < self.childCount(); ++i) {
    members.push_back(self.GetChild(i));
    memberStart.push_back(self.GetChild(i)->localPosition());
  }
}

void AnimalFlock::OnTriggerEnter(engine::Collider& other) {
  // The flag limits a flock to one scare, and one report to the challenges, until Respawn.
  if (fled || other.gameObject()->name() == kIgnoredCollider) return;
  fled = true;
  if (auto challenges = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager)) challenges->OnFlockScared();
  for (auto& member : members) {
    if (member) member->set_localPosition(member->localPosition() + engine::Vector3(0.0f, fleeHeight, 0.0f));
  }
}

void AnimalFlock::Respawn() {
  fled = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    // Places are matched by index, so members and memberStart must keep the same order and length.
    if (members[i]) members[i]->set_localPosition(memberStart[i]);
  }
}

void AnimalFlock::Reflect(engine::TypeBuilder<AnimalFlock>& type) {
  type.Field("fleeHeight", &AnimalFlock::fleeHeight).Method("Respawn", &AnimalFlock::Respawn);
}

void LevelDressing::Awake() { flocks = FindObjectsOfType<AnimalFlock>(); }

void LevelDressing::RespawnFlocks() {
  for (auto& flock : flocks) {
    if (flock) flock->Respawn();
  }
}

void LevelDressing::ApplyRandom() {
  RespawnFlocks();
  // Flocks return even with keepAll set; the children then keep their present state.
  if (keepAll) return;
  const engine::Transform& self = transform();
  // Each child gets its own draw: 0.3 switches it on, 0.7 switches it off.
  for (int i = 0; i < self.childCount(); ++i) self.GetChild(i)->gameObject()->SetActive(engine::Random::value() < 0.5f);
}

void LevelDressing::ApplyFull() {
  RespawnFlocks();
  const engine::Transform& self = transform();
  for (int i = 0; i < self.childCount(); ++i) self.GetChild(i)->gameObject()->SetActive(true);
}

void LevelDressing::Reflect(engine::TypeBuilder<LevelDressing>& type) {
  type.Field("keepAll", &LevelDressing::keepAll)
      .Method("ApplyRandom", &LevelDressing::ApplyRandom)
      .Method("ApplyFull", &LevelDressing::ApplyFull);
}
