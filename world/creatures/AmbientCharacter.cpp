/*
 * Runs a creature that idles at a spot, travels to another and can be frightened, paused or
 * knocked down. Update plays idle variants and now and then sends the spawner a message asking for
 * a new spot. The trip coroutine owns the movement until it lands and sets IdleActive, which hands
 * control back to Update. Trips are started and stopped by name, and the old one is stopped before
 * the next begins, so a single routine steers the body. KnockedDown shuts off idling and fleeing
 * until Revive.
 */
#include "world/creatures/AmbientCharacter.h"

#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "world/creatures/AmbientSpawner.h"

using engine::Quaternion;
using engine::Random;
using engine::Time;
using engine::Vector3;
namespace wt = texts::world;

namespace {
bool IsCreature(const engine::Collider& c) { return c.CompareTag(wt::kAmbientCharacterTag); }
bool IsSpot(const engine::Collider& c) { return c.CompareTag(wt::kSpotAreaTag) || c.CompareTag(wt::kSpotPointTag); }
// Keeps the local heading and drops pitch and roll.
Vector3 Upright(const engine::Transform& t) { return Vector3(0.0f, t.localEulerAngles().y, 0.0f); }

// Counts a trip routine as alive from its first step until its frame ends, stopped or not.
struct TripCounter {
  explicit TripCounter(engine::Ref<AmbientCharacter> c) : creature(c) { ++creature->TripsRunning; }
  ~TripCounter() {
    // The reference may have lost its object by the time the coroutine frame is destroyed.
    if (auto* c = creature.get()) --c->TripsRunning;
  }
  engine::Ref<AmbientCharacter> creature;
};
}  // namespace

float AmbientCharacter::Scale() const { return Spawner ? Spawner->Scale : 1.0f; }
bool AmbientCharacter::ObstacleChecksOn() const { return Spawner ? Spawner->ObstacleChecks : true; }

void AmbientCharacter::OnEnable() {
  box_ = GetComponent<engine::BoxCollider>();
  animator_ = GetComponent<engine::Animator>();
  body_ = GetComponent<engine::Rigidbody>();
  audio_ = GetComponent<engine::AudioSource>();
  if (box_) {
    SavedBoxCenter = box_->center();
    SavedBoxSize = box_->size();
  }
  // The idle and take-off hashes are compared with fullPathHash, so the names behind them must
  // include the layer path.
  idleHash_ = engine::Animator::StringToHash(wt::kCreatureIdleState);
  takeOffHash_ = engine::Animator::StringToHash(wt::kCreatureTakeOffState);
  movingHash_ = engine::Animator::StringToHash(wt::kCreatureMoving);
  landingHash_ = engine::Animator::StringToHash(wt::kCreatureLanding);
  turnHash_ = engine::Animator::StringToHash(wt::kCreatureTurn);
  hitHash_ = engine::Animator::StringToHash(wt::kCreatureHit);
  for (std::size_t i = 0; i < 4; ++i) idleVariantHashes_[i] = engine::Animator::StringToHash(wt::kCreatureIdleVariants[i]);
  idleVariantNumberHash_ = engine::Animator::StringToHash(wt::kCreatureIdleVariantNumber);
  if (animator_) animator_->SetFloat(wt::kCreatureIdleBlend, IdleBlend);
  // Despawned while paused, it never heard the resume: thaw it as a resume would.
  if (Paused) {
    if (animator_) animator_->speed = SavedAnimatorSpeed;
    if (body_) {
      body_->set_isKinematic(false);
      body_->set_velocity(SavedVelocity);
    }
    Paused = false;
  }
  if (KnockedDown) Revive();
}

void AmbientCharacter::Update() {
  if (IdleActive && !Paused && !KnockedDown) IdleTick();
}

void AmbientCharacter::IdleTick() {
  AtIdle = animator_ && animator_->GetCurrentAnimatorStateInfo(0).fullPathHash == idleHash_;
  if (body_ && !body_->isKinematic()) body_->set_isKinematic(true);
  // Variants and departures are drawn only in the plain idle state, not while a variant plays.
  if (!AtIdle) return;
  const double dt = static_cast<double>(Time::deltaTime());
  // The chance grows with frame time, which gives about one draw in three seconds at any frame
  // rate: a 0.02 s frame has a chance of 0.0066.
  if (dt * 0.33 > static_cast<double>(Random::value())) {
    const float r = Random::value();
    // Variant 0 covers 30 percent of the range; NoExtraIdles sends everything from 0.6 up to it as
    // well, for 70 percent. A draw of 0.65 gives variant 2, or 0 with NoExtraIdles.
    int variant = 0;
    if (r < 0.3f) variant = 0;
    else if (r < 0.5f) variant = 3;
    else if (r < 0.6f) variant = 1;
    else if (r < 0.7f) variant = NoExtraIdles ? 0 : 2;
    else if (r < 0.85f) variant = NoExtraIdles ? 0 : 4;
    else if (r < 0.9f) variant = NoExtraIdles ? 0 : 6;
    else if (r < 0.95f) variant = NoExtraIdles ? 0 : 7;
    else variant = NoExtraIdles ? 0 : 5;
    SetIdleVariant(variant);
    if (animator_) animator_->SetFloat(wt::kCreatureIdleBlend, Random::value());
  }
  // About once in ten seconds of plain idling.
  if (dt * 0.1 > static_cast<double>(Random::value())) LeaveSpot();
}

void AmbientCharacter::OnTriggerEnter(engine::Collider& other) {
  // Contact with another creature makes this one ask for a new spot, whether idle or travelling.
  if (IsCreature(other)) LeaveSpot();
}

void AmbientCharacter::OnTriggerExit(engine::Collider& other) {
  // A trip can cross spot areas on its way, so leaving one counts only while idling.
  if (IdleActive && IsSpot(other)) LeaveSpot();
}

void AmbientCharacter::SetSpawner(engine::Ref<AmbientSpawner> spawner) { Spawner = spawner; }

void AmbientCharacter::TravelTo(Vector3 target) {
  // The running trip has to end first, or two routines would steer the body at once.
  StopCoroutine(wt::kCreatureTripRoutine);
  StartCoroutine(wt::kCreatureTripRoutine, target);
}

void AmbientCharacter::SetIdleVariant(int variant) {
  AtIdle = false;
  if (!animator_) return;
  if (variant >= 0 && variant <= 3) {
    animator_->SetTrigger(idleVariantHashes_[variant]);
    return;
  }
  // Variants 4 to 7 use an integer instead of a trigger: 4 gives 1, 5 gives -1, 6 gives -2 and 7
  // gives 2. The value stays set until ResetIdleVariant zeroes it.
  static constexpr int kNumbers[4] = {1, -1, -2, 2};
  if (variant >= 4 && variant <= 7) animator_->SetInteger(idleVariantNumberHash_, kNumbers[variant - 4]);
}

void AmbientCharacter::ResetIdleVariant() {
  if (animator_) animator_->SetInteger(idleVariantNumberHash_, 0);
}

void AmbientCharacter::ClearMoveFlags() {
  if (Moving || Arrived) Moving = Arrived = false;
}

void AmbientCharacter::LeaveSpot() {
  if (KnockedDown) return;
  // Without a spawner the trip still ends, but nothing asks for a new one.
  StopCoroutine(wt::kCreatureTripRoutine);
  if (animator_) animator_->SetBool(landingHash_, false);
  if (Spawner) Spawner->gameObject()->SendMessage(wt::kMsgSendToSpot, engine::Ref<engine::Object>(gameObject()));
}

void AmbientCharacter::SetTravelCollider(bool on) {
  if (TravelCollider) TravelCollider->set_enabled(on);
}

void AmbientCharacter::StopMoving() {
  StopCoroutine(wt::kCreatureTripRoutine);
  SetTravelCollider(false);
  if (animator_) {
    animator_->SetBool(landingHash_, false);
    animator_->SetFloat(turnHash_, 0.0f);
  }
  transform().set_localEulerAngles(Upright(transform()));
  LeaveSpot();
}

void AmbientCharacter::FleeToRandomPoint() {
  if (KnockedDown) return;
  StopCoroutine(wt::kCreatureTripRoutine);
  if (audio_) audio_->Stop();
  // WalkTo jumps only once the animator is in this state, so it is entered directly.
  if (animator_) animator_->Play(takeOffHash_);
  // The integer range excludes its upper end, so the draws run from -100 to 99. At scale 0.5,
  // draws of 40 and -20 aim 20 units along x, -10 along z and 5 up.
  const int a = Random::Range(-100, 100);
  const int b = Random::Range(-100, 100);
  const float s = Scale();
  const Vector3 target =
      transform().position() + Vector3(s * static_cast<float>(a), s * 10.0f, s * static_cast<float>(b));
  StartCoroutine(wt::kCreatureTripRoutine, target);
}

void AmbientCharacter::Flee() {
  if (CanFlee && !KnockedDown) FleeToRandomPoint();
}

void AmbientCharacter::KnockDown() {
  if (Spawner) Spawner->gameObject()->SendMessage(wt::kMsgShowHitEffect, transform().position());
  if (animator_) {
    animator_->SetTrigger(hitHash_);
    animator_->applyRootMotion = false;
  }
  AtIdle = Moving = Arrived = NoExtraIdles = IdleActive = false;
  // Set before StopMoving, whose LeaveSpot would otherwise ask the spawner for a new trip.
  KnockedDown = true;
  StopMoving();
  StopAllCoroutines();
  // As a trigger the creature would fall through the ground once gravity is on.
  if (auto collider = GetComponent<engine::Collider>()) collider->set_isTrigger(false);
  if (box_) {
    box_->set_center(Vector3::zero());
    box_->set_size(Vector3(0.1f, 0.01f, 0.1f) * Scale());
  }
  if (body_) {
    body_->set_isKinematic(false);
    body_->set_useGravity(true);
  }
}

void AmbientCharacter::Hit() {
  if (!KnockedDown) KnockDown();
}

void AmbientCharacter::HitWithForce(Vector3 force) {
  if (KnockedDown) return;
  KnockDown();
  // KnockDown has to come first, because a kinematic body ignores forces.
  if (body_) body_->AddForce(force);
}

void AmbientCharacter::Revive() {
  if (!KnockedDown) return;
  if (box_) {
    box_->set_center(SavedBoxCenter);
    box_->set_size(SavedBoxSize);
  }
  if (auto collider = GetComponent<engine::Collider>()) collider->set_isTrigger(true);
  AtIdle = true;
  // IdleActive stays off until a trip has landed.
  Moving = Arrived = NoExtraIdles = IdleActive = KnockedDown = false;
  if (body_) {
    body_->set_isKinematic(false);
    body_->set_useGravity(false);
  }
  if (animator_) animator_->Play(idleHash_);
  if (Spawner) Spawner->gameObject()->SendMessage(wt::kMsgSendToSpot, engine::Ref<engine::Object>(gameObject()));
}

void AmbientCharacter::Pause() {
  // A second Pause would otherwise store the frozen speed of 0 as the one to restore.
  if (KnockedDown || Paused) return;
  if (animator_) {
    SavedAnimatorSpeed = animator_->speed;
    animator_->speed = 0.0f;
  }
  if (body_) {
    // Read before the body turns kinematic, which loses the velocity.
    if (!body_->isKinematic()) SavedVelocity = body_->velocity();
    body_->set_isKinematic(true);
  }
  if (audio_) audio_->Stop();
  Paused = true;
}

void AmbientCharacter::Resume() {
  if (KnockedDown || !Paused) return;
  if (animator_) animator_->speed = SavedAnimatorSpeed;
  if (body_) {
    body_->set_isKinematic(false);
    body_->set_velocity(SavedVelocity);
  }
  Paused = false;
}

void AmbientCharacter::PlayRandomSound() {
  if (KnockedDown || !audio_) return;
  audio_->PlayOneShot(Random::value() < 0.5f ? IdleSound1 : IdleSound2, 1.0f);
}

float AmbientCharacter::TurnAmount(Vector3 forward, Vector3 direction) {
  // For level unit vectors this is the sine of the turn: 1 for a target straight to the right, -1
  // to the left, 0 ahead or behind.
  return Vector3::Dot(Vector3::Cross(forward, direction), Vector3::up());
}

void AmbientCharacter::GroundCheck(bool testTrigger) {
  if (!body_) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(transform().position(), Vector3::down(), hit, 0.15f * Scale())) return;
  // With testTrigger a trigger below is ignored; without it, as in the approach, it stops the
  // descent like solid ground.
  if (testTrigger && hit.collider->isTrigger()) return;
  Vector3 v = body_->velocity();
  if (v.y < 0.0f) {
    v.y = 0.0f;
    body_->set_velocity(v);
  }
}

void AmbientCharacter::CeilingCheck() {
  if (!body_) return;
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(transform().position(), Vector3::up(), hit, 0.15f * Scale())) return;
  if (hit.collider->isTrigger()) return;
  Vector3 v = body_->velocity();
  if (v.y > 0.0f) {
    v.y = 0.0f;
    body_->set_velocity(v);
  }
}

bool AmbientCharacter::ObstacleCheck() {
  if (!ObstacleChecksOn()) return false;
  const float s = Scale();
  const Vector3 forward = transform().forward();
  engine::RaycastHit hit;
  // The ray starts 0.15 ahead and runs level for 0.75, both times the scale: at scale 2, in level
  // flight, it reaches 1.8 units ahead.
  if (!engine::Physics::Raycast(transform().position() + forward * 0.15f * s, Vector3(forward.x, 0.0f, forward.z), hit,
                                0.75f * s))
    return false;
  if (hit.collider->isTrigger()) return false;
  // This ends the running trip and asks for another, so a true result obliges WalkTo to return
  // without touching the creature again.
  StopMoving();
  return true;
}

void AmbientCharacter::Push(float force) {
  // Called once per frame; the frame time keeps the total over a second about equal at any frame
  // rate.
  if (body_) body_->AddForce(transform().forward() * force * Scale() * Time::deltaTime());
}

// The trip: take-off, airborne second, optional climb, turn, braking approach, settle on the target.
engine::Coroutine AmbientCharacter::WalkTo(Vector3 target) {
  TripCounter counter{engine::Ref<AmbientCharacter>(this)};
  const float s = Scale();
  engine::Transform& t = transform();
  auto distance = [&] { return Vector3::Distance(target, t.position()); };

  // Step 0: take-off set-up.
  if (audio_) audio_->PlayOneShot(Random::value() < 0.5f ? TakeOffSound1 : TakeOffSound2, 0.1f);
  Moving = true;
  Arrived = false;
  IdleActive = false;
  if (body_) {
    body_->set_isKinematic(false);
    body_->set_velocity(Vector3::zero());
    body_->set_drag(0.5f);
  }
  if (animator_) {
    animator_->applyRootMotion = false;
    animator_->SetBool(movingHash_, true);
    animator_->SetBool(landingHash_, false);
  }

  // Step 1: wait for the take-off state, then jump.
  while (!animator_ || animator_->GetCurrentAnimatorStateInfo(0).fullPathHash != takeOffHash_) co_yield nullptr;
  if (body_) body_->AddForce(t.forward() * 50.0f * s + t.up() * 100.0f * s);
  float timer = 0.0f;
  auto airborneTick = [&] {
    if (Paused) return;
    timer += Time::deltaTime();
    // The travel collider comes on after 0.2 s, so the lift-off itself is made without it.
    if (timer > 0.2f && TravelCollider && !TravelCollider->enabled() && ObstacleChecksOn()) SetTravelCollider(true);
  };
  airborneTick();
  co_yield nullptr;

  // Step 2: airborne for one second.
  while (timer < 1.0f) {
    airborneTick();
    co_yield nullptr;
  }
  Vector3 direction = (target - t.position()).normalized();
  Quaternion targetRotation = Quaternion::identity();
  Quaternion startRotation = t.rotation();
  RemainingDistance = distance();
  Vector3 aim = target;
  timer = 0.0f;
  // Above 0.5 the target is more than 30 degrees over the horizon. The climb then aims along the
  // current heading: at distance 10 and facing level, 10 units ahead and 5 up.
  if (direction.y > 0.5f) {
    const Vector3 forward = t.forward();
    aim = t.position() + Vector3(forward.x, 0.5f, forward.z) * RemainingDistance;
  }

  // Step 3: climb while the target lies steeply above.
  while (direction.y > 0.5f) {
    direction = (aim - t.position()).normalized();
    targetRotation = Quaternion::LookRotation(direction);
    t.set_rotation(Quaternion::Slerp(startRotation, targetRotation, timer));
    if (animator_) animator_->SetFloat(turnHash_, TurnAmount(t.forward(), direction));
    // At half speed the blend from startRotation takes two seconds.
    timer += Time::deltaTime() * 0.5f;
    Push(70.0f);
    // Measured to the real target, not to aim, so the climb ends when the slope drops to 30
    // degrees.
    direction = (target - t.position()).normalized();
    GroundCheck(true);
    CeilingCheck();
    if (ObstacleCheck()) co_return;
    co_yield nullptr;
  }
  targetRotation = Quaternion::identity();
  startRotation = t.rotation();
  RemainingDistance = distance();

  // Step 4: turn towards the target (the timer carries over from the climb).
  float push = 0.0f;
  for (;;) {
    // Both must hold: the turn is finished and the target is near. They are judged on values from
    // the previous pass.
    if (t.rotation() == targetRotation && RemainingDistance < 1.5f) {
      push = 50.0f * s;
      break;
    }
    if (Paused) {
      co_yield nullptr;
      continue;
    }
    RemainingDistance = distance();
    direction = (target - t.position()).normalized();
    // A creature exactly on the target has no direction, and LookRotation needs one.
    if (direction == Vector3::zero()) direction = Vector3(0.0001f, 0.00001f, 0.00001f);
    targetRotation = Quaternion::LookRotation(direction);
    t.set_rotation(Quaternion::Slerp(startRotation, targetRotation, timer));
    if (animator_) animator_->SetFloat(turnHash_, TurnAmount(t.forward(), direction));
    timer += Time::deltaTime() * 0.5f;
    Push(70.0f);
    GroundCheck(true);
    CeilingCheck();
    if (ObstacleCheck()) co_return;
    co_yield nullptr;
  }

  // Step 5: approach, braking by distance.
  for (;;) {
    if (Paused) {
      co_yield nullptr;
      continue;
    }
    GroundCheck(false);
    CeilingCheck();
    if (ObstacleCheck()) co_return;
    direction = (target - t.position()).normalized();
    targetRotation = Quaternion::LookRotation(direction);
    if (animator_) animator_->SetFloat(turnHash_, TurnAmount(t.forward(), direction));
    t.set_rotation(targetRotation);
    // The scale is already contained in push, so it is not applied again here.
    if (body_) body_->AddForce(t.forward() * push * Time::deltaTime());
    RemainingDistance = distance();
    const float d = RemainingDistance;
    // At scale 1 the creature keeps its drag beyond 5 units, brakes with drag 1 down to 1.5 and
    // with drag 2 down to 0.5, then arrives; at scale 2 the limits are 10, 3 and 1.
    if (d > 5.0f * s) {
      co_yield nullptr;
    } else if (d > 1.5f * s) {
      if (body_) body_->set_drag(1.0f);
      push = 50.0f * s;
      co_yield nullptr;
    } else if (d >= 0.5f * s) {
      SetTravelCollider(false);
      if (body_) body_->set_drag(2.0f);
      push = 50.0f * s;
      co_yield nullptr;
    } else {
      break;
    }
  }

  // Arrival.
  Vector3 settleVelocity = Vector3::zero();
  if (animator_) animator_->SetFloat(turnHash_, 0.0f);
  Moving = false;
  Arrived = true;
  SetTravelCollider(false);
  if (animator_) {
    animator_->SetBool(landingHash_, true);
    animator_->SetBool(movingHash_, false);
  }
  timer = 0.0f;
  // From here SmoothDamp moves the creature, so leftover physics speed must not.
  if (body_) body_->set_velocity(Vector3::zero());
  if (Spawner) {
    for (const engine::Ref<engine::Collider>& c : Spawner->OverlapScratch(target, 0.05f * s)) {
      if (!c || !IsCreature(*c)) continue;
      // The creature's own collider can lie in the overlap too; only others are told to leave.
      if (c->gameObject() == gameObject()) continue;
      if (c->GetComponent<AmbientCharacter>()) c->gameObject()->SendMessage(wt::kMsgLeaveSpot);
    }
  }
  startRotation = t.rotation();
  // The upright pose is set in local angles, read back as a world rotation and undone, so that the
  // settling below can blend to it.
  t.set_localEulerAngles(Upright(t));
  targetRotation = t.rotation();
  t.set_rotation(startRotation);

  // Step 6: settle onto the target, upright, for at most two seconds.
  while (RemainingDistance > 0.05f * s) {
    if (Paused) {
      co_yield nullptr;
      continue;
    }
    // The factor of 4 has the creature upright after a quarter of a second.
    t.set_rotation(Quaternion::Slerp(startRotation, targetRotation, timer * 4.0f));
    t.set_position(Vector3::SmoothDamp(t.position(), target, settleVelocity, 0.5f));
    timer += Time::deltaTime();
    RemainingDistance = distance();
    // After two seconds the rest of the way is closed by the jump to target below.
    if (timer > 2.0f) break;
    co_yield nullptr;
  }
  if (body_) {
    body_->set_drag(0.5f);
    body_->set_velocity(Vector3::zero());
  }
  if (animator_) animator_->SetBool(landingHash_, false);
  Arrived = false;
  t.set_localEulerAngles(Upright(t));
  t.set_position(target);
  if (animator_) animator_->applyRootMotion = true;
  IdleActive = true;
}

void AmbientCharacter::Reflect(engine::TypeBuilder<AmbientCharacter>& type) {
  // Messages and coroutines reach the methods by these registered names, so each must match the
  // name its sender uses.
  type.Field("IdleSound1", &AmbientCharacter::IdleSound1)
      .Field("IdleSound2", &AmbientCharacter::IdleSound2)
      .Field("TakeOffSound1", &AmbientCharacter::TakeOffSound1)
      .Field("TakeOffSound2", &AmbientCharacter::TakeOffSound2)
      .Field("CanFlee", &AmbientCharacter::CanFlee)
      .Field("NoExtraIdles", &AmbientCharacter::NoExtraIdles)
      .Field("TravelCollider", &AmbientCharacter::TravelCollider)
      .Method(std::string(wt::kMsgSetSpawner), &AmbientCharacter::SetSpawner)
      .Method(std::string(wt::kMsgWalkTo), &AmbientCharacter::TravelTo)
      .CoroutineMethod(std::string(wt::kCreatureTripRoutine), &AmbientCharacter::WalkTo)
      .Method(std::string(wt::kMsgPause), &AmbientCharacter::Pause)
      .Method(std::string(wt::kMsgResume), &AmbientCharacter::Resume)
      .Method(std::string(wt::kMsgFlee), &AmbientCharacter::Flee)
      .Method(std::string(wt::kMsgLeaveSpot), &AmbientCharacter::LeaveSpot)
      .Method(std::string(wt::kMsgHit), &AmbientCharacter::Hit)
      .Method(std::string(wt::kMsgHitWithForce), &AmbientCharacter::HitWithForce)
      .Method("ResetIdleVariant", &AmbientCharacter::ResetIdleVariant)
      .Method("ClearMoveFlags", &AmbientCharacter::ClearMoveFlags)
      .Method("PlayRandomSound", &AmbientCharacter::PlayRandomSound);
}
