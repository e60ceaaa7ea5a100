/*
 * Checks how a Transform derives world values from its local values and its chain of parents, and
 * how world-space writes are turned back into local ones. The fixture builds the same two-object
 * chain before each test: a moved, turned and scaled parent with a child offset along X. Tests
 * write through setters and then read positions, axes or matrices back, so a stale derived value
 * shows as a wrong number. Expected values can be worked out by hand, because a 90 degree turn
 * about Y sends +X to -Z and +Z to +X.
 */
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

// Rotations go through floating-point quaternions, so components are compared with a small
// tolerance instead of exactly.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Starting pose: the parent sits at (1,2,3), turned 90 degrees about Y with scale 2, and the child
// is at local (1,0,0).
class TransformTest : public EngineFixture {
protected:
  Transform& parent() { return parent_->transform(); }
  Transform& child() { return child_->transform(); }
  void SetUp() override {
    // The base SetUp comes before the first Spawn, so the objects are created in the state it
    // prepares.
    EngineFixture::SetUp();
    parent_ = Spawn("parent");
    child_ = Spawn("child", Ref<Transform>(&parent_->transform()));
    parent().set_localPosition(Vector3(1, 2, 3));
    parent().set_localRotation(Quaternion::Euler(0, 90, 0));
    parent().set_localScale(Vector3(2, 2, 2));
    child().set_localPosition(Vector3(1, 0, 0));
  }
  Ref<GameObject> parent_, child_;
};

TEST_F(TransformTest, WorldValuesComeFromTheParentChain) {
  ExpectNear(child().position(), Vector3(1, 2, 1));  // (1,2,3) + Ry90 * (2,0,0) = (1,2,3) + (0,0,-2)
  // The child has no rotation of its own, so its forward axis is +Z turned by the parent, which is
  // +X.
  ExpectNear(child().forward(), Vector3(1, 0, 0));
  ExpectNear(child().lossyScale(), Vector3(2, 2, 2));
  parent().set_localPosition(Vector3(0, 0, 0));
  ExpectNear(child().position(), Vector3(0, 0, -2));
}

TEST_F(TransformTest, PointVectorAndDirectionTransformsAndTheirInverses) {
  struct Case {
    Vector3 in, point, vector, direction;
  };
  // A point is scaled, rotated and translated, a vector skips the translation, and a direction is
  // rotated only. For (0,0,1) the vector is (2,0,0), the point adds (1,2,3) to give (3,2,3), and
  // the direction keeps length 1 as (1,0,0).
  const Case cases[] = {
      {Vector3(1, 0, 0), Vector3(1, 2, 1), Vector3(0, 0, -2), Vector3(0, 0, -1)},
      {Vector3(0, 1, 0), Vector3(1, 4, 3), Vector3(0, 2, 0), Vector3(0, 1, 0)},
      {Vector3(0, 0, 1), Vector3(3, 2, 3), Vector3(2, 0, 0), Vector3(1, 0, 0)},
  };
  for (const Case& c : cases) {
    ExpectNear(parent().TransformPoint(c.in), c.point);
    ExpectNear(parent().TransformVector(c.in), c.vector);
    ExpectNear(parent().TransformDirection(c.in), c.direction);
    // The inverses take the expected outputs, not the computed ones, so an error in the forward
    // call cannot cancel out here.
    ExpectNear(parent().InverseTransformPoint(c.point), c.in);
    ExpectNear(parent().InverseTransformVector(c.vector), c.in);
    ExpectNear(parent().InverseTransformDirection(c.direction), c.in);
  }
  ExpectNear(parent().localToWorldMatrix().MultiplyPoint3x4(Vector3(1, 0, 0)), Vector3(1, 2, 1));
}

// The world matrix is kept between reads: every write that moves the child must show in the next read.
TEST_F(TransformTest, WorldMatrixFollowsWritesToTheChildItsAncestorsAndItsParent) {
  Ref<GameObject> grand = Spawn("grand");
  // Transforming the origin reads the translation out of the matrix itself, without going through
  // position().
  auto world = [&] { return child().localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()); };
  ExpectNear(world(), Vector3(1, 2, 1));
  // (0,0,1) scales to (0,0,2), turns to (2,0,0) and lands at (3,2,3) after the parent's offset.
  child().set_localPosition(Vector3(0, 0, 1));
  ExpectNear(world(), Vector3(3, 2, 3));
  parent().set_localScale(Vector3(1, 1, 1));
  ExpectNear(world(), Vector3(2, 2, 3));
  parent().set_localRotation(Quaternion::identity());
  ExpectNear(world(), Vector3(1, 2, 4));
  // With false the local values are kept. The new ancestor is still at the origin, so the result
  // does not move until the write to it two lines below.
  parent().SetParent(Ref<Transform>(&grand->transform()), false);
  ExpectNear(world(), Vector3(1, 2, 4));
  grand->transform().set_localPosition(Vector3(10, 0, 0));
  ExpectNear(world(), Vector3(11, 2, 4));
  // Once detached, the child's local (0,0,1) is its world position, and nothing from the old
  // ancestors may linger.
  child().SetParent(Ref<Transform>(), false);
  ExpectNear(world(), Vector3(0, 0, 1));
  // Created after its parent moved, so the very first read must already include the offset.
  Ref<GameObject> late = Spawn("late", Ref<Transform>(&grand->transform()));
  ExpectNear(late->transform().localToWorldMatrix().MultiplyPoint3x4(Vector3::zero()), Vector3(10, 0, 0));
}

TEST_F(TransformTest, SetParentKeepsWorldPoseAndSetsTheLocalScale) {
  // With true the world pose stays, so the scale inherited from the parent has to be written into
  // the local scale: 1 becomes 2 here, and goes back to 1 on return.
  child().SetParent(Ref<Transform>(), true);
  ExpectNear(child().position(), Vector3(1, 2, 1));
  ExpectNear(child().localScale(), Vector3(2, 2, 2));
  child().SetParent(Ref<Transform>(&parent()), true);
  ExpectNear(child().localPosition(), Vector3(1, 0, 0));
  ExpectNear(child().localScale(), Vector3(1, 1, 1));
  // With false the local (1,0,0) is left as it is and becomes the world position.
  child().SetParent(Ref<Transform>(), false);
  ExpectNear(child().position(), Vector3(1, 0, 0));
}

TEST_F(TransformTest, SettingWorldPositionAndRotationWritesLocalValues) {
  // The world offset from the parent is (0,0,2). Undoing the turn gives (-2,0,0), and dividing by
  // scale 2 gives (-1,0,0).
  child().set_position(Vector3(1, 2, 5));
  ExpectNear(child().localPosition(), Vector3(-1, 0, 0));
  // Cancelling the parent's 90 degrees takes -90 locally, which is reported as 270.
  child().set_rotation(Quaternion::identity());
  ExpectNear(child().localEulerAngles(), Vector3(0, 270, 0));
}

TEST_F(TransformTest, RotateSelfWorldAndAround) {
  Ref<GameObject> go = Spawn("r");
  Transform& t = go->transform();
  t.set_localRotation(Quaternion::Euler(90, 0, 0));
  t.Rotate(Vector3(0, 90, 0), Space::Self);  // Rx90 * Ry90
  ExpectNear(t.forward(), Vector3(1, 0, 0));
  ExpectNear(t.right(), Vector3(0, 1, 0));
  t.set_localRotation(Quaternion::Euler(90, 0, 0));
  t.Rotate(Vector3(0, 90, 0), Space::World);  // Ry90 * Rx90
  ExpectNear(t.forward(), Vector3(0, -1, 0));
  ExpectNear(t.right(), Vector3(0, 0, -1));
  t.set_localRotation(Quaternion::identity());
  t.set_position(Vector3(1, 0, 0));
  // The orbit moves the position and turns the orientation by the same angle, so both are checked.
  t.RotateAround(Vector3::zero(), Vector3::up(), 90);
  ExpectNear(t.position(), Vector3(0, 0, -1));
  ExpectNear(t.forward(), Vector3(1, 0, 0));
  // The argument is a target point: seen from (0,0,-1) it lies straight along +Z.
  t.LookAt(Vector3(0, 0, 5));
  ExpectNear(t.forward(), Vector3(0, 0, 1));
}

TEST_F(TransformTest, SiblingsChildrenAndChangeMarks) {
  Ref<GameObject> second = Spawn("second", Ref<Transform>(&parent()));
  EXPECT_EQ(parent().childCount(), 2);
  EXPECT_EQ(second->transform().GetSiblingIndex(), 1);
  second->transform().SetAsFirstSibling();
  EXPECT_EQ(parent().GetChild(0), Ref<Transform>(&second->transform()));
  // There are two children, so 2 is the first index out of range.
  EXPECT_THROW(parent().GetChild(2), IndexOutOfRange);
  // The mark is cleared first, so that seeing it set again can be put down to the parent's write
  // alone.
  child().set_hasChanged(false);
  const auto version = child().changeVersion();
  parent().set_localScale(Vector3(1, 1, 1));
  EXPECT_TRUE(child().hasChanged());
  EXPECT_GT(child().changeVersion(), version);
  // Parenting an object to its own child would close a loop. The call is refused, the parent stays
  // a root, and one error is expected for it.
  parent().SetParent(Ref<Transform>(&child()));
  EXPECT_EQ(parent().parent(), nullptr);
  ExpectErrors(1);
}

}  // namespace
}  // namespace engine::test
