/*
 * Checks small motion scripts by running frames and comparing the resulting position, angle or
 * texture index with the formula or limit expected of each. The tests are independent: each spawns
 * its own object on the world fixture. Where a script depends on time, the expected value is
 * computed from the same clock the script reads, so the exact number of frames does not matter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../WorldFixture.h"
#include "bike/BikeState.h"
#include "bike/CrashDetector.h"
#include "core/AchievementManager.h"
#include "engine/Mathf.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "world/motion/MotionScripts.h"
#include "world/props/EventRelay.h"
#include "world/props/InteractiveProps.h"
#include "world/zones/RunStateZones.h"

using engine::Ref;
using engine::Vector3;

namespace {

class MotionTest : public WorldFixture {};

TEST_F(MotionTest, ConstantMoverReachesOneUnitPerFrameAfterAboutASecond) {
  auto mover = Spawn<ConstantMover>("Cart");
  Step();
  int frames = 0;
  // The cap of 200 frames turns a mover that does not speed up into a failure instead of an
  // endless loop.
  while (mover->Speed < 1.0f && frames < 200) {
    Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 60, 2);
  const float z = mover->transform().position().z;
  Step();
  // Speed is a distance per frame, not per second: one frame moves the cart by the full value.
  EXPECT_NEAR(mover->transform().position().z - z, mover->Speed, 1e-4f);
}

TEST_F(MotionTest, SlowOrbitCirclesItsFixedCentreIn4PiSeconds) {
  auto orbit = Spawn<SlowOrbit>("Moon");
  orbit->Radius = 7.0f;
  Step();
  const float t = orbit->Elapsed;
  const Vector3 p = orbit->transform().position();
  // The centre is (4, 2, 10) and the angle is half the elapsed seconds, so a full circle takes 2
  // pi / 0.5 = 4 pi, about 12.6 s.
  EXPECT_NEAR(p.x, 4.0f + std::sin(t * 0.5f), 1e-4f);
  EXPECT_NEAR(p.z, 10.0f + std::cos(t * 0.5f), 1e-4f);
  EXPECT_EQ(p.y, 2.0f);
}

TEST_F(MotionTest, SineRotatorAndLevelTimeRotatorFollowTheirFormulas) {
  auto sine = Spawn<SineRotator>("Leaf");
  auto level = Spawn<LevelTimeRotator>("Buoy");
  StepSeconds(0.5);
  const float t = engine::Time::timeSinceLevelLoad();
  const float x = sine->transform().localEulerAngles().x;
  // Euler angles are reported from 0 to 360, so a small negative angle such as -0.02 reads 359.98
  // and is folded back before the comparison.
  EXPECT_NEAR(x > 180.0f ? x - 360.0f : x, std::sin(t) * 0.02f, 1e-3f);
  const Vector3 e = level->transform().eulerAngles();
  EXPECT_NEAR(e.y > 180.0f ? e.y - 360.0f : e.y, std::sin(t + 1.0f), 1e-3f);
}

TEST_F(MotionTest, NoiseDriftStaysWithinItsLimitsAroundTheOrigin) {
  auto drift = Spawn<NoiseDrift>("Mote");
  // Starting far away shows that the drift is set around the world origin and not added to the
  // placed position.
  drift->transform().set_position(Vector3(50.0f, 50.0f, 50.0f));
  for (int i = 0; i < 120; ++i) {
    Step();
    const Vector3 p = drift->transform().position();
    EXPECT_LE(std::abs(p.x), 0.5f);
    EXPECT_LE(std::abs(p.y), 0.5f);
    EXPECT_LE(std::abs(p.z), 0.5f);
  }
}

TEST_F(MotionTest, PerlinWobbleMovesXAndZTogether) {
  auto wobble = Spawn<PerlinWobble>("Bob");
  wobble->transform().set_position(Vector3(3.0f, 0.0f, 3.0f));
  StepSeconds(1.0);
  const Vector3 p = wobble->transform().position();
  EXPECT_FLOAT_EQ(p.x - 3.0f, p.z - 3.0f);
}

TEST_F(MotionTest, AnimatedCookieWithoutALightWarnsAndStops) {
  auto cookie = Spawn<AnimatedCookie>("Cookie");
  Step();
  EXPECT_FALSE(cookie->enabled());
  EXPECT_TRUE(log().Contains(engine::LogLevel::Warning, texts::world::kCookieNoLight));
}

TEST_F(MotionTest, AnimatedCookieCyclesForwardAndWraps) {
  auto go = Spawn("Lamp");
  auto light = go->AddComponent<engine::Light>();
  auto cookie = go->AddComponent<AnimatedCookie>();
  // The textures are in place before the first frame, in which the script puts the first one on
  // the light.
  for (int i = 0; i < 3; ++i) cookie->Textures.push_back(engine::Object::New<engine::Texture2D>(2, 2));
  cookie->FramesPerSecond = 10.0f;
  Step();
  EXPECT_EQ(light->cookie(), cookie->Textures[0]);
  // At 10 per second the index goes 0, 1, 2, 0 within 0.3 s; the extra 0.05 s keeps the check away
  // from the moment of a change.
  StepSeconds(0.35);
  EXPECT_EQ(cookie->Index, 0) << "three steps of 0.1 s wrap back to the first";
}

}  // namespace
