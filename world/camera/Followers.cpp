/*
 * Moves objects relative to the bike or to a target set in the scene, each class with its own rule
 * for speed, offset and timing. Targets looked up by name are fetched once in Start and used in
 * Update without a check, so those objects must exist and outlive the follower.
 */
#include "world/camera/Followers.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "ui/tutorial/TutorialHoldGauge.h"

namespace {
engine::Ref<engine::Transform> TransformOf(std::string_view name) {
  return engine::Ref<engine::Transform>(&engine::GameObject::Find(name)->transform());
}
}  // namespace

void FindTarget::Start() { TargetObject = engine::GameObject::Find(texts::objects::kBikeBody); }

void FindTarget::Reflect(engine::TypeBuilder<FindTarget>& type) { type.Field("TargetObject", &FindTarget::TargetObject); }

void SmoothFollowTarget::Update() {
  if (!Target) return;
  // MoveTowards stops at the target and does not overshoot: a speed of 2 over a 0.02 s frame moves
  // at most 0.04 units.
  transform().set_position(
      engine::Vector3::MoveTowards(transform().position(), Target->position(), FollowSpeed * engine::Time::deltaTime()));
}

void SmoothFollowTarget::Reflect(engine::TypeBuilder<SmoothFollowTarget>& type) {
  type.Field("Target", &SmoothFollowTarget::Target).Field("FollowSpeed", &SmoothFollowTarget::FollowSpeed);
}

void SideOffset::Update() {
  // A width of 2 gives 1 + 0.3 = 1.3 along local x, or -1.3 when mirrored.
  float d = Target->localScale().x * 0.5f + 0.3f;
  if (Mirror) d = -d;
  const engine::Vector3 local = transform().localPosition();
  transform().set_localPosition(engine::Vector3(d, local.y, local.z));
}

void SideOffset::Reflect(engine::TypeBuilder<SideOffset>& type) {
  type.Field("Target", &SideOffset::Target).Field("Mirror", &SideOffset::Mirror);
}

void SnapToTarget::Snap() { transform().SetPositionAndRotation(Target->position(), Target->rotation()); }

void SnapToTarget::Reflect(engine::TypeBuilder<SnapToTarget>& type) {
  type.Field("Target", &SnapToTarget::Target).Method("Snap", &SnapToTarget::Snap);
}

void ResetToTarget::Update() {
  if (!IsPending) return;
  // Cleared before the move; setting IsPending again asks for another jump in the next Update.
  IsPending = false;
  engine::Debug::Log(texts::logs::kResetToTarget);
  transform().set_position(Target->position());
}

void ResetToTarget::Reflect(engine::TypeBuilder<ResetToTarget>& type) {
  type.Field("Target", &ResetToTarget::Target).Field("IsPending", &ResetToTarget::IsPending);
}

void FollowBike::Start() {
  followTransform = TransformOf(texts::objects::kBikeFollow);
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

void FollowBike::Update() {
  if (bikeState->IsAirborne) return;
  // Offset is subtracted along world axes and does not turn with the bike.
  transform().SetPositionAndRotation(followTransform->position() - Offset, followTransform->rotation());
}

void FollowBike::Reflect(engine::TypeBuilder<FollowBike>& type) { type.Field("Offset", &FollowBike::Offset); }

void AttachToTarget::Update() {
  // Setting the world position first discards last frame's offset, so the local offset added next
  // does not build up.
  transform().set_position(Target->position());
  transform().set_localPosition(transform().localPosition() + Offset);
}

void AttachToTarget::Reflect(engine::TypeBuilder<AttachToTarget>& type) {
  type.Field("Target", &AttachToTarget::Target).Field("Offset", &AttachToTarget::Offset);
}

void TargetSwitchFollower::Start() {
  RideTarget = TransformOf(texts::objects::kBikeFollow);
  CrashTarget = TransformOf(texts::objects::kCrashFollow);
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
}

void TargetSwitchFollower::Update() {
  if (bikeState->IsCrashed) {
    // A crash leaves the rotation as the last riding frame set it.
    transform().set_position(CrashTarget->position());
    return;
  }
  transform().set_position(RideTarget->position());
  const engine::Vector3 e = RideTarget->localEulerAngles();
  // The x angle is dropped, so the follower turns and rolls with the target but does not pitch
  // with it.
  transform().set_localEulerAngles(engine::Vector3(0.0f, e.y, e.z));
}

void TargetSwitchFollower::Reflect(engine::TypeBuilder<TargetSwitchFollower>&) {}

void SmoothFollower::Start() {
  auto root = engine::GameObject::Find(texts::objects::kBikeRoot);
  // ChildName must be set before Start, which searches for it once.
  Target = TutorialHoldGauge::FindDeepChild(engine::Ref<engine::Transform>(&root->transform()), ChildName);
  BikeTransform = TransformOf(texts::objects::kBikeBody);
}

void SmoothFollower::Update() {
  if (!IsFollowing) return;
  // SmoothedPosition is kept apart from the transform, so the bob and shifts added below never
  // feed back into the smoothing.
  SmoothedPosition = engine::Vector3::SmoothDamp(SmoothedPosition, Target->position(), Velocity, 0.02f);
  transform().set_position(SmoothedPosition);
  // While snapped it still follows, but without the bob and offsets.
  if (IsSnapped) return;
  const engine::Transform& bike = *BikeTransform;
  // The frequency is in radians per second: about 6.28 gives one swing a second.
  const float bob = engine::Mathf::Sin(engine::Time::timeSinceLevelLoad() * BobFrequency + BobPhase) * BobAmplitude;
  transform().set_position(transform().position() + bike.right() * bob + bike.up() * UpOffset +
                           bike.right() * SideShift);
}

void SmoothFollower::Snap() {
  // Without this the next smoothing step would carry on with the speed from before the jump.
  Velocity = engine::Vector3::zero();
  SmoothedPosition = Target->position();
  transform().set_position(SmoothedPosition);
}

// Later calls do nothing until ClearSnap, which also brings the bob back.
void SmoothFollower::SnapOnce() {
  if (IsSnapped) return;
  Snap();
  IsSnapped = true;
}

void SmoothFollower::ClearSnap() { IsSnapped = false; }

void SmoothFollower::Reflect(engine::TypeBuilder<SmoothFollower>& type) {
  type.Field("IsFollowing", &SmoothFollower::IsFollowing)
      .Field("ChildName", &SmoothFollower::ChildName)
      .Field("UpOffset", &SmoothFollower::UpOffset)
      .Field("SideShift", &SmoothFollower::SideShift)
      .Field("BobPhase", &SmoothFollower::BobPhase)
      .Field("BobFrequency", &SmoothFollower::BobFrequency)
      .Field("BobAmplitude", &SmoothFollower::BobAmplitude)
      .Method("Snap", &SmoothFollower::Snap)
      .Method("SnapOnce", &SmoothFollower::SnapOnce)
      .Method("ClearSnap", &SmoothFollower::ClearSnap);
}
