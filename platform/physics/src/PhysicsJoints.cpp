/*
 * Keeps the world's joints and turns them into Bullet constraints. A joint is first a node without
 * a constraint; jointsDirty_ asks for RebuildPendingJoints, which builds those whose bodies are
 * ready. Changing a joint or dropping a body's joints destroys the constraint and raises the flag
 * again. The joint frames outlive the constraint while framesValid holds, so a rebuild can keep
 * the original rest pose.
 */
#include <algorithm>
#include <cmath>

#include "PhysicsWorld.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine::detail {
namespace {

constexpr float kDeg2Rad = 0.017453292f;

// Builds an orthonormal basis with the joint axis as its first column. The secondary direction
// loses its part along the axis; if nothing is left, a world axis not parallel to it is used. Axis
// and secondary both (0, 1, 0) give columns (0, 1, 0), (1, 0, 0) and (0, 0, -1).
btMatrix3x3 JointBasis(btVector3 axis, btVector3 secondary) {
  if (axis.length2() < 1e-12f) axis = btVector3(1, 0, 0);
  axis.normalize();
  secondary -= axis * axis.dot(secondary);
  if (secondary.length2() < 1e-12f) {
    secondary = std::fabs(axis.x()) < 0.9f ? btVector3(1, 0, 0) : btVector3(0, 1, 0);
    secondary -= axis * axis.dot(secondary);
  }
  secondary.normalize();
  const btVector3 third = axis.cross(secondary);
  return btMatrix3x3(axis.x(), secondary.x(), third.x(), axis.y(), secondary.y(), third.y(), axis.z(),
                     secondary.z(), third.z());
}

btTransform BodyPose(const BodyNode& b) { return b.body->getWorldTransform(); }

void ConfigureLimits(btGeneric6DofSpring2Constraint& c, const Joint& joint) {
  // Equal limits of zero lock all linear motion, so the two anchors stay together.
  c.setLinearLowerLimit(btVector3(0, 0, 0));
  c.setLinearUpperLimit(btVector3(0, 0, 0));
  switch (joint.kind()) {
    case JointKind::Hinge: {
      const auto& h = static_cast<const HingeJoint&>(joint);
      if (h.useLimits_) {
        c.setAngularLowerLimit(btVector3(h.limits_.min * kDeg2Rad, 0, 0));
        c.setAngularUpperLimit(btVector3(h.limits_.max * kDeg2Rad, 0, 0));
      } else {
        c.setAngularLowerLimit(btVector3(1, 0, 0));
        c.setAngularUpperLimit(btVector3(-1, 0, 0));  // lower above upper: free
      }
      if (h.useSpring_) {
        // Indices 0 to 2 are linear and 3 to 5 angular, so 3 is rotation about the joint axis.
        c.enableSpring(3, true);
        c.setStiffness(3, h.spring_.spring);
        c.setDamping(3, h.spring_.damper);
        c.setEquilibriumPoint(3, h.spring_.targetPosition * kDeg2Rad);
      }
      break;
    }
    case JointKind::Character: {
      const auto& ch = static_cast<const CharacterJoint&>(joint);
      // The middle angle of an XYZ order is unique just within 90 degrees, so this swing stays
      // below that: 120 becomes 89. The third angle can go further.
      const float maxSwing = 89.0f;
      const float s1 = std::clamp(ch.swing1Limit_.limit, 0.0f, maxSwing) * kDeg2Rad;
      const float s2 = std::clamp(ch.swing2Limit_.limit, 0.0f, 177.0f) * kDeg2Rad;
      c.setAngularLowerLimit(btVector3(ch.lowTwistLimit_.limit * kDeg2Rad, -s1, -s2));
      c.setAngularUpperLimit(btVector3(ch.highTwistLimit_.limit * kDeg2Rad, s1, s2));
      break;
    }
    case JointKind::Fixed:
      c.setAngularLowerLimit(btVector3(0, 0, 0));
      c.setAngularUpperLimit(btVector3(0, 0, 0));
      break;
  }
}

}  // namespace

void PhysicsWorld::AddJoint(Joint& j) {
  if (PhysicsAccess::Node(j) || j.broken()) return;
  auto node = std::make_unique<JointNode>();
  node->joint = &j;
  PhysicsAccess::Node(j) = node.get();
  const std::uint64_t seq = j.creationSequence();
  // Sorted by creation sequence, so constraints are built in the same order however joints were
  // enabled: adding 8 to 3, 7, 9 puts it before 9.
  auto at = std::upper_bound(joints_.begin(), joints_.end(), seq,
                             [](std::uint64_t s, const std::unique_ptr<JointNode>& n) {
                               return s < n->joint->creationSequence();
                             });
  joints_.insert(at, std::move(node));
  jointsDirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  JointNode* n = PhysicsAccess::Node(j);
  if (!n) return;
  // Must precede the erase, as the Bullet world holds a raw pointer to the constraint.
  DestroyConstraint(*n);
  PhysicsAccess::Node(j) = nullptr;
  std::erase_if(joints_, [n](const std::unique_ptr<JointNode>& x) { return x.get() == n; });
}

void PhysicsWorld::JointChanged(Joint& j) {
  JointNode* n = PhysicsAccess::Node(j);
  if (!n) return;
  DestroyConstraint(*n);
  // Makes the next build capture new frames from the current poses.
  n->framesValid = false;
  jointsDirty_ = true;
}

void PhysicsWorld::DestroyConstraint(JointNode& j) {
  if (!j.constraint) return;
  world_->removeConstraint(j.constraint.get());
  j.constraint.reset();
  if (!j.joint->enableCollision_ && j.a) {
    // Sequence 0 stands for the static world. Bodies 12 and 5 give key {5, 12}, and body 12 tied
    // to the world gives {0, 12}.
    const std::uint64_t other = j.b ? j.b->sequence : 0;
    auto key = std::minmax(j.a->sequence, other);
    jointIgnored_.erase({key.first, key.second});
  }
  j.a = j.b = nullptr;
}

// With forgetFrames false the rebuilt joint keeps its rest pose even if the bodies have moved;
// with true it takes the current one.
void PhysicsWorld::DropJointsOf(BodyNode& body, bool forgetFrames) {
  for (auto& j : joints_) {
    if (j->a != &body && j->b != &body) continue;
    DestroyConstraint(*j);
    if (forgetFrames) j->framesValid = false;
  }
  jointsDirty_ = true;
}

void PhysicsWorld::RebuildPendingJoints() {
  // Cleared before the loop, so a request raised during building is kept. Joints that cannot be
  // built yet wait for the next request.
  jointsDirty_ = false;
  for (auto& j : joints_)
    if (!j->constraint) BuildJoint(*j);
}

void PhysicsWorld::BuildJoint(JointNode& j) {
  Joint& joint = *j.joint;
  GameObject* owner = joint.ownerUnchecked();
  if (!owner || joint.broken()) return;
  Ref<Rigidbody> own = owner->GetComponent<Rigidbody>();
  BodyNode* a = own ? PhysicsAccess::Node(*own.get()) : nullptr;
  if (!a || !a->body) return;
  BodyNode* b = nullptr;
  if (Rigidbody* connected = joint.connectedBody_.get()) {
    b = PhysicsAccess::Node(*connected);
    // The connected body is not in the world yet or is the joint's own body. No connected body at
    // all means a joint to the world.
    if (!b || !b->body || b == a) return;
  }
  if (!j.framesValid) {
    const Transform& t = *a->transform;
    const btVector3 worldAnchor = ToBt(t.TransformPoint(joint.anchor_));
    const btVector3 axis = ToBt(t.TransformDirection(joint.axis_));
    const Vector3 secondaryLocal =
        joint.kind() == JointKind::Character ? static_cast<const CharacterJoint&>(joint).swingAxis_ : Vector3(0, 1, 0);
    const btMatrix3x3 basis = JointBasis(axis, ToBt(t.TransformDirection(secondaryLocal)));
    // Picks the connected anchor that matches this one, in the other body's space or in world
    // space, so the joint starts without an offset.
    if (joint.autoConfigureConnectedAnchor_)
      joint.connectedAnchor_ = b ? b->transform->InverseTransformPoint(FromBt(worldAnchor)) : FromBt(worldAnchor);
    const btVector3 connectedWorld =
        b ? ToBt(b->transform->TransformPoint(joint.connectedAnchor_)) : ToBt(joint.connectedAnchor_);
    // Bullet wants frames relative to each body: a body at (2, 0, 0), unrotated, with anchor (3,
    // 0, 0) gets origin (1, 0, 0). Both frames share one basis, so the current pose counts as
    // angle zero.
    j.frameA = BodyPose(*a).inverse() * btTransform(basis, worldAnchor);
    const btTransform worldFrameB(basis, connectedWorld);
    j.frameB = b ? BodyPose(*b).inverse() * worldFrameB : worldFrameB;
    j.framesValid = true;
  }
  btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
  auto constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, bodyB, j.frameA, j.frameB, RO_XYZ);
  ConfigureLimits(*constraint, joint);
  // Bullet compares impulses, so the force is multiplied by the step: 500 at 0.02 s gives 10. An
  // infinite force sets no threshold.
  if (std::isfinite(joint.breakForce_))
    constraint->setBreakingImpulseThreshold(std::max(joint.breakForce_, 0.0f) * Time::fixedDeltaTime());
  j.a = a;
  j.b = b;
  world_->addConstraint(constraint.get(), !joint.enableCollision_);
  j.constraint = std::move(constraint);
  if (!joint.enableCollision_) {
    // By value: minmax of a temporary would return a reference to it.
    const std::uint64_t first = a->sequence, second = b ? b->sequence : 0;
    jointIgnored_.insert({std::min(first, second), std::max(first, second)});
    // Colliders with their own object are refreshed one by one, the others through the compound.
    for (BodyNode* body : {a, b})
      if (body)
        for (ColliderNode* c : body->attached)
          if (c->object) RefreshObject(*c);
    RefreshCompound(*a);
    if (b) RefreshCompound(*b);
  }
  // A sleeping body would not respond to the new constraint.
  if (a->dynamic()) a->body->activate(true);
  if (b && b->dynamic()) b->body->activate(true);
}

}  // namespace engine::detail
