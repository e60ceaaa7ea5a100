/*
 * Checks how bodies move under gravity, drag, forces and direct changes to their state, and how
 * bodies and transforms stay in step. The helper makes a ball with a default sphere collider, and
 * each test then sets its state, runs fixed steps and compares with values derived from the 0.02 s
 * step. Velocity is updated before position within a step, so a body set to a velocity has moved
 * by that velocity times 0.02 after one step. Gravity is on by default, and tests that need exact
 * velocities turn it off.
 */
#include <cmath>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

class RigidbodyTest : public PhysicsFixture {
protected:
  Ref<Rigidbody> Ball(std::string name, Vector3 position) {
    Ref<GameObject> go = Spawn(std::move(name));
    go->transform().set_position(position);
    go->AddComponent<SphereCollider>();
    return go->AddComponent<Rigidbody>();
  }
};

// The ground's top is at y = 0, so a ball of radius 0.5 rests with its centre at 0.5. Falling the
// 2.5 units takes about 0.7 s, or 36 steps, which leaves most of the 200 steps for settling.
TEST_F(RigidbodyTest, FallsUnderGravityAndComesToRestOnAStaticBox) {
  Ref<BoxCollider> ground = Box("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  Ref<ContactProbe> groundProbe = ground->gameObject()->AddComponent<ContactProbe>();
  Ref<Rigidbody> ball = Ball("Ball", Vector3(0, 3, 0));
  FixedSteps(1);
  EXPECT_NEAR(ball->velocity().y, -9.81f * 0.02f, 1e-4f);
  EXPECT_LT(ball->transform().position().y, 3.0f) << "the pose is written back to the transform";
  FixedSteps(200);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(ball->velocity().magnitude(), 0.0f, 0.05f);
  // Exactly one enter means the contact must not break and form again while the ball settles; the
  // resting contact shows up as stay messages instead.
  EXPECT_EQ(groundProbe->Count("CollisionEnter"), 1);
  EXPECT_GT(groundProbe->Count("CollisionStay"), 1);
  ASSERT_FALSE(groundProbe->collisions.empty());
  const Collision& first = groundProbe->collisions.front();
  EXPECT_EQ(first.rigidbody, ball);
  ASSERT_FALSE(first.contacts.empty());
  EXPECT_LT(first.contacts[0].normal.y, -0.9f) << "normal toward the receiver (the ground, below)";
  // The impact speed is near sqrt(2 * 9.81 * 2.5) = 7, so the message must carry the velocity from
  // before the contact was resolved, not the resting one.
  EXPECT_GT(first.relativeVelocity.magnitude(), 1.0f);
}

TEST_F(RigidbodyTest, DragFormulaOverTenSteps) {
  Ref<Rigidbody> body = Ball("Body", Vector3(0, 0, 0));
  body->set_useGravity(false);
  body->set_drag(2.0f);
  body->set_velocity(Vector3(10, 0, 0));
  FixedSteps(10);
  float v = 10.0f;
  // Drag divides by 1 + drag * dt, here 1.04, giving about 6.756 after ten steps. Multiplying by 1
  // - drag * dt would give about 6.648, well outside the tolerance.
  for (int i = 0; i < 10; ++i) v = v / (1.0f + 2.0f * 0.02f);
  EXPECT_NEAR(body->velocity().x, v, 1e-3f);
}

// Force and Acceleration wait for the step and are scaled by its length, while Impulse and
// VelocityChange alter the velocity at once. Force and Impulse are also divided by the mass: 10 /
// 2 * 0.02 = 0.1 and 10 / 2 = 5.
TEST_F(RigidbodyTest, ForceModes) {
  struct Case {
    ForceMode mode;
    float immediate, afterStep;  // velocity x for a force of 10 on mass 2
  };
  const Case cases[] = {{ForceMode::Force, 0.0f, 10.0f / 2.0f * 0.02f},
                        {ForceMode::Acceleration, 0.0f, 10.0f * 0.02f},
                        {ForceMode::Impulse, 5.0f, 5.0f},
                        {ForceMode::VelocityChange, 10.0f, 10.0f}};
  int i = 0;
  for (const Case& k : cases) {
    Ref<Rigidbody> body = Ball("Body" + std::to_string(i), Vector3(10.0f * static_cast<float>(i), 50, 0));
    ++i;
    body->set_useGravity(false);
    body->set_mass(2.0f);
    body->AddForce(Vector3(10, 0, 0), k.mode);
    EXPECT_NEAR(body->velocity().x, k.immediate, 1e-5f) << static_cast<int>(k.mode);
    FixedSteps(1);
    EXPECT_NEAR(body->velocity().x, k.afterStep, 1e-5f) << static_cast<int>(k.mode);
    // A second step without a new force must add nothing; a force that was kept would take the
    // first case from 0.1 to 0.2.
    FixedSteps(1);
    EXPECT_NEAR(body->velocity().x, k.afterStep, 1e-5f) << "forces are cleared after the step";
  }
}

TEST_F(RigidbodyTest, KinematicSwitchKeepsTheVelocitySetAtTheSwitch) {
  Ref<Rigidbody> body = Ball("Body", Vector3(0, 10, 0));
  body->set_isKinematic(true);
  FixedSteps(3);
  EXPECT_NEAR(body->transform().position().y, 10.0f, 1e-5f) << "kinematic bodies ignore gravity";
  body->transform().set_position(Vector3(0, 20, 0));
  FixedSteps(1);
  EXPECT_NEAR(body->position().y, 20.0f, 1e-5f) << "a kinematic body follows its transform";
  body->set_isKinematic(false);
  // Set after the switch and before any step, so the next step must start from this velocity and
  // add one step of gravity, -0.1962, to it.
  body->set_velocity(Vector3(3, 0, 0));
  FixedSteps(1);
  EXPECT_NEAR(body->velocity().x, 3.0f, 1e-4f);
  EXPECT_NEAR(body->velocity().y, -9.81f * 0.02f, 1e-4f);
  EXPECT_NEAR(body->transform().position().x, 3.0f * 0.02f, 1e-4f);
}

// Setting the position on the body, not the transform, takes effect for the body and for queries
// at once. The transform keeps its old value until a step writes the pose back.
TEST_F(RigidbodyTest, TeleportByPositionMovesTheBodyAndTheTransformFollowsAfterTheStep) {
  Ref<Rigidbody> body = Ball("Body", Vector3(0, 0, 0));
  body->set_useGravity(false);
  body->set_position(Vector3(5, 0, 0));
  EXPECT_NEAR(body->position().x, 5.0f, 1e-6f);
  EXPECT_NEAR(body->transform().position().x, 0.0f, 1e-6f);
  EXPECT_TRUE(Physics::Raycast(Vector3(5, 0, -5), Vector3(0, 0, 1))) << "queries see the body at once";
  FixedSteps(1);
  EXPECT_NEAR(body->transform().position().x, 5.0f, 1e-5f);
}

TEST_F(RigidbodyTest, MaxAngularVelocityClamp) {
  Ref<Rigidbody> body = Ball("Body", Vector3(0, 0, 0));
  body->set_useGravity(false);
  body->set_angularVelocity(Vector3(0, 100, 0));
  EXPECT_NEAR(body->angularVelocity().y, 7.0f, 1e-4f);
  // The setter has already clamped to 7, so this checks the other path, where the step itself
  // applies a far larger change and must clamp again.
  body->AddTorque(Vector3(0, 1000, 0), ForceMode::VelocityChange);
  FixedSteps(1);
  EXPECT_LE(body->angularVelocity().magnitude(), 7.0f + 1e-4f);
}

TEST_F(RigidbodyTest, IgnoredLayersDoNotCollide) {
  Ref<BoxCollider> ground = Box("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
  ground->gameObject()->set_layer(11);
  Ref<ContactProbe> probe = ground->gameObject()->AddComponent<ContactProbe>();
  Physics::IgnoreLayerCollision(11, 12);
  Ref<Rigidbody> ball = Ball("Ball", Vector3(0, 1, 0));
  ball->gameObject()->set_layer(12);
  // Fifty steps are one second of free fall, about 5 units, which takes the ball from y = 1 to
  // about -4. Had the ground held it, it would be near 0.5.
  FixedSteps(50);
  EXPECT_LT(ball->transform().position().y, -1.0f) << "fell through";
  EXPECT_TRUE(probe->events.empty());
}

// Results are compared exactly, without a tolerance, so solver order must not depend on leftovers
// of the first run. Each run removes all it created at once, so the second starts from the same
// scene.
TEST_F(RigidbodyTest, SameSceneSameResults) {
  auto run = [this] {
    std::vector<float> ys;
    Box("Ground", Vector3(0, -0.5f, 0), Vector3(20, 1, 20));
    std::vector<Ref<Rigidbody>> balls;
    // Neighbours start sqrt(0.3 * 0.3 + 1.1 * 1.1) = 1.14 apart, more than one diameter, so none
    // overlap at first. The sideways offset makes them strike off centre and exercises many
    // contacts.
    for (int i = 0; i < 5; ++i) balls.push_back(Ball("B", Vector3(0.3f * static_cast<float>(i), 1.0f + 1.1f * static_cast<float>(i), 0)));
    FixedSteps(60);
    for (auto& b : balls) {
      ys.push_back(b->transform().position().x);
      ys.push_back(b->transform().position().y);
      Object::DestroyImmediate(b->gameObject());
    }
    Object::DestroyImmediate(GameObject::Find("Ground"));
    return ys;
  };
  const std::vector<float> a = run();
  const std::vector<float> b = run();
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace engine::test
