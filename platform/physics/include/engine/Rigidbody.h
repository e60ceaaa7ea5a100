#pragma once
// A rigid body: the non-trigger colliders on its object and descendants (down to the next body) are its
// shape. Dynamic bodies write their pose to the transform after each fixed step; kinematic bodies follow
// their transform.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

template <class T> class TypeBuilder;

namespace detail {
struct BodyNode;
struct PhysicsAccess;
}  // namespace detail

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Position freezes are along world axes, rotation freezes about world axes (an approximation).
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}

class Rigidbody : public Component {
public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void set_mass(float value);  // values <= 0 are refused with an error
  float drag() const { return drag_; }
  void set_drag(float value) { drag_ = value < 0.0f ? 0.0f : value; }
  float angularDrag() const { return angularDrag_; }
  void set_angularDrag(float value) { angularDrag_ = value < 0.0f ? 0.0f : value; }
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void set_maxAngularVelocity(float value) { maxAngularVelocity_ = value < 0.0f ? 0.0f : value; }
  bool useGravity() const { return useGravity_; }
  void set_useGravity(bool value);
  bool isKinematic() const { return isKinematic_; }
  void set_isKinematic(bool value);
  bool detectCollisions() const { return detectCollisions_; }
  void set_detectCollisions(bool value);
  RigidbodyConstraints constraints() const { return constraints_; }
  void set_constraints(RigidbodyConstraints value);
  // Local offset used as the lever arm origin of AddForceAtPosition; inertia comes from the shapes.
  Vector3 centerOfMass() const { return centerOfMass_; }
  void set_centerOfMass(Vector3 value) { centerOfMass_ = value; }
  Vector3 worldCenterOfMass() const;

  Vector3 velocity() const;
  void set_velocity(Vector3 v);
  Vector3 angularVelocity() const;  // radians per second
  void set_angularVelocity(Vector3 w);
  Vector3 position() const;
  void set_position(Vector3 p);  // moves the body at once; the transform follows after the next step
  Quaternion rotation() const;
  void set_rotation(Quaternion q);
  void MovePosition(Vector3 p);  // applied at the next step
  void MoveRotation(Quaternion q);

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce(Vector3(x, y, z), mode); }
  void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  static void Reflect(TypeBuilder<Rigidbody>& t);

  // Serialized fields (scene data writes them before the body enters the world).
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 7.0f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  bool detectCollisions_ = true;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  Vector3 centerOfMass_ = Vector3(0.0f, 0.0f, 0.0f);

  bool inPhysicsWorld() const { return node_ != nullptr; }

protected:
  void OnEngineEnable() override;
  void OnEngineDisable() override;
  void OnEngineDestroy() override;

private:
  friend struct detail::PhysicsAccess;
  detail::BodyNode* node_ = nullptr;
  // Kept while the body is out of the world (and read back when it enters).
  Vector3 pendingVelocity_ = Vector3(0.0f, 0.0f, 0.0f);
  Vector3 pendingAngularVelocity_ = Vector3(0.0f, 0.0f, 0.0f);
};

}  // namespace engine
