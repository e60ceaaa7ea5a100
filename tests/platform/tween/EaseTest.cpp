#include <gtest/gtest.h>

#include "engine/AnimationCurve.h"
#include "engine/DOTween.h"

namespace engine::tween {
namespace {

struct EaseCase {
  Ease ease;
  float u;
  float expected;
};

TEST(Ease, ValuesAtKnownPoints) {
  const EaseCase cases[] = {
      {Ease::Linear, 0.25f, 0.25f},        {Ease::InSine, 0.25f, 0.0761205f},
      {Ease::OutSine, 0.25f, 0.3826834f},  {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InQuart, 0.5f, 0.0625f},      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.75f, 0.96875f}, {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},    {Ease::InOutQuint, 0.25f, 0.015625f},
      {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InOutExpo, 0.25f, 0.015625f}, {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::OutCirc, 0.5f, 0.8660254f},   {Ease::InOutCirc, 0.5f, 0.5f},
      {Ease::InBack, 0.5f, -0.0876975f},   {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},       {Ease::OutBounce, 0.25f, 0.47265625f},
      {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::OutBounce, 0.75f, 0.97265625f},
      {Ease::InBounce, 0.5f, 0.234375f},   {Ease::InOutBounce, 0.25f, 0.1171875f},
      {Ease::OutElastic, 0.25f, 0.7008444f}, {Ease::OutElastic, 0.5f, 0.9783663f},
      {Ease::InElastic, 0.5f, -0.0528837f},  {Ease::InElastic, 0.75f, -0.1223789f},
      {Ease::Unset, 0.5f, 0.75f},
  };
  for (const EaseCase& c : cases) {
    SCOPED_TRACE(std::string(EaseName(c.ease)) + " at " + std::to_string(c.u));
    EXPECT_NEAR(EvaluateEase(c.ease, c.u), c.expected, 2e-6f);
  }
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(e)));
    EXPECT_NEAR(EvaluateEase(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(e, 1.0f), 1.0f, 1e-6f);
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  }
}

TEST(Ease, KitNumberingAndOvershootParameter) {
  EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
  EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
  EXPECT_EQ(static_cast<int>(Ease::InBack), 26);
  EXPECT_EQ(static_cast<int>(Ease::OutBack), 27);
  EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
  EXPECT_LT(EvaluateEase(Ease::OutBack, 0.5f, 0.5f), EvaluateEase(Ease::OutBack, 0.5f));
  EXPECT_FALSE(EaseFromName("Flash").has_value());
}

class CurveEase : public ::testing::Test {
protected:
  void SetUp() override { TweenManager::Reset(); }
  void TearDown() override { TweenManager::Reset(); }
};

TEST_F(CurveEase, CurveTimeSpanIsStretchedOverTheDuration) {
  const AnimationCurve curve{Keyframe(0.0f, 0.0f), Keyframe(2.0f, 1.0f)};  // flat tangents: smoothstep
  EXPECT_NEAR(EvaluateCurveEase(curve, 0.25f), 0.15625f, 1e-6f);
  float x = 0.0f;
  DOTween::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 4.0f).SetEase(curve);
  TweenManager::Update(UpdateType::Normal, 1.0f, 1.0f);
  EXPECT_NEAR(x, 1.5625f, 1e-5f);
  TweenManager::Update(UpdateType::Normal, 3.0f, 3.0f);
  EXPECT_EQ(x, 10.0f);
}

TEST_F(CurveEase, DefaultEaseIsOutQuadAndSequencesDefaultToLinear) {
  float x = 0.0f, y = 0.0f;
  DOTween::To([&] { return x; }, [&](float v) { x = v; }, 1.0f, 1.0f);
  Sequence s = DOTween::Sequence();
  s.Append(DOTween::To([&] { return y; }, [&](float v) { y = v; }, 1.0f, 1.0f).SetEase(Ease::Linear));
  TweenManager::Update(UpdateType::Normal, 0.5f, 0.5f);
  EXPECT_FLOAT_EQ(x, 0.75f);
  EXPECT_FLOAT_EQ(y, 0.5f);
}

}  // namespace
}  // namespace engine::tween
