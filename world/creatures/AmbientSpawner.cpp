/*
 * Fills a pool of inactive creatures in Start, then lets a repeating timer wake them near the
 * camera and put them back once they are far away and off screen. A coroutine keeps the two spot
 * lists current, and those lists decide where a woken creature is sent. The active count is kept
 * by hand: Spawn raises it and Despawn lowers it, so switching a pooled creature on or off
 * elsewhere would falsify it. Creatures get their orders as messages by name, and the timer and
 * coroutines are started by names that Reflect registers.
 */
#include "world/creatures/AmbientSpawner.h"

#include <algorithm>

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "world/creatures/AmbientCharacter.h"

using engine::Random;
using engine::Ref;
using engine::Vector3;
namespace wt = texts::world;

namespace {
constexpr std::string_view kTick = "Tick";
constexpr std::string_view kRefreshSpots = "RefreshSpots";
// Share of one point spot when SendToSpot weighs it against the ground area of the area spots, so
// 10 point spots weigh as much as 3 square units.
constexpr float kPointSpotWeight = 0.3f;

bool Contains(const std::vector<Ref<engine::GameObject>>& list, const Ref<engine::GameObject>& go) {
  return std::find(list.begin(), list.end(), go) != list.end();
}
}  // namespace

// ViewCamera must be set by now; Start looks one up by tag if none was assigned.
Vector3 AmbientSpawner::CameraPosition() const { return ViewCamera->transform().position(); }

// Each enabling runs one timer and one refresh loop: disabling ends both.
void AmbientSpawner::OnEnable() {
  InvokeRepeating(kTick, 1.0f, 1.0f);
  StartCoroutine(kRefreshSpots);
}

void AmbientSpawner::OnDisable() {
  CancelInvoke(kTick);
  StopCoroutine(kRefreshSpots);
}

void AmbientSpawner::Start() {
  if (!ViewCamera)
    if (auto go = engine::GameObject::FindWithTag(wt::kMainCameraTag)) ViewCamera = go->GetComponent<engine::Camera>();
  // Leaves at least one slot to the random top-up in Tick: a pool of 5 with a minimum of 8 ends up
  // with a minimum of 4.
  if (MinActive >= PoolSize) MinActive = PoolSize - 1;

  // The flags stand in the order of kCreaturePrefabs, because the loop below uses one index for
  // both.
  const bool include[7] = {IncludeType1, IncludeType2, IncludeType3, IncludeType4,
                           IncludeType5, IncludeType6, IncludeType7};
  for (std::size_t k = 0; k < 7; ++k)
    if (include[k]) TypeNames.emplace_back(wt::kCreaturePrefabs[k]);

  // A negative PoolSize gives an empty pool instead of a huge one after the unsigned cast. Slots
  // start null and may stay so, which is why the loops over Pool test each slot.
  Pool.assign(static_cast<std::size_t>(std::max(PoolSize, 0)), Ref<engine::GameObject>());
  for (auto& slot : Pool) {
    if (TypeNames.empty()) break;
    std::string name = TypeNames[static_cast<std::size_t>(Random::Range(0, static_cast<int>(TypeNames.size())))];
    if (UseVariantNames) name += wt::kCreatureVariantSuffix;
    auto prefab = engine::Resources::Load<engine::GameObject>(name);
    if (!prefab) {
      engine::Debug::LogError("AmbientSpawner: creature prefab not found: " + name,
                              engine::ContextPath(Ref<engine::Object>(this)));
      // The slot stays null, so the usable pool is smaller than PoolSize.
      continue;
    }
    slot = engine::Object::Instantiate(prefab, Vector3::zero(), engine::Quaternion::identity());
    // Multiplies the prefab's own scale: Scale 2 on a prefab at 0.5 gives 1.
    slot->transform().set_localScale(slot->transform().localScale() * Scale);
    slot->transform().SetParent(Ref<engine::Transform>(&transform()));
    // Sent while the creature is still active, as are the messages from Spawn and SendToActive.
    slot->SendMessage(wt::kMsgSetSpawner, Ref<engine::Object>(this));
    slot->SetActive(false);
  }

  const Vector3 camera = CameraPosition();
  for (auto& go : engine::GameObject::FindGameObjectsWithTag(wt::kSpotAreaTag))
    if (Vector3::Distance(go->transform().position(), camera) < Range) AreaSpots.push_back(go);
  for (auto& go : engine::GameObject::FindGameObjectsWithTag(wt::kSpotPointTag))
    if (Vector3::Distance(go->transform().position(), camera) < Range) PointSpots.push_back(go);

  if (auto effect = engine::Resources::Load<engine::GameObject>(wt::kHitEffect)) {
    for (auto& slot : HitEffects) {
      slot = engine::Object::Instantiate(effect, Vector3::zero(), engine::Quaternion::identity(),
                                         Ref<engine::Transform>(&transform()));
      slot->SetActive(false);
    }
  }
}

// Each tick makes at most one spawn attempt and checks one pool slot. Below MinActive the attempt
// is certain as long as a spot is known; above it the chance is 5 percent, about one attempt in 20
// seconds. With 20 slots, a far creature may wait some 20 seconds for its check.
void AmbientSpawner::Tick() {
  if (ActiveCount < MinActive && HasSpots()) {
    Spawn();
  } else if (ActiveCount < PoolSize && static_cast<double>(Random::value()) < 0.05 && HasSpots()) {
    Spawn();
  }
  if (Pool.empty()) return;
  if (CheckIndex < 0 || CheckIndex >= static_cast<int>(Pool.size())) CheckIndex = 0;
  const Ref<engine::GameObject> c = Pool[static_cast<std::size_t>(CheckIndex)];
  if (c && c->activeSelf()) {
    const Vector3 p = c->transform().position();
    // Both conditions are needed: a far creature still in view would vanish before the player's
    // eyes, and a near one off screen may soon be seen again.
    if (IsOutOfView(p) && Vector3::Distance(p, CameraPosition()) > Range) Despawn(c);
  }
  CheckIndex = CheckIndex + 1 >= static_cast<int>(Pool.size()) ? 0 : CheckIndex + 1;
}

bool AmbientSpawner::HasSpots() const { return !AreaSpots.empty() || !PointSpots.empty(); }

// Depth is not considered: a point behind the camera may still count as in view.
bool AmbientSpawner::IsOutOfView(Vector3 point) const {
  // Viewport coordinates run from 0 to 1 across the picture, so (0.5, 1.2) lies above it.
  const Vector3 v = ViewCamera->WorldToViewportPoint(point);
  return v.x < 0.0f || v.x > 1.0f || v.y < 0.0f || v.y > 1.0f;
}

void AmbientSpawner::Spawn() {
  if (AllPaused || Pool.empty()) return;
  const int size = static_cast<int>(Pool.size());
  const int start = Random::Range(0, size);
  Ref<engine::GameObject> chosen;
  // Walks the whole pool once from a random start, wrapping at the end: size 5 and start 3 give 3,
  // 4, 0, 1, 2. This finds a free slot if there is one, without favouring the first slots.
  for (int i = 0; i < size; ++i) {
    const auto& slot = Pool[static_cast<std::size_t>((start + i) % size)];
    if (slot && !slot->activeSelf()) {
      chosen = slot;
      break;
    }
  }
  if (!chosen) return;
  const Vector3 point = PickSpawnPoint();
  chosen->transform().set_position(point);
  // The zero vector means that no free point was found. The creature then stays inactive at the
  // origin, where Despawn also parks it, and is not counted.
  if (point == Vector3::zero()) return;
  chosen->SetActive(true);
  ActiveCount += 1;
  SendToSpot(chosen);
}

// Looks for a point behind the camera with a clear line to it. The direction is drawn once and
// only the distance is redrawn, for up to 36 tries. With forward (0, 0, 1), jitter (0.2, 0, 0.1)
// and distance 4, the result is the camera position plus (0.8, 0, -3.6).
Vector3 AmbientSpawner::PickSpawnPoint() {
  const Vector3 camera = CameraPosition();
  float d = static_cast<float>(Random::Range(2, 10));
  const float jx = Random::Range(-0.5f, 0.5f);
  const float jy = Random::Range(-0.5f, 0.5f);
  const float jz = Random::Range(-0.5f, 0.5f);
  const Vector3 direction = -ViewCamera->transform().forward() + Vector3(jx, jy, jz);
  for (int i = 0; i < 36; ++i) {
    if (!engine::Physics::Raycast(camera, direction, d)) return camera + direction * d;
    d = static_cast<float>(Random::Range(2, 10));
  }
  return Vector3::zero();
}

void AmbientSpawner::SendToSpot(Ref<engine::GameObject> creature) {
  if (!creature) return;
  Vector3 target;
  // With no spot known, the creature heads for a random point above the camera's height, up to 100
  // units away along x and z.
  if (!HasSpots()) {
    const int a = Random::Range(-100, 100);
    const int b = Random::Range(5, 10);
    const int c = Random::Range(-100, 100);
    target = CameraPosition() + Vector3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
  } else {
    // Sums the ground footprint of the area spots, so large landing areas draw more creatures than
    // small ones. A footprint of 6 against 10 point spots (weight 3) sends 6 out of 9 creatures to
    // an area.
    float w = 0.0f;
    for (const auto& spot : AreaSpots) {
      if (!spot) continue;
      if (auto collider = spot->GetComponent<engine::Collider>()) {
        const Vector3 size = collider->bounds().size();
        w += size.x * size.z;
      }
    }
    const float p = kPointSpotWeight * static_cast<float>(PointSpots.size());
    // The test for p == 0 covers an empty PointSpots: without it the random draw could fall
    // through to the else branch and index an empty list. An empty AreaSpots goes to the else
    // branch, where HasSpots guarantees a point spot.
    if (!AreaSpots.empty() && (p == 0.0f || Random::value() < w / (p + w))) {
      target = PickPointOnSpot(AreaSpots[static_cast<std::size_t>(Random::Range(0, static_cast<int>(AreaSpots.size())))]);
    } else {
      const auto& spot = PointSpots[static_cast<std::size_t>(Random::Range(0, static_cast<int>(PointSpots.size())))];
      target = spot->transform().position();
    }
  }
  creature->SendMessage(wt::kMsgWalkTo, target);
}

// Picks a random x and z inside the collider's bounds and drops a ray from their top through their
// full height, so the target lies on the actual surface. If nothing in GroundMask is hit, the
// point at the top of the bounds is used.
Vector3 AmbientSpawner::PickPointOnSpot(const Ref<engine::GameObject>& spot) {
  const engine::Bounds b = spot->GetComponent<engine::Collider>()->bounds();
  const float x = Random::Range(b.max().x, b.min().x);
  const float z = Random::Range(b.max().z, b.min().z);
  const Vector3 origin(x, b.max().y, z);
  engine::RaycastHit hit;
  if (engine::Physics::Raycast(origin, Vector3::down(), hit, b.size().y, GroundMask)) return hit.point;
  return origin;
}

// Expects an active creature, as Tick ensures: a second call for the same one would lower
// ActiveCount again.
void AmbientSpawner::Despawn(Ref<engine::GameObject> creature) {
  creature->transform().set_position(Vector3::zero());
  creature->SetActive(false);
  ActiveCount -= 1;
}

// Spreads the distance tests over time, one spot per resumption. Far spots are only collected at
// first and erased after both loops, so the indices stay valid while the lists are walked. The two
// yields outside those loops also keep the endless loop from spinning when both lists are empty.
engine::Coroutine AmbientSpawner::RefreshSpots() {
  std::vector<Ref<engine::GameObject>> farAreas, farPoints;
  farAreas.reserve(AreaSpots.size());
  farPoints.reserve(PointSpots.size());
  for (;;) {
    farAreas.clear();
    farPoints.clear();
    for (std::size_t i = 0; i < AreaSpots.size(); ++i) {
      const auto spot = AreaSpots[i];
      // A null entry counts as far, so destroyed spots leave the list too.
      if (!spot || Vector3::Distance(spot->transform().position(), CameraPosition()) > Range) farAreas.push_back(spot);
      co_yield nullptr;
    }
    for (std::size_t i = 0; i < PointSpots.size(); ++i) {
      const auto spot = PointSpots[i];
      if (!spot || Vector3::Distance(spot->transform().position(), CameraPosition()) > Range) farPoints.push_back(spot);
      co_yield nullptr;
    }
    std::erase_if(AreaSpots, [&](const Ref<engine::GameObject>& s) { return Contains(farAreas, s); });
    std::erase_if(PointSpots, [&](const Ref<engine::GameObject>& s) { return Contains(farPoints, s); });
    co_yield nullptr;
    // The buffer is shared with other callers of OverlapScratch, so this loop must not yield
    // before it is done.
    for (const Ref<engine::Collider>& c : OverlapScratch(CameraPosition(), Range)) {
      if (!c) continue;
      const Ref<engine::GameObject> go = c->gameObject();
      // An object with several colliders turns up more than once; without the Contains test it
      // would be listed twice and drawn more often.
      if (c->CompareTag(wt::kSpotAreaTag) && !Contains(AreaSpots, go)) AreaSpots.push_back(go);
      else if (c->CompareTag(wt::kSpotPointTag) && !Contains(PointSpots, go)) PointSpots.push_back(go);
    }
    co_yield nullptr;
  }
}

const std::vector<Ref<engine::Collider>>& AmbientSpawner::OverlapScratch(Vector3 center, float radius) {
  engine::Physics::OverlapSphereNonAlloc(center, radius, overlap_);
  return overlap_;
}

// Uses the first idle effect. While all three are showing, a further hit gets none.
void AmbientSpawner::ShowHitEffect(Vector3 position) {
  for (auto& effect : HitEffects) {
    if (!effect || effect->activeSelf()) continue;
    effect->transform().set_position(position);
    effect->SetActive(true);
    StartCoroutine("HideEffectLater", Ref<engine::Object>(effect));
    return;
  }
}

engine::Coroutine AmbientSpawner::HideEffectLater(Ref<engine::GameObject> effect) {
  co_yield engine::WaitForSeconds{4.5f};
  // The effect may have been destroyed during the wait.
  if (effect) effect->SetActive(false);
}

void AmbientSpawner::SendToActive(std::string_view message) {
  for (const auto& c : Pool)
    if (c && c->activeSelf()) c->SendMessage(message);
}

void AmbientSpawner::FleeAll() {
  // Ignored during a pause, so that paused creatures are not set moving.
  if (!AllPaused) SendToActive(wt::kMsgFlee);
}

void AmbientSpawner::PauseAll() {
  // Blocks Spawn as well, so no creature that missed the pause message appears among the paused
  // ones.
  AllPaused = true;
  SendToActive(wt::kMsgPause);
}

void AmbientSpawner::ResumeAll() {
  AllPaused = false;
  SendToActive(wt::kMsgResume);
}

void AmbientSpawner::TogglePause() {
  if (AllPaused) ResumeAll();
  else PauseAll();
}

void AmbientSpawner::SpawnMany(int n) {
  for (int i = 0; i <= n; ++i) Spawn();
}

void AmbientSpawner::SetCamera(Ref<engine::Camera> camera) { ViewCamera = camera; }

// Names here must match the strings used for InvokeRepeating, StartCoroutine and SendMessage.
// "Tick" and "HideEffectLater" are spelled out in both places, so a rename has to change both.
void AmbientSpawner::Reflect(engine::TypeBuilder<AmbientSpawner>& type) {
  type.Field("MinActive", &AmbientSpawner::MinActive)
      .Field("PoolSize", &AmbientSpawner::PoolSize)
      .Field("ViewCamera", &AmbientSpawner::ViewCamera)
      .Field("Range", &AmbientSpawner::Range)
      .Field("UseVariantNames", &AmbientSpawner::UseVariantNames)
      .Field("ObstacleChecks", &AmbientSpawner::ObstacleChecks)
      .Field("GroundMask", &AmbientSpawner::GroundMask)
      .Field("Scale", &AmbientSpawner::Scale)
      .Field("IncludeType1", &AmbientSpawner::IncludeType1)
      .Field("IncludeType2", &AmbientSpawner::IncludeType2)
      .Field("IncludeType3", &AmbientSpawner::IncludeType3)
      .Field("IncludeType4", &AmbientSpawner::IncludeType4)
      .Field("IncludeType5", &AmbientSpawner::IncludeType5)
      .Field("IncludeType6", &AmbientSpawner::IncludeType6)
      .Field("IncludeType7", &AmbientSpawner::IncludeType7)
      .Method("Tick", &AmbientSpawner::Tick)
      .Method(std::string(wt::kMsgSendToSpot), &AmbientSpawner::SendToSpot)
      .Method(std::string(wt::kMsgShowHitEffect), &AmbientSpawner::ShowHitEffect)
      .Method("FleeAll", &AmbientSpawner::FleeAll)
      .Method("PauseAll", &AmbientSpawner::PauseAll)
      .Method("ResumeAll", &AmbientSpawner::ResumeAll)
      .Method("TogglePause", &AmbientSpawner::TogglePause)
      .Method("Spawn", &AmbientSpawner::Spawn)
      .Method(std::string(wt::kMsgSpawnMany), &AmbientSpawner::SpawnMany)
      .Method(std::string(wt::kMsgSetCamera), &AmbientSpawner::SetCamera)
      .CoroutineMethod(std::string(kRefreshSpots), &AmbientSpawner::RefreshSpots)
      .CoroutineMethod("HideEffectLater", &AmbientSpawner::HideEffectLater);
}

void TagMessageTrigger::OnTriggerEnter(engine::Collider& other) {
  if (other.CompareTag(wt::kAmbientCharacterTag)) other.gameObject()->SendMessage(wt::kMsgHit);
}
