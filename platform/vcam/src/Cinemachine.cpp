/*
 * Each frame the brain picks a camera from the shared enabled list, has it compute a pose and
 * lens, mixes that with the outgoing camera while a blend runs, and writes the result to its own
 * transform and Camera. An ordinary camera works out position before rotation, because aiming
 * depends on where it stands; a mixing camera updates its children and averages their states.
 * Frame numbers tie the parts together: they stop the brain stepping a camera twice and tell a
 * camera when its old state is too old to damp from. The enabled list, activation counter and
 * output aspect are statics shared between instances.
 */
#include "engine/vcam/Cinemachine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

namespace engine::vcam {

namespace {
// Source of the activation stamps. It is incremented before use, so the first camera enabled gets
// 1 and a stamp of 0 means never enabled.
std::uint64_t& ActivationCounter() {
  static std::uint64_t counter = 0;
  return counter;
}

std::int64_t FrameNow() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->frameNumber() : 0;
}

// Enabled cameras on active objects; kept without per-frame allocation.
std::vector<Ref<CinemachineVirtualCameraBase>>& EnabledCameras() {
  static std::vector<Ref<CinemachineVirtualCameraBase>> cameras;
  return cameras;
}

// The output camera's aspect, written by the brain, for composers.
float& OutputAspect() {
  // 16:9 holds until a brain with a Camera on its object has run ManualUpdate.
  static float aspect = 16.0f / 9.0f;
  return aspect;
}

// Has zero slope at both ends, so a blend starts and stops gently: 0.25 gives 0.0625 * 2.5 =
// 0.15625, and 0.5 gives 0.5.
float Smoothstep(float t) { return t * t * (3.0f - 2.0f * t); }
}  // namespace

// The fraction of the remaining distance to cover in this step. With damping 1, a dt of 0.5 covers
// 90%; two such steps leave 0.1 * 0.1 = 1%, the same as one step of 1, so the result does not
// depend on how the time is divided. A dt of 0 gives 0 and nothing moves.
float DampFactor(float damping, float dt) {
  // Written as a negated test so that NaN also counts as no damping; the division below needs a
  // positive value.
  if (!(damping > 0.0f)) return 1.0f;
  return 1.0f - static_cast<float>(std::exp(-4.60517 * static_cast<double>(dt) / static_cast<double>(damping)));
}

LensSettings LensSettings::Lerp(const LensSettings& a, const LensSettings& b, float t) {
  // The values are matched to fields by position, so they must stay in the declaration order of
  // LensSettings; a swap would still compile, since they are all floats.
  return {Mathf::Lerp(a.FieldOfView, b.FieldOfView, t), Mathf::Lerp(a.OrthographicSize, b.OrthographicSize, t),
          Mathf::Lerp(a.NearClipPlane, b.NearClipPlane, t), Mathf::Lerp(a.FarClipPlane, b.FarClipPlane, t),
          Mathf::Lerp(a.Dutch, b.Dutch, t)};
}

CameraState CameraState::Lerp(const CameraState& a, const CameraState& b, float t) {
  return {Vector3::Lerp(a.position, b.position, t), Quaternion::Slerp(a.rotation, b.rotation, t),
          LensSettings::Lerp(a.lens, b.lens, t)};
}

float BlendDefinition::Evaluate(float elapsed) const {
  // Returning here also keeps a zero or negative time out of the division below.
  if (m_Style == BlendStyle::Cut || !(m_Time > 0.0f)) return 1.0f;
  const float t = Mathf::Clamp01(elapsed / m_Time);
  // At half time (t = 0.5) the weights are Linear 0.5, EaseIn 0.25, EaseOut 0.75, HardIn 0.125,
  // HardOut 0.875. EaseInOut takes the default branch, as does a value outside the enum.
  switch (m_Style) {
    case BlendStyle::Linear: return t;
    case BlendStyle::EaseIn: return t * t;
    case BlendStyle::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
    case BlendStyle::HardIn: return t * t * t;
    case BlendStyle::HardOut: return 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);
    default: return Smoothstep(t);
  }
}

// ---- base

void CinemachineVirtualCameraBase::OnEngineEnable() {
  // A fresh stamp on each enable makes the latest enabled camera win a priority tie in
  // ChooseLiveCamera.
  activation_ = ++ActivationCounter();
  auto& list = EnabledCameras();
  // Drops references that have gone empty first, so that the growth test below counts live
  // entries.
  std::erase_if(list, [](const Ref<CinemachineVirtualCameraBase>& c) { return !c; });
  // Grows in large steps: a full list of 0 reserves 16, a full list of 16 reserves 48.
  if (list.capacity() == list.size()) list.reserve(list.size() * 2 + 16);
  list.emplace_back(this);
}

void CinemachineVirtualCameraBase::OnEngineDisable() {
  std::erase_if(EnabledCameras(), [this](const Ref<CinemachineVirtualCameraBase>& c) { return !c || c.get() == this; });
}

// An UpdateCameraState override must end with this call: the frame number is what UpdateCamera and
// the stale-state test compare, and setting the flag makes a requested snap last for one update.
void CinemachineVirtualCameraBase::MarkUpdated() {
  lastUpdateFrame_ = FrameNow();
  PreviousStateIsValid = true;
}

// Looks at the direct parent only, and does not test whether the mixing camera found there is
// enabled.
bool CinemachineVirtualCameraBase::isLiveChild() const {
  const Transform* parent = transform().parentUnchecked();
  return parent && static_cast<bool>(parent->GetComponent<CinemachineMixingCamera>());
}

// ---- transposer

Quaternion CinemachineTransposer::TargetFrame(const Transform& follow) const {
  // The default branch is LockToTargetWithWorldUp: pitch and roll of the target are dropped, so a
  // tumbling target does not swing the camera over or under it.
  switch (m_BindingMode) {
    case BindingMode::WorldSpace:
    case BindingMode::SimpleFollowWithWorldUp: return Quaternion::identity();
    case BindingMode::LockToTarget: return follow.rotation();
    case BindingMode::LockToTargetNoRoll: {
      const Vector3 e = follow.rotation().eulerAngles();
      return Quaternion::Euler(e.x, e.y, 0.0f);
    }
    case BindingMode::LockToTargetOnAssign: return assignedFrame_ ? *assignedFrame_ : follow.rotation();
    default: return Quaternion::Euler(0.0f, follow.rotation().eulerAngles().y, 0.0f);
  }
}

// For a follow target at (5, 0, 0) turned by a yaw of 180, the offset (0, 0, -10) becomes (0, 0,
// 10) and the position is (5, 0, 10).
Vector3 CinemachineTransposer::TargetPosition(const Transform& follow, const Quaternion& frame) const {
  return follow.position() + frame * m_FollowOffset;
}

// Works in two damped stages: first the binding frame turns toward the target's frame, then the
// position moves toward the offset applied in that damped frame. Rotation damping therefore makes
// the camera swing round the target, while axis damping makes it trail behind.
void CinemachineTransposer::Apply(CameraState& state, const Transform& follow, float dt, bool snap) {
  // The rotation is captured on the first Apply in this mode and reused afterwards. It must happen
  // before TargetFrame, which would otherwise fall back to the current rotation.
  if (m_BindingMode == BindingMode::LockToTargetOnAssign && !assignedFrame_) assignedFrame_ = follow.rotation();
  const Quaternion wanted = TargetFrame(follow);
  Quaternion frame = wanted;
  // The first call has no earlier frame, so it takes the wanted one undamped even without a snap.
  if (!snap && frame_) {
    const Vector3 a = frame_->eulerAngles(), b = wanted.eulerAngles();
    // DeltaAngle takes the short way round: from 350 to 10 it is +20, so a factor of 0.5 gives 360
    // and not a sweep back through 180.
    const float pitch = a.x + Mathf::DeltaAngle(a.x, b.x) * DampFactor(m_PitchDamping, dt);
    const float yaw = a.y + Mathf::DeltaAngle(a.y, b.y) * DampFactor(m_YawDamping, dt);
    const float roll = a.z + Mathf::DeltaAngle(a.z, b.z) * DampFactor(m_RollDamping, dt);
    frame = Quaternion::Euler(pitch, yaw, roll);
  }
  // Stored on a snap too, so that the next damped update starts from the snapped frame.
  frame_ = frame;
  const Vector3 target = TargetPosition(follow, frame);
  if (snap) {
    state.position = target;
    return;
  }
  // Damp each axis of the binding frame separately.
  const Vector3 local = Quaternion::Inverse(frame) * (target - state.position);
  // In the frame's own axes, so X, Y and Z damping mean sideways, up and along the target's
  // heading, however it is turned.
  const Vector3 step(local.x * DampFactor(m_XDamping, dt), local.y * DampFactor(m_YDamping, dt),
                     local.z * DampFactor(m_ZDamping, dt));
  // With no damping on any axis the step equals the whole distance; taking the target itself
  // avoids the rounding of rotating into the frame and back.
  state.position = (step.x == local.x && step.y == local.y && step.z == local.z) ? target
                                                                                 : state.position + frame * step;
}

void CinemachineTransposer::Reflect(TypeBuilder<CinemachineTransposer>& t) {
  t.Field("m_FollowOffset", &CinemachineTransposer::m_FollowOffset)
      .Field("m_BindingMode", &CinemachineTransposer::m_BindingMode)
      .Field("m_XDamping", &CinemachineTransposer::m_XDamping)
      .Field("m_YDamping", &CinemachineTransposer::m_YDamping)
      .Field("m_ZDamping", &CinemachineTransposer::m_ZDamping)
      .Field("m_PitchDamping", &CinemachineTransposer::m_PitchDamping)
      .Field("m_YawDamping", &CinemachineTransposer::m_YawDamping)
      .Field("m_RollDamping", &CinemachineTransposer::m_RollDamping);
}

// ---- composer

Vector3 CinemachineComposer::TrackedPoint(const Transform& lookAt) const {
  // The offset is in the look-at object's own axes, so it turns with the object but is not scaled
  // by it.
  return lookAt.position() + lookAt.rotation() * m_TrackedObjectOffset;
}

// First looks straight at the point, then turns away by the angle at which the wanted screen
// position lies from the view axis. With a 90 degree field of view, aspect 1 and m_ScreenX 0.75,
// tanH is 1 and h is atan(0.5), about 26.6 degrees; at 0.5 both angles are 0 and the point is
// centred.
Quaternion CinemachineComposer::TargetRotation(Vector3 cameraPosition, Vector3 point, const LensSettings& lens,
                                               float aspect) const {
  const Vector3 dir = point - cameraPosition;
  // Closer than about 0.00001 units there is no usable direction to look along.
  if (dir.sqrMagnitude() < 1e-10f) return Quaternion::identity();
  const Quaternion look = Quaternion::LookRotation(dir, Vector3::up());
  const double halfV = static_cast<double>(lens.FieldOfView) * 0.5 * (3.14159265358979323846 / 180.0);
  const double tanV = std::tan(halfV);
  // The field of view is vertical; the horizontal extent is scaled on the tangent, since the angle
  // itself does not grow in proportion to the aspect.
  const double tanH = tanV * static_cast<double>(aspect);
  const float h = static_cast<float>(std::atan((2.0 * m_ScreenX - 1.0) * tanH) * (180.0 / 3.14159265358979323846));
  const float v = static_cast<float>(std::atan((2.0 * m_ScreenY - 1.0) * tanV) * (180.0 / 3.14159265358979323846));
  // The target sits h degrees right and v degrees up of the view axis.
  return look * Quaternion::Inverse(Quaternion::Euler(-v, h, 0.0f));
}

void CinemachineComposer::Apply(CameraState& state, const Transform& lookAt, float dt, bool snap, float aspect) const {
  // Reads state.position and state.lens, so both must already hold this frame's values.
  const Quaternion wanted = TargetRotation(state.position, TrackedPoint(lookAt), state.lens, aspect);
  if (snap) {
    state.rotation = wanted;
    return;
  }
  const Vector3 a = state.rotation.eulerAngles(), b = wanted.eulerAngles();
  const float fh = DampFactor(m_HorizontalDamping, dt), fv = DampFactor(m_VerticalDamping, dt);
  // DampFactor returns exactly 1 for zero damping, which makes the equality test meaningful and
  // skips the trip through Euler angles.
  if (fh == 1.0f && fv == 1.0f) {
    state.rotation = wanted;
    return;
  }
  // Horizontal damping acts on yaw (y) and vertical damping on pitch (x). Roll is taken from the
  // wanted rotation undamped, so roll left in the old state, such as Dutch, does not build up.
  state.rotation = Quaternion::Euler(a.x + Mathf::DeltaAngle(a.x, b.x) * fv, a.y + Mathf::DeltaAngle(a.y, b.y) * fh, b.z);
}

void CinemachineComposer::Reflect(TypeBuilder<CinemachineComposer>& t) {
  t.Field("m_TrackedObjectOffset", &CinemachineComposer::m_TrackedObjectOffset)
      .Field("m_LookaheadTime", &CinemachineComposer::m_LookaheadTime)
      .Field("m_LookaheadSmoothing", &CinemachineComposer::m_LookaheadSmoothing)
      .Field("m_HorizontalDamping", &CinemachineComposer::m_HorizontalDamping)
      .Field("m_VerticalDamping", &CinemachineComposer::m_VerticalDamping)
      .Field("m_ScreenX", &CinemachineComposer::m_ScreenX)
      .Field("m_ScreenY", &CinemachineComposer::m_ScreenY)
      .Field("m_DeadZoneWidth", &CinemachineComposer::m_DeadZoneWidth)
      .Field("m_DeadZoneHeight", &CinemachineComposer::m_DeadZoneHeight)
      .Field("m_SoftZoneWidth", &CinemachineComposer::m_SoftZoneWidth)
      .Field("m_SoftZoneHeight", &CinemachineComposer::m_SoftZoneHeight)
      .Field("m_BiasX", &CinemachineComposer::m_BiasX)
      .Field("m_BiasY", &CinemachineComposer::m_BiasY);
}

// ---- virtual camera

void CinemachineVirtualCamera::UpdateCameraState(float dt) {
  // A camera not updated last frame starts from its target: its old state is stale.
  const bool snap = !PreviousStateIsValid || lastUpdateFrame() < FrameNow() - 1;
  // The state is built in a fixed order: lens, position, then rotation, because the composer needs
  // the first two.
  Transform& self = transform();
  state_.lens = m_Lens;
  // The stages snap by themselves; loading the transform gives the state a current pose to start
  // from.
  if (snap) {
    state_.position = self.position();
    state_.rotation = self.rotation();
  }
  if (Follow) {
    if (Ref<CinemachineTransposer> body = GetComponent<CinemachineTransposer>(); body && body->enabled())
      body->Apply(state_, *Follow, dt, snap);
    else
      state_.position = self.position();
  } else {
    // Without a follow target the object's own transform drives the camera, so moving the object
    // moves the view.
    state_.position = self.position();
  }
  Ref<CinemachineComposer> aim = GetComponent<CinemachineComposer>();
  if (LookAt && aim && aim->enabled()) {
    aim->Apply(state_, *LookAt, dt, snap, OutputAspect());
  } else {
    state_.rotation = self.rotation();
  }
  self.SetPositionAndRotation(state_.position, state_.rotation);
  // Applied after the transform is written. If the tilted rotation went to the transform, a camera
  // without an aim stage would read it back next frame and tilt further each time.
  if (m_Lens.Dutch != 0.0f) state_.rotation = state_.rotation * Quaternion::Euler(0.0f, 0.0f, m_Lens.Dutch);
  MarkUpdated();
}

void CinemachineVirtualCamera::Reflect(TypeBuilder<CinemachineVirtualCamera>& t) {
  // ReflectBase binds the shared fields under two names each, with and without the m_ prefix, to
  // the same member.
  ReflectBase(t);
  t.Field("m_Lens", &CinemachineVirtualCamera::m_Lens);
}

// ---- mixing camera

float& CinemachineMixingCamera::WeightRef(int child) {
  float* weights[kMaxCameras] = {&m_Weight0, &m_Weight1, &m_Weight2, &m_Weight3,
                                 &m_Weight4, &m_Weight5, &m_Weight6, &m_Weight7};
  // The check must come before the table is indexed; GetWeight and SetWeight both rely on it.
  if (child < 0 || child >= kMaxCameras)
    throw IndexOutOfRange("CinemachineMixingCamera: child " + std::to_string(child) + " outside [0, 8)");
  return *weights[child];
}

// The const_cast lets reading share the range check of WeightRef; nothing is modified.
float CinemachineMixingCamera::GetWeight(int child) const { return const_cast<CinemachineMixingCamera*>(this)->WeightRef(child); }
void CinemachineMixingCamera::SetWeight(int child, float weight) { WeightRef(child) = weight; }

namespace {
// The first kMaxCameras child cameras, in child order, into a fixed list (the mix runs every frame).
template <class Out>
std::size_t CollectChildCameras(const Transform& parent, Out& out) {
  std::size_t n = 0;
  for (const Transform* child : parent.children()) {
    if (n == out.size()) break;
    // Only children with a camera take a slot, and the slot is the weight index: for children
    // camera, plain object, camera, the second camera uses m_Weight1. Disabled cameras keep their
    // slot, so switching one off does not shift the weights of the others.
    if (Ref<CinemachineVirtualCameraBase> cam = child->GetComponent<CinemachineVirtualCameraBase>()) out[n++] = cam;
  }
  return n;
}
}  // namespace

std::vector<Ref<CinemachineVirtualCameraBase>> CinemachineMixingCamera::ChildCameras() const {
  std::array<Ref<CinemachineVirtualCameraBase>, kMaxCameras> found;
  const std::size_t n = CollectChildCameras(transform(), found);
  return std::vector<Ref<CinemachineVirtualCameraBase>>(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n));
}

// Keeps a running weighted average, so the weights need not be summed beforehand. Rotations are
// combined by successive Slerps, so with three or more children their order can affect the result.
void CinemachineMixingCamera::UpdateCameraState(float dt) {
  std::array<Ref<CinemachineVirtualCameraBase>, kMaxCameras> found;
  const std::span<const Ref<CinemachineVirtualCameraBase>> children(found.data(), CollectChildCameras(transform(), found));
  float total = 0.0f;
  bool first = true;
  CameraState mixed;
  CameraState fallback;
  bool haveFallback = false;
  for (std::size_t i = 0; i < children.size(); ++i) {
    CinemachineVirtualCameraBase& child = *children[i];
    if (!child.isActiveAndEnabled()) continue;
    // Passes a requested jump on to the children; each child sets its own flag back when it
    // updates.
    if (!PreviousStateIsValid) child.PreviousStateIsValid = false;
    // Runs before the weight is examined, so children at weight 0 keep following and do not have
    // to snap when their weight rises.
    child.UpdateCameraState(dt);
    const CameraState s = child.State();
    if (!haveFallback) {
      fallback = s;
      haveFallback = true;
    }
    // Negative weights count as 0, which keeps the total from shrinking.
    const float w = Mathf::Max(0.0f, GetWeight(static_cast<int>(i)));
    if (w <= 0.0f) continue;
    total += w;
    if (first) {
      mixed = s;
      first = false;
    } else {
      // For weights 1, 1 and 2 the factors are 1/2 and then 2/4, leaving shares of 1/4, 1/4 and
      // 1/2. Dividing by the total so far is what normalises the result.
      mixed = CameraState::Lerp(mixed, s, w / total);
    }
  }
  // With no positive weight this is the first active child's state, or a default CameraState when
  // no child is active.
  state_ = total > 0.0f ? mixed : fallback;
  MarkUpdated();
}

void CinemachineMixingCamera::Reflect(TypeBuilder<CinemachineMixingCamera>& t) {
  ReflectBase(t);
  t.Field("m_Weight0", &CinemachineMixingCamera::m_Weight0)
      .Field("m_Weight1", &CinemachineMixingCamera::m_Weight1)
      .Field("m_Weight2", &CinemachineMixingCamera::m_Weight2)
      .Field("m_Weight3", &CinemachineMixingCamera::m_Weight3)
      .Field("m_Weight4", &CinemachineMixingCamera::m_Weight4)
      .Field("m_Weight5", &CinemachineMixingCamera::m_Weight5)
      .Field("m_Weight6", &CinemachineMixingCamera::m_Weight6)
      .Field("m_Weight7", &CinemachineMixingCamera::m_Weight7);
}

// ---- brain

Ref<CinemachineVirtualCameraBase> CinemachineBrain::ChooseLiveCamera() {
  Ref<CinemachineVirtualCameraBase> best;
  for (const Ref<CinemachineVirtualCameraBase>& cam : EnabledCameras()) {
    if (!cam || !cam->isActiveAndEnabled() || cam->isMarkedForDestroy() || cam->isLiveChild()) continue;
    // Stamps differ between cameras, so the choice does not depend on list order.
    if (!best || cam->Priority > best->Priority ||
        (cam->Priority == best->Priority && cam->activationStamp() > best->activationStamp()))
      best = cam;
  }
  return best;
}

float CinemachineBrain::blendWeight() const {
  return blend_ ? blend_->definition.Evaluate(blend_->elapsed) : 1.0f;
}

void CinemachineBrain::OnEngineDisable() {
  blend_.reset();
  active_ = {};
  // Forgetting the camera and the output makes the first frame after enabling a cut, not a blend
  // from an old picture.
  hasOutput_ = false;
}

void CinemachineBrain::UpdateCamera(CinemachineVirtualCameraBase& cam, float dt) {
  // The live and outgoing cameras can be reached more than once in a frame; a second update would
  // apply damping twice for the same dt.
  if (cam.lastUpdateFrame() == FrameNow()) return;
  cam.UpdateCameraState(dt);
}

void CinemachineBrain::LateUpdate() { ManualUpdate(Time::deltaTime()); }

void CinemachineBrain::ManualUpdate(float dt) {
  // Must come before any camera update, since composers read this aspect when they aim.
  if (Ref<Camera> cam = GetComponent<Camera>()) OutputAspect() = cam->aspect();
  const Ref<CinemachineVirtualCameraBase> live = ChooseLiveCamera();
  if (!(live == active_)) {
    // A blend needs a camera on both sides and a picture already written; otherwise the change is
    // a cut.
    if (active_ && hasOutput_ && live && m_DefaultBlend.m_Style != BlendStyle::Cut && m_DefaultBlend.m_Time > 0.0f) {
      // The definition is copied, so editing m_DefaultBlend affects the next blend and not the
      // running one.
      blend_ = Blend{active_, output_, 0.0f, m_DefaultBlend};
    } else {
      blend_.reset();
    }
    active_ = live;
  }
  // With no live camera nothing is written, and the rendering camera stays where it was.
  if (!live) return;
  UpdateCamera(*live, dt);
  CameraState result = live->State();
  if (blend_) {
    // Time is added on the frame the blend starts too, so its first picture is already one dt into
    // the blend.
    blend_->elapsed += dt;
    // While it stays enabled the outgoing camera keeps moving during the blend; after that, its
    // last stored state is used.
    if (blend_->from && blend_->from->isActiveAndEnabled()) {
      UpdateCamera(*blend_->from, dt);
      blend_->fromState = blend_->from->State();
    }
    const float w = blend_->definition.Evaluate(blend_->elapsed);
    // Summed frame times fall a rounding short of the blend time: allow the step tolerance of the loop.
    if (w >= 1.0f || blend_->elapsed >= blend_->definition.m_Time - 1e-6f) {
      blend_.reset();
    } else {
      result = CameraState::Lerp(blend_->fromState, result, w);
    }
  }
  WriteOutput(result);
}

void CinemachineBrain::WriteOutput(const CameraState& state) {
  // Kept as the starting state for a blend that begins on a later frame.
  output_ = state;
  hasOutput_ = true;
  transform().SetPositionAndRotation(state.position, state.rotation);
  if (Ref<Camera> cam = GetComponent<Camera>()) {
    // Dutch is not sent to the Camera: the virtual camera has already put it into the rotation.
    cam->set_fieldOfView(state.lens.FieldOfView);
    cam->set_orthographicSize(state.lens.OrthographicSize);
    cam->set_nearClipPlane(state.lens.NearClipPlane);
    cam->set_farClipPlane(state.lens.FarClipPlane);
  }
}

void CinemachineBrain::Reflect(TypeBuilder<CinemachineBrain>& t) { t.Field("m_DefaultBlend", &CinemachineBrain::m_DefaultBlend); }

namespace {
// Reads a JSON object into the float members listed by name. Fields absent from the object keep
// their present value, and an unknown field is reported without stopping the rest.
template <class S>
void ReadObjectFields(const nlohmann::json& j, S& value, FieldReadContext& ctx,
                      std::initializer_list<std::pair<const char*, float S::*>> floats) {
  if (!j.is_object()) return ctx.Error("expected an object");
  for (const auto& [key, v] : j.items()) {
    const auto* it = std::find_if(floats.begin(), floats.end(), [&](const auto& f) { return key == f.first; });
    // Opened before the lookup so that an unknown field error is raised inside that field's scope.
    FieldReadContext::FieldScope scope(ctx, "." + key);
    if (it == floats.end()) {
      ctx.Error("unknown field");
      continue;
    }
    FieldCodec<float>::Read(v, value.*(it->second), ctx);
  }
}
}  // namespace

void RegisterTypes(TypeRegistry& registry) {
  registry.RegisterEnum<BindingMode>("BindingMode", {{"LockToTargetOnAssign", BindingMode::LockToTargetOnAssign},
                                                     {"LockToTargetWithWorldUp", BindingMode::LockToTargetWithWorldUp},
                                                     {"LockToTargetNoRoll", BindingMode::LockToTargetNoRoll},
                                                     {"LockToTarget", BindingMode::LockToTarget},
                                                     {"WorldSpace", BindingMode::WorldSpace},
                                                     {"SimpleFollowWithWorldUp", BindingMode::SimpleFollowWithWorldUp}});
  registry.RegisterEnum<BlendStyle>("BlendStyle", {{"Cut", BlendStyle::Cut}, {"EaseInOut", BlendStyle::EaseInOut},
                                                   {"EaseIn", BlendStyle::EaseIn}, {"EaseOut", BlendStyle::EaseOut},
                                                   {"HardIn", BlendStyle::HardIn}, {"HardOut", BlendStyle::HardOut},
                                                   {"Linear", BlendStyle::Linear}});
  registry.Register<CinemachineVirtualCameraBase>("CinemachineVirtualCameraBase");
  registry.Register<CinemachineVirtualCamera, CinemachineVirtualCameraBase>("CinemachineVirtualCamera");
  registry.Register<CinemachineMixingCamera, CinemachineVirtualCameraBase>("CinemachineMixingCamera");
  registry.Register<CinemachineTransposer>("CinemachineTransposer");
  registry.Register<CinemachineComposer>("CinemachineComposer");
  registry.Register<CinemachineBrain>("CinemachineBrain");
}

}  // namespace engine::vcam

namespace engine {

void FieldCodec<vcam::LensSettings>::Read(const nlohmann::json& j, vcam::LensSettings& value, FieldReadContext& ctx) {
  using L = vcam::LensSettings;
  vcam::ReadObjectFields<L>(j, value, ctx,
                            {{"FieldOfView", &L::FieldOfView}, {"OrthographicSize", &L::OrthographicSize},
                             {"NearClipPlane", &L::NearClipPlane}, {"FarClipPlane", &L::FarClipPlane},
                             {"Dutch", &L::Dutch}});
}

void FieldCodec<vcam::BlendDefinition>::Read(const nlohmann::json& j, vcam::BlendDefinition& value,
                                             FieldReadContext& ctx) {
  // Handled by hand because m_Style is an enum, while ReadObjectFields takes float members only.
  if (!j.is_object()) return ctx.Error("expected an object");
  for (const auto& [key, v] : j.items()) {
    FieldReadContext::FieldScope scope(ctx, "." + key);
    if (key == "m_Style") {
      FieldCodec<vcam::BlendStyle>::Read(v, value.m_Style, ctx);
    } else if (key == "m_Time") {
      FieldCodec<float>::Read(v, value.m_Time, ctx);
    } else {
      ctx.Error("unknown field");
    }
  }
}

}  // namespace engine
