#pragma once
// Virtual cameras compute a camera state each frame they are live; the brain on the rendering camera picks
// the live one, blends on a change and writes the rendering camera.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Camera.h"
#include "engine/FieldCodec.h"
#include "engine/MonoBehaviour.h"
#include "engine/Quaternion.h"
#include "engine/Reflection.h"
#include "engine/Transform.h"
#include "engine/Vector.h"

namespace engine {
class TypeRegistry;
}

namespace engine::vcam {

struct LensSettings {
  float FieldOfView = 60.0f, OrthographicSize = 5.0f, NearClipPlane = 0.1f, FarClipPlane = 5000.0f, Dutch = 0.0f;
  static LensSettings Lerp(const LensSettings& a, const LensSettings& b, float t);
};

struct CameraState {
  Vector3 position;
  Quaternion rotation = Quaternion::identity();
  LensSettings lens;
  static CameraState Lerp(const CameraState& a, const CameraState& b, float t);
};

// Frame of the follow offset: LockToTargetWithWorldUp turns it with the target's yaw only.
enum class BindingMode {
  LockToTargetOnAssign = 0,
  LockToTargetWithWorldUp = 1,
  LockToTargetNoRoll = 2,
  LockToTarget = 3,
  WorldSpace = 4,
  SimpleFollowWithWorldUp = 5
};
enum class BlendStyle { Cut = 0, EaseInOut = 1, EaseIn = 2, EaseOut = 3, HardIn = 4, HardOut = 5, Linear = 6 };

struct BlendDefinition {
  BlendStyle m_Style = BlendStyle::EaseInOut;
  float m_Time = 2.0f;
  float Evaluate(float elapsed) const;  // blend weight of the incoming camera in [0, 1]
};

}  // namespace engine::vcam

namespace engine {
// Objects of their fields in scene files ({ "FieldOfView": 40, ... }); fields not written keep their defaults.
template <>
struct FieldCodec<vcam::LensSettings> {
  static void Read(const nlohmann::json& j, vcam::LensSettings& value, FieldReadContext& ctx);
};
template <>
struct FieldCodec<vcam::BlendDefinition> {
  static void Read(const nlohmann::json& j, vcam::BlendDefinition& value, FieldReadContext& ctx);
};
}  // namespace engine

namespace engine::vcam {

// 1 - exp(-4.60517 dt / damping): 99% of the way in `damping` seconds; 1 when damping is 0 (or below).
float DampFactor(float damping, float dt);

class CinemachineVirtualCameraBase : public MonoBehaviour {
public:
  int Priority = 10;
  Ref<Transform> Follow, LookAt;
  bool PreviousStateIsValid = true;

  CameraState State() const { return state_; }
  // Computes the state for this frame (dt: scaled frame time). A false PreviousStateIsValid jumps to the
  // target state and is set back to true.
  virtual void UpdateCameraState(float dt) = 0;
  bool isLiveChild() const;  // a child of a mixing camera (never live on its own)
  std::uint64_t activationStamp() const { return activation_; }
  std::int64_t lastUpdateFrame() const { return lastUpdateFrame_; }

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void MarkUpdated();
  CameraState state_;

  template <class T>
  static void ReflectBase(TypeBuilder<T>& t) {
    t.Field("Priority", &CinemachineVirtualCameraBase::Priority)
        .Field("m_Priority", &CinemachineVirtualCameraBase::Priority)
        .Field("Follow", &CinemachineVirtualCameraBase::Follow)
        .Field("m_Follow", &CinemachineVirtualCameraBase::Follow)
        .Field("LookAt", &CinemachineVirtualCameraBase::LookAt)
        .Field("m_LookAt", &CinemachineVirtualCameraBase::LookAt);
  }

private:
  std::uint64_t activation_ = 0;
  std::int64_t lastUpdateFrame_ = -1;
};

class CinemachineTransposer;
class CinemachineComposer;

class CinemachineVirtualCamera : public CinemachineVirtualCameraBase {
public:
  LensSettings m_Lens;

  // The stage of type T on this camera's object (the transposer body, the composer aim).
  template <class T>
  Ref<T> GetCinemachineComponent() const {
    return GetComponent<T>();
  }
  // Body and aim stages; the result is also written to this object's transform.
  void UpdateCameraState(float dt) override;

  static void Reflect(TypeBuilder<CinemachineVirtualCamera>& t);
};

class CinemachineTransposer : public MonoBehaviour {
public:
  Vector3 m_FollowOffset{0.0f, 0.0f, -10.0f};
  BindingMode m_BindingMode = BindingMode::LockToTargetWithWorldUp;
  float m_XDamping = 1.0f, m_YDamping = 1.0f, m_ZDamping = 1.0f;
  float m_PitchDamping = 0.0f, m_YawDamping = 0.0f, m_RollDamping = 0.0f;

  // The undamped position for the follow target (the binding frame applied to the offset).
  Vector3 TargetPosition(const Transform& follow, const Quaternion& frame) const;
  Quaternion TargetFrame(const Transform& follow) const;
  // Moves state toward the target; snap: no damping.
  void Apply(CameraState& state, const Transform& follow, float dt, bool snap);

  static void Reflect(TypeBuilder<CinemachineTransposer>& t);

private:
  std::optional<Quaternion> frame_;  // the damped binding frame
  std::optional<Quaternion> assignedFrame_;  // LockToTargetOnAssign
};

// Turns the camera so that the look-at point sits at (m_ScreenX, m_ScreenY) in viewport terms (origin
// bottom-left). Dead and soft zones are accepted and ignored.
class CinemachineComposer : public MonoBehaviour {
public:
  Vector3 m_TrackedObjectOffset;
  float m_LookaheadTime = 0.0f, m_LookaheadSmoothing = 10.0f;
  float m_HorizontalDamping = 0.5f, m_VerticalDamping = 0.5f;
  float m_ScreenX = 0.5f, m_ScreenY = 0.5f;
  float m_DeadZoneWidth = 0.0f, m_DeadZoneHeight = 0.0f;
  float m_SoftZoneWidth = 0.8f, m_SoftZoneHeight = 0.8f;
  float m_BiasX = 0.0f, m_BiasY = 0.0f;

  Vector3 TrackedPoint(const Transform& lookAt) const;
  Quaternion TargetRotation(Vector3 cameraPosition, Vector3 point, const LensSettings& lens, float aspect) const;
  void Apply(CameraState& state, const Transform& lookAt, float dt, bool snap, float aspect) const;

  static void Reflect(TypeBuilder<CinemachineComposer>& t);
};

// The weighted blend of its child virtual cameras (the cameras on its direct children, in sibling
// order). Weights are divided by their sum at use, never in place; a zero sum takes the first child.
class CinemachineMixingCamera : public CinemachineVirtualCameraBase {
public:
  static constexpr int kMaxCameras = 8;
  float m_Weight0 = 0.5f, m_Weight1 = 0.5f, m_Weight2 = 0.5f, m_Weight3 = 0.5f;
  float m_Weight4 = 0.5f, m_Weight5 = 0.5f, m_Weight6 = 0.5f, m_Weight7 = 0.5f;

  float GetWeight(int child) const;  // IndexOutOfRange outside [0, 8)
  void SetWeight(int child, float weight);
  std::vector<Ref<CinemachineVirtualCameraBase>> ChildCameras() const;
  void UpdateCameraState(float dt) override;

  static void Reflect(TypeBuilder<CinemachineMixingCamera>& t);

private:
  float& WeightRef(int child);
};

class CinemachineBrain : public MonoBehaviour {
public:
  BlendDefinition m_DefaultBlend{BlendStyle::EaseInOut, 2.0f};

  Ref<CinemachineVirtualCameraBase> ActiveVirtualCamera() const { return active_; }
  bool IsBlending() const { return blend_.has_value(); }
  float blendWeight() const;  // of the incoming camera; 1 when not blending
  Ref<Camera> OutputCamera() const { return GetComponent<Camera>(); }
  CameraState CurrentState() const { return output_; }

  // The live camera: enabled, on an active object, not a mixing camera's child; highest Priority, ties to
  // the most recently enabled.
  static Ref<CinemachineVirtualCameraBase> ChooseLiveCamera();

  void LateUpdate() override;
  // Runs the brain's frame now (LateUpdate calls it).
  void ManualUpdate(float dt);

  static void Reflect(TypeBuilder<CinemachineBrain>& t);

protected:
  void OnEngineDisable() override;

private:
  struct Blend {
    Ref<CinemachineVirtualCameraBase> from;
    CameraState fromState;  // kept when the outgoing camera goes away
    float elapsed = 0.0f;
    BlendDefinition definition;
  };
  void UpdateCamera(CinemachineVirtualCameraBase& cam, float dt);
  void WriteOutput(const CameraState& state);

  Ref<CinemachineVirtualCameraBase> active_;
  std::optional<Blend> blend_;
  CameraState output_;
  bool hasOutput_ = false;
};

// Registers the virtual cameras, stages, brain and their enums and structs.
void RegisterTypes(TypeRegistry& registry);

}  // namespace engine::vcam
