/*
 * Loads real level scenes and drives the HUD controller through direct calls and button clicks,
 * then reads the outcome from label texts, canvas flags, group alphas, the time scale and the game
 * state number. SetUp adds the persistent components and opens 1-1; Open loads a scene and fetches
 * the HUD, level menu and bike state again, so a test that changes level must go through it before
 * using them. Delays are pinned by stepping to just before and just after the moment they fall
 * due. The game manager's state, level number and return flag are shared with the scene, and
 * several tests write them directly to set up a case.
 */
#include "ui/HudController.h"

#include <gtest/gtest.h>

#include "bike/BikeState.h"
#include "core/AchievementManager.h"
#include "core/ChallengeDatabase.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"
#include "ui/ColorThemes.h"
#include "ui/LevelMenuController.h"
#include "ui/ScreenGroups.h"
#include "ui/UiGameFixture.h"
#include "ui/tween/PanelTween.h"
#include "ui/tween/SimpleTweens.h"

namespace {

// A level with its shipped HUD, level menu and overlays.
class HudTest : public UiGameFixture {
protected:
  // The components must be on the persistent object before the level opens, so that they exist
  // when the level's own objects start. The effects switch is on because one test counts the
  // icon's sound.
  void SetUp() override {
    UiGameFixture::SetUp();
    auto persistent = engine::GameObject::Find("Persistent");
    persistent->AddComponent<ChallengeDatabase>();
    persistent->AddComponent<UIColorTheme>();
    persistent->AddComponent<AchievementManager>();
    game->EffectsSoundOn = true;
    Open("1-1");
  }
  // Two frames let the scene's objects start before they are looked up. A failed ASSERT leaves
  // only this function: from SetUp it still keeps the test body from running, but from inside a
  // test the body goes on.
  void Open(const std::string& level) {
    ASSERT_TRUE(engine::SceneManager::LoadScene(level));
    Step(2);
    hud = Find<HudController>("LevelBase/LevelManager");
    menu = Find<LevelMenuController>("LevelBase/LevelMenu");
    state = Find<BikeState>("BikeRoot");
    ASSERT_TRUE(hud && menu && state);
  }
  // The result of the lookup is used at once, so the path must name an object that has the
  // component; the same holds for Alpha.
  std::string Text(std::string_view path) { return Find<engine::TMP_Text>(path)->text(); }
  float Alpha(std::string_view path) { return Find<engine::ui::CanvasGroup>(path)->alpha(); }
  int State() const { return game->GameState; }
  std::string Scene() const { return engine::SceneManager::GetActiveScene().name(); }

  // These refer to objects of the scene loaded last by Open.
  engine::Ref<HudController> hud;
  engine::Ref<LevelMenuController> menu;
  engine::Ref<BikeState> state;
};

constexpr const char* kMessage = "HudCanvas/Message";

TEST_F(HudTest, ALevelOpenedDirectlyRidesAtOnceAndTheTextsStart) {
  EXPECT_EQ(State(), 2);
  EXPECT_EQ(Text("HudCanvas/LevelLabel"), "Level 1-1");
  EXPECT_EQ(Text("HudCanvas/TotalDistance"), "0.0m");
  EXPECT_EQ(Text("HudCanvas/Score"), "0");
  EXPECT_TRUE(hud->HudCanvas->enabled());
  EXPECT_TRUE(menu->MenuCanvas->enabled());
  EXPECT_FALSE(hud->ChallengeIcon->enabled());
  // Overwrites the 2 already seen, so that a 2 one second later can only come from a second,
  // delayed write.
  game->GameState = 7;
  StepSeconds(1.0);
  EXPECT_EQ(State(), 2) << "the delayed playing state a second after the start";
}

TEST_F(HudTest, PostedMessagesTakeTurnsOnTheLine) {
  hud->PostMessage("Challenge 1 complete");
  hud->PostMessage("Challenge 2 complete");
  EXPECT_EQ(Text(kMessage), "Challenge 1 complete");
  EXPECT_TRUE(hud->IsMessageVisible);
  // 0.55 s lies between the waiting message's first retry at 0.5 s and the end of the first
  // message at 0.6 s.
  StepSeconds(0.55);
  EXPECT_EQ(Text(kMessage), "Challenge 1 complete") << "the retry at 0.5 s finds the line still taken";
  StepSeconds(0.25);
  EXPECT_FALSE(hud->IsMessageVisible) << "hidden just after 0.6 s";
  // Now 1.1 s after the posts: the retry at 1.0 s found the line free, so the second message is up
  // and its own 0.6 s are still running.
  StepSeconds(0.3);
  EXPECT_EQ(Text(kMessage), "Challenge 2 complete") << "shown at the retry 1.0 s after the first";
  EXPECT_TRUE(hud->IsMessageVisible);
}

TEST_F(HudTest, AHeldMessageDropsADirectShowAndAnEmptyTextOnlyRenewsTheTimes) {
  // The true and the 1.0 hold the line: the show at 0.3 s is refused, and at 1.1 s the line is
  // hidden. With false and 0.0 a message can be replaced, yet it still stays for the usual 0.6 s.
  hud->ShowMessage("Contact +500", true, 1.0f);
  StepSeconds(0.3);
  hud->ShowMessage("Contact +20", false, 0.0f);
  EXPECT_EQ(Text(kMessage), "Contact +500") << "dropped, not queued";
  StepSeconds(0.8);
  EXPECT_FALSE(hud->IsMessageVisible);
  hud->ShowMessage("", false, 0.0f);
  EXPECT_FALSE(hud->IsMessageVisible) << "an empty text never shows the line";
  hud->ShowMessage("Contact +20", false, 0.0f);
  EXPECT_EQ(Text(kMessage), "Contact +20");
  StepSeconds(0.4);
  hud->ShowMessage("Contact +40", false, 0.0f);
  // 0.8 s after the first of the two shows but only 0.4 s after the second, so the line is visible
  // only if the second one restarted the time.
  StepSeconds(0.4);
  EXPECT_TRUE(hud->IsMessageVisible) << "a later show renews the 0.6 s";
  EXPECT_EQ(Text(kMessage), "Contact +40");
}

TEST_F(HudTest, ACrashDropsTheWaitingMessages) {
  hud->PostMessage("Challenge 1 complete");
  hud->PostMessage("Challenge 2 complete");
  hud->OnCrash();
  // Long enough for the retries at 0.5 s and 1.0 s, the second of which would have put up the
  // waiting message. Hiding the line does not clear its text, so the first message can still be
  // read.
  StepSeconds(1.5);
  EXPECT_EQ(Text(kMessage), "Challenge 1 complete");
  EXPECT_EQ(State(), 5);
}

TEST_F(HudTest, TheSecondIconPopsOnceUntilItsPopEnds) {
  hud->PopChallengeIconOnce();
  EXPECT_TRUE(hud->ChallengeIconOnce->enabled());
  StepSeconds(0.3);
  // A call during the pop must not restart it: by 0.7 s after the first call the pop is over and
  // the flag is down, which lets the next call start a new one.
  hud->PopChallengeIconOnce();
  EXPECT_TRUE(hud->IsIconOncePopped);
  StepSeconds(0.4);
  EXPECT_FALSE(hud->IsIconOncePopped) << "the end of the pop resets it";
  EXPECT_FALSE(hud->ChallengeIconOnce->enabled());
  hud->PopChallengeIconOnce();
  EXPECT_TRUE(hud->ChallengeIconOnce->enabled());
  // Partway into the new pop the scale has left zero, so the icon is really animated again and not
  // just enabled.
  StepSeconds(0.2);
  EXPECT_GT(hud->ChallengeIconOnce->transform().localScale().x, 0.0f);
}

TEST_F(HudTest, TheFirstIconPopsEveryTimeWithItsSoundAndEndsHidden) {
  // Drops the sounds recorded while the level opened, so the count below covers just the two pops.
  engine::AudioRecorder::Clear();
  hud->PopChallengeIcon();
  StepSeconds(0.3);
  hud->PopChallengeIcon();
  EXPECT_EQ(engine::AudioRecorder::Count(engine::AudioEventKind::OneShot, "ui_challenge"), 2);
  // One frame is too short for the icon to grow far. A pop that carried on from the size reached
  // in 0.3 s would fail the check against 0.3.
  Step(1);
  EXPECT_TRUE(hud->ChallengeIcon->enabled());
  EXPECT_LT(hud->ChallengeIcon->transform().localScale().x, 0.3f) << "the second pop starts from zero";
  StepSeconds(0.7);
  EXPECT_FALSE(hud->ChallengeIcon->enabled());
  EXPECT_FLOAT_EQ(hud->ChallengeIcon->transform().localScale().x, 0.0f);
}

// The refreshers run every 0.066 s: a change shows within four frames, not in the same frame.
TEST_F(HudTest, ScoreComboAndDistancesAreWrittenByThePeriodicRefresh) {
  // Zero points give an empty text, a multiplier of 1 is left out, and 150 points at 2.5 become
  // "150 x2.5".
  struct Case {
    int points;
    float multiplier;
    const char* text;
  };
  for (const Case& c : {Case{0, 1.0f, ""}, Case{150, 1.0f, "150"}, Case{150, 2.5f, "150 x2.5"}}) {
    state->IsAirborne = true;  // keeps the combo text in
    hud->ShowCombo(c.points, c.multiplier);
    StepSeconds(0.07);
    EXPECT_EQ(Text("HudCanvas/Combo"), c.text);
  }
  state->TotalSurfaceDistance = 12.34f;
  // The score is read back without a step because SetScore writes its label itself; the total
  // distance needs the refresh and is cut to one decimal, 12.34 to "12.3m".
  hud->SetScore(640);
  EXPECT_EQ(Text("HudCanvas/Score"), "640");
  StepSeconds(0.07);
  EXPECT_EQ(Text("HudCanvas/TotalDistance"), "12.3m");

  // The distance text is written even while its label is out. The label needs more than 2.0 in the
  // air: 2.0 keeps it out and 2.01 brings it in.
  state->SurfaceDistance = 2.0f;
  StepSeconds(0.07);
  EXPECT_EQ(Text("HudCanvas/DistanceLabel/Distance"), "2.0m");
  EXPECT_FALSE(hud->IsDistanceLabelShown) << "exactly 2.0 stays out";
  state->SurfaceDistance = 2.01f;
  StepSeconds(0.07);
  EXPECT_TRUE(hud->IsDistanceLabelShown);
  // The distance rises to 9.0 together with the landing, so being on the ground must be what takes
  // the label out.
  state->IsAirborne = false;
  state->SurfaceDistance = 9.0f;
  StepSeconds(0.07);
  EXPECT_FALSE(hud->IsDistanceLabelShown) << "out on the first refresh after landing";
  StepSeconds(0.8);
  EXPECT_FALSE(hud->IsComboShown) << "on the ground without a manual the combo fades out";
}

TEST_F(HudTest, PauseWaitsForTheRiderAndResumeGivesTheClockBackButNotTheState) {
  // A run in progress whose rider is not ready is the one combination that refuses a pause here;
  // setting the rider ready is enough to allow it.
  state->IsRunning = true;
  state->IsRiderReady = false;
  hud->Pause();
  EXPECT_EQ(State(), 2) << "refused while the rider is getting ready";
  hud->OnFocusLost();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the focus pause too";
  state->IsRiderReady = true;
  hud->Pause();
  EXPECT_EQ(State(), 4);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_TRUE(hud->PauseBackdrop->enabled());
  // The time scale is 0 here, so the fades that hide the HUD and bring in the pause title must run
  // on unscaled time.
  StepSeconds(0.5);
  EXPECT_FALSE(hud->HudCanvas->enabled());
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/PauseTitle"), 1.0f);
  hud->Resume();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(State(), 4) << "the scene's control sets the next state";
  StepSeconds(0.6);
  EXPECT_TRUE(hud->HudCanvas->enabled());
  EXPECT_FLOAT_EQ(hud->HudCanvasGroup->alpha(), 1.0f);
  EXPECT_FALSE(hud->PauseBackdrop->enabled());
  // A second resume with nothing paused changes nothing, and the state is still the 4 left by the
  // pause.
  hud->Resume();
  EXPECT_EQ(State(), 4);
  // The pause view's resume control does both.
  game->GameState = 2;
  // The state was put back to 2 by hand, because Resume alone leaves it at 4. The button's click
  // restores the clock and also writes the 2.
  hud->Pause();
  Find<engine::ui::Button>("LevelMenuCanvas/PauseTitle/Resume")->onClick.Invoke();
  EXPECT_EQ(State(), 2);
}

TEST_F(HudTest, AFocusLossPausesBehindTheOverlayUntilItsResume) {
  // This pause stops the clock and multi-touch but leaves the state alone, and regaining focus
  // undoes neither; only the overlay's own button does.
  hud->OnFocusLost();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  EXPECT_FALSE(engine::Input::multiTouchEnabled());
  EXPECT_EQ(State(), 2) << "no state is written";
  hud->OnFocusReturned();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << "the overlay stays until its control";
  Find<engine::ui::Button>("LevelMenuCanvas/Pause/Resume")->onClick.Invoke();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_TRUE(engine::Input::multiTouchEnabled());
}

// The delayed playing state of Play must not undo a pause made meanwhile.
TEST_F(HudTest, APauseInsideThePlayDelayHolds) {
  hud->Play();
  StepSeconds(0.2);
  hud->PauseFromButton();
  // Runs to 1.2 s after Play, so a delayed write of 2 that survived the pause would show up in the
  // state.
  StepSeconds(1.0);
  EXPECT_EQ(State(), 4);
  hud->Resume();
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

TEST_F(HudTest, AShowRightAfterAHideKeepsTheHudOn) {
  hud->HideHud();
  StepSeconds(0.1);
  hud->ShowHud();
  // Hiding ends with the canvas being switched off. If the later show did not cancel that step,
  // the canvas would be off by now.
  StepSeconds(0.5);
  EXPECT_TRUE(hud->HudCanvas->enabled());
  EXPECT_FLOAT_EQ(hud->HudCanvasGroup->alpha(), 1.0f);
}

TEST_F(HudTest, TwoQuickRestartsStartOneAndARestartFromTheMenuAnother) {
  state->IsRunning = true;
  state->Score = 300;
  hud->SetScore(300);
  // The second call arrives while the first is pending and is ignored. The flag drops once the
  // restart is done, and both the score label and the run's own score are back at 0.
  hud->RestartOnce();
  hud->RestartOnce();
  EXPECT_TRUE(hud->IsRestartPending);
  StepSeconds(0.6);
  EXPECT_FALSE(hud->IsRestartPending);
  EXPECT_EQ(Text("HudCanvas/Score"), "0");
  EXPECT_EQ(state->Score, 0) << "the run was reset";
  // Set explicitly, since a restart is accepted only while a run is on.
  state->IsRunning = false;
  hud->RestartOnce();
  EXPECT_FALSE(hud->IsRestartPending) << "only after the run has started";
}

TEST_F(HudTest, NextLevelLoadsTheNextLevelOnItsMenuAndTheLastLevelStays) {
  hud->NextLevel();
  EXPECT_EQ(State(), 8);
  EXPECT_EQ(game->CurrentLevel, 2);
  EXPECT_TRUE(game->ReturnToLevelMenu);
  StepSeconds(0.6);
  EXPECT_EQ(Scene(), "1-2");
  // NextLevel has already loaded 1-2, but hud, menu and state still refer to the objects of 1-1,
  // so the level is opened again to fetch the new ones.
  Open("1-2");
  StepSeconds(0.5);
  EXPECT_EQ(State(), 0) << "a level reached by next level starts on its menu";
  EXPECT_FALSE(hud->HudCanvas->enabled());
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/LevelTitle"), 1.0f);
  Find<engine::ui::Button>("LevelMenuCanvas/LevelTitle/Play")->onClick.Invoke();
  // The click does not start the ride at once: the state is still 0 at 0.4 s and becomes 2 by 0.6
  // s.
  StepSeconds(0.4);
  EXPECT_EQ(State(), 0);
  StepSeconds(0.2);
  EXPECT_EQ(State(), 2);
  EXPECT_TRUE(hud->HudCanvas->enabled());

  // The level number decides, not the loaded scene: with 8 there is no next level, so both the
  // number and scene 1-2 stay as they are.
  game->CurrentLevel = 8;
  hud->NextLevel();
  StepSeconds(0.6);
  EXPECT_EQ(Scene(), "1-2");
  EXPECT_EQ(game->CurrentLevel, 8);
}

// Home leaves for the main menu after a second of real time, paused or not; this build has no main
// menu yet, which the load reports by name while the level stays.
TEST_F(HudTest, HomeAsksForTheMainMenuAfterASecondEvenWhilePaused) {
  // The menu that opens finds none of its world records in this rig's game manager.
  ExpectErrors(5);
  // Pausing first proves that the wait uses unscaled time. At 0.9 s the clock still stands; by 1.1
  // s it runs again and the menu scene is active, so the menu does not inherit a stopped clock.
  hud->Pause();
  Find<engine::ui::Button>("LevelMenuCanvas/Buttons/Home")->onClick.Invoke();
  EXPECT_TRUE(game->ReturnToLevelMenu);
  StepSeconds(0.9);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  StepSeconds(0.2);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
  EXPECT_EQ(Scene(), "menu_main");
}

TEST_F(HudTest, TheTutorialLoadsOpenTheirLevelToRide) {
  // Raised first so that the load has something to clear. Left up, it would open the level on its
  // menu in state 0, as after NextLevel; cleared, the level starts in state 2.
  game->ReturnToLevelMenu = true;
  hud->LoadTutorialLevel2();
  EXPECT_FALSE(game->ReturnToLevelMenu);
  StepSeconds(1.1);
  EXPECT_EQ(Scene(), "1-2");
  Open("1-2");
  EXPECT_EQ(State(), 2);
}

TEST_F(HudTest, TheHudButtonsAndTheCrashViewButtonsMakeTheirSteps) {
  Find<engine::ui::Button>("HudCanvas/Buttons/Menu")->onClick.Invoke();
  EXPECT_EQ(State(), 3);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "the menu keeps the clock";
  StepSeconds(0.5);
  EXPECT_TRUE(menu->MenuViewCanvas->enabled());
  Find<engine::ui::Button>("LevelMenuCanvas/MenuButtons/Close")->onClick.Invoke();
  EXPECT_EQ(State(), 2);
  StepSeconds(0.5);
  Find<engine::ui::Button>("HudCanvas/Buttons/Pause")->onClick.Invoke();
  EXPECT_EQ(State(), 4);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f);
  // Starts the clock again but leaves the state at 4, so the crash has to write 5 over it.
  hud->Resume();
  hud->OnCrash();
  EXPECT_EQ(State(), 5);
  StepSeconds(0.9);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/Buttons"), 0.0f);
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/Buttons"), 1.0f) << "the crash view a second later";
  // Retry fades the crash view out and brings the HUD back, both finished within 0.6 s.
  Find<engine::ui::Button>("LevelMenuCanvas/Buttons/Retry")->onClick.Invoke();
  StepSeconds(0.6);
  EXPECT_FLOAT_EQ(Alpha("LevelMenuCanvas/Buttons"), 0.0f);
  EXPECT_TRUE(hud->HudCanvas->enabled());
}

}  // namespace
