/*
 * Judges take-offs made inside trigger volumes against a recorded reference jump. The base volume
 * finds the bike's components, notes when the player rides in and calls CheckTakeOff every frame;
 * TrickSurface and TrickZone each bring their own limits. The first airborne check of a pass
 * either records the jump as the new reference or compares with it. A match puts the bike on the
 * reference line and gives the controller the launch velocity, while a miss marks the bike to
 * crash on the ground. The entered and handled flags keep this to one verdict per pass, until the
 * trigger exit clears both. The lookup tables at the end are separate and are only created on
 * demand.
 */
#include "bike/TrickSurface.h"

#include <memory>

#include "bike/BikePhysics.h"
#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "bike/TrickController.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "ui/tutorial/LevelHintPanel.h"
#include "world/camera/CameraYawFollow.h"

using engine::Quaternion;
using engine::Vector3;

namespace {
// The physics component sits on the body child, not on the root that carries the bike state, hence
// the two-part path.
engine::Ref<BikePhysics> MovingBike() {
  return engine::FindComponent<BikePhysics>(std::string(texts::objects::kBikeRoot) + "/" + std::string(texts::objects::kBikeBody));
}

// Markers are optional; a missing one reads as the world origin.
Vector3 MarkerPosition(const engine::Ref<engine::Transform>& marker) {
  return marker ? marker->position() : Vector3::zero();
}

// The lossy scale includes the parents, so a scaled parent counts as well.
bool IsUnitScale(const engine::Transform& t) { return t.lossyScale() == Vector3::one(); }

// Creates the start marker child when it is missing, as a level builder would.
void EnsureMarker(engine::Transform& owner) {
  // An existing marker is kept, so a second call changes nothing.
  if (owner.Find(texts::objects::kStartMarker)) return;
  auto marker = engine::GameObject::Create(std::string(texts::objects::kStartMarker));
  marker->transform().SetPositionAndRotation(owner.position(), owner.rotation());
  // Passing true keeps the world pose set just above, so the marker stays exactly on its owner.
  marker->transform().SetParent(engine::Ref<engine::Transform>(&owner), true);
  LookupTables::MarkSmall(marker.get(), 3);
}

std::unique_ptr<std::vector<LookupTables::Entry>>& SmallSlot() {
  // Stays null until the first lookup, which lets smallTable tell an unused table from a created
  // one.
  static std::unique_ptr<std::vector<LookupTables::Entry>> table;
  return table;
}
std::unique_ptr<std::vector<LookupTables::Entry>>& LargeSlot() {
  static std::unique_ptr<std::vector<LookupTables::Entry>> table;
  return table;
}

// The tables hold no images: a lookup only makes sure its table exists.
const std::string* Mark(std::unique_ptr<std::vector<LookupTables::Entry>>& slot, std::size_t size, int) {
  // The size matters only on the first lookup; later ones reuse the table as it is.
  if (!slot) slot = std::make_unique<std::vector<LookupTables::Entry>>(size);
  return nullptr;
}
}  // namespace

void TrickTakeOffVolume::Start() {
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) {
    bikeState = root->GetComponent<BikeState>();
    trickController = root->GetComponent<TrickController>();
    crashDetector = root->GetComponent<CrashDetector>();
  }
  bikePhysics = MovingBike();
  cameraYawFollow = engine::FindComponent<CameraYawFollow>(texts::objects::kCameraRig);
  bikeState->AreTricksAllowedHere = true;
  startMarker = transform().Find(texts::objects::kStartMarker);
  endMarker = transform().Find(texts::objects::kEndMarker);
}

// The take-off is polled, so it has to be seen while the bike is still inside, before the trigger
// exit resets the pass.
void TrickTakeOffVolume::Update() { CheckTakeOff(); }

void TrickTakeOffVolume::AlignCamera() {
  CameraYawFollow& camera = *cameraYawFollow;
  camera.TargetYaw = transform().eulerAngles().y;
  camera.SmoothTime = 0.5f;
  camera.TargetOffsetAngle = 0.0f;
}

void TrickTakeOffVolume::OnTriggerEnter(engine::Collider& other) {
  // Only a bike that rides in on the ground starts a pass. InTrickZone also keeps other volumes
  // from starting one while it is set.
  if (bikeState->IsAirborne || bikeState->InTrickZone || entered) return;
  AlignCamera();
  if (other.gameObject()->CompareTag(texts::tags::kPlayer)) {
    entered = true;
    bikeState->InTrickZone = true;
  }
}

void TrickTakeOffVolume::OnTriggerExit(engine::Collider&) { ResetPass(); }

void TrickTakeOffVolume::ResetPass() { entered = handled = false; }

void TrickTakeOffVolume::WarnIfScaled() {
  // Only warns, and recording goes on. Scale matters because the bike's position is converted into
  // the volume's local space, where distances shrink or grow with it.
  if (!IsUnitScale(transform())) engine::Debug::Log(scaledWarning());
}

void TrickTakeOffVolume::EnsureStartMarker() { EnsureMarker(transform()); }

// A take-off that matched: the bike goes onto the reference line at its own sideways place, and the
// reference velocity, turned by how far the volume has turned since it was recorded, is its launch.
Vector3 TrickTakeOffVolume::PutOnReferenceLine(const Vector3& local) {
  engine::Transform& self = transform();
  BikeState& state = *bikeState;
  // An unnamed volume leaves the previous trick name in place.
  if (!zoneName.empty()) state.ZoneTrickName = zoneName;
  state.LandingVariant = landingVariant;
  // Only the sideways x is the bike's own; height and depth come from the recording, which removes
  // the small error that the checks let through.
  bikePhysics->transform().set_position(self.TransformPoint(local.x, referenceStart.y, referenceStart.z));
  state.SurfaceStartPoint = MarkerPosition(startMarker);
  state.SurfaceEndPoint = MarkerPosition(endMarker);
  const Vector3 r = referenceVelocity;
  // With a recorded yaw of 30 and the volume now at 90, the angle is -(30 - 90) = 60, so the
  // launch turns with the volume. The side scale changes the horizontal speed only and leaves the
  // rise as recorded.
  return Quaternion::Euler(0.0f, -(referenceYaw - self.eulerAngles().y), 0.0f) *
         Vector3(r.x * sideScale, r.y, r.z * sideScale);
}

void TrickTakeOffVolume::Reflect(engine::TypeBuilder<TrickTakeOffVolume>& type) {
  type.Field("zoneName", &TrickTakeOffVolume::zoneName)
      .Field("recordNextJump", &TrickTakeOffVolume::recordNextJump)
      .Field("referenceYaw", &TrickTakeOffVolume::referenceYaw)
      .Field("referenceStart", &TrickTakeOffVolume::referenceStart)
      .Field("referenceVelocity", &TrickTakeOffVolume::referenceVelocity)
      .Field("sideScale", &TrickTakeOffVolume::sideScale)
      .Field("tolerance", &TrickTakeOffVolume::tolerance)
      .Field("landingVariant", &TrickTakeOffVolume::landingVariant)
      .Method("CheckTakeOff", &TrickTakeOffVolume::CheckTakeOff)
      .Method("WarnIfScaled", &TrickTakeOffVolume::WarnIfScaled)
      .Method("ResetPass", &TrickTakeOffVolume::ResetPass)
      .Method("EnsureStartMarker", &TrickTakeOffVolume::EnsureStartMarker);
}

void TrickSurface::CheckTakeOff() {
  if (handled || !entered || !bikeState->IsAirborne) return;
  // Set before judging, so recording, a match and a miss all use up the pass.
  handled = true;
  engine::Transform& self = transform();
  engine::Transform& bike = bikePhysics->transform();
  // Recording takes this jump as the reference without judging it, then switches itself off so
  // that the next jump is judged.
  if (recordNextJump) {
    WarnIfScaled();
    sideScale = 1.0f;
    const Vector3 v = bikePhysics->velocity;
    // The sideways x is kept here, because LaunchAlongSurface measures the bike's offset from it.
    referenceStart = self.InverseTransformPoint(bike.position());
    const Vector3 l = self.InverseTransformDirection(v);
    referenceYaw = self.eulerAngles().y;
    // Dropping the local x removes sideways drift. The result is stored in world space, which is
    // why the yaw has to be stored with it.
    referenceVelocity = self.TransformDirection(0.0f, l.y, l.z);
    recordNextJump = false;
    return;
  }
  const Vector3 p = self.InverseTransformPoint(bike.position());
  const Vector3 r = referenceVelocity;
  const Vector3 u = bikeState->Velocity;
  // The allowed height error grows with the recorded rise: a rise speed of 10 allows 0.5 local
  // units either way.
  const bool height = engine::Mathf::Abs(referenceStart.y - p.y) <= r.y / 20.0f;
  // A dot product of 0.5 between unit vectors means at most 60 degrees apart.
  const bool direction = Vector3::Dot(r.normalized(), u.normalized()) >= 0.5f;
  // One-sided: a take-off that rises faster than the reference always passes.
  const bool vertical = r.y - u.y <= r.y * tolerance * 0.4f;
  // With a recorded rise of 10 and a tolerance of 0.5, the slack is 2, so any rise of 8 or more
  // passes the vertical test.
  if (height && direction && vertical) {
    // PutOnReferenceLine runs as an argument, so the bike is already moved when the controller is
    // called. LaunchAlongSurface comes after both and reads the corrected position.
    trickController->EnterTrickSurface(0, engine::Ref<engine::Transform>(&self), PutOnReferenceLine(p), 0.5f);
    LaunchAlongSurface();
    return;
  }
  engine::Debug::Log(texts::logs::kSurfaceBadTakeOff);
  crashDetector->crashOnGround = true;
  AlignCamera();
}

void TrickSurface::LaunchAlongSurface() {
  BikeState& state = *bikeState;
  state.IsOnTrickSurface = true;
  state.SurfaceOption = mirrorPose;
  // Replaces the yaw that AlignCamera set on entry, so the camera turns towards the launch
  // direction.
  cameraYawFollow->TargetYaw = launchYaw;
  // The camera's smooth time is shorter than the bike's turn time: 0.6 gives 0.4.
  cameraYawFollow->SmoothTime = launchTurnTime / 1.5f;
  float moveFactor = 1.0f;
  float moveDistance = 0.0f;
  if (startMarker && endMarker) {
    // Markers 4 apart in x and 2 in z give a factor of 0.5. A bike at local x 1.5 with a recorded
    // x of 0.5 gives a distance of 1.
    const Vector3 e = endMarker->localPosition() - startMarker->localPosition();
    moveFactor = e.z / e.x;
    moveDistance = transform().InverseTransformPoint(bikePhysics->transform().position()).x - referenceStart.x;
  }
  trickController->LaunchFrom(engine::Ref<engine::Transform>(&transform()), mirrorPose, launchYaw, launchTurnTime,
                              moveFactor, moveDistance);
}

std::string_view TrickSurface::scaledWarning() const { return texts::logs::kSurfaceScaled; }

void TrickSurface::Reflect(engine::TypeBuilder<TrickSurface>& type) {
  type.Field("mirrorPose", &TrickSurface::mirrorPose)
      .Field("launchYaw", &TrickSurface::launchYaw)
      .Field("launchTurnTime", &TrickSurface::launchTurnTime)
      .Method("LaunchAlongSurface", &TrickSurface::LaunchAlongSurface);
}

void TrickZone::Start() {
  // The base must run first to find the bike components that CheckTakeOff uses.
  TrickTakeOffVolume::Start();
  hintPanel = engine::FindComponent<LevelHintPanel>(texts::objects::kHudCanvas);
}

void TrickZone::CheckTakeOff() {
  if (handled || !entered || !bikeState->IsAirborne) return;
  handled = true;
  engine::Transform& self = transform();
  engine::Transform& bike = bikePhysics->transform();
  if (recordNextJump) {
    WarnIfScaled();
    sideScale = 1.0f;
    const Vector3 p = self.InverseTransformPoint(bike.position());
    // Unlike TrickSurface, a zone drops the sideways x, as nothing here measures from it.
    referenceStart = Vector3(0.0f, p.y, p.z);
    const Vector3 v = self.InverseTransformDirection(bikePhysics->velocity);
    referenceYaw = self.eulerAngles().y;
    referenceVelocity = self.TransformDirection(0.0f, v.y, v.z);
    recordNextJump = false;
    return;
  }
  const Vector3 p = self.InverseTransformPoint(bike.position());
  const Vector3 r = referenceVelocity;
  const Vector3 u = bikeState->Velocity;
  // The absolute value keeps the slack positive when the recorded jump was already falling.
  const float ry = engine::Mathf::Abs(r.y);
  // Looser than TrickSurface: a vertical speed of 6 allows 6 / 15 = 0.4 either way.
  const bool height = engine::Mathf::Abs(referenceStart.y - p.y) <= ry / 15.0f;
  const bool direction = Vector3::Dot(r.normalized(), u.normalized()) >= 0.5f;
  // Two-sided, so rising too fast fails as well. With a recorded 6 and a tolerance of 0.5 the
  // slack is 1.2, which accepts 4.8 to 7.2.
  const bool vertical = engine::Mathf::Abs(r.y - u.y) <= ry * tolerance * 0.4f;
  if (height && direction && vertical) {
    // A zone sets no surface flag and makes no LaunchFrom call; the entry alone starts the flight.
    trickController->EnterTrickSurface(0, engine::Ref<engine::Transform>(&self), PutOnReferenceLine(p),
                                       lowSurfaceFactor ? 0.75f : 0.9f);
    return;
  }
  hintPanel->ShowTrickZoneHint();
  crashDetector->crashOnGround = true;
  AlignCamera();
}

std::string_view TrickZone::scaledWarning() const { return texts::logs::kZoneScaled; }

void TrickZone::Reflect(engine::TypeBuilder<TrickZone>& type) {
  type.Field("lowSurfaceFactor", &TrickZone::lowSurfaceFactor);
}

std::vector<LookupTables::Entry>* LookupTables::smallTable() { return SmallSlot().get(); }
std::vector<LookupTables::Entry>* LookupTables::largeTable() { return LargeSlot().get(); }

// The index has no effect, and the result is null whether or not the table existed.
const std::string* LookupTables::MarkSmall(engine::GameObject*, int index) { return Mark(SmallSlot(), 8, index); }
const std::string* LookupTables::MarkLarge(engine::GameObject*, int index) { return Mark(LargeSlot(), 16, index); }

const std::string* LookupTables::TryMarkSmall(engine::GameObject* object, int index) {
  // An index of -1 means no entry, and then the table is not created either.
  return index == -1 ? nullptr : MarkSmall(object, index);
}
const std::string* LookupTables::TryMarkLarge(engine::GameObject* object, int index) {
  return index == -1 ? nullptr : MarkLarge(object, index);
}

std::vector<LookupTables::Entry> LookupTables::MakeTable(const std::string&, const std::string&, int, int count) {
  // A negative count gives an empty table; cast directly to an unsigned size, -1 would ask for a
  // huge one.
  return std::vector<Entry>(static_cast<std::size_t>(count < 0 ? 0 : count));
}
