#include <gtest/gtest.h>

#include "bike/PlayerInput.h"
#include "core/GameTexts.h"
#include "engine/Collider.h"
#include "engine/Reflection.h"
#include "engine/Startup.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "bike/BikeState.h"
#include "core/ChallengeDatabase.h"
#include "engine/SceneManager.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/SmallButtons.h"
#include "ui/UiGameFixture.h"
#include "ui/tutorial/TutorialController.h"
#include "ui/tween/PanelTween.h"
#include "ui/tutorial/TutorialHoldGauge.h"

namespace {

// The shipped first tutorial level at its slow-motion point: the hold lesson's gauge is up.
class TutorialGaugeTest : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    persistent->AddComponent<ChallengeDatabase>();
    persistent->AddComponent<UIColorTheme>();
    ASSERT_TRUE(engine::SceneManager::LoadScene(texts::scenes::kTutorialLevel1));
    Step(2);
    tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial);
    gauge = Find<TutorialHoldGauge>("Tutorial/HoldTips/Gauge");
    group = gauge->GetComponent<engine::ui::CanvasGroup>();
    tutorial->Continue();
    Step(1);
  }
  void AtSlowMotionPoint() {
    tutorial->OnFail();  // the tutorial's wait before the first press: time scale 0.001
  }
  void Press() { gauge->OnPointerDown(pointer); }
  void Lift() { gauge->OnPointerUp(pointer); }
  void HoldFor(double seconds) {
    Press();
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) StepFrame(1.0 / 60.0);
  }
  // The tutorial took over from a full gauge: its hold tip moved on to the button.
  bool TutorialTookOver() const { return tutorial->HoldTipButton->targetInteractable; }

  engine::Ref<TutorialController> tutorial;
  engine::Ref<engine::ui::CanvasGroup> group;
  engine::Ref<TutorialHoldGauge> gauge;
  engine::ui::PointerEventData pointer;
};

TEST_F(TutorialGaugeTest, HeldTimeAddsUpOverPressesOnRealTimeWithSlowMotionAndFreeze) {
  AtSlowMotionPoint();
  HoldFor(0.6);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.2f);
  EXPECT_TRUE(gauge->Input->holdingStill);
  Lift();
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_FALSE(gauge->Input->holdingStill);
  HoldFor(0.2);
  EXPECT_FALSE(TutorialTookOver());
  EXPECT_NEAR(gauge->Fill->fillAmount(), 0.8f, 0.03f);
  HoldFor(0.25);
  EXPECT_TRUE(TutorialTookOver());
  EXPECT_TRUE(gauge->IsFull);
  EXPECT_FALSE(gauge->Fill->enabled());
  EXPECT_FALSE(group->interactable());
  EXPECT_FALSE(group->blocksRaycasts());
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
}

TEST_F(TutorialGaugeTest, AReleaseAfterTheFillLeavesTheTutorialsTimeScale) {
  AtSlowMotionPoint();
  HoldFor(1.1);
  ASSERT_TRUE(gauge->IsFull);
  SetTimeScale(0.5f);
  Lift();
  EXPECT_EQ(engine::Time::timeScale(), 0.5f);
  StepFrame(1.0 / 60.0);
  EXPECT_TRUE(TutorialTookOver());
}

TEST_F(TutorialGaugeTest, AnApplicationPauseActsAsARelease) {
  AtSlowMotionPoint();
  HoldFor(0.3);
  gauge->OnApplicationPause(true);
  EXPECT_FALSE(gauge->IsPressed);
  EXPECT_EQ(engine::Time::timeScale(), 0.0f);
  gauge->OnApplicationPause(false);
  EXPECT_FALSE(gauge->IsPressed);
}

TEST_F(TutorialGaugeTest, TriggersFireOnceAndOnlyForThePlayer) {
  auto finish = Find<TutorialFinishTrigger>("TutorialGuide/StopPoint");
  auto fail = Find<TutorialFailTrigger>("TutorialGuide/SlowMotionPoint");
  ASSERT_EQ(finish->Tutorial, tutorial);
  ASSERT_EQ(fail->Tutorial, tutorial);
  auto bikeState = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  auto holdTips = tutorial->HoldTips->gameObject();
  auto rock = Spawn<engine::BoxCollider>("Rock");
  auto bike = Spawn<engine::BoxCollider>("Bike");
  bike->gameObject()->set_tag(texts::tags::kPlayer);
  finish->OnTriggerEnter(*rock);
  fail->OnTriggerEnter(*rock);
  EXPECT_FALSE(bikeState->IsFinished);
  EXPECT_FALSE(holdTips->activeSelf());
  EXPECT_FALSE(finish->Fired || fail->Fired);
  finish->OnTriggerEnter(*bike);
  fail->OnTriggerEnter(*bike);
  EXPECT_TRUE(bikeState->IsFinished);
  EXPECT_TRUE(holdTips->activeSelf());
  // A second entry calls the tutorial no more.
  bikeState->IsFinished = false;
  holdTips->SetActive(false);
  finish->OnTriggerEnter(*bike);
  fail->OnTriggerEnter(*bike);
  EXPECT_FALSE(bikeState->IsFinished);
  EXPECT_FALSE(holdTips->activeSelf());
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
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "X"), c);
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "Missing"), nullptr);
  auto direct = node("X", a);
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "X"), direct);
  EXPECT_EQ(TutorialHoldGauge::FindDeepChild(a, "B/X"), c);
}

}  // namespace
