/*
 * Plays runs of level 1-1 and follows a completion from its report to the stored progress. A check
 * only marks a challenge as pending; the end of the frame makes it done for this run, or drops it
 * after a crash or with a stopped bike. SaveCompletions, or the menu's EndRun, then stores it
 * under a key such as 1-1-2. ShowRunResult judges the run and may raise the tier, and ResetRun
 * prepares the next run. Stored values that the level should find at its start are set between
 * Persistent() and Level().
 */
#include "ChallengeFixture.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"

namespace {

using engine::services::CloudPrefs;

// Three challenges per tier. Tiers 1 and 2 can each be completed by one obstacle end, while tier 3
// needs a score, and 30 points meet all three of its targets at once.
const std::vector<std::string> kThreeFinishTiers = {"Reach the finish", "Reach the finish", "Reach the finish",
                                                    "Reach the finish", "Reach the finish", "Reach the finish",
                                                    "Score 10 points",  "Score 20 points",  "Score 30 points"};

class ChallengeManagerTest : public ChallengeFixture {
protected:
  // The obstacle end of a run that completes every open finish challenge.
  void FinishRun() {
    // The report and the obstacle flag have to be set in the same frame, before it ends, so that
    // the completion is processed as part of the obstacle end and not as that of a run still going
    // on.
    challenges->CompleteFinishChallenges();
    state->IsObstacleCrashed = true;
    EndFrame();
  }
};

TEST_F(ChallengeManagerTest, PendingCompletionsBecomeDoneAtTheEndOfTheFrameWithOneMessagePerCombination) {
  Persistent({"Score 10 points", "Score 20 points", "Score 30 points"});
  game->EffectsSoundOn = true;
  Level();
  // 20 points meet the targets of 10 and 20 but not 30, so two challenges complete in one frame
  // and share one message and one click.
  state->Score = 20;
  challenges->CheckScore();
  EXPECT_FALSE(Done(1)) << "reports wait for the end of the frame";
  EndFrame();
  EXPECT_TRUE(Done(1));
  EXPECT_TRUE(Done(2));
  EXPECT_EQ(hud->MessageText->text(), "Challenges 1 and 2 complete");
  EXPECT_EQ(sounds->delayedClicks, 1);
  // Holds the challenge's number within the level, not its slot; with tier 2 in play, the first
  // slot gives 4.
  EXPECT_EQ(challenges->doneNumber[0], 1);
  EXPECT_EQ(challenges->doneNumber[1], 2);
  state->Score = 30;
  challenges->CheckScore();
  EndFrame();
  // The next message waits for the first to leave the line, so time has to pass before its text
  // can be checked.
  StepSeconds(1.2);
  EXPECT_EQ(hud->MessageText->text(), "Challenge 3 complete") << "once the line is free";
  // Lets the second message disappear too. Otherwise the check below could not tell an old message
  // from a new one.
  StepSeconds(1.0);
  challenges->CheckScore();
  EndFrame();
  EXPECT_FALSE(hud->IsMessageVisible) << "a done challenge reports nothing again";
}

TEST_F(ChallengeManagerTest, AllThreeAtOnceRecordWithoutAMessage) {
  Persistent({"Reach the finish", "Reach the finish", "Reach the finish"});
  game->EffectsSoundOn = true;
  Level();
  challenges->CompleteFinishChallenges();
  EndFrame();
  EXPECT_TRUE(Done(1) && Done(2) && Done(3));
  EXPECT_FALSE(hud->IsMessageVisible);
  // The message is left out when the whole tier completes at once, but the click still sounds.
  EXPECT_EQ(sounds->delayedClicks, 1);
}

TEST_F(ChallengeManagerTest, TheObstacleEndRecordsSilently) {
  Persistent({"Reach the finish"});
  game->EffectsSoundOn = true;
  Level();
  FinishRun();
  EXPECT_TRUE(Done(1));
  EXPECT_FALSE(hud->IsMessageVisible);
  EXPECT_EQ(sounds->delayedClicks, 0) << "the obstacle end records silently";
}

TEST_F(ChallengeManagerTest, ACrashOrAStoppedBikeDropsTheRunsUnstoredCompletions) {
  Persistent({"Score 10 points", "Reach the finish"});
  Level();
  state->Score = 10;
  challenges->CheckScore();
  EndFrame();
  ASSERT_TRUE(Done(1));
  // Only IsCrashed is set, without the obstacle flag, so this counts as a failed run and even a
  // completion from an earlier frame is lost.
  state->IsCrashed = true;
  EndFrame();
  EXPECT_FALSE(Done(1)) << "a crash that is not the obstacle end drops the run's completions";
  state->IsCrashed = false;
  // The score still meets its target, so the check reports again; this time it is the stopped bike
  // that drops the completion.
  state->IsRunning = false;
  challenges->CheckScore();
  EndFrame();
  EXPECT_FALSE(Done(1)) << "completed on the level menu: dropped";
  // Saving writes what is done at that moment. As everything was dropped before, no key appears.
  challenges->SaveCompletions();
  EXPECT_FALSE(Stored("1-1-1"));
}

TEST_F(ChallengeManagerTest, PickUpGroupsAreCountedReArmedAtRestartAndStoredWhenComplete) {
  Persistent({"Collect 2 stars [stars]", "Reach the finish"});
  game->EffectsSoundOn = true;
  Level({{"stars", 3}});
  auto group = FindObject("stars");
  // The group holds three pick-ups for a target of two, so the required count comes from the
  // challenge's text and not from the number of objects.
  EXPECT_EQ(challenges->collectRequired[0], 2);
  EXPECT_EQ(challenges->collectibles[0].size(), 3u);
  // Level() creates the pick-ups inactive, so an active one proves that arming has switched it on.
  EXPECT_TRUE(group->transform().GetChild(2)->gameObject()->activeSelf()) << "arming shows every pick-up";
  challenges->OnCollected("stars", false, false, true);
  EXPECT_EQ(IconPops(), 1);
  challenges->ResetRun();
  EXPECT_EQ(challenges->collectedCount[0], 0) << "a restart counts again from zero";
  challenges->OnCollected("stars", false, true, true);
  EXPECT_TRUE(hud->IsIconOncePopped);
  // The count stays at 1 through the touch that follows. The flag is cleared again afterwards so
  // that the second valid pick-up can complete the challenge.
  state->IsCrashed = true;
  challenges->OnCollected("stars", false, false, true);
  EXPECT_EQ(challenges->collectedCount[0], 1) << "a touch after a crash is ignored";
  state->IsCrashed = false;
  challenges->OnCollected("stars", false, false, true);
  EndFrame();
  EXPECT_TRUE(Done(1));
  challenges->SaveCompletions();
  EXPECT_TRUE(Stored("1-1-1"));
  EXPECT_FALSE(group->transform().GetChild(0)->gameObject()->activeSelf()) << "hidden at the end of the run";
  EXPECT_TRUE(challenges->collectibles[0].empty());
  challenges->ResetRun();
  // 99 marks a collection slot without a challenge. The tests for a missing group rely on the same
  // value.
  EXPECT_EQ(challenges->collectSlotChallenge[0], 99) << "a stored collection is not armed again";
}

TEST_F(ChallengeManagerTest, PickUpsWaitForTheirSequenceUntilTheLanding) {
  Persistent({"Collect 2 stars doing a 360 [stars]", "Catch 1 bell while doing a <manual> [bells]"});
  game->EffectsSoundOn = true;
  Level({{"stars", 2}, {"bells", 1}});
  // The challenge asks for a 360, which is only known at the landing. Until then the pick-ups are
  // held in the waiting count and the collected count stays 0.
  challenges->OnCollected("stars", false, false, true);
  challenges->OnCollected("stars", false, false, true);
  EXPECT_EQ(challenges->collectWaitingCount[0], 2);
  EXPECT_EQ(challenges->collectedCount[0], 0);
  // A 720 is landed instead of the 360, so both waiting pick-ups are lost and have to be collected
  // anew.
  challenges->CheckQueuedCollects(Combo({TrickSegment(2, 0, {})}));
  EXPECT_EQ(challenges->collectedCount[0], 0) << "another landing drops the waiting pick-ups";
  EXPECT_FALSE(challenges->collectWaiting[0]);
  challenges->OnCollected("stars", false, false, true);
  challenges->OnCollected("stars", false, false, true);
  challenges->CheckQueuedCollects(Combo({TrickSegment(1, 0, {})}));
  EXPECT_EQ(challenges->collectedCount[0], 2);
  // Two pick-ups with two pops each, which gives 4: the pick-ups dropped by the wrong landing play
  // no sound that remains in this count beyond their own first pop, so the total is checked over
  // the whole test.
  EXPECT_EQ(IconPops(), 4) << "each queued pick-up pops the icon twice";
  // The manual is already being held, so this pick-up counts at once and needs no call for the
  // landing.
  state->IsManualHeld = true;
  challenges->OnCollected("bells", false, false, true);
  EXPECT_EQ(challenges->collectedCount[1], 1) << "a manual pick-up counts during the manual";
  EndFrame();
  EXPECT_TRUE(Done(1));
  EXPECT_TRUE(Done(2));
}

TEST_F(ChallengeManagerTest, AMissingGroupStopsArmingAtItsSlot) {
  Persistent({"Collect 2 coins [coins]", "Collect 2 stars [stars]"});
  // Only the stars exist. The coins come first in the list, and their missing group ends the
  // arming before the stars are reached.
  Level({{"stars", 2}});
  EXPECT_TRUE(log().Contains(texts::tracking::kGroupMissing));
  EXPECT_EQ(challenges->collectSlotChallenge[0], 99);
  EXPECT_EQ(challenges->collectSlotChallenge[1], 99) << "a later collection slot is not armed either";
}

TEST_F(ChallengeManagerTest, TheStoredTierIsClampedAndFallsBackWhileLocked) {
  struct Case {
    int stored;
    bool tier2Open, tier3Open;
    int played;
  };
  // The rules match the database's: clamp to 1 to 3, then step back from a locked tier. A stored 3
  // with only tier 2 open therefore plays tier 2.
  const Case cases[] = {{0, false, false, 1}, {-2, true, true, 1}, {7, true, true, 3}, {3, true, false, 2},
                        {2, false, false, 1}, {2, true, false, 2}};
  Persistent(kThreeFinishTiers);
  Level();
  for (const Case& c : cases) {
    // All three values are written for every case, since the previous case's settings would
    // otherwise carry over into the reload.
    CloudPrefs::SetInt("1-1.tier", c.stored);
    PrefsBool::SetBool(texts::cloudkeys::kTier2Unlock, c.tier2Open);
    PrefsBool::SetBool(texts::cloudkeys::kTier3Unlock, c.tier3Open);
    challenges->LoadChallenges();
    EXPECT_EQ(challenges->tier, c.played) << "stored " << c.stored;
    // The first slot's number is 1, 4 or 7 for tiers 1, 2 and 3.
    EXPECT_EQ(challenges->SlotNumber(0), 3 * c.played - 2);
  }
}

// A tier completed at the obstacle end: the crash view's evaluation advances at once, the level
// menu's end of run then stores the challenges that were done, and later evaluations change nothing.
TEST_F(ChallengeManagerTest, ATierCompletedAtTheObstacleEndStoresItsOwnChallengesOnce) {
  Persistent(kThreeFinishTiers);
  UnlockTier(2);
  Level();
  FinishRun();
  // Tier 2 is already open, so this evaluation switches tiers right away, before anything has been
  // stored for the run.
  challenges->ShowRunResult();
  EXPECT_EQ(info->medalsRevealed, 3);
  EXPECT_EQ(challenges->tier, 2);
  EXPECT_EQ(CloudPrefs::GetInt("1-1.tier"), 2);
  EXPECT_FALSE(NextPulses()) << "the next tier is open: no pulse";
  // Gives the panel's slide time to finish; shownTier follows the animation, while the manager's
  // tier has changed already.
  StepSeconds(2.5);
  EXPECT_EQ(info->shownTier, 2) << "the panel slid to tier 2";
  EXPECT_EQ(challenges->challenges[0].description, "Reach the finish");
  EXPECT_FALSE(challenges->IsChallengeDone(1)) << "the marks belong to tier 1's challenges";

  // The manager already plays tier 2 here, so storing by its current numbers would mark 4 to 6 as
  // complete. The loops below check that 1 to 3 are written instead.
  menu->EndRun();
  for (int n : {1, 2, 3}) EXPECT_TRUE(Stored("1-1-" + std::to_string(n))) << n;
  for (int n : {4, 5, 6}) EXPECT_FALSE(Stored("1-1-" + std::to_string(n))) << n;

  challenges->ShowRunResult();
  EXPECT_EQ(info->medalsRevealed, 3) << "the second evaluation pops no medal";
  EXPECT_EQ(CloudPrefs::GetInt("1-1.tier"), 2) << "and stores no tier 3";

  // Clears the marks that belonged to tier 1, after which the same finish call completes
  // challenges 4 to 6.
  challenges->ResetRun();
  state->IsRunning = true;
  FinishRun();
  EXPECT_TRUE(Done(1) && Done(2) && Done(3)) << "tier 2 can complete in the next run";
  EXPECT_EQ(challenges->doneNumber[0], 4);
}

TEST_F(ChallengeManagerTest, ATierCompletedWhileTheNextIsLockedAdvancesOnceTheCardOpensIt) {
  Persistent(kThreeFinishTiers);
  Level();
  FinishRun();
  challenges->ShowRunResult();
  // The stored tier and the played tier differ on purpose: 2 is stored, but the lock keeps the
  // game on 1 until it opens.
  EXPECT_EQ(CloudPrefs::GetInt("1-1.tier"), 2) << "stored as the next tier at once";
  EXPECT_EQ(challenges->tier, 1) << "but tier 1 is still played";
  EXPECT_TRUE(NextPulses());
  // Storing the three completions reaches the threshold of 3 in the fixture's first unlock
  // message, which opens tier 2 and brings up its card.
  menu->EndRun();
  EXPECT_TRUE(menu->CardCanvas->enabled()) << "3 completed: the tier-2 card is due";
  EXPECT_EQ(menu->UnlockCard->TitleText->text(), "TIER 2 OPEN");
  EXPECT_TRUE(game->IsTierUnlocked(2));
  // Closing takes a moment, and the evaluation that follows the card is what moves the manager on
  // to tier 2.
  menu->UnlockCard->Close();
  StepSeconds(0.4);
  EXPECT_FALSE(menu->CardCanvas->enabled()) << "the results follow the card";
  EXPECT_EQ(challenges->tier, 2) << "the evaluation after the card advances";
  EXPECT_TRUE(NextPulses()) << "the hint keeps pulsing";
  StepSeconds(2.5);
  EXPECT_EQ(info->shownTier, 2);

  // The restart reads the new tier's own completion flags.
  challenges->ResetRun();
  EXPECT_EQ(challenges->tier, 2);
  EXPECT_FALSE(challenges->savedDone[0] || challenges->savedDone[1] || challenges->savedDone[2]);
  state->IsRunning = true;
  FinishRun();
  EXPECT_TRUE(Done(1));
}

TEST_F(ChallengeManagerTest, RestartAfterALockedTierWasOpenedReadsTheNewTiersFlags) {
  Persistent(kThreeFinishTiers);
  Level();
  FinishRun();
  challenges->ShowRunResult();
  menu->EndRun();
  ASSERT_TRUE(game->IsTierUnlocked(2));
  // The card is never closed here, so no further evaluation takes place and the restart itself has
  // to pick up the opened tier.
  challenges->ResetRun();
  EXPECT_EQ(challenges->tier, 2);
  // The three completions belong to challenges 1 to 3. Carried over to 4 to 6, they would make the
  // new tier look finished before it is played.
  for (int k = 1; k <= 3; ++k) EXPECT_FALSE(challenges->IsChallengeDone(k)) << k;
  EXPECT_FALSE(info->IsMedalShown(1));
}

TEST_F(ChallengeManagerTest, TierThreeCompletedPulsesOnceAndStoresNoFurtherTier) {
  Persistent(kThreeFinishTiers);
  UnlockTier(2);
  UnlockTier(3);
  // Set before the level starts, together with both locks, so that challenges 7 to 9 are the ones
  // in play.
  CloudPrefs::SetInt("1-1.tier", 3);
  Level();
  state->Score = 30;
  challenges->CheckScore();
  EndFrame();
  challenges->ShowRunResult();
  // A second evaluation of the same run must not count the tier up: there is nothing above 3 to
  // store.
  challenges->ShowRunResult();
  EXPECT_TRUE(NextPulses());
  EXPECT_EQ(CloudPrefs::GetInt("1-1.tier"), 3);
}

TEST_F(ChallengeManagerTest, AReplayCompletingTheLastOpenChallengeRaisesTheTier) {
  Persistent({"Reach the finish", "Score 10 points", "Score 20 points"});
  // Two of the three are stored beforehand, so only the finish challenge is open and one
  // completion fills the tier.
  PrefsBool::SetBool("1-1-2", true);
  PrefsBool::SetBool("1-1-3", true);
  Level();
  EXPECT_TRUE(info->IsMedalShown(2) && info->IsMedalShown(3)) << "stored completions show their medals";
  // Evaluated before anything is completed in this run: old completions alone neither refresh the
  // panel nor store a tier.
  challenges->ShowRunResult();
  EXPECT_EQ(info->completionRefreshes, 0) << "nothing new: no refresh";
  EXPECT_EQ(CloudPrefs::GetInt("1-1.tier"), 0);
  FinishRun();
  challenges->ShowRunResult();
  EXPECT_EQ(info->completionRefreshes, 1);
  // Tier 2 has not been unlocked, yet it is stored as the next one.
  EXPECT_EQ(CloudPrefs::GetInt("1-1.tier"), 2);
}

TEST_F(ChallengeManagerTest, TheWipeKeyActsOnlyInADevelopmentBuildOrTheEditor) {
  Persistent({"Reach the finish"});
  Level();
  PrefsBool::SetBool("1-1-1", true);
  // A setting outside the cloud store, to show that the key clears both kinds of storage.
  engine::PlayerPrefs::SetInt("settings.effects", 1);
  engine::Application::set_isEditor(false);
  engine::InputInjector::KeyDown(engine::KeyCode::Alpha5);
  Step(1);
  // The key is released and a frame passes, so that the second press below registers as a new one.
  engine::InputInjector::KeyUp(engine::KeyCode::Alpha5);
  Step(1);
  EXPECT_TRUE(Stored("1-1-1")) << "a release build keeps the progress";
  EXPECT_TRUE(engine::PlayerPrefs::HasKey("settings.effects"));
  engine::Application::set_isEditor(true);
  engine::InputInjector::KeyDown(engine::KeyCode::Alpha5);
  Step(1);
  engine::InputInjector::KeyUp(engine::KeyCode::Alpha5);
  Step(1);
  // The editor flag is global to the process, so it is set back before other tests run.
  engine::Application::set_isEditor(false);
  EXPECT_FALSE(CloudPrefs::HasKey("1-1-1"));
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("settings.effects"));
}

TEST_F(ChallengeManagerTest, FlocksShowTheFullDressingOnlyWhileAFlockChallengeIsOpen) {
  Persistent({"Scare 1 flock", "Reach the finish"});
  // Has to exist before Level() starts the manager, which decides on the flocks at its start.
  auto dressing = Spawn<LevelDressing>("Dressing");
  (void)dressing;
  Level();
  EXPECT_TRUE(game->FlocksActive);
  challenges->OnFlockScared();
  EndFrame();
  EXPECT_EQ(achievements->levelScaredFlocks, 1);
  // The switch does not follow the completion by itself in this test; this call judges again
  // whether a flock challenge is still open.
  challenges->UpdateFlocks();
  EXPECT_FALSE(game->FlocksActive) << "done this run";
  challenges->ResetRun();
  EXPECT_TRUE(game->FlocksActive);
  EXPECT_EQ(challenges->flocksScared, 0);
  EXPECT_EQ(achievements->levelScaredFlocks, 0) << "a restart drops the level's counters";
}

TEST_F(ChallengeManagerTest, AFlockUnderTheDressingCompletesItsChallengeAndARunResetPutsItBack) {
  Persistent({"Scare 1 flock", "Reach the finish"});
  engine::Ref<AnimalFlock> flock;
  engine::Ref<engine::GameObject> bird;
  // Level() runs this after entering the scene and before it builds the level manager, so the
  // manager can find the dressing when it starts. The two references are captured by reference and
  // filled during that call.
  sceneExtras = [&] {
    Spawn(std::string(texts::objects::kBikeFollow));
    // Built inactive and woken together, as a scene load wakes them.
    auto dressing = Spawn("Dressing");
    dressing->SetActive(false);
    dressing->AddComponent<LevelDressing>();
    auto flockGo = Spawn("Flock", engine::Ref<engine::Transform>(&dressing->transform()));
    flockGo->SetActive(false);
    flockGo->transform().set_position(engine::Vector3(0.0f, 0.0f, 10.0f));
    flock = flockGo->AddComponent<AnimalFlock>();
    bird = Spawn("Bird", engine::Ref<engine::Transform>(&flockGo->transform()));
    bird->transform().set_position(engine::Vector3(0.0f, 0.0f, 10.0f));
    // The bird is listed while its flock is still inactive, so the flock already has its member
    // when it wakes.
    flock->Members.push_back(bird);
    flockGo->SetActive(true);
    dressing->SetActive(true);
  };
  Level();
  ASSERT_TRUE(challenges->levelDressing);
  auto rider = Spawn("Rider")->AddComponent<engine::BoxCollider>();
  // The trigger is called directly, so no physics step or real contact is needed. The scare
  // reaches the manager at once, before a frame has passed.
  flock->OnTriggerEnter(*rider);
  EXPECT_TRUE(flock->Scared);
  EXPECT_EQ(challenges->flocksScared, 1);
  EXPECT_TRUE(challenges->pending[0]) << "the scare completes the flock challenge";
  // Enough frames for the bird to leave its place; without this movement the check after the reset
  // would prove nothing.
  Step(30);
  EXPECT_NE(bird->transform().position(), engine::Vector3(0.0f, 0.0f, 10.0f)) << "in flight";
  challenges->ResetRun();
  EXPECT_FALSE(flock->Scared);
  EXPECT_EQ(bird->transform().position(), engine::Vector3(0.0f, 0.0f, 10.0f));
  EXPECT_EQ(challenges->flocksScared, 0);
}

TEST_F(ChallengeManagerTest, RoundToTenthRoundsTiesToEven) {
  // 0.25 and 0.75 are exact in binary, so scaling by ten gives true ties: 2.5 goes to the even 2
  // and 7.5 to the even 8. Rounding halves up would turn 0.25 into 0.3.
  EXPECT_FLOAT_EQ(ChallengeManager::RoundToTenth(0.25f), 0.2f);
  EXPECT_FLOAT_EQ(ChallengeManager::RoundToTenth(0.75f), 0.8f);
  EXPECT_FLOAT_EQ(ChallengeManager::RoundToTenth(-0.25f), -0.2f);
  // No tie here: 29.6 rounds to 30 and 29.4 to 29, so the nearest tenth wins.
  EXPECT_FLOAT_EQ(ChallengeManager::RoundToTenth(2.96f), 3.0f);
  EXPECT_FLOAT_EQ(ChallengeManager::RoundToTenth(2.94f), 2.9f);
}

}  // namespace
