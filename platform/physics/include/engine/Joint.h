#pragma once
// Joints between a body and its connected body (the world when null). Anchors are in the object's local
// space, axes are local directions. A joint is built when both bodies are in the world, from the poses
// of that moment (re-activating a body re-anchors its joints).
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

template <class T> class TypeBuilder;

class Rigidbody;
namespace detail {
struct JointNode;
struct PhysicsAccess;
}  // namespace detail

struct JointLimits {
  float min = 0.0f, max = 0.0f;  // degrees
  float bounciness = 0.0f;
};
struct JointSpring {
  float spring = 0.0f, damper = 0.0f;
  float targetPosition = 0.0f;  // degrees
};
struct SoftJointLimit {
  float limit = 0.0f;  // degrees
  float bounciness = 0.0f;
  float contactDistance = 0.0f;
};

enum class JointKind { Hinge, Character, Fixed };

class Joint : public Component {
public:
  ~Joint() override;

  Ref<Rigidbody> connectedBody() const { return connectedBody_; }
  void set_connectedBody(Ref<Rigidbody> body) { connectedBody_ = body; Changed(); }
  Vector3 anchor() const { return anchor_; }
  void set_anchor(Vector3 v) { anchor_ = v; Changed(); }
  Vector3 axis() const { return axis_; }
  void set_axis(Vector3 v) { axis_ = v; Changed(); }
  Vector3 connectedAnchor() const { return connectedAnchor_; }
  void set_connectedAnchor(Vector3 v) { connectedAnchor_ = v; Changed(); }
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void set_autoConfigureConnectedAnchor(bool v) { autoConfigureConnectedAnchor_ = v; Changed(); }
  bool enableCollision() const { return enableCollision_; }
  void set_enableCollision(bool v) { enableCollision_ = v; Changed(); }
  float breakForce() const { return breakForce_; }
  void set_breakForce(float v) { breakForce_ = v; Changed(); }
  // True once the joint broke (its force exceeded breakForce); it then constrains nothing.
  bool broken() const { return broken_; }

  virtual JointKind kind() const = 0;
  bool inPhysicsWorld() const { return node_ != nullptr; }

  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_ = Vector3(0.0f, 0.0f, 0.0f);
  Vector3 axis_ = Vector3(1.0f, 0.0f, 0.0f);
  Vector3 connectedAnchor_ = Vector3(0.0f, 0.0f, 0.0f);
  bool autoConfigureConnectedAnchor_ = true;
  bool enableCollision_ = false;
  float breakForce_ = Mathf::Infinity;

protected:
  Joint() = default;
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;
  void Changed();

private:
  friend struct detail::PhysicsAccess;
  detail::JointNode* node_ = nullptr;
  bool broken_ = false;
};

// Rotation about `axis` only, optionally limited to [limits.min, limits.max] and sprung toward
// spring.targetPosition.
class HingeJoint : public Joint {
public:
  bool useLimits() const { return useLimits_; }
  void set_useLimits(bool v) { useLimits_ = v; Changed(); }
  JointLimits limits() const { return limits_; }
  void set_limits(JointLimits v) { limits_ = v; Changed(); }
  bool useSpring() const { return useSpring_; }
  void set_useSpring(bool v) { useSpring_ = v; Changed(); }
  JointSpring spring() const { return spring_; }
  void set_spring(JointSpring v) { spring_ = v; Changed(); }
  // Current angle of the connected pose about the axis, degrees.
  float angle() const;
  JointKind kind() const override { return JointKind::Hinge; }
  static void Reflect(TypeBuilder<HingeJoint>& t);

  bool useLimits_ = false;
  JointLimits limits_;
  bool useSpring_ = false;
  JointSpring spring_;
};

// Twist about `axis` in [lowTwistLimit, highTwistLimit]; swing about `swingAxis` within +-swing1Limit
// and about their cross product within +-swing2Limit (swing limits below 90 degrees).
class CharacterJoint : public Joint {
public:
  Vector3 swingAxis() const { return swingAxis_; }
  void set_swingAxis(Vector3 v) { swingAxis_ = v; Changed(); }
  SoftJointLimit lowTwistLimit() const { return lowTwistLimit_; }
  void set_lowTwistLimit(SoftJointLimit v) { lowTwistLimit_ = v; Changed(); }
  SoftJointLimit highTwistLimit() const { return highTwistLimit_; }
  void set_highTwistLimit(SoftJointLimit v) { highTwistLimit_ = v; Changed(); }
  SoftJointLimit swing1Limit() const { return swing1Limit_; }
  void set_swing1Limit(SoftJointLimit v) { swing1Limit_ = v; Changed(); }
  SoftJointLimit swing2Limit() const { return swing2Limit_; }
  void set_swing2Limit(SoftJointLimit v) { swing2Limit_ = v; Changed(); }
  JointKind kind() const override { return JointKind::Character; }
  static void Reflect(TypeBuilder<CharacterJoint>& t);

  Vector3 swingAxis_ = Vector3(0.0f, 1.0f, 0.0f);
  SoftJointLimit lowTwistLimit_{-20.0f, 0.0f, 0.0f};
  SoftJointLimit highTwistLimit_{70.0f, 0.0f, 0.0f};
  SoftJointLimit swing1Limit_{40.0f, 0.0f, 0.0f};
  SoftJointLimit swing2Limit_{40.0f, 0.0f, 0.0f};
};

class FixedJoint : public Joint {
public:
  JointKind kind() const override { return JointKind::Fixed; }
  static void Reflect(TypeBuilder<FixedJoint>& t);
};

}  // namespace engine
