/*
 * Checks the easing functions against fixed samples, end-point rules and a reference written out
 * in double precision. EvaluateEase takes an ease, a progress u from 0 to 1 and an optional
 * overshoot and period; Penner takes the same inputs, so the two can be compared point by point.
 * Two of the tests walk the enum by integer up to InOutBounce and so rely on it having no gaps.
 * The last tests run real tweens through TweenManager, whose state is global, and use a fixture
 * that resets it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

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
  // The samples use the default overshoot and period. OutBounce at 0.25 lies on the first arc,
  // 7.5625 * 0.0625 = 0.47265625; InBounce at 0.5 is its mirror, 1 - 0.765625 = 0.234375. Unset
  // gives 0.75 at 0.5, the same as OutQuad.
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
    // The expected values are written to about seven decimals and the result is a float, so a
    // small absolute tolerance is needed.
    EXPECT_NEAR(EvaluateEase(c.ease, c.u), c.expected, 2e-6f);
  }
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
  // Starts at 0, one below Linear, so the value under the first real ease must also have a name
  // and valid end points.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(e)));
    EXPECT_NEAR(EvaluateEase(e, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(EvaluateEase(e, 1.0f), 1.0f, 1e-6f);
    // EaseFromName returns an optional, and an empty one compares unequal to e, so a name that
    // fails to parse fails here too.
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  }
}

TEST(Ease, KitNumberingAndOvershootParameter) {
  // These numbers are fixed by the tests: reordering the enum breaks them, and an ease added after
  // InOutBounce would escape the loops of this file.
  EXPECT_EQ(static_cast<int>(Ease::Linear), 1);
  EXPECT_EQ(static_cast<int>(Ease::OutQuad), 6);
  EXPECT_EQ(static_cast<int>(Ease::InBack), 26);
  EXPECT_EQ(static_cast<int>(Ease::OutBack), 27);
  EXPECT_EQ(static_cast<int>(Ease::InOutBounce), 31);
  // A smaller overshoot must lower the curve: with 0.5 the value is 0.25 * (1.5 * -0.5 + 0.5) + 1
  // = 0.9375, against 1.0876975 with the default.
  EXPECT_LT(EvaluateEase(Ease::OutBack, 0.5f, 0.5f), EvaluateEase(Ease::OutBack, 0.5f));
  EXPECT_FALSE(EaseFromName("Flash").has_value());
}

// Penner's equations with b = 0, c = 1, d = 1, in double.
double Penner(Ease e, double t, double s, double period) {
  const double pi = 3.14159265358979323846;
  // Four parabolas of the same steepness; each branch moves x to the middle of its arc and adds
  // that arc's floor. For x = 0.75 the third applies: x becomes -0.0681818, and 7.5625 * x * x +
  // 0.9375 = 0.97265625.
  auto outBounce = [](double x) {
    if (x < 1 / 2.75) return 7.5625 * x * x;
    if (x < 2 / 2.75) { x -= 1.5 / 2.75; return 7.5625 * x * x + 0.75; }
    if (x < 2.5 / 2.75) { x -= 2.25 / 2.75; return 7.5625 * x * x + 0.9375; }
    x -= 2.625 / 2.75;
    return 7.5625 * x * x + 0.984375;
  };
  // Raises an amplitude below 1 to 1 and picks the phase o so that a * sin(o * 2 * pi / p) is 1.
  // That makes the sine term cancel the offset at the end points, so the curve meets 0 and 1
  // there.
  auto elastic = [&](double p, double& a, double& o) {
    if (a < 1) { a = 1; o = p / 4; } else { o = p / (2 * pi) * std::asin(1 / a); }
  };
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InOutSine: return -0.5 * (std::cos(pi * t) - 1);
    case Ease::InQuad: return t * t;
    // Falls through on purpose: an unset ease is evaluated as OutQuad.
    case Ease::Unset:
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad: { t *= 2; if (t < 1) return 0.5 * t * t; t -= 1; return -0.5 * (t * (t - 2) - 1); }
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: t -= 1; return t * t * t + 1;
    case Ease::InOutCubic: { t *= 2; if (t < 1) return 0.5 * t * t * t; t -= 2; return 0.5 * (t * t * t + 2); }
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: t -= 1; return -(t * t * t * t - 1);
    case Ease::InOutQuart: { t *= 2; if (t < 1) return 0.5 * t * t * t * t; t -= 2; return -0.5 * (t * t * t * t - 2); }
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: t -= 1; return t * t * t * t * t + 1;
    case Ease::InOutQuint: { t *= 2; if (t < 1) return 0.5 * t * t * t * t * t; t -= 2; return 0.5 * (t * t * t * t * t + 2); }
    // Without the test for 0 the curve would start at 2^-10, about 0.00098, instead of 0. OutExpo
    // needs the same guard at 1, and InOutExpo at both ends.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2, 10 * (t - 1));
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2, -10 * t);
    case Ease::InOutExpo: {
      if (t == 0 || t == 1) return t;
      t *= 2;
      if (t < 1) return 0.5 * std::pow(2, 10 * (t - 1));
      return 0.5 * (2 - std::pow(2, -10 * (t - 1)));
    }
    case Ease::InCirc: return -(std::sqrt(1 - t * t) - 1);
    case Ease::OutCirc: t -= 1; return std::sqrt(1 - t * t);
    case Ease::InOutCirc: { t *= 2; if (t < 1) return -0.5 * (std::sqrt(1 - t * t) - 1); t -= 2; return 0.5 * (std::sqrt(1 - t * t) + 1); }
    case Ease::InElastic: {
      if (t == 0 || t == 1) return t;
      // The overshoot argument doubles as the amplitude here, and a period of 0 selects 0.3.
      // InOutElastic stretches that default by 1.5 to 0.45.
      double p = period == 0 ? 0.3 : period, a = s, o = 0;
      elastic(p, a, o);
      t -= 1;
      return -(a * std::pow(2, 10 * t) * std::sin((t - o) * 2 * pi / p));
    }
    case Ease::OutElastic: {
      if (t == 0 || t == 1) return t;
      double p = period == 0 ? 0.3 : period, a = s, o = 0;
      elastic(p, a, o);
      return a * std::pow(2, -10 * t) * std::sin((t - o) * 2 * pi / p) + 1;
    }
    case Ease::InOutElastic: {
      if (t == 0 || t == 1) return t;
      double p = period == 0 ? 0.3 * 1.5 : period, a = s, o = 0;
      elastic(p, a, o);
      // Maps progress to -1..1 with the joint at 0, where both halves give 0.5.
      t = t * 2 - 1;
      if (t < 0) return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t - o) * 2 * pi / p));
      return a * std::pow(2, -10 * t) * std::sin((t - o) * 2 * pi / p) * 0.5 + 1;
    }
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: t -= 1; return t * t * ((s + 1) * t + s) + 1;
    case Ease::InOutBack: {
      // Scaled once, before the halves split, so both use the same s. At the joint s cancels out:
      // each half gives 0.5 whatever the overshoot.
      s *= 1.525;
      t *= 2;
      if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
      t -= 2;
      return 0.5 * (t * t * ((s + 1) * t + s) + 2);
    }
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    // Each half runs a full bounce at double speed and half height. At 0.25 that is (1 -
    // outBounce(0.5)) * 0.5 = (1 - 0.765625) * 0.5 = 0.1171875.
    case Ease::InOutBounce: return t < 0.5 ? (1 - outBounce(1 - t * 2)) * 0.5 : outBounce(t * 2 - 1) * 0.5 + 0.5;
  }
  return t;
}

// Every ease over a fine grid, with default and explicit parameters, against the equations.
TEST(Ease, MatchesPennersEquations) {
  // A period of 0 means the default. Overshoot 0.5 reaches the elastic branch that raises the
  // amplitude to 1, while the default and 3.3 take the arcsine branch; the last pair also sets an
  // explicit period.
  const struct { float s, period; } params[] = {{kDefaultOvershoot, 0.0f}, {0.5f, 0.0f}, {3.3f, 0.4f}};
  for (int i = 1; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    const Ease e = static_cast<Ease>(i);
    for (const auto& p : params) {
      SCOPED_TRACE(std::string(EaseName(e)) + " s " + std::to_string(p.s) + " period " + std::to_string(p.period));
      for (int k = 0; k <= 200; ++k) {
        const float u = static_cast<float>(k) / 200.0f;
        // The same float u goes to both sides, so rounding of the input does not count as error.
        // The assertion ends the test at the first bad point instead of reporting up to 201 of
        // them per ease.
        ASSERT_NEAR(EvaluateEase(e, u, p.s, p.period), Penner(e, u, p.s, p.period), 5e-6) << "u " << u;
      }
    }
  }
}

// The end points are exact whatever the overshoot: rounding of (s + 1) must not leak into them.
TEST(Ease, BackEndPointsAreExactForEveryOvershoot) {
  // Overshoots run from 0 to 10 in steps of 0.01. The comparison is exact because in float (s + 1)
  // - s need not come back as 1.
  for (int k = 0; k <= 1000; ++k) {
    const float s = static_cast<float>(k) * 0.01f;
    SCOPED_TRACE("overshoot " + std::to_string(s));
    for (Ease e : {Ease::InBack, Ease::OutBack, Ease::InOutBack}) {
      ASSERT_EQ(EvaluateEase(e, 0.0f, s), 0.0f);
      ASSERT_EQ(EvaluateEase(e, 1.0f, s), 1.0f);
    }
  }
  // 330 * 0.01f need not be the same float as 3.3f, so the literal gets its own check.
  EXPECT_EQ(EvaluateEase(Ease::InBack, 1.0f, 3.3f), 1.0f);
}

class CurveEase : public ::testing::Test {
protected:
  void SetUp() override { TweenManager::Reset(); }
  void TearDown() override { TweenManager::Reset(); }
};

TEST_F(CurveEase, CurveTimeSpanIsStretchedOverTheDuration) {
  const AnimationCurve curve{Keyframe(0.0f, 0.0f), Keyframe(2.0f, 1.0f)};  // flat tangents: smoothstep
  // The curve spans 2 s, so progress 0.25 reads it at 0.5 s: 3 * 0.0625 - 2 * 0.015625 = 0.15625.
  // The tween below reaches the same progress after 1 s of 4 and scales it by 10.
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
  // Had the sequence eased its own time with OutQuad, the linear child would stand at 0.75 as
  // well.
  EXPECT_FLOAT_EQ(y, 0.5f);
}

}  // namespace
}  // namespace engine::tween
