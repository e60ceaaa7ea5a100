/*
 * Simulates presses on the tutorial's hold gauge frame by frame and checks what reaches the
 * tutorial controller, the player input and the canvas group. The fixture wires these together
 * before each test; HoldFor then presses and steps frames, and Lift ends the press. The gauge and
 * the tutorial share the global time scale, so several checks read it to see whose value stands.
 * The last two tests cover the finish and fail triggers and the child search instead.
 */
#include <gtest/gtest.h>

#include "app/Session.h"
#include "bike/PlayerInput.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "engine/Reflection.h"
#include "engine/Startup.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "support/EngineFixture.h"
#include "ui/HudController.h"
#include "ui/tutorial/TutorialHoldGauge.h"

namespace {

class TutorialGaugeTest : public engine::test::EngineFixture {
protected:
  void RegisterTypes(engine::TypeRegistry& registry) override {
    for (const engine::Module& m : GameModules()) m.registerTypes(registry);
  }
  void SetUp() override {
    EngineFixture::SetUp();
    tutorial = Spawn<TutorialController>("Tutorial");
    auto object = Spawn("HoldGauge");
    group = object->AddComponent<engine::ui::CanvasGroup>();
    gauge = object->AddComponent<TutorialHoldGauge>();
    gauge->Fill = Spawn<engine::ui::Image>("Fill");
    gauge->Input = Spawn<PlayerInput>("Input");
    gauge->Tutorial = tutorial;
    SetTimeScale(0.001f);  // the tutorial's wait before the first press
  }
  void Press() { gauge->OnPointerDown(pointer); }
  void Lift() { gauge->OnPointerUp(pointer); }
  // Leaves the pointer down, so the caller must Lift to end the hold. Adding 0.5 before the cast
  // rounds to the nearest frame: 0.25 s gives 15 frames.
  void HoldFor(double seconds) {
    Press();
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) StepFrame(1.0 / 60.0);
  }

  engine::Ref<TutorialController> tutorial;
  engine::Ref<engine::ui::CanvasGroup> group;
  engine::Ref<TutorialHoldGauge> gauge;
  engine::ui::PointerEventData pointer;
};

TEST_F(TutorialGaugeTest, HeldTimeAddsUpOverPressesOnRealTimeWithSlowMotionAndFreeze) {
  HoldFor(0.6);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  EXPECT_TRUE(gauge->Input->holdingStill);
  Lift();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_FALSE(gauge->Input->holdingStill);
  HoldFor(0.2);
  EXPECT_EQ(tutorial->holdGaugeFulls, 0);
  // 36 frames plus 12 frames make 0.8 s of holding. Counted in game time at scale 0.2 the fill
  // would be far lower.
  EXPECT_NEAR(gauge->Fill->fillAmount(), 0.8f, 0.03f);
  HoldFor(0.25);
  EXPECT_EQ(tutorial->holdGaugeFulls, 1);
  EXPECT_TRUE(gauge->IsFull);
  EXPECT_FALSE(gauge->Fill->enabled());
  EXPECT_FALSE(group->interactable());
  EXPECT_FALSE(group->blocksRaycasts());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(TutorialGaugeTest, AReleaseAfterTheFillLeavesTheTutorialsTimeScale) {
  HoldFor(1.1);
  ASSERT_TRUE(gauge->IsFull);
  // Stands for the tutorial moving on while the finger is still down; the late release must not
  // freeze the game again.
  SetTimeScale(0.5f);
  Lift();
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  StepFrame(1.0 / 60.0);
  EXPECT_EQ(tutorial->holdGaugeFulls, 1);
}

TEST_F(TutorialGaugeTest, AnApplicationPauseActsAsARelease) {
  HoldFor(0.3);
  gauge->OnApplicationPause(true);
  EXPECT_FALSE(gauge->IsPressed);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  // Resuming must not bring the press back, since the finger may be gone by then.
  gauge->OnApplicationPause(false);
  EXPECT_FALSE(gauge->IsPressed);
}

TEST_F(TutorialGaugeTest, TriggersFireOnceAndOnlyForThePlayer) {
  auto finish = Spawn<TutorialFinishTrigger>("Finish");
  auto fail = Spawn<TutorialFailTrigger>("Fail");
  finish->Tutorial = fail->Tutorial = tutorial;
  auto rock = Spawn<engine::BoxCollider>("Rock");
  auto bike = Spawn<engine::BoxCollider>("Bike");
  bike->gameObject()->set_tag(texts::tags::kPlayer);
  finish->OnTriggerEnter(*rock);
  fail->OnTriggerEnter(*rock);
  EXPECT_EQ(tutorial->finishes + tutorial->fails, 0);
  // The second pass enters the same triggers again, and both counts must stay at 1.
  for (int i = 0; i < 2; ++i) {
    finish->OnTriggerEnter(*bike);
    fail->OnTriggerEnter(*bike);
  }
  EXPECT_EQ(tutorial->finishes, 1);
  EXPECT_EQ(tutorial->fails, 1);
}

TEST_F(TutorialGaugeTest, FindDeepChildSearchesDepthFirstAfterTheDirectChildren) {
  auto node = [this](const char* name, engine::Ref<engine::Transform> parent = {}) {
    return engine::Ref<engine::Transform>(&Spawn(name, parent)->transform());
  };
  auto a = node("A");
  auto b = node("B", a);
  auto d = node("D", a);
  auto c = node("X", b);
  node("X", d);
  // A has no direct child X, so the search descends into B before D and finds c. The X added to A
  // later wins although it is the last child.
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "X"), c);
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "Missing"), nullptr);
  auto direct = node("X", a);
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "X"), direct);
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "B/X"), c);
}

}  // namespace
