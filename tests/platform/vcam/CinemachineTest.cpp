/*
 * Steps a camera brain with virtual cameras around it and reads the result from the brain's own
 * transform and Camera. In each frame the brain picks the live virtual camera, by priority and
 * then by latest activation, and copies its position and lens to the output, blending when the
 * live one changes. Changes to priorities, targets or weights therefore show only after a Step.
 */
#include "engine/vcam/Cinemachine.h"

#include <gtest/gtest.h>

#include "engine/Render.h"
#include "support/EngineFixture.h"

namespace engine::test {
namespace {

using namespace engine::vcam;

class CinemachineTest : public EngineFixture {
protected:

  // Cuts by default, so a change of live camera shows in full after one frame unless a test asks
  // for a blend.
  Ref<CinemachineBrain> MakeBrain(BlendDefinition blend = {BlendStyle::Cut, 0.0f}) {
    Ref<GameObject> go = Spawn("Main Camera");
    go->AddComponent<Camera>();
    Ref<CinemachineBrain> brain = go->AddComponent<CinemachineBrain>();
    brain->m_DefaultBlend = blend;
    return brain;
  }
  // Spawning activates the camera, so among equal priorities the order of these calls decides
  // which one is live.
  Ref<CinemachineVirtualCamera> MakeVcam(std::string name, int priority, Vector3 position = {},
                                         Ref<Transform> parent = {}) {
    Ref<CinemachineVirtualCamera> cam = Spawn<CinemachineVirtualCamera>(std::move(name), parent);
    cam->Priority = priority;
    cam->transform().set_position(position);
    return cam;
  }
  // Uses one damping value on all three axes; zero means the camera reaches its place within the
  // frame.
  Ref<CinemachineTransposer> AddFollow(Ref<CinemachineVirtualCamera> cam, Ref<Transform> target, float damping) {
    Ref<CinemachineTransposer> body = cam->gameObject()->AddComponent<CinemachineTransposer>();
    body->m_XDamping = body->m_YDamping = body->m_ZDamping = damping;
    cam->Follow = target;
    return body;
  }
  Vector3 Output(const Ref<CinemachineBrain>& brain) { return brain->transform().position(); }
};

TEST_F(CinemachineTest, LiveCameraByPriorityThenMostRecentlyActivated) {
  Ref<CinemachineBrain> brain = MakeBrain();
  Ref<CinemachineVirtualCamera> a = MakeVcam("A", 10, {1, 0, 0});
  Ref<CinemachineVirtualCamera> b = MakeVcam("B", 10, {2, 0, 0});
  Step();
  EXPECT_TRUE(brain->ActiveVirtualCamera() == b) << "tie: the later activation wins";
  a->Priority = 20;
  Step();
  EXPECT_TRUE(brain->ActiveVirtualCamera() == a);
  EXPECT_EQ(Output(brain), Vector3(1, 0, 0));
  a->Priority = 10;
  // Priorities are tied again, and switching b off and on makes it the latest activation, so it
  // takes over from a, which was live until now.
  b->set_enabled(false);
  b->set_enabled(true);
  Step();
  EXPECT_TRUE(brain->ActiveVirtualCamera() == b);
  b->gameObject()->SetActive(false);
  Step();
  EXPECT_TRUE(brain->ActiveVirtualCamera() == a);
}

TEST_F(CinemachineTest, InvalidPreviousStateCutsWithoutDamping) {
  Ref<CinemachineBrain> brain = MakeBrain();
  Ref<Transform> target = Ref<Transform>(&Spawn("Target")->transform());
  Ref<CinemachineVirtualCamera> cam = MakeVcam("Cam", 10);
  Ref<CinemachineTransposer> body = AddFollow(cam, target, 1.0f);
  body->m_FollowOffset = Vector3(0, 2, -10);
  Step(3);
  // Exact in spite of a damping of 1, because a camera's first update has no valid earlier state
  // to damp from.
  EXPECT_EQ(Output(brain), Vector3(0, 2, -10));
  target->set_position(Vector3(100, 0, 0));
  Step();
  EXPECT_LT(Output(brain).x, 50.0f) << "damped";
  target->set_position(Vector3(200, 0, 0));
  // Clearing the flag makes the next update jump to the target instead of easing towards it. That
  // update sets the flag again, so the jump happens once.
  cam->PreviousStateIsValid = false;
  Step();
  EXPECT_EQ(Output(brain), Vector3(200, 2, -10));
  EXPECT_TRUE(cam->PreviousStateIsValid);
}

TEST_F(CinemachineTest, BlendsBetweenCamerasOverTheBlendTime) {
  Ref<CinemachineBrain> brain = MakeBrain({BlendStyle::Linear, 1.0f});
  MakeVcam("A", 10, {0, 0, 0});
  Ref<CinemachineVirtualCamera> b = MakeVcam("B", 5, {10, 0, 0});
  Step();
  EXPECT_EQ(Output(brain), Vector3(0, 0, 0));
  b->Priority = 20;
  // Thirty frames are half of the one second blend, which puts the output halfway from 0 to 10.
  // The tolerance of 0.05 is less than the 0.17 covered in a single frame.
  Step(30);
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_NEAR(Output(brain).x, 5.0f, 0.05f);
  Step(30);
  EXPECT_FALSE(brain->IsBlending());
  EXPECT_EQ(Output(brain), Vector3(10, 0, 0));
  EXPECT_TRUE(brain->ActiveVirtualCamera() == b);
}

TEST_F(CinemachineTest, EaseInOutBlendIsSmoothstep) {
  const BlendDefinition blend{BlendStyle::EaseInOut, 2.0f};
  // The curve is 3t² - 2t³ with t as elapsed time over duration. For 0.5 of 2 seconds t is 0.25,
  // giving 0.1875 - 0.03125 = 0.15625. Times past the end stay at 1.
  const float cases[][2] = {{0.0f, 0.0f}, {0.5f, 0.15625f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {3.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(blend.Evaluate(c[0]), c[1], 1e-6f) << "elapsed " << c[0];
  // A cut is complete from the start, even when a duration is given.
  EXPECT_EQ((BlendDefinition{BlendStyle::Cut, 2.0f}).Evaluate(0.0f), 1.0f);
}

TEST_F(CinemachineTest, MixingCameraBlendsChildrenByWeightWithoutNormalisingInPlace) {
  Ref<CinemachineBrain> brain = MakeBrain();
  Ref<CinemachineMixingCamera> mix = Spawn<CinemachineMixingCamera>("Mix");
  // Priority 100 would win if children took part in the choice; the check on the mixing camera
  // shows that they do not.
  MakeVcam("Left", 100, {0, 0, 0}, Ref<Transform>(&mix->transform()));
  Ref<CinemachineVirtualCamera> right = MakeVcam("Right", 100, {10, 0, 0}, Ref<Transform>(&mix->transform()));
  right->m_Lens.FieldOfView = 40.0f;
  mix->SetWeight(0, 1.0f);
  mix->SetWeight(1, 3.0f);
  Step();
  EXPECT_TRUE(brain->ActiveVirtualCamera() == mix) << "children of a mixing camera are never live themselves";
  // The weights 1 and 3 are divided by their sum: (0 * 1 + 10 * 3) / 4 = 7.5. The field of view
  // mixes the same way: (60 + 3 * 40) / 4 = 45, with 60 as the left camera's default. The stored
  // weights stay as they were set.
  EXPECT_NEAR(Output(brain).x, 7.5f, 1e-4f);
  EXPECT_NEAR(brain->GetComponent<Camera>()->fieldOfView(), 45.0f, 1e-4f);
  EXPECT_EQ(mix->GetWeight(0), 1.0f);
  EXPECT_EQ(mix->GetWeight(1), 3.0f);
  // A zero sum cannot be divided by, so this case needs its own rule.
  mix->SetWeight(0, 0.0f);
  mix->SetWeight(1, 0.0f);
  Step();
  EXPECT_NEAR(Output(brain).x, 0.0f, 1e-4f) << "a zero sum takes the first child";
  EXPECT_THROW(mix->GetWeight(8), IndexOutOfRange);
}

TEST_F(CinemachineTest, BrainOverwritesTheLensEveryFrame) {
  Ref<CinemachineBrain> brain = MakeBrain();
  Ref<CinemachineVirtualCamera> cam = MakeVcam("Cam", 10);
  cam->m_Lens.FieldOfView = 50.0f;
  cam->m_Lens.NearClipPlane = 0.5f;
  Step();
  Ref<Camera> output = brain->GetComponent<Camera>();
  EXPECT_EQ(output->fieldOfView(), 50.0f);
  EXPECT_EQ(output->nearClipPlane(), 0.5f);
  // A value written directly to the output camera lasts only until the next frame. A lasting
  // change has to go into the virtual camera's lens.
  output->set_fieldOfView(70.0f);
  Step();
  EXPECT_EQ(output->fieldOfView(), 50.0f);
}

TEST_F(CinemachineTest, NothingMovesAtTimeScaleZero) {
  Ref<CinemachineBrain> brain = MakeBrain();
  Ref<Transform> target = Ref<Transform>(&Spawn("Target")->transform());
  Ref<CinemachineVirtualCamera> cam = MakeVcam("Cam", 10);
  AddFollow(cam, target, 0.5f);
  Step(2);
  const Vector3 before = Output(brain);
  target->set_position(Vector3(30, 0, 0));
  // Damping advances with scaled time, so the camera holds still although its target has already
  // moved, and starts to follow once time runs again.
  SetTimeScale(0.0f);
  Step(5);
  EXPECT_EQ(Output(brain), before);
  SetTimeScale(1.0f);
  Step(2);
  EXPECT_GT(Output(brain).x, before.x);
}

TEST_F(CinemachineTest, ZeroDampingPlacesTheCameraExactly) {
  Ref<CinemachineBrain> brain = MakeBrain();
  Ref<Transform> target = Ref<Transform>(&Spawn("Target")->transform());
  target->set_position(Vector3(5, 1, 5));
  // The target is pitched as well as turned, but the expected offset below uses the 90 degree turn
  // alone. The camera thus stays at height 1 + 2 = 3 whatever the pitch.
  target->set_rotation(Quaternion::Euler(20.0f, 90.0f, 0.0f));
  Ref<CinemachineVirtualCamera> cam = MakeVcam("Cam", 10);
  Ref<CinemachineTransposer> body = AddFollow(cam, target, 0.0f);
  body->m_FollowOffset = Vector3(0, 2, -10);
  Ref<CinemachineComposer> aim = cam->gameObject()->AddComponent<CinemachineComposer>();
  aim->m_HorizontalDamping = aim->m_VerticalDamping = 0.0f;
  cam->LookAt = target;
  Step(2);
  // Moved after the camera has settled, so the single frame that follows shows that neither
  // position nor aim lags behind.
  target->set_position(Vector3(8, 1, 5));
  Step();
  const Vector3 expected = Vector3(8, 1, 5) + Quaternion::Euler(0.0f, 90.0f, 0.0f) * Vector3(0, 2, -10);
  EXPECT_EQ(Output(brain), expected);
  const Vector3 toTarget = (Vector3(8, 1, 5) - expected).normalized();
  EXPECT_EQ(brain->transform().forward(), toTarget);
}

}  // namespace
}  // namespace engine::test
