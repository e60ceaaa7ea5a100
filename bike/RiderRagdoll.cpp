/*
 * Swaps the animated rider for physics bodies at a crash and back afterwards. Physics steps sample
 * the pose sources, and late updates turn those samples into smoothed point velocities while the
 * rider is up. When the crash flag rises, the parts take over the current pose and the tracked
 * motion; when it falls, the model returns and the parts are parked. The crash flag compared with
 * the ragdoll flag decides which switch is due, so each runs once per change.
 */
#include "bike/RiderRagdoll.h"

#include "bike/BikeState.h"
#include "core/GameTexts.h"
#include "engine/Fx.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Rigidbody.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "world/props/DataMarkers.h"

using engine::Vector3;

namespace {
// Pose source of each sample point: source 3 poses the attached transform and is not sampled.
constexpr std::array<int, RiderRagdoll::kParts> kPointSource = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
}  // namespace

// Pose sources are numbered from 1, so source 1 is entry 0; a number out of range throws.
engine::Transform& RiderRagdoll::Source(int poseSource) const {
  return *marker->PoseSources.at(static_cast<std::size_t>(poseSource - 1));
}

void RiderRagdoll::Start() {
  bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  followTransform = engine::Ref<engine::Transform>(&engine::GameObject::Find(texts::objects::kBikeFollow)->transform());
  marker = engine::FindComponent<EmptyMarkerA>(texts::objects::kBikeRoot);
  riderModel = engine::GameObject::Find(texts::objects::kRiderModel);
  riderModelStartPosition = riderModel->transform().localPosition();
  SamplePoints();
  // Without a physics step yet, the first velocity sample must not see a jump from the origin.
  previousPoints = points;
  SampleRotations();
  previousRotationA = rotationA;
  previousRotationB = rotationB;
  for (int k = 0; k < kParts; ++k)
    parts[static_cast<std::size_t>(k)] =
        engine::FindComponent<engine::Rigidbody>(texts::objects::kRagdollParts[static_cast<std::size_t>(k)]);
  attachedTransforms[0] =
      engine::Ref<engine::Transform>(&engine::GameObject::Find(texts::objects::kRagdollAttached)->transform());
  ParkRagdoll();
}

// Kinematic bodies ignore gravity and forces, so the parts stay at the parking place until
// SetDynamic.
void RiderRagdoll::ParkRagdoll() {
  for (auto& part : parts) {
    part->set_isKinematic(true);
    part->set_position(kParkPosition);
  }
}

void RiderRagdoll::SetDynamic() {
  for (auto& part : parts) part->set_isKinematic(false);
}

// The old samples must be saved before new ones are taken, or every difference would be zero.
// Sampling goes on during a ragdoll, but the tracked velocities do not.
void RiderRagdoll::FixedUpdate() {
  if (bikeState->FallHeight < 100.0f) ApplyFallDrag();
  ShiftPoints();
  SamplePoints();
  previousRotationA = rotationA;
  previousRotationB = rotationB;
  SampleRotations();
}

// The flag makes this a one-time change: later physics steps return early and leave the drag alone
// while it stays set.
void RiderRagdoll::ApplyFallDrag() {
  if (bikeState->IsBelowFallHeight) return;
  bikeState->IsBelowFallHeight = true;
  for (auto& part : parts) part->set_drag(0.5f);
}

void RiderRagdoll::ShiftPoints() { previousPoints = points; }

void RiderRagdoll::SamplePoints() {
  for (std::size_t k = 0; k < kParts; ++k) points[k] = Source(kPointSource[k]).position();
}

// Source 1 gives the spin for part 0, source 4 the spin for parts 2 and up.
void RiderRagdoll::SampleRotations() {
  rotationA = Source(1).rotation();
  rotationB = Source(4).rotation();
}

// Divides by the fixed step because the points are sampled there, though this runs in the late
// update. A point moving 0.2 in a 0.02 step has speed 10; from rest the tracked value goes to 3,
// then 5.1. The blend evens out jitter before a crash uses it.
void RiderRagdoll::TrackVelocities() {
  const float dt = engine::Time::fixedDeltaTime();
  for (std::size_t k = 0; k < kParts; ++k)
    pointVelocities[k] = Vector3::Lerp(pointVelocities[k], (points[k] - previousPoints[k]) / dt, 0.3f);
}

// With both flags clear it only tracks, so at a crash the velocities hold the last values from
// riding. A reset clears the ragdoll flag and ends the call below, while a fresh switch goes
// straight on to the trail.
void RiderRagdoll::LateUpdate() {
  BikeState& state = *bikeState;
  if (!state.IsCrashed && !state.IsRagdollActive) {
    TrackVelocities();
    return;
  }
  if (!state.IsCrashed && state.IsRagdollActive) ResetRagdoll();
  if (state.IsCrashed && !state.IsRagdollActive) SwitchToRagdoll(state.CrashReason);
  if (!state.IsRagdollActive) return;
  float rate = 2.0f * parts[2]->velocity().magnitude();
  // Emission is twice the speed of part 2, so below a speed of 1, or in the air, the trail stops.
  if (rate < 2.0f || state.IsAirborne) rate = 0.0f;
  engine::ParticleSystem& trail = *trailParticles;
  trail.emission().set_rateOverTime(rate);
  trail.transform().set_position(parts[2]->transform().position());
}

// The order is pose first, then dynamic, then velocities. Setting the flag early keeps LateUpdate
// from starting the switch again.
void RiderRagdoll::SwitchToRagdoll(int crashType) {
  const auto type = static_cast<RagdollCrashType>(crashType);
  if (type == RagdollCrashType::Fall) ApplyFallDrag();
  bikeState->IsRagdollActive = true;
  if (type != RagdollCrashType::Quiet) {
    burstParticles->transform().set_position(followTransform->position());
    burstParticles->Play();
    trailParticles->Play();
  }
  const float drag = type == RagdollCrashType::Fall ? 0.5f : 0.01f;
  for (auto& part : parts) part->set_drag(drag);

  const engine::Transform& source1 = Source(1);
  parts[0]->transform().set_position(source1.position());
  parts[0]->transform().set_rotation(source1.rotation());
  const engine::Transform& source2 = Source(2);
  // Part 1 copies a local pose, so it lands where source 2 is only if both parents are posed
  // alike.
  parts[1]->transform().set_localPosition(source2.localPosition());
  parts[1]->transform().set_localRotation(source2.localRotation());
  // From here the source number is the index plus 2: part 2 takes source 4 and part 12 takes
  // source 14.
  for (std::size_t k = 2; k < kParts; ++k) {
    const engine::Transform& source = Source(kPointSource[k]);
    parts[k]->transform().set_position(source.position());
    parts[k]->transform().set_rotation(source.rotation());
  }
  attachedTransforms[0]->SetPositionAndRotation(Source(3).position(), Source(3).rotation());
  // Off and on again re-anchors the joints of the first two parts at the copied pose.
  parts[0]->gameObject()->SetActive(false);
  parts[1]->gameObject()->SetActive(false);
  parts[0]->gameObject()->SetActive(true);
  parts[1]->gameObject()->SetActive(true);
  // The model is moved away rather than switched off. The poses are copied first, since any source
  // under the model would move with it.
  riderModel->transform().set_position(Vector3(0.0f, 1000.0f, 0.0f));
  // Must come before the velocities, which a kinematic body would not take up.
  SetDynamic();

  // Lead scales the first two parts and chain the rest. With tracked speeds of 10, a fling gives
  // 15 and 5, and a slump 2.5 and 10.
  float lead = 1.0f, chain = 1.0f;
  switch (type) {
    case RagdollCrashType::Fling: lead = 1.5f; chain = 0.5f; break;
    case RagdollCrashType::Slump: lead = 0.25f; chain = 1.0f; break;
    case RagdollCrashType::Fall: lead = 1.0f; chain = 0.5f; break;
    default: break;
  }
  for (std::size_t k = 0; k < kParts; ++k) parts[k]->set_velocity(pointVelocities[k] * (k < 2 ? lead : chain));
  parts[0]->set_angularVelocity(AngularVelocity(previousRotationA, rotationA));
  const Vector3 chainSpin = AngularVelocity(previousRotationB, rotationB);
  for (std::size_t k = 2; k < kParts; ++k) parts[k]->set_angularVelocity(chainSpin);
}

// Takes the turn between two physics steps and reads its Euler angles as a rate in radians per
// second. DeltaAngle brings each into the half turn either way: 350 degrees becomes -10, which
// over a 0.02 step is about -8.7 rather than a huge spin forward.
Vector3 RiderRagdoll::AngularVelocity(engine::Quaternion previous, engine::Quaternion current) {
  const Vector3 e = (current * engine::Quaternion::Inverse(previous)).eulerAngles();
  // The design's factor, not the exact degree-to-radian constant.
  return Vector3(engine::Mathf::DeltaAngle(0.0f, e.x), engine::Mathf::DeltaAngle(0.0f, e.y),
                 engine::Mathf::DeltaAngle(0.0f, e.z)) *
         0.0174533f / engine::Time::fixedDeltaTime();
}

// Undoes the switch: the model goes back to the local position saved in Start, and the cleared
// flag lets velocity tracking resume.
void RiderRagdoll::ResetRagdoll() {
  riderModel->transform().set_localPosition(riderModelStartPosition);
  burstParticles->Stop();
  trailParticles->Stop();
  bikeState->IsRagdollActive = false;
  riderModel->SetActive(true);
  ParkRagdoll();
}

void RiderRagdoll::Reflect(engine::TypeBuilder<RiderRagdoll>& type) {
  type.Field("burstParticles", &RiderRagdoll::burstParticles)
      .Field("trailParticles", &RiderRagdoll::trailParticles)
      .Method("ResetRagdoll", &RiderRagdoll::ResetRagdoll)
      .Method("SwitchToRagdoll", &RiderRagdoll::SwitchToRagdoll);
}
