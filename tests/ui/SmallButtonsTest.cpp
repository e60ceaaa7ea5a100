/*
 * Drives the small button components through presses, waits and scene requests, and checks the
 * effects they leave on images, sounds, the tutorial counter and the game manager. The fixture
 * wires one hold-to-confirm button, which the first three tests share, while the later tests build
 * their own objects. Holds and delays are sampled shortly before and after their expected end, so
 * the frame step matters less than the order of events.
 */
#include "ui/SmallButtons.h"

#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/GameCenterKit.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/HudController.h"
#include "ui/UiGameFixture.h"

namespace {

class SmallButtonsTest : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    auto go = Rect("Hold");
    go->AddComponent<engine::ui::CanvasRenderer>();
    fill = go->AddComponent<engine::ui::Image>();
    confirm = go->AddComponent<HoldConfirmButton>();
    confirm->holdFill = fill;
    auto marker = Rect("Done", go);
    marker->AddComponent<engine::ui::CanvasRenderer>();
    auto markerImage = marker->AddComponent<engine::ui::Image>();
    // The marker starts disabled, so finding it enabled later proves that a hold was completed.
    markerImage->set_enabled(false);
    confirm->doneMarker = markerImage;
    source = go->AddComponent<engine::AudioSource>();
    confirm->holdSource = source;
    confirm->holdClip = engine::AudioClip::Create("hold", 4410, 1, 44100);
    confirm->doneClip = engine::AudioClip::Create("done", 4410, 1, 44100);
    // The button is handed no reference to this tutorial here, yet a completed hold has to raise
    // its counter.
    tutorial = Spawn("Tutorial")->AddComponent<TutorialController>();
  }
  engine::Ref<engine::ui::Image> fill;
  engine::Ref<HoldConfirmButton> confirm;
  engine::Ref<engine::AudioSource> source;
  engine::Ref<TutorialController> tutorial;
};

TEST_F(SmallButtonsTest, AHoldCompletesOnceTheFrameAfterItsTimeAndCountsOneConfirmation) {
  confirm->Press();
  StepSeconds(0.5);
  // Half a second fills half the image, so a full hold takes one second; the tolerance allows for
  // the frame steps.
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.03f);
  StepSeconds(0.55);
  EXPECT_TRUE(confirm->holdDone);
  EXPECT_FALSE(fill->enabled());
  EXPECT_TRUE(confirm->doneMarker->enabled());
  EXPECT_EQ(tutorial->openingTaps, 1);
  confirm->Release();
  // Another second after the release shows that the finished hold isn't counted again.
  StepSeconds(1.0);
  EXPECT_EQ(tutorial->openingTaps, 1) << "a hold completes once per scene load";
}

TEST_F(SmallButtonsTest, LettingGoOrAnApplicationPauseStartsTheHoldOver) {
  for (bool byPause : {false, true}) {
    // Both ways of interrupting run on the same button, so the second pass starts from zero
    // progress like the first.
    confirm->holdElapsed = 0.0f;
    confirm->Press();
    // Stops at 0.9 s, just short of the one-second hold, where progress is large but the hold must
    // not count as done.
    StepSeconds(0.9);
    if (byPause) confirm->OnApplicationPause(true); else confirm->Release();
    EXPECT_FALSE(confirm->isHeld);
    // The held flag drops within the call, while the progress and the fill are checked after the
    // next frame.
    Step(1);
    EXPECT_FLOAT_EQ(confirm->holdElapsed, 0.0f) << byPause;
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f) << byPause;
    EXPECT_FALSE(confirm->holdDone);
  }
}

TEST_F(SmallButtonsTest, WithTheEffectsOffTheConfirmButtonPlaysAndStopsNothing) {
  using engine::AudioRecorder;
  // The recorder is shared static state, so it is emptied before counting.
  AudioRecorder::Clear();
  game->EffectsSoundOn = false;
  confirm->Press();
  confirm->Release();
  game->EffectsSoundOn = true;
  confirm->Press();
  // The count spans both presses: the one made with effects off added nothing, and neither did its
  // release to the stops below.
  EXPECT_EQ(AudioRecorder::Count(engine::AudioEventKind::OneShot), 1);
  EXPECT_EQ(AudioRecorder::Count(engine::AudioEventKind::Stop), 0);
  confirm->Release();
  EXPECT_EQ(AudioRecorder::Count(engine::AudioEventKind::Stop), 1);
}

TEST_F(SmallButtonsTest, AFillButtonRaisesItsEventWhenFull) {
  auto go = Rect("Fill");
  go->AddComponent<engine::ui::CanvasRenderer>();
  auto image = go->AddComponent<engine::ui::Image>();
  auto button = go->AddComponent<HoldFillButton>();
  button->holdFill = image;
  int filled = 0;
  button->onFilled.AddListener([&] { ++filled; });
  button->Press();
  // A little over one second, enough to fill the image; the event must come exactly once.
  StepSeconds(1.1);
  EXPECT_EQ(filled, 1);
  EXPECT_FALSE(image->enabled());
}

TEST_F(SmallButtonsTest, TheLatestDelayedInteractableCallWins) {
  auto go = Rect("Button");
  go->AddComponent<engine::ui::CanvasRenderer>();
  go->AddComponent<engine::ui::Image>();
  auto selectable = go->AddComponent<engine::ui::Button>();
  auto delayed = go->AddComponent<DelayedInteractable>();
  delayed->Set(true, 0.5f);
  // The second call has no delay and must also cancel the pending one, which would otherwise
  // enable the button at 0.5 s.
  delayed->Set(false, 0.0f);
  StepSeconds(1.0);
  EXPECT_FALSE(selectable->interactable());
  // The delay is real time: it runs out while the game is paused.
  engine::Time::set_timeScale(0.0f);
  delayed->Set(true, 0.5f);
  // At 0.4 s the delay is still running, at 0.6 s it has passed, both with the time scale at 0.
  StepSeconds(0.4);
  EXPECT_FALSE(selectable->interactable());
  StepSeconds(0.2);
  EXPECT_TRUE(selectable->interactable());
}

TEST_F(SmallButtonsTest, LockersSwitchesAndTheEmptyOnes) {
  auto go = Rect("Locked");
  go->AddComponent<engine::ui::CanvasRenderer>();
  go->AddComponent<engine::ui::Image>();
  auto selectable = go->AddComponent<engine::ui::Button>();
  go->AddComponent<ButtonLockOnStart>();
  auto locker = Rect("Locker");
  locker->AddComponent<engine::ui::CanvasRenderer>();
  locker->AddComponent<engine::ui::Image>();
  auto lockable = locker->AddComponent<engine::ui::Button>();
  auto lock = locker->AddComponent<ButtonLocker>();
  auto switcher = Spawn("Switch")->AddComponent<PanelSwitch>();
  switcher->firstPanel = Spawn("First");
  switcher->secondPanel = Spawn("Second");
  // Spawned before the finder so that the object exists when the finder looks for it.
  Spawn("BikeBody");
  auto finder = Spawn("Finder")->AddComponent<FindByName>();
  Spawn("Empty")->AddComponent<EmptyComponentC>();
  // One frame lets the new components start; the lock on start has acted after it, while the other
  // button stays usable until Lock is called.
  Step(1);
  EXPECT_FALSE(selectable->interactable());
  EXPECT_TRUE(lockable->interactable());
  lock->Lock();
  EXPECT_FALSE(lockable->interactable());
  switcher->ShowSecond();
  EXPECT_FALSE(switcher->firstPanel->activeSelf());
  EXPECT_TRUE(switcher->secondPanel->activeSelf());
  switcher->ShowFirst();
  EXPECT_TRUE(switcher->firstPanel->activeSelf());
  EXPECT_FALSE(switcher->secondPanel->activeSelf());
  EXPECT_EQ(finder->foundObject->name(), "BikeBody");
}

TEST_F(SmallButtonsTest, TheSignInAsksOnlyForAPlayerNotSignedIn) {
  using engine::services::GameCenterKit;
  // The sign-in takes one frame, so the three steps below let it finish before the second login
  // object appears.
  GameCenterKit::Configure({.accountSignedIn = true, .authenticationDelayFrames = 1});
  Spawn("Login")->AddComponent<GameCenterLogin>();
  Step(3);
  ASSERT_TRUE(GameCenterKit::IsPlayerAuthenticated());
  Spawn("Login2")->AddComponent<GameCenterLogin>();
  Step(2);
  // The total covers both login objects, so the second one made no request of its own.
  EXPECT_EQ(GameCenterKit::record().Count("Authenticate"), 1);
}

// The scene buttons set the level after asking for the load, which happens at the end of the frame;
// the two fixed scenes have no scene files in this build yet: each failed load is reported and the scene stays.
TEST_F(SmallButtonsTest, SceneButtonsAskForTheirSceneAndChooseTheFirstLevel) {
  // World 3 and level 5 differ from the first level, so the checks pass only if the button sets
  // both values.
  game->CurrentWorld = 3;
  game->CurrentLevel = 5;
  Spawn("Buttons")->AddComponent<SceneButtons>()->LoadSceneBFirstLevel();
  EXPECT_EQ(game->CurrentWorld, 1);
  EXPECT_EQ(game->CurrentLevel, 1);
  Step(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "menu_hub");
  // Moved away from 1 again, as the first button has already set it.
  game->CurrentLevel = 5;
  Spawn("Buttons")->AddComponent<SceneButtons>()->LoadSceneC();
  EXPECT_EQ(game->CurrentLevel, 1);
  Step(1);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), "menu_extra");
}

}  // namespace
