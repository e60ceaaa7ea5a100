/*
 * Steps a small physics scene and checks that joints hold two bodies together. Links are boxes one
 * unit tall, so an anchor at y = 0.5 is the top end of its own link and y = -0.5 the bottom end.
 * The joint has to be set up before the steps run, and the checks read transforms afterwards.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

class JointTest : public PhysicsFixture {
protected:
  Ref<Rigidbody> Link(std::string name, Vector3 position) {
    Ref<GameObject> go = Spawn(std::move(name));
    go->transform().set_position(position);
    go->AddComponent<BoxCollider>()->set_size(Vector3(0.2f, 1.0f, 0.2f));
    return go->AddComponent<Rigidbody>();
  }
};

TEST_F(JointTest, TwoBodyHingeChainStaysWithinItsLimits) {
  Ref<Rigidbody> top = Link("Top", Vector3(0, 0, 0));
  Ref<Rigidbody> bottom = Link("Bottom", Vector3(0, -1, 0));
  // No connected body is set here, so this joint holds the top link to a fixed point in the world.
  Ref<HingeJoint> anchor = top->gameObject()->AddComponent<HingeJoint>();
  anchor->set_anchor(Vector3(0, 0.5f, 0));
  anchor->set_axis(Vector3(0, 0, 1));
  Ref<HingeJoint> knee = bottom->gameObject()->AddComponent<HingeJoint>();
  knee->set_connectedBody(top);
  knee->set_anchor(Vector3(0, 0.5f, 0));
  knee->set_axis(Vector3(0, 0, 1));
  knee->set_useLimits(true);
  knee->set_limits(JointLimits{-30.0f, 30.0f, 0.0f});
  // A sideways kick to the lower link drives the knee towards its limit.
  bottom->AddForce(Vector3(6, 0, 0), ForceMode::VelocityChange);
  float worst = 0.0f;
  for (int i = 0; i < 100; ++i) {
    FixedSteps(1);
    const Vector3 a = top->transform().up();
    const Vector3 b = bottom->transform().up();
    worst = std::max(worst, Vector3::Angle(a, b));
    // The bottom of one link and the top of the other should be the same world point; the gap
    // between them measures how far the joint has drifted.
    const Vector3 topEnd = top->transform().TransformPoint(Vector3(0, -0.5f, 0));
    const Vector3 hinge = bottom->transform().TransformPoint(Vector3(0, 0.5f, 0));
    ASSERT_LT((topEnd - hinge).magnitude(), 0.05f) << "step " << i;
    ASSERT_LT((top->transform().TransformPoint(Vector3(0, 0.5f, 0)) - Vector3(0, 0.5f, 0)).magnitude(), 0.05f);
  }
  // The solver may overshoot the 30-degree limit a little, hence the extra 3 degrees. The next
  // check keeps a chain that never moved from passing.
  EXPECT_LT(worst, 30.0f + 3.0f);
  EXPECT_GT(worst, 5.0f) << "the chain did swing";
}

TEST_F(JointTest, ReactivationReanchorsAtTheCurrentPose) {
  Ref<Rigidbody> top = Link("Top", Vector3(0, 0, 0));
  // A kinematic top and a bottom without gravity leave the joint as the one thing that could move
  // the lower link.
  top->set_isKinematic(true);
  Ref<Rigidbody> bottom = Link("Bottom", Vector3(0, -1, 0));
  bottom->set_useGravity(false);
  Ref<FixedJoint> joint = bottom->gameObject()->AddComponent<FixedJoint>();
  joint->set_connectedBody(top);
  FixedSteps(1);
  bottom->gameObject()->SetActive(false);
  // The move happens while the object is inactive, so the joint takes up the new offset on
  // reactivation. With the old offset it would pull the link back towards y = -1.
  bottom->transform().set_position(Vector3(0, -3, 0));
  bottom->gameObject()->SetActive(true);
  FixedSteps(20);
  EXPECT_NEAR(bottom->transform().position().y, -3.0f, 0.02f) << "kept the new relative pose";
  // The top link sits unrotated at the origin, so the anchor in its space equals the world
  // position, -3.
  EXPECT_NEAR(joint->connectedAnchor().y, -3.0f, 1e-4f);
}

}  // namespace
}  // namespace engine::test
