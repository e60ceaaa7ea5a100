/*
 * Drives a hold gauge by calling its pointer handlers directly and stepping frames, then reads its
 * fill, its done indicator and how often its full event fired. A fixture member counts the event,
 * so a gauge that fired twice in one hold would show. The last test covers a separate toggle that
 * switches the event system on its own object.
 */
#include <gtest/gtest.h>

#include "app/Session.h"
#include "engine/Reflection.h"
#include "engine/Startup.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/EventSystem.h"
#include "support/EngineFixture.h"
#include "ui/tutorial/HoldGauges.h"

namespace {

class HoldGaugeTest : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }
  void SetUp() override {
    EngineFixture::SetUp();
    gauge = Spawn<HoldGauge>("Gauge");
    gauge->Fill = Spawn<engine::ui::Image>("Fill");
    done = Spawn<engine::ui::Image>("Done");
    done->set_enabled(false);
    gauge->DoneIndicator = done;
    gauge->OnFull.AddListener([this] { ++fulls; });
  }
  void Press() { gauge->OnPointerDown(pointer); }
  void Lift() { gauge->OnPointerUp(pointer); }

  engine::Ref<HoldGauge> gauge;
  engine::Ref<engine::ui::Image> done;
  engine::ui::PointerEventData pointer;
  int fulls = 0;
};

TEST_F(HoldGaugeTest, AnEarlyReleaseEmptiesTheGaugeWithoutTheEvent) {
  Press();
  StepSeconds(0.9);
  EXPECT_NEAR(gauge->Fill->fillAmount(), 0.9f, 0.02f);
  Lift();
  Step();
  EXPECT_EQ(gauge->Fill->fillAmount(), 0.0f);
  EXPECT_EQ(fulls, 0);
}

TEST_F(HoldGaugeTest, FillsOnceThenFlashesTheDoneIndicatorForHalfASecond) {
  Press();
  StepSeconds(1.0);
  EXPECT_EQ(fulls, 0);  // the full test reads the time of the frames before
  Step(2);                // float frame times may fall just short of 1.0 after 60 frames
  EXPECT_EQ(fulls, 1);
  EXPECT_FALSE(gauge->Fill->enabled());
  EXPECT_TRUE(done->enabled());
  // The finger is still down for these 2 s: the gauge neither fires again nor keeps the indicator
  // on.
  StepSeconds(2.0);
  EXPECT_EQ(fulls, 1);
  EXPECT_FALSE(done->enabled());
}

TEST_F(HoldGaugeTest, TheResetTriggerRestartsAFullGaugeThatFillsAgain) {
  auto trigger = Spawn<GaugeResetTrigger>("Reset");
  trigger->Gauge = gauge;
  Press();
  StepSeconds(1.2);
  ASSERT_EQ(fulls, 1);
  Lift();
  Press();  // the gauge itself does not refill
  StepSeconds(1.2);
  EXPECT_EQ(fulls, 1);
  // The trigger's own press both clears the gauge and starts a new hold, so one finger on the
  // trigger is enough to fill it a second time.
  trigger->OnPointerDown(pointer);
  EXPECT_TRUE(gauge->IsPressed);
  EXPECT_TRUE(gauge->Fill->enabled());
  EXPECT_FALSE(done->enabled());
  Step();
  EXPECT_LT(gauge->Fill->fillAmount(), 0.1f);
  StepSeconds(1.2);
  EXPECT_EQ(fulls, 2);
  trigger->OnPointerUp(pointer);
  EXPECT_FALSE(gauge->IsPressed);
}

TEST_F(HoldGaugeTest, FrozenTimeNeitherFillsNorEmptiesButTheIndicatorStillGoesOff) {
  Press();
  StepSeconds(0.5);
  const float held = gauge->HeldTime;
  SetTimeScale(0.0f);
  StepSeconds(1.0);
  EXPECT_EQ(gauge->HeldTime, held);
  SetTimeScale(1.0f);
  // The 0.5 s held before the freeze still count: 0.5 + 0.6 = 1.1 s passes the full second.
  StepSeconds(0.6);
  ASSERT_EQ(fulls, 1);
  // With the clock stopped, the indicator's half second has to run on real time to end.
  SetTimeScale(0.0f);
  StepSeconds(0.6);
  EXPECT_FALSE(done->enabled());
}

TEST_F(HoldGaugeTest, AnApplicationPauseCountsAsARelease) {
  Press();
  StepSeconds(0.5);
  // No pointer release follows the pause here; the gauge has to drop the held half second by
  // itself.
  gauge->OnApplicationPause(true);
  Step();
  EXPECT_EQ(gauge->HeldTime, 0.0f);
}

TEST_F(HoldGaugeTest, TheToggleSwitchesTheEventSystemOnItsObjectOnly) {
  auto withSystem = Spawn("Input");
  auto system = withSystem->AddComponent<engine::ui::EventSystem>();
  auto toggle = withSystem->AddComponent<BehaviourToggle>();
  auto bare = Spawn<BehaviourToggle>("Bare");
  Step();
  toggle->SetDisabled(true);
  EXPECT_FALSE(system->enabled());
  toggle->SetDisabled(false);
  EXPECT_TRUE(system->enabled());
  bare->SetDisabled(true);  // nothing to switch
  EXPECT_TRUE(system->enabled());
}

}  // namespace
