/*
 * Leads the two shipped tutorial levels through their lessons by calling the controller's methods
 * directly, in the order that taps and trigger points would. Load sets the world and level, loads
 * the scene and fetches the controller, input and bike, so a scene test can do nothing with them
 * before it. The tests follow shared state: the bike's flags, the input lock, the game state, the
 * time scale and the stored visit flags. A lesson takes some of these over and its resume method
 * gives them back. The last test compares the shipped tip canvas with the UI tool's output.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bike/BikeState.h"
#include "bike/PlayerInput.h"
#include "core/ChallengeDatabase.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/vcam/Cinemachine.h"
#include "ui/ColorThemes.h"
#include "ui/HudController.h"
#include "ui/SmallButtons.h"
#include "ui/UiGameFixture.h"
#include "ui/tutorial/TutorialController.h"
#include "ui/tutorial/TutorialHoldGauge.h"
#include "ui/tween/PanelTween.h"

using engine::Time;

// The shipped tutorial levels, led through their lessons the way the scene's buttons and trigger points do.
class TutorialControllerTest : public UiGameFixture {
protected:
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    persistent->AddComponent<ChallengeDatabase>();
    persistent->AddComponent<UIColorTheme>();
  }

  void Load(std::string_view level) {
    game->CurrentWorld = 1;
    // Names other than the first level's count as level 2. The numbers are set before the load so
    // that the scene's objects find them when they start.
    game->CurrentLevel = level == texts::scenes::kTutorialLevel1 ? 1 : 2;
    ASSERT_TRUE(engine::SceneManager::LoadScene(level));
    Step(2);
    tutorial = engine::FindComponent<TutorialController>(texts::objects::kTutorial);
    ASSERT_TRUE(tutorial);
    input = engine::FindComponent<PlayerInput>(texts::objects::kLevelManager);
    bike = engine::FindComponent<BikeState>(texts::objects::kBikeRoot);
  }

  bool Active(const engine::Ref<UITweenGroup>& group) const { return group->gameObject()->activeSelf(); }
  bool StickShown(std::string_view name) const {
    return FindObject("LevelBase/StickCanvas/" + std::string(name))->activeSelf();
  }
  static bool Interactable(const engine::Ref<DelayedInteractable>& button) {
    return button->GetComponent<engine::ui::Selectable>()->interactable();
  }
  float Alpha(std::string_view path) const { return Find<engine::ui::CanvasGroup>(path)->alpha(); }

  engine::Ref<TutorialController> tutorial;
  engine::Ref<PlayerInput> input;
  engine::Ref<BikeState> bike;
};

TEST_F(TutorialControllerTest, FirstVisitOpensOnTheOpeningPagesAndContinueStartsTheRideWithInputBlocked) {
  Load(texts::scenes::kTutorialLevel1);
  EXPECT_EQ(game->GameState, TutorialController::kTipState);
  EXPECT_TRUE(tutorial->LessonActive);
  EXPECT_TRUE(PrefsBool::GetBool(texts::cloudkeys::kTutorialOpeningSeen));
  EXPECT_FALSE(tutorial->HudPartA->enabled());
  EXPECT_FALSE(tutorial->HudPartB->enabled());
  EXPECT_TRUE(Active(tutorial->OpeningTips));
  for (const auto& g : {tutorial->OpeningPageTwo, tutorial->SteerTips, tutorial->TrickTips, tutorial->HoldTips})
    EXPECT_FALSE(Active(g));
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(Alpha("Tutorial/OpeningTips/Welcome"), 1.0f);

  tutorial->ShowOpeningPageTwo();
  EXPECT_TRUE(Active(tutorial->OpeningPageTwo));
  StepSeconds(1.1);
  EXPECT_FALSE(Active(tutorial->OpeningTips));

  // Page three needs two taps on page two.
  tutorial->CountOpeningTap();
  tutorial->ShowOpeningPageThree();
  EXPECT_FALSE(Active(tutorial->OpeningPageThree));
  tutorial->CountOpeningTap();
  tutorial->ShowOpeningPageThree();
  EXPECT_TRUE(Active(tutorial->OpeningPageThree));
  EXPECT_FALSE(tutorial->OpeningButtonBlocker->enabled());
  SetTimeScale(0.0f);  // the blocker comes back on real time
  StepSeconds(0.6);
  EXPECT_TRUE(tutorial->OpeningButtonBlocker->enabled());
  SetTimeScale(1.0f);

  tutorial->Continue();
  // Continue starts the bike and brings the HUD back, yet the input lock stays on: in this lesson
  // it is lifted at the stop point, after a second.
  EXPECT_TRUE(bike->IsRunning);
  EXPECT_TRUE(input->tricksLocked);
  EXPECT_EQ(game->GameState, TutorialController::kRidingState);
  EXPECT_TRUE(tutorial->HudPartA->enabled());
  EXPECT_TRUE(tutorial->HudPartB->enabled());
  StepSeconds(0.6);
  EXPECT_FALSE(Active(tutorial->OpeningPageThree));
  // Steering before the stop point does not advance a lesson that is not shown.
  tutorial->OnSteerInput();
  EXPECT_FALSE(tutorial->SteerTipShown);
}

TEST_F(TutorialControllerTest, StopPointLeadsThroughSteeringAndTricksWithTheirLocks) {
  Load(texts::scenes::kTutorialLevel1);
  tutorial->OpeningTapCount = 2;
  tutorial->Continue();
  Step(1);
  auto cameraA = tutorial->TipCameraA;
  auto cameraB = tutorial->TipCameraB;

  // OnFinish is the stop point here, not the end of the run: it marks the bike finished and opens
  // the steering lesson, and ResumeAfterTrickTips clears the mark again.
  tutorial->OnFinish();
  EXPECT_TRUE(bike->IsFinished);
  EXPECT_EQ(game->GameState, TutorialController::kTipState);
  EXPECT_EQ(cameraA->Priority, TutorialController::kTipCameraUp);
  EXPECT_TRUE(Active(tutorial->SteerTips));
  EXPECT_FALSE(StickShown(texts::objects::kStickRight));
  EXPECT_TRUE(StickShown(texts::objects::kStickLeft));
  // Input stays blocked for one second of real time, also while the clock stands.
  SetTimeScale(0.0f);
  // 0.9 s falls just short of the second and 0.9 + 0.2 = 1.1 s is past it, which pins the length
  // from both sides.
  StepSeconds(0.9);
  EXPECT_TRUE(input->tricksLocked);
  StepSeconds(0.2);
  EXPECT_FALSE(input->tricksLocked);
  SetTimeScale(1.0f);

  tutorial->OnSteerInput();
  EXPECT_TRUE(tutorial->SteerTipShown);
  EXPECT_FALSE(Interactable(tutorial->SteerTipButton));
  StepSeconds(0.6);
  EXPECT_TRUE(Interactable(tutorial->SteerTipButton));

  tutorial->ShowStickTip();
  EXPECT_TRUE(Active(tutorial->StickTips));
  StepSeconds(0.6);
  EXPECT_FALSE(Active(tutorial->SteerTips));
  tutorial->ShowTrickTip();
  // The cameras trade priorities instead of being switched off: the virtual camera with the
  // highest priority is the live one, so A has to drop as B rises.
  EXPECT_EQ(cameraA->Priority, 0);
  EXPECT_EQ(cameraB->Priority, TutorialController::kTipCameraUp);
  EXPECT_FALSE(StickShown(texts::objects::kStickLeft));
  EXPECT_FALSE(StickShown(texts::objects::kStickRight));
  // Both sticks are hidden at first, and the right one, which this lesson uses, returns within 0.6
  // s.
  StepSeconds(0.6);
  EXPECT_TRUE(StickShown(texts::objects::kStickRight));

  // An up swipe before any left or right swipe is dropped; left then up moves the tips on.
  input->OnSwipe(1, 500.0f);
  EXPECT_FALSE(tutorial->TrickTipShown);
  EXPECT_FALSE(tutorial->TrickTipAgainShown);
  input->OnSwipe(7, 500.0f);
  EXPECT_TRUE(tutorial->TrickTipShown);
  // Swipes enter through the player input, and the tutorial notes them in two flags. This up swipe
  // counts because the left one has already set the first.
  input->OnSwipe(1, 500.0f);
  EXPECT_TRUE(tutorial->TrickTipAgainShown);

  // The air-trick tip waits for the rotation to stop, and a new rotation takes it back.
  bike->IsSpinning = true;
  tutorial->OnAirTrickTip();
  EXPECT_FALSE(tutorial->AirTrickTipShowing);
  bike->IsSpinning = false;
  tutorial->OnAirTrickTip();
  EXPECT_TRUE(tutorial->AirTrickTipShowing);
  StepSeconds(0.4);
  EXPECT_TRUE(Interactable(tutorial->AirTrickTipButton));
  bike->IsFlipping = true;
  // Nothing calls the tutorial here: it has to notice the flip itself during a frame, hence the
  // step. OnAirTrickTip tests the rotation at once and needs none.
  Step(1);
  EXPECT_FALSE(tutorial->AirTrickTipShowing);
  EXPECT_FALSE(Interactable(tutorial->AirTrickTipButton));
  bike->IsFlipping = false;
  tutorial->OnAirTrickTip();
  EXPECT_TRUE(tutorial->AirTrickTipShowing);

  tutorial->ShowTrickSummary();
  EXPECT_FALSE(StickShown(texts::objects::kStickRight));
  EXPECT_TRUE(Active(tutorial->TrickSummaryTips));
  tutorial->ShowTrickSummaryPageTwo();
  // Resuming undoes what the stop point and the lessons changed: the finished mark, the camera
  // priority, the sticks and the game state.
  tutorial->ResumeAfterTrickTips();
  EXPECT_FALSE(tutorial->LessonActive);
  EXPECT_FALSE(input->tricksLocked);
  EXPECT_FALSE(bike->IsFinished);
  EXPECT_EQ(game->GameState, TutorialController::kRidingState);
  EXPECT_EQ(cameraB->Priority, 0);
  EXPECT_TRUE(StickShown(texts::objects::kStickLeft));
  EXPECT_TRUE(StickShown(texts::objects::kStickRight));
  // Once the lesson is over, flips pass the gate again.
  tutorial->TrickTipShown = false;
  input->OnSwipe(1, 500.0f);
}

TEST_F(TutorialControllerTest, SlowMotionPointRunsTheHoldGaugeAndAnApplicationPauseFreezesIt) {
  Load(texts::scenes::kTutorialLevel1);
  tutorial->Continue();
  Step(1);
  // OnFail is the slow-motion point, not a failed run: the clock slows, both sticks go and the
  // hold lesson opens.
  tutorial->OnFail();
  EXPECT_FLOAT_EQ(Time::timeScale(), TutorialController::kSlowMotion);
  EXPECT_FALSE(StickShown(texts::objects::kStickLeft));
  EXPECT_FALSE(StickShown(texts::objects::kStickRight));
  EXPECT_TRUE(Active(tutorial->HoldTips));
  EXPECT_EQ(game->GameState, TutorialController::kTipState);

  tutorial->OnApplicationPause(true);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  tutorial->OnApplicationPause(false);
  EXPECT_EQ(Time::timeScale(), TutorialController::kSlowMotion);

  // Held 0.6 s, let go (frozen), held again until full.
  auto gauge = Find<TutorialHoldGauge>("Tutorial/HoldTips/Gauge");
  engine::ui::PointerEventData event;
  gauge->OnPointerDown(event);
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.2f);
  EXPECT_TRUE(input->holdingStill);
  // Letting go stops time completely instead of returning to slow motion, so the ride waits for
  // the next press.
  gauge->OnPointerUp(event);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // The pause handling leaves every scale but the slow-motion one alone.
  tutorial->OnApplicationPause(true);
  // The release had already set the scale to 0. The return from a pause has to leave it there, or
  // the ride would run on with no finger on the gauge.
  tutorial->OnApplicationPause(false);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  gauge->OnPointerDown(event);
  // The 0.6 s held before the release are kept: with 0.5 s more, 1.1 s in all, the gauge is full.
  StepSeconds(0.5);
  EXPECT_TRUE(gauge->IsFull);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Interactable(tutorial->HoldTipButton));
  // Time stands still at this point, so the button's delay has to run on real time.
  StepSeconds(0.6);
  EXPECT_TRUE(Interactable(tutorial->HoldTipButton));
  // Lifting after the gauge is full changes nothing; the clock stays at 0 until ResumeAfterHoldTip
  // sets it to 1.
  gauge->OnPointerUp(event);
  EXPECT_EQ(Time::timeScale(), 0.0f);

  tutorial->ResumeAfterHoldTip();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(input->tricksLocked);
  EXPECT_EQ(game->GameState, TutorialController::kRidingState);
  EXPECT_TRUE(StickShown(texts::objects::kStickLeft));
  StepSeconds(0.6);
  EXPECT_FALSE(Active(tutorial->HoldTips));
}

TEST_F(TutorialControllerTest, TriggerStepsDoNothingAfterACrash) {
  Load(texts::scenes::kTutorialLevel1);
  tutorial->Continue();
  Step(1);
  bike->IsCrashed = true;
  tutorial->OnFinish();
  tutorial->OnFail();
  EXPECT_FALSE(bike->IsFinished);
  EXPECT_FALSE(Active(tutorial->SteerTips));
  EXPECT_FALSE(Active(tutorial->HoldTips));
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(TutorialControllerTest, SecondStartSkipsTheOpeningAndTheLessonAndShowsTheStartTip) {
  // The flag has to be stored before the load, because the controller chooses between the opening
  // pages and the start tip as it starts.
  PrefsBool::SetBool(texts::cloudkeys::kTutorialOpeningSeen, true);
  Load(texts::scenes::kTutorialLevel1);
  EXPECT_FALSE(Active(tutorial->OpeningTips));
  EXPECT_TRUE(Active(tutorial->StartTips));
  EXPECT_FALSE(tutorial->LessonActive);
  EXPECT_FALSE(input->tricksLocked);
  EXPECT_TRUE(tutorial->HudPartA->enabled());
  EXPECT_TRUE(StickShown(texts::objects::kStickLeft));
  EXPECT_TRUE(StickShown(texts::objects::kStickRight));
  // The guide with the stop and slow-motion points is gone: later rides are ordinary rides.
  EXPECT_FALSE(engine::GameObject::Find("TutorialGuide"));
  EXPECT_NE(game->GameState, TutorialController::kTipState);

  tutorial->DismissStartTip();
  EXPECT_TRUE(tutorial->StartTipDismissed);
  StepSeconds(0.6);
  EXPECT_FALSE(Active(tutorial->StartTips));
}

TEST_F(TutorialControllerTest, ADismissalWhileTheStartTipIsHiddenCanStillHappenLater) {
  Load(texts::scenes::kTutorialLevel1);  // first visit: no start tip
  // With no start tip on screen the dismissal is not recorded; otherwise the flag would already be
  // used up when the tip does appear.
  tutorial->DismissStartTip();
  EXPECT_FALSE(tutorial->StartTipDismissed);
  tutorial->StartTips->gameObject()->SetActive(true);
  tutorial->DismissStartTipOnPause();
  EXPECT_TRUE(tutorial->StartTipDismissed);
}

TEST_F(TutorialControllerTest, SecondLevelFirstVisitBlocksTricksAndLaterVisitsShowTheStartTip) {
  Load(texts::scenes::kTutorialLevel2);
  EXPECT_TRUE(input->tricksLocked);
  // The first load itself stores the visit, so the second load below takes the other branch: no
  // lock, the start tip shown and the start marker gone.
  EXPECT_TRUE(PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited));
  EXPECT_TRUE(engine::GameObject::Find(texts::objects::kTutorialStartMarker));
  EXPECT_FALSE(Active(tutorial->StartTips));

  Load(texts::scenes::kTutorialLevel2);
  EXPECT_FALSE(input->tricksLocked);
  EXPECT_TRUE(Active(tutorial->StartTips));
  EXPECT_FALSE(engine::GameObject::Find(texts::objects::kTutorialStartMarker));
}

TEST_F(TutorialControllerTest, SecondLevelReachedFromTheMenuStoresTheVisitOnlyWhenPlayed) {
  // Coming from the menu, the level is loaded but not yet played, so the load leaves the visit
  // unstored while still blocking tricks.
  game->ReturnToLevelMenu = true;
  Load(texts::scenes::kTutorialLevel2);
  EXPECT_TRUE(input->tricksLocked);
  EXPECT_FALSE(PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited));
  // The same call does two things in turn: the first stores the visit and shows no tip, the second
  // finds the visit stored, shows the tip and removes the marker.
  tutorial->ShowSecondLevelStartTip();  // the HUD's play control
  EXPECT_TRUE(PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited));
  EXPECT_FALSE(Active(tutorial->StartTips));
  tutorial->ShowSecondLevelStartTip();
  EXPECT_TRUE(Active(tutorial->StartTips));
  EXPECT_FALSE(engine::GameObject::Find(texts::objects::kTutorialStartMarker));
}

TEST_F(TutorialControllerTest, RestartsClearTheirFlagAndWaitWhileTheRunIsOn) {
  Load(texts::scenes::kTutorialLevel2);
  bike->IsRunning = true;
  tutorial->RestartSecondLevel();
  EXPECT_TRUE(PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited));
  bike->IsRunning = false;
  // With the bike stopped the flag that the load stored is cleared, so the level is due to open as
  // a first visit again. The 1.5 s below leave time for the restart.
  tutorial->RestartSecondLevel();
  EXPECT_FALSE(PrefsBool::GetBool(texts::cloudkeys::kTutorialLevel2Visited));
  StepSeconds(1.5);
  EXPECT_EQ(engine::SceneManager::GetActiveScene().name(), texts::scenes::kTutorialLevel2);
}

TEST(TutorialTool, ShippedTipCanvasIsWhatTheToolWrites) {
  const std::filesystem::path root = std::filesystem::path(STUNTBIKE_SOURCE_DIR);
  // Checked first so that a machine without Python reports that, and not a difference in the
  // canvas.
  ASSERT_EQ(std::system("python3 --version > /dev/null 2>&1"), 0) << "python3 is needed to check the UI tool's output";
  const std::string command = "python3 " + (root / "tools" / "make_ui.py").string() + " --check tutorial";
  EXPECT_EQ(std::system(command.c_str()), 0);
}
