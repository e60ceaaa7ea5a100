/*
 * Checks components that read a setting or the device model when they start: vibration, screen
 * resolution, extras for old devices, frame rate and gravity. Each test prepares the stored value,
 * device or fields first and then steps, because the start code runs in that step. Results are
 * read from the haptics record, the screen and the engine's global settings.
 */
#include "EffectsFixture.h"
#include "core/PrefsBool.h"
#include "engine/Application.h"
#include "engine/Haptics.h"
#include "engine/Physics.h"
#include "world/effects/DeviceSettings.h"
#include "world/effects/HapticFeedback.h"

namespace {

using Haptics = engine::services::Haptics;

class DeviceSettingsTest : public EffectsFixture {};

TEST_F(DeviceSettingsTest, HapticsFollowTheStoredVibrationSettingReadAtStart) {
  // Started before anything is stored, so it stands for a missing key; it also keeps that answer
  // after the setting is turned off below.
  auto never = Spawn<HapticFeedback>("Never");
  Step();
  never->Tap();
  never->CrashImpact();
  ASSERT_EQ(Haptics::record().size(), 2u) << "a setting never stored means on";
  EXPECT_EQ(Haptics::record()[0].style, Haptics::kLight);
  EXPECT_EQ(Haptics::record()[1].style, Haptics::kMedium) << "a crash is a medium impact";

  PrefsBool::SetLocalBool(texts::devicekeys::kVibration, false);
  auto off = Spawn<HapticFeedback>("Off");
  Step();
  off->CrashImpact();
  off->Tap();
  never->CrashImpact();
  // Two earlier records plus one from the running component; the two calls on the new one add
  // nothing.
  EXPECT_EQ(Haptics::record().size(), 3u) << "off for the new one; the running one read its setting at start";
}

// One device model with its native screen size, the size expected after start, and whether the
// extras object is expected to be inactive.
struct ScreenCase {
  int generation, width, height, expectedWidth, expectedHeight;
  bool disabled;
};

class DeviceModelTest : public EffectsFixture, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(DeviceModelTest, ResolutionAndOldDevices) {
  const ScreenCase c = GetParam();
  engine::iOS::Device::set_generation(c.generation);
  engine::Screen::SetResolution(c.width, c.height, true);
  Spawn<ResolutionManager>("Resolution");
  auto old = Spawn<OldDeviceDisabler>("Extras");
  Step();
  EXPECT_EQ(engine::Screen::width(), c.expectedWidth);
  EXPECT_EQ(engine::Screen::height(), c.expectedHeight);
  EXPECT_EQ(old->gameObject()->activeSelf(), !c.disabled);
  // A second manager would shrink the screen again, for example from 1024 to 512, if it did its
  // work; instead its object is gone after two steps.
  Spawn<ResolutionManager>("Again");
  Step(2);
  EXPECT_EQ(engine::Screen::width(), c.expectedWidth) << "once per process";
  EXPECT_FALSE(engine::GameObject::Find("Again"));
}

// The expected sizes are a half, two thirds or the full native size. Two thirds is cut to whole
// pixels: 640 x 1136 becomes 426 x 757.
INSTANTIATE_TEST_SUITE_P(Models, DeviceModelTest,
                         ::testing::Values(ScreenCase{19, 2048, 1536, 1024, 768, false},  // iPad Air
                                           ScreenCase{15, 1024, 768, 512, 384, false},    // iPad mini
                                           ScreenCase{20, 2048, 1536, 1024, 768, true},   // iPad mini 2
                                           ScreenCase{18, 640, 1136, 426, 757, true},     // iPhone 5s
                                           ScreenCase{23, 2048, 1536, 1365, 1024, false}, // iPad mini 3
                                           ScreenCase{29, 640, 1136, 640, 1136, true},    // iPhone SE
                                           ScreenCase{0, 1334, 750, 1334, 750, false}),
                         [](const auto& info) { return "Generation" + std::to_string(info.param.generation); });

TEST_F(DeviceSettingsTest, FrameRateAndGravityAreSetAtStart) {
  auto rate = Spawn<FrameRateSetter>("Rate");
  rate->TargetFrameRate = 30;
  auto gravity = Spawn<GravitySetter>("Gravity");
  gravity->Gravity = engine::Vector3(0, -20, 0);
  Step();
  EXPECT_EQ(engine::Application::targetFrameRate(), 30);
  EXPECT_EQ(engine::Physics::gravity(), engine::Vector3(0, -20, 0));
}

}  // namespace
