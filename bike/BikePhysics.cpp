/*
 * Moves the bike by writing its transform directly. Each fixed step picks gravity and a time
 * scale, turns the bike along its last movement, adds velocity and sideways travel to the
 * position, and then casts rays that decide between riding, landing and taking off; the outcome
 * goes to BikeState. Coroutines alter the same velocity, slowFactor and position between steps,
 * which is why a restore stops them before it puts saved values back. A snapshot has to be taken
 * before a restore, and isHeld keeps the step idle until the ride begins.
 */
#include "bike/BikePhysics.h"

#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "core/ChallengeManager.h"
#include "core/GameTexts.h"
#include "core/MathUtils.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/tween/Tween.h"
#include "world/camera/CameraModeSwitcher.h"

using engine::Mathf;
using engine::Physics;
using engine::Quaternion;
using engine::RaycastHit;
using engine::Time;
using engine::Vector3;

namespace {
bool ApproximatelyZero(float value) { return Mathf::Approximately(value, 0.0f); }
}  // namespace

void BikePhysics::Start() {
  engine::Ref<engine::Transform> root = transform().root();
  bikeState = root->GetComponent<BikeState>();
  crashDetector = root->GetComponent<CrashDetector>();
  challengeManager = engine::FindComponent<ChallengeManager>(texts::objects::kLevelManager);
  if (auto switcher = engine::FindComponent<CameraModeSwitcher>(texts::objects::kCameraModes))
    onLand.AddListener(switcher.get(), &CameraModeSwitcher::ResetToFirstCamera);
  startPosition = transform().position();
  startRotation = transform().rotation();
  // Without it the steps before the snapshot turn the bike toward its distance from the world origin.
  previousPosition = startPosition;
  // The snapshot entry has no caller in code; the start-up message runs it once per level.
  StartSnapshotRoutine();
}

void BikePhysics::FixedUpdate() {
  if (isHeld) return;
  BikeState& state = *bikeState;
  engine::Transform& t = transform();

  if (state.IsFinished && !isStopping) {
    StartCoroutine("FallRoutine", 0.5f);
  } else if (!state.IsFinished && !state.IsObstacleCrashed && !state.IsCrashed) {
    // slowFactor goes back to 1 on every step in which none of the three flags is set, so a ramp
    // written by FallRoutine lasts only while one of them is.
    slowFactor = 1.0f;
  }
  if (state.IsCrashed && !isStopping) slowFactor = 0.0f;
  if (state.IsCrashed || state.IsFinished) return;

  UpdateStepMotion();
  SelectGravity();
  UpdateApexSlowMotion();
  AlignToVelocity();

  previousPosition = t.position();

  // Movement d along the surface's local x axis also carries the bike along surfaceForward and
  // lifts it. With d = 0.2, both factors at 1 and a 0.02 s step, the lift is 0.2 * 0.02 * 15 =
  // 0.06 units.
  if (state.IsOnTrickSurface && state.IsAirborne && surface) {
    const float x = surface->InverseTransformPoint(t.position()).x;
    const float d = x - surfaceLocalX;
    surfaceLocalX = x;
    Vector3 p = t.position() + surfaceForward * (d * slowFactor * timeFactor * surfaceMoveFactor);
    p.y += Mathf::Abs(d) * slowFactor * timeFactor * Time::deltaTime() * 15.0f;
    t.set_position(p);
  }

  // timeFactor scales the velocity gain and the movement, while slowFactor scales the movement
  // only, so velocity survives a slowFactor of 0.
  velocity.y += gravity * Time::fixedDeltaTime() * timeFactor;
  t.set_position(t.position() + velocity * (Time::fixedDeltaTime() * slowFactor * timeFactor));
  t.set_position(t.position() + stepMotion * (slowFactor * timeFactor));

  Vector3 flatForward = t.forward();
  flatForward.y = 0.0f;
  flatForward = flatForward.normalized();
  // Looks for ground ahead, not under the wheels: the ray starts 3 units in front and 4 above, so
  // a probeLength of 12 reaches 8 units below the bike's height.
  state.IsGrounded = Physics::Raycast(t.position() + flatForward * 3.0f + Vector3::up() * 4.0f, Vector3::down(),
                                      probeLength, groundMask);

  RaycastHit hit;
  if (!Physics::Raycast(t.position(), -t.up(), hit, groundRayLength, groundMask)) {
    if (isOnGround) {
      ClearSurfaceVectors();
      isOnGround = false;
      onTakeOff.Invoke();
      StartCoroutine("DelayedChallengeRoutine");
    } else if (state.IsGrounded) {
      ClearSurfaceVectors();
    }
  } else {
    const Vector3 n = hit.normal;
    const Vector3 p = hit.point;
    engine::Ref<engine::GameObject> o = hit.collider->gameObject();

    // Points to the rear along the ground: level ground and a bike facing +z give Cross((0,1,0),
    // (1,0,0)) = (0,0,-1).
    const Vector3 c = Vector3::Cross(n, t.right());
    // A new direction is accepted only within about 26 degrees of the stored one (dot product
    // above 0.9) or when none is stored, so one odd hit cannot swing it or the height readings.
    if (n.y > 0.01f && (Vector3::Dot(state.GroundForward, c) > 0.9f || state.GroundForward == Vector3::zero())) {
      state.GroundForward = c;
      groundHeightChange = MathUtils::SmoothDamp(groundHeightChange, p.y - groundHeight, groundHeightVelocity, 0.1f);
      groundHeight = p.y;
      state.GroundHeightChange = groundHeightChange;
    }
    state.GroundKind = o->CompareTag(texts::tags::kGround) ? 0 : 1;

    const Vector3 l = t.InverseTransformDirection(n);
    if (l.x < -0.4f) return;
    if (l.x > 0.4f && !isOnGround) return;

    const float dist = Vector3::Distance(t.position(), p);
    if (o->layer() == texts::layers::kTerrain && dist <= landingDistance && !state.IsCrashed)
      crashDetector->CrashIfNotCrashed();

    if (isOnGround) {
      if (FollowGround(hit, dist, l) == StepEnd::Stop) return;
    } else if (dist <= landingDistance) {
      if (Land(hit) == StepEnd::Stop) return;
      if (FollowGround(hit, dist, l) == StepEnd::Stop) return;
    } else {
      RecordGround(hit, dist);
    }
  }

  velocity *= 1.0f - Time::fixedDeltaTime() * (state.CurrentTrickId != 0 ? trickDrag : drag);
  const Vector3 v = velocity * slowFactor;
  // A difference of squares, not of speeds: going from 3 to 4 units per second gives 16 - 9 = 7.
  // It needs the old state.Velocity, so it comes before the assignment.
  state.VelocityMagnitudeChange = v.sqrMagnitude() - state.Velocity.sqrMagnitude();
  state.Velocity = v;
}

BikePhysics::StepEnd BikePhysics::Land(const RaycastHit& hit) {
  BikeState& state = *bikeState;
  // AirTime counts down from 0 on the ground, so this also catches a touch-down that was never
  // marked as airborne. The landing event does not fire then.
  if (state.AirTime < 0.2f) {
    crashDetector->CrashIfNotCrashed();
    return StepEnd::Stop;
  }
  onLand.Invoke();
  StopCoroutine("DelayedChallengeRoutine");
  isOnGround = true;
  state.GroundForward = Vector3::zero();
  state.InTrickZone = false;
  state.LandingHeight = hit.point.y;
  speed *= 0.55f;
  // Exactly level or exactly vertical ground counts as a bad landing.
  if (hit.normal.y == 1.0f || hit.normal.y == 0.0f) {
    crashDetector->CrashIfNotCrashed();
    return StepEnd::Stop;
  }
  return StepEnd::Continue;
}

// Keeps a riding bike at landingDistance from the ground, or finds in one of four tests that it
// has left it. It runs for a bike already on the ground and right after a good landing; Stop means
// a take-off.
BikePhysics::StepEnd BikePhysics::FollowGround(const RaycastHit& hit, float dist, Vector3 l) {
  BikeState& state = *bikeState;
  engine::Transform& t = transform();
  const Vector3 n = hit.normal;
  const Vector3 p = hit.point;
  const bool hasSurface = !ApproximatelyZero(surfaceNormal.magnitude());

  // A sudden gap: going from 0.5 to 0.75 units differs by 0.25 and takes off. A stored distance of
  // 0 means nothing was measured yet and skips the test.
  if (Mathf::Abs(lastGroundDistance - dist) > 0.2f && dist > 0.5f && lastGroundDistance != 0.0f) {
    TakeOff();
    ClearSurfaceVectors();
    return StepEnd::Stop;
  }
  if (surfaceNormal.x + surfaceNormal.z == 0.0f && t.position().y - p.y - 0.5f > 0.0f && velocity.y > 0.0f) {
    TakeOff();
    return StepEnd::Stop;
  }
  // A positive l.z means the ground tips forward, away from the bike's nose, as at the lip of a
  // ramp; 0.2 is about 12 degrees.
  if (l.z > 0.2f && isOnGround && !state.ReachedGoal && hasSurface) {
    TakeOff();
    return StepEnd::Stop;
  }
  // A difference of 0.3 between unit normals is a bend of about 17 degrees.
  if ((n - surfaceNormal).magnitude() > 0.3f && !ApproximatelyZero(n.y) && isOnGround && !state.ReachedGoal &&
      hasSurface) {
    TakeOff();
    return StepEnd::Stop;
  }

  t.set_position(p + t.up() * landingDistance);
  const Vector3 slideNormal = ApproximatelyZero(surfaceNormal.sqrMagnitude()) ? n : (n + surfaceNormal) / 2.0f;
  Vector3 q = Vector3::Project(velocity, slideNormal);
  if (isOnGround) {
    // Dropping the local x part leaves the bike's sideways velocity alone, so the ground
    // correction cannot push it to the side.
    const Vector3 local = t.InverseTransformDirection(q);
    q = t.TransformDirection(0.0f, local.y, local.z);
  }
  velocity -= q;
  state.LandingHeight = p.y;
  RecordGround(hit, dist);
  return StepEnd::Continue;
}

// The distance is kept for ground of any layer but the normal for trick surfaces only, so on other
// ground the last trick surface normal stays until ClearSurfaceVectors.
void BikePhysics::RecordGround(const RaycastHit& hit, float dist) {
  lastGroundDistance = dist;
  if (hit.collider->gameObject()->layer() == texts::layers::kTrickSurface) {
    surfaceNormal = hit.normal;
    smoothedSurfaceNormal = Vector3::SmoothDamp(smoothedSurfaceNormal, hit.normal, surfaceNormalVelocity, 0.1f);
  }
}

void BikePhysics::ClearSurfaceVectors() {
  surfaceNormal = Vector3::zero();
  smoothedSurfaceNormal = Vector3::zero();
  surfaceNormalVelocity = Vector3::zero();
}

void BikePhysics::UpdateStepMotion() {
  stepMotion = (bikeState->IsOnTrickSurface ? surfaceRight : transform().right()) * speed;
}

void BikePhysics::SelectGravity() {
  if (isOnGround) {
    gravity = groundGravity;
  } else {
    gravity = velocity.y > 0.75f ? risingGravity : fallingGravity;
  }
}

// Slows time around the top of a jump: above 2 units per second upward the factor heads for 0.85,
// between 2 and 0 for 0.5, and in the fall back to 1. Ground contact resets it at once.
void BikePhysics::UpdateApexSlowMotion() {
  const float v = velocity.y;
  if (isOnGround || v == 0.0f || v == 2.0f) {
    timeFactor = 1.0f;
    timeFactorVelocity = 0.0f;
    return;
  }
  if (v > 0.0f && v < 2.0f) {
    timeFactor = MathUtils::SmoothDamp(timeFactor, 0.5f, timeFactorVelocity, 0.3f);
  } else if (v > 2.0f) {
    timeFactor = MathUtils::SmoothDamp(timeFactor, 0.85f, timeFactorVelocity, 0.4f);
  } else {
    timeFactor = MathUtils::SmoothDamp(timeFactor, 1.0f, timeFactorVelocity, 0.3f);
  }
}

// Turns the bike by adding its last displacement, less the sideways travel, to its forward vector.
// Forward (0,0,1) with a displacement of (0,-0.1,0.3) gives (0,-0.1,1.3), a nose about 4 degrees
// down.
void BikePhysics::AlignToVelocity() {
  const BikeState& state = *bikeState;
  engine::Transform& t = transform();
  stepDisplacement = t.position() - previousPosition - stepMotion;

  const bool free = state.IsAirborne || ApproximatelyZero(surfaceNormal.sqrMagnitude()) ||
                    ApproximatelyZero(surfaceNormal.y) || Mathf::Approximately(surfaceNormal.y, 1.0f);
  if (free) {
    if (stepDisplacement != Vector3::zero()) {
      Vector3 d = stepDisplacement;
      if (state.IsAirborne && state.Velocity.y < -1.0f) d.y /= 1.5f;
      t.set_rotation(Quaternion::LookRotation(t.forward() + d, Vector3::up()));
    }
  } else {
    t.set_rotation(Quaternion::LookRotation(t.forward() + stepDisplacement, Vector3::up()));
    // The turn above has changed t.right(), which this line uses to lay the bike along the surface
    // with the smoothed normal as its up.
    t.set_rotation(Quaternion::LookRotation(-Vector3::Cross(surfaceNormal, t.right()), smoothedSurfaceNormal));
  }

  if (lockYaw) {
    const Vector3 e = t.eulerAngles();
    t.set_eulerAngles(Vector3(e.x, heading_, e.z));
  }
}

Vector3 BikePhysics::GetLocalMotion() const {
  // stepMotion is per step, so 0.1 units in a 0.02 s step becomes 5 units per second.
  return transform().InverseTransformDirection(velocity + stepMotion / Time::fixedDeltaTime());
}

void BikePhysics::StartTakeOff() {
  isOnGround = false;
  onTakeOff.Invoke();
  StartCoroutine("DelayedChallengeRoutine");
}

// Folds the pitch into 0 to 180 degrees, so 350 becomes 10, and turns velocity upward by a
// twentieth of it, at most 7 degrees. A pitch of 30 gives 1.5 degrees, nose up or down alike.
void BikePhysics::TakeOff() {
  StartTakeOff();
  float a = std::fmod(transform().localEulerAngles().x, 360.0f);
  if (a < 0.0f) a += 360.0f;
  if (a > 180.0f) a = 360.0f - a;
  const float k = Mathf::Clamp(a / 20.0f, 0.0f, 7.0f);
  velocity = Quaternion::AngleAxis(-k, transform().right()) * velocity;
}

// Fixes the surface frame that later steps use, tweens heading_ to the wanted yaw and starts a
// half-second shift along surfaceForward. The unnamed flag has no effect.
void BikePhysics::Launch(engine::Ref<engine::Transform> target, bool, float yaw, float turnTime, float moveFactor,
                         float moveDistance) {
  engine::Transform& t = transform();
  surface = target;
  surfaceLocalX = target->InverseTransformPoint(t.position()).x;

  Vector3 flatForward = t.forward();
  flatForward.y = 0.0f;
  surfaceForward = flatForward.normalized();
  launchYaw = t.eulerAngles().y;
  surfaceRight = t.right();

  float y = std::fmod(yaw, 360.0f);
  // Picks the shorter way round: from heading 10 to yaw 350 the difference is 340, so y becomes
  // -10 and the turn is 20 degrees.
  if (y - heading_ < -180.0f) {
    y += 360.0f;
  } else if (y - heading_ > 180.0f) {
    y -= 360.0f;
  }
  bikeState->TargetYaw = y;

  engine::Ref<BikePhysics> self(this);
  engine::tween::DOTween::To<float>(
      engine::Ref<engine::Object>(self), [self] { return self->get_heading(); },
      [self](float value) { self->set_heading(value); }, y, turnTime);

  surfaceMoveFactor = moveFactor;
  StartCoroutine("MoveRoutine", surfaceForward * (moveDistance * slowFactor * timeFactor * moveFactor));
}

void BikePhysics::Bump(engine::Ref<engine::Transform> zone) {
  speed = 0.0f;
  stepMotion = Vector3::zero();
  const Vector3 l = zone->InverseTransformDirection(velocity);
  velocity = zone->TransformDirection(l.x * 0.3f, l.y, l.z);
  StartCoroutine("FallRoutine", 1.0f);
}

// Both ways release the hold: with holdAtStart set, at once and without a push, otherwise through
// PushRoutine 0.1 s later.
void BikePhysics::BeginRide() {
  if (!holdAtStart) {
    StartCoroutine("PushRoutine");
  } else {
    isHeld = false;
  }
}

void BikePhysics::TakeSnapshot() {
  savedGravity = gravity;
  savedStepDisplacement = stepDisplacement;
  savedSurfaceNormal = Vector3::zero();
  savedLockYaw = lockYaw;
  savedPushSpeed = pushSpeed;
  savedPreviousPosition = previousPosition;
  savedStepMotion = stepMotion;
  startPosition = transform().position();
  startRotation = transform().rotation();
}

// Ends with isHeld true and holdAtStart false, so the bike stands still until BeginRide and then
// gets the push.
void BikePhysics::RestoreSnapshot() {
  StopCoroutine("DelayedChallengeRoutine");
  StopCoroutine("FallRoutine");
  StopCoroutine("MoveRoutine");
  // A push still waiting would release the hold after the restart.
  StopCoroutine("PushRoutine");

  transform().set_position(startPosition);
  transform().set_rotation(startRotation);

  stepDisplacement = savedStepDisplacement;
  surfaceNormal = savedSurfaceNormal;
  lockYaw = savedLockYaw;
  pushSpeed = savedPushSpeed;
  previousPosition = savedPreviousPosition;
  stepMotion = savedStepMotion;

  velocity = Vector3::zero();
  heading_ = 0.0f;
  gravity = savedGravity;
  smoothedSurfaceNormal = Vector3::zero();
  surfaceNormalVelocity = Vector3::zero();
  groundHeight = 0.0f;
  groundHeightChange = 0.0f;
  groundHeightVelocity = 0.0f;
  isOnGround = true;
  lastGroundDistance = 0.0f;
  slowFactor = 1.0f;
  isHeld = true;
  timeFactor = 1.0f;
  timeFactorVelocity = 0.0f;
  holdAtStart = false;
}

void BikePhysics::StartSnapshotRoutine() { StartCoroutine("SnapshotRoutine"); }

engine::Coroutine BikePhysics::SnapshotRoutine() {
  co_yield nullptr;
  previousPosition = transform().position();
  heading_ = transform().eulerAngles().y;
  isOnGround = true;
  TakeSnapshot();
}

// The event counts only if neither Land nor RestoreSnapshot stops the wait.
engine::Coroutine BikePhysics::DelayedChallengeRoutine() {
  co_yield engine::WaitForSeconds{0.2f};
  challengeManager->CountBikeEvent();
}

// Brings slowFactor from 1 to 0 over duration. isStopping keeps FixedUpdate from starting a second
// ramp or cutting slowFactor to 0 when a crash happens meanwhile.
engine::Coroutine BikePhysics::FallRoutine(float duration) {
  isStopping = true;
  float t = 0.0f;
  while (t <= duration) {
    t += Time::deltaTime();
    slowFactor = 1.0f - t / duration;
    co_yield engine::WaitForFixedUpdate{};
  }
  if (bikeState->IsAirborne && !bikeState->IsFinished) {
    velocity *= slowFactor;
    slowFactor = 1.0f;
    crashDetector->CrashIfNotCrashed();
  } else {
    slowFactor = 0.0f;
  }
}

// Each step adds its share of offset, 0.02 / 0.5 = 4 percent at a 0.02 s step, straight to the
// position and not to velocity.
engine::Coroutine BikePhysics::MoveRoutine(Vector3 offset) {
  float t = 0.0f;
  const engine::WaitForFixedUpdate wait;
  while (t <= 0.5f) {
    t += Time::deltaTime();
    transform().set_position(transform().position() + offset * (Time::deltaTime() / 0.5f));
    co_yield wait;
  }
}

// i goes up twice per pass, so it takes the values 0, 2 and so on up to 34: 18 steps, ending at
// 34/35 of pushSpeed. Each step replaces velocity, so gravity does not add up during the push.
engine::Coroutine BikePhysics::PushRoutine() {
  co_yield engine::WaitForSeconds{0.1f};
  isHeld = false;
  const int count = 35;
  int i = 0;
  do {
    velocity = transform().forward() * (pushSpeed * static_cast<float>(i) / static_cast<float>(count));
    ++i;
    co_yield engine::WaitForFixedUpdate{};
    ++i;
  } while (i < count);
}

engine::Coroutine BikePhysics::StateRoutine(float amount) {
  co_yield nullptr;
  speed += amount;
}

// The coroutine names must equal the strings passed to StartCoroutine and StopCoroutine above.
void BikePhysics::Reflect(engine::TypeBuilder<BikePhysics>& type) {
  type.Field("timeFactor", &BikePhysics::timeFactor)
      .Field("groundGravity", &BikePhysics::groundGravity)
      .Field("risingGravity", &BikePhysics::risingGravity)
      .Field("fallingGravity", &BikePhysics::fallingGravity)
      .Field("drag", &BikePhysics::drag)
      .Field("trickDrag", &BikePhysics::trickDrag)
      .Field("isHeld", &BikePhysics::isHeld)
      .Field("landingDistance", &BikePhysics::landingDistance)
      .Field("groundRayLength", &BikePhysics::groundRayLength)
      .Field("velocity", &BikePhysics::velocity)
      .Field("lockYaw", &BikePhysics::lockYaw)
      .Field("pushSpeed", &BikePhysics::pushSpeed)
      .Field("speed", &BikePhysics::speed)
      .Field("groundMask", &BikePhysics::groundMask)
      .Field("slowFactor", &BikePhysics::slowFactor)
      .Field("onTakeOff", &BikePhysics::onTakeOff)
      .Field("onLand", &BikePhysics::onLand)
      .Field("probeLength", &BikePhysics::probeLength)
      .Field("holdAtStart", &BikePhysics::holdAtStart)
      .Method("UpdateStepMotion", &BikePhysics::UpdateStepMotion)
      .Method("SelectGravity", &BikePhysics::SelectGravity)
      .Method("AlignToVelocity", &BikePhysics::AlignToVelocity)
      .Method("TakeOff", &BikePhysics::TakeOff)
      .Method("Bump", &BikePhysics::Bump)
      .Method("BeginRide", &BikePhysics::BeginRide)
      .Method("TakeSnapshot", &BikePhysics::TakeSnapshot)
      .Method("RestoreSnapshot", &BikePhysics::RestoreSnapshot)
      .Method("StartSnapshotRoutine", &BikePhysics::StartSnapshotRoutine)
      .CoroutineMethod("SnapshotRoutine", &BikePhysics::SnapshotRoutine)
      .CoroutineMethod("DelayedChallengeRoutine", &BikePhysics::DelayedChallengeRoutine)
      .CoroutineMethod("FallRoutine", &BikePhysics::FallRoutine)
      .CoroutineMethod("MoveRoutine", &BikePhysics::MoveRoutine)
      .CoroutineMethod("PushRoutine", &BikePhysics::PushRoutine)
      .CoroutineMethod("StateRoutine", &BikePhysics::StateRoutine);
}
