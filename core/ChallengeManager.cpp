/*
 * Follows the three challenges of the level's current tier through a run, from riding events to
 * saved results and the step to the next tier. The check and report methods only set pending
 * marks; LateUpdate turns these into marks for the run or drops them after a crash.
 * SaveCompletions writes the run's marks to the preferences, and EvaluateRun shows them and moves
 * the tier on. Slots are indexed 0-2, while the numbers used in saved keys run from 1 to 9 across
 * the tiers. Loading follows a fixed order: tier and challenges, then saved flags, then
 * collectibles, as each step reads the one before.
 */
#include "core/ChallengeManager.h"

#include <algorithm>
#include <cmath>

#include "bike/BikeState.h"
#include "bike/ComboScorer.h"
#include "core/AchievementManager.h"
#include "core/ChallengeDatabase.h"
#include "core/DeveloperReadouts.h"
#include "core/GameManager.h"
#include "core/GameTexts.h"
#include "core/PrefsBool.h"
#include "engine/CloudPrefs.h"
#include "engine/Conversions.h"
#include "engine/EtceteraKit.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/SceneManager.h"
#include "engine/Transform.h"
#include "engine/Time.h"
#include "ui/HudController.h"
#include "ui/LevelInfoPanel.h"
#include "ui/LevelMenuController.h"
#include "ui/hud/HudWidgets.h"
#include "world/creatures/LevelDressing.h"

using engine::services::CloudPrefs;
namespace type = ChallengeType;

namespace {

std::string LevelKey() { return GameManager::Instance()->GetLevelKey(); }

// The number is the one within the level, 1-9, so the three tiers of a level do not share keys.
std::string CompletionKey(const std::string& levelKey, int number) {
  return levelKey + texts::level::kSeparator + std::to_string(number);
}

std::string TierKey(const std::string& levelKey) { return levelKey + std::string(texts::cloudkeys::kTierSuffix); }

// Lets HandleCollect bind a reference in both branches of its choice when a slot has no challenge
// armed.
const ChallengeManager::Combo kNoSequence;

// Two combos are equal when they have the same length and equal segments at every index.
bool SameCombo(const ChallengeManager::Combo& a, const ChallengeManager::Combo& b) { return a == b; }

ChallengeManager::Combo DeepCopy(const ChallengeManager::Combo& combo) {
  ChallengeManager::Combo copy;
  copy.reserve(combo.size());
  for (const TrickSegment& s : combo) copy.emplace_back(s.spins, s.flips, s.tricks());
  return copy;
}

}  // namespace

void ChallengeManager::Start() {
  auto game = GameManager::Instance();
  game->ParseSceneName();
  if (auto root = engine::GameObject::Find(texts::objects::kBikeRoot)) {
    comboScorer = root->GetComponent<ComboScorer>();
    bikeState = root->GetComponent<BikeState>();
  }
  hud = engine::FindComponent<HudController>(texts::objects::kLevelManager);
  for (auto& list : collectibles) list.clear();
  // The tier is known before the panel is shown; LoadChallenges reads it again further down.
  tier = StoredTier();
  levelInfoPanel->SetSecondObjectActive(false);
  if (game->ReturnToLevelMenu) {
    levelInfoPanel->ShowAnimated(game->CurrentWorld, game->CurrentLevel);
  } else {
    levelInfoPanel->Show(game->CurrentWorld, game->CurrentLevel);
    levelInfoPanel->SetFirstEntryObjectActive(true);
  }
  LoadChallenges();
  // Must come before ArmCollectibles, which leaves out challenges already saved as done.
  LoadSavedCompletions();
  ArmCollectibles();
  // Looked up before UpdateFlocks, which cannot apply any dressing without it.
  levelDressing = FindObjectOfType<LevelDressing>();
  UpdateFlocks();
}

void ChallengeManager::Update() {
  // One key must not wipe a player's progress: only development builds and the editor have the key.
  if (!DevToolsEnabled() || !engine::Input::GetKeyUp(engine::KeyCode::Alpha5)) return;
  // This clears the stores only; the tier and flags already loaded stay in memory until they are
  // read again.
  engine::PlayerPrefs::DeleteAll();
  CloudPrefs::DeleteAll();
}

// Settles the marks collected since the last call in one go, so challenges completed together
// share one message and one sound.
void ChallengeManager::LateUpdate() {
  const bool anyMark = pending[0] || pending[1] || pending[2] || doneThisRun[0] || doneThisRun[1] || doneThisRun[2];
  const BikeState& state = *bikeState;
  // A crash, other than one on an obstacle, or a bike that is not running cancels the run's
  // earlier marks as well as the new ones. Completions therefore have to be saved before either
  // state is seen here.
  if (anyMark && (!state.IsRunning || (state.IsCrashed && !state.IsObstacleCrashed))) {
    pending = {};
    ClearRunMarks();
    return;
  }
  // Index into the message table: slot 1, 2, 3, then 1+2, 2+3, 1+3; all three slots show none.
  int message = -1;
  const bool p1 = pending[0], p2 = pending[1], p3 = pending[2];
  if (p1 && !p2 && !p3) message = 0;
  if (!p1 && p2 && !p3) message = 1;
  if (!p1 && !p2 && p3) message = 2;
  if (p1 && p2 && !p3) message = 3;
  if (!p1 && p2 && p3) message = 4;
  if (p1 && !p2 && p3) message = 5;
  // Kept apart from message, because three marks at once have no text (message stays -1) but still
  // play the sound.
  const bool recorded = p1 || p2 || p3;
  for (int k = 0; k < 3; ++k) {
    if (!pending[static_cast<std::size_t>(k)]) continue;
    doneThisRun[static_cast<std::size_t>(k)] = true;
    // The number is stored with the mark so that the mark stays tied to its challenge when the
    // slot later holds one of another tier.
    doneNumber[static_cast<std::size_t>(k)] = SlotNumber(k);
  }
  // After an obstacle crash the marks above are kept, but neither message nor sound is given.
  if (recorded && !state.IsObstacleCrashed) {
    if (message >= 0) hud->PostMessage(std::string(texts::tracking::kMessages[static_cast<std::size_t>(message)]));
    uiSounds->PlayDelayedClick();
  }
  pending = {};
}

void ChallengeManager::ClearRunMarks() {
  doneThisRun = {};
  doneNumber = {};
}

// A mark counts only while the slot still has the number stored with it. Slot 0 completed as
// number 1 in tier 1 is not done once tier 2 puts number 4 there.
bool ChallengeManager::IsDoneThisRun(int index) const {
  if (index < 0 || index > 2) return false;
  const auto k = static_cast<std::size_t>(index);
  return doneThisRun[k] && doneNumber[k] == SlotNumber(index);
}

int ChallengeManager::StoredTier() const {
  // The cloud store is written by other devices too: only tiers 1-3 exist.
  int t = std::clamp(CloudPrefs::GetInt(TierKey(LevelKey())), 1, 3);
  // EvaluateRun stores the next tier even while it is locked. A stored 2 is read as 1 until tier 2
  // is unlocked.
  if (!GameManager::Instance()->IsTierUnlocked(t)) t -= 1;
  return t;
}

// Writes the cloud value only; the tier member keeps its value until it is set or loaded
// separately.
void ChallengeManager::StoreTier(int value) const { CloudPrefs::SetInt(TierKey(LevelKey()), value); }

void ChallengeManager::LoadChallenges() {
  tier = StoredTier();
  const std::string key = LevelKey();
  // Tier 1 gives numbers 1-3, tier 2 gives 4-6 and tier 3 gives 7-9.
  for (int k = 0; k < 3; ++k) challenges[static_cast<std::size_t>(k)] = ChallengeDatabase::GetChallenge(key, tier * 3 - 2 + k);
}

// Reads the flags of the current tier's numbers, so the tier must be up to date. The panel counts
// medals from 1, the flags from 0.
void ChallengeManager::LoadSavedCompletions() {
  const std::string key = LevelKey();
  for (int k = 0; k < 3; ++k) savedDone[static_cast<std::size_t>(k)] = PrefsBool::GetBool(CompletionKey(key, SlotNumber(k)));
  for (int k = 0; k < 3; ++k) levelInfoPanel->SetMedalVisible(k + 1, savedDone[static_cast<std::size_t>(k)]);
}

void ChallengeManager::ArmCollectibles() {
  // All three slots are emptied before any is armed, so a slot passed over below keeps no objects
  // or counts from an earlier tier.
  for (std::size_t k = 0; k < 3; ++k) {
    collectGroup[k].clear();
    // Any value outside 0-2 means no challenge is armed here; HandleCollect then falls back to the
    // empty combo.
    collectSlotChallenge[k] = 99;
    collectibles[k].clear();
    collectRequired[k] = 0;
    collectedCount[k] = 0;
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const Challenge& c = challenges[k];
    if (c.type != type::Collect || savedDone[k]) continue;
    auto group = engine::GameObject::Find(c.collectGroupName);
    if (!group) {
      engine::Debug::Log(texts::tracking::kGroupMissing);
      return;
    }
    collectRequired[k] = c.collectCount;
    collectSlotChallenge[k] = static_cast<int>(k);
    collectGroup[k] = c.collectGroupName;
    const engine::Transform& parent = group->transform();
    // Only direct children are listed. They are the objects a ChallengeItem hides after its tween,
    // so activating them brings collected pick-ups back.
    for (int i = 0; i < parent.childCount(); ++i) {
      engine::Ref<engine::GameObject> child = parent.GetChild(i)->gameObject();
      child->SetActive(true);
      collectibles[k].push_back(child);
    }
  }
}

void ChallengeManager::ShowCollectibles(bool show) {
  for (auto& list : collectibles) {
    for (auto& go : list) {
      // The lists can outlive their objects, so an empty reference is passed over.
      if (!go) continue;
      // Switching off first makes a following switch-on a real change even for an object that was
      // already active.
      go->SetActive(false);
      go->SetActive(show);
    }
  }
}

void ChallengeManager::UpdateFlocks() {
  bool active = false;
  for (int k = 0; k < 3; ++k) {
    // A flock challenge that is already done does not count, so the level returns to the random
    // dressing.
    if (!IsChallengeDone(k + 1) && challenges[static_cast<std::size_t>(k)].type == type::Flocks) active = true;
  }
  GameManager::Instance()->FlocksActive = active;
  if (!levelDressing) return;
  if (active) {
    levelDressing->ApplyFull();
  } else {
    levelDressing->ApplyRandom();
  }
}

// Sets a flag, so marking a slot twice before LateUpdate has no further effect. Nothing is final
// until LateUpdate accepts it.
void ChallengeManager::MarkPending(int index) {
  if (index < 0 || index > 2 || IsDoneThisRun(index)) return;
  pending[static_cast<std::size_t>(index)] = true;
}

// Takes the slot's number 1-3, not the index 0-2 of IsDoneThisRun and not the number 1-9 of the
// saved keys.
bool ChallengeManager::IsChallengeDone(int number) const {
  if (number < 1 || number > 3) return false;
  return IsDoneThisRun(number - 1) || savedDone[static_cast<std::size_t>(number - 1)];
}

// The index is not checked here and must be 0-2.
bool ChallengeManager::IsOpen(int index, int challengeType) const {
  return challenges[static_cast<std::size_t>(index)].type == challengeType && !IsChallengeDone(index + 1);
}

void ChallengeManager::SaveCompletions() {
  // LoadSavedCompletions builds its keys from LevelKey(), so the scene name and the level key must
  // be the same text for the flags to be found again.
  const std::string key = engine::SceneManager::GetActiveScene().name();
  for (std::size_t k = 0; k < 3; ++k) {
    // The number recorded with the mark: the tier may have advanced since.
    if (doneThisRun[k] && doneNumber[k] >= 1) PrefsBool::SetBool(CompletionKey(key, doneNumber[k]), true);
  }
  // The objects are hidden while they are still listed; the loop below drops lists, and their
  // objects could no longer be reached.
  ShowCollectibles(false);
  for (std::size_t k = 0; k < 3; ++k) {
    // A finished collection leaves the list, so ShowCollectibles(true) alone does not bring it
    // back. An unarmed slot compares 0 with 0 and is emptied too.
    if (collectedCount[k] == collectRequired[k]) collectibles[k].clear();
  }
  LoadSavedCompletions();
}

void ChallengeManager::ReloadChallenges() {
  LoadChallenges();
  ArmCollectibles();
}

void ChallengeManager::ClearRunCompletions() { ClearRunMarks(); }

void ChallengeManager::ResetRun() {
  pending = {};
  // The tier first, so that the completion flags read belong to the challenges now loaded.
  LoadChallenges();
  LoadSavedCompletions();
  ArmCollectibles();
  // Comes after ArmCollectibles, which fills the lists this call goes through.
  ShowCollectibles(true);
  collectedCount = {};
  takeOffCount = 0;
  flocksScared = 0;
  // Must precede UpdateFlocks, which asks whether a challenge is done: a flock challenge completed
  // only in the abandoned run has to count as open again.
  ClearRunMarks();
  sequenceCount = {};
  newComboCount = {};
  landedCombos.clear();
  tierAdvancedThisRun = false;
  UpdateFlocks();
  auto achievements = AchievementManager::Instance();
  achievements->levelSpins = 0;
  achievements->levelFlips = 0;
  achievements->levelScaredFlocks = 0;
}

void ChallengeManager::SkipTier() {
  for (int k = 0; k < 3; ++k) {
    if (!IsDoneThisRun(k)) MarkPending(k);
  }
  SaveCompletions();
  // The limit keeps the stored tier from going past 3.
  if (tier <= 2) StoreTier(tier + 1);
  // After the reload, Start sees this flag and opens the level panel with its animation.
  GameManager::Instance()->ReturnToLevelMenu = true;
  // The time scale is global and survives a scene load, so a paused game would otherwise reload
  // still paused.
  engine::Time::set_timeScale(1.0f);
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name());
}

// Reads the run's trick times from comboScorer, so it has to be called while they still belong to
// the run that ended.
void ChallengeManager::ReportRunAchievements() {
  auto achievements = AchievementManager::Instance();
  achievements->FlushSessionCounters();
  achievements->AddTrick39Time(engine::at(comboScorer->trickTimes, texts::tricks::kPivotId));
  achievements->AddTrick40Time(engine::at(comboScorer->trickTimes, texts::tricks::kManualId));
  achievements->AddRunEnded();
  const int total = GameManager::Instance()->GetTotalCompleted();
  achievements->SetCompletedChallenges180(total);
  achievements->SetCompletedChallenges360(total);
}

void ChallengeManager::ShowNextUnlock() {
  auto game = GameManager::Instance();
  const int index = game->FindNextUnlockMessage(game->GetTotalCompleted());
  // 999 is the answer for no card to show. The results then appear instead, in a separate form
  // when the score is 0.
  if (index == 999) {
    if (bikeState->Score != 0) {
      levelMenu->ShowResults();
    } else {
      levelMenu->ShowNoScoreResults();
    }
    return;
  }
  levelMenu->ShowUnlockCard(index);
}

void ChallengeManager::ShowRunResult() { EvaluateRun(); }

void ChallengeManager::EvaluateRun() {
  // Stands before the early return below, so a repeated evaluation of the same run reaches this
  // call too.
  engine::services::EtceteraKit::AskForReview(4, 24.0f, texts::tracking::kReviewTitle, texts::tracking::kReviewMessage,
                                              texts::tracking::kReviewAppId, 24.0f);
  // A later evaluation of the same run would judge the next tier by this run's marks.
  if (tierAdvancedThisRun) return;
  // Taken before the tier changes, because IsDoneThisRun compares against the numbers of the
  // current tier.
  const bool d1 = IsDoneThisRun(0), d2 = IsDoneThisRun(1), d3 = IsDoneThisRun(2);
  levelInfoPanel->RevealMedals(d1, d2, d3);
  const bool anyThisRun = d1 || d2 || d3;
  if (anyThisRun) levelInfoPanel->RefreshCompletion();
  const bool nextOpen = GameManager::Instance()->IsTierUnlocked(tier + 1);
  const bool allDone = IsChallengeDone(1) && IsChallengeDone(2) && IsChallengeDone(3);
  // With no further tier to enter, because this is tier 3 or the next is locked, the next button
  // pulses instead. The flag limits this to once.
  if (allDone && anyThisRun && !tierCompleteShown && (!nextOpen || tier == 3)) {
    tierCompleteShown = true;
    levelMenu->PulseNextButton();
  }
  if (!allDone || tier > 2) return;
  // Stored before the lock is tested, so progress is remembered: with tier 1 done and tier 2
  // locked, the cloud holds 2, and StoredTier starts returning 2 once the tier opens.
  StoreTier(tier + 1);
  if (!nextOpen) return;
  // Each medal earned in this run lengthens the wait before the panel changes: all three give 1.0
  // + 0.3 + 0.3 = 1.6 s, the third alone 0.7 + 0.3 = 1.0 s.
  const float delay = (d1 ? 1.0f : 0.7f) + (d2 ? 0.3f : 0.0f) + (d3 ? 0.3f : 0.0f);
  tier += 1;
  tierAdvancedThisRun = true;
  // The name must match the coroutine registered in Reflect.
  StartCoroutine("TierAdvance", delay);
}

engine::Coroutine ChallengeManager::TierAdvance(float delay) {
  // The waits use real time, so the change goes on even when the time scale is 0.
  co_yield engine::WaitForSecondsRealtime{delay};
  // EvaluateRun has already raised the tier, so the value here is the tier being entered.
  if (tier == 2 || tier == 3) {
    levelInfoPanel->SlideChallengesOut();
    co_yield engine::WaitForSecondsRealtime{0.4f};
    if (tier == 2) {
      levelInfoPanel->AdvanceToTier2();
    } else {
      levelInfoPanel->AdvanceToTier3();
    }
    levelInfoPanel->RelayoutChallenges();
    levelInfoPanel->SlideChallengesIn();
  }
  // The flags belong to the tier just left; kept as they are, they would stop ArmCollectibles from
  // arming the new collections.
  savedDone = {};
  LoadChallenges();
  ArmCollectibles();
}

// ---- Checks ----

void ChallengeManager::CompleteFinishChallenges() {
  for (int k = 0; k < 3; ++k) {
    if (IsOpen(k, type::Finish)) MarkPending(k);
  }
}

void ChallengeManager::CheckScore() {
  for (int k = 0; k < 3; ++k) {
    if (IsOpen(k, type::RunScore) &&
        static_cast<float>(bikeState->Score) >= challenges[static_cast<std::size_t>(k)].scoreTarget)
      MarkPending(k);
  }
}

// Judges one banked amount by itself, where CheckScore looks at the score of the whole run.
void ChallengeManager::ReportBankedPoints(int points) {
  for (int k = 0; k < 3; ++k) {
    if (IsOpen(k, type::ComboScore) && IsZoneRequirementMet(k + 1) &&
        static_cast<float>(points) >= challenges[static_cast<std::size_t>(k)].scoreTarget)
      MarkPending(k);
  }
}

void ChallengeManager::CheckSequence(const Combo& combo) {
  const BikeState& state = *bikeState;
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    if (c.needsPhoto && !state.PhotoTakenThisJump) continue;
    // A distance of 0 means no requirement. The travelled distance is rounded first, so 4.96
    // counts as 5.0 and meets a target of 5, while 4.94 becomes 4.9 and does not.
    if (c.distance != 0 && RoundToTenth(state.SurfaceDistance) < static_cast<float>(c.distance)) continue;
    if (!IsZoneRequirementMet(k + 1) || IsChallengeDone(k + 1)) continue;
    if (c.type != type::ExactSequence) continue;
    // The whole combo has to match; an extra segment before or after the target makes it fail.
    if (SameCombo(combo, c.targetTrickSegments)) MarkPending(k);
  }
}

void ChallengeManager::OnCollected(const std::string& groupName, bool countNow, bool popOnce, bool pop) {
  if (bikeState->IsCrashed) return;
  // There is no early exit, as more than one slot may name the same group.
  for (int k = 0; k < 3; ++k) {
    if (collectGroup[static_cast<std::size_t>(k)] == groupName) HandleCollect(k, countNow, popOnce, pop);
  }
}

void ChallengeManager::HandleCollect(int slot, bool countNow, bool popOnce, bool pop) {
  const int armed = collectSlotChallenge[static_cast<std::size_t>(slot)];
  const Combo& sequence = armed >= 0 && armed <= 2 ? challenges[static_cast<std::size_t>(armed)].targetTrickSegments
                                                   : kNoSequence;
  // countNow is set for pick-ups that waited for their combo and have now earned it; without it
  // they would be queued again.
  if (sequence.empty() || countNow) {
    CountCollect(slot, popOnce, pop);
    return;
  }
  // A target of one single trick can be judged on the spot for the two held tricks, if the bike is
  // performing it at this moment. Anything else waits for the combo.
  if (sequence.size() == 1 && sequence.front().tricks().size() == 1) {
    const int id = sequence.front().tricks().front();
    const BikeState& state = *bikeState;
    if ((id == texts::tricks::kPivotId && state.CurrentTrickId != 0) ||
        (id == texts::tricks::kManualId && state.IsManualHeld)) {
      CountCollect(slot, popOnce, pop);
      return;
    }
  }
  QueueCollect(slot);
}

void ChallengeManager::CountCollect(int slot, bool popOnce, bool pop) {
  const auto k = static_cast<std::size_t>(slot);
  collectedCount[k] += 1;
  if (pop) {
    if (popOnce) {
      hud->PopChallengeIconOnce();
    } else {
      hud->PopChallengeIcon();
    }
  }
  // Equality marks the slot once, on the pick-up that completes the set. With 0 required the first
  // pick-up makes 1, which never matches, so a challenge to collect nothing is not completed here.
  if (collectedCount[k] == collectRequired[k]) MarkPending(slot);
}

void ChallengeManager::QueueCollect(int slot) {
  const auto k = static_cast<std::size_t>(slot);
  collectWaiting[k] = true;
  // A count, not just a flag, so several pick-ups taken during one combo are all credited.
  collectWaitingCount[k] += 1;
}

void ChallengeManager::CheckQueuedCollects(const Combo& combo) {
  for (int k = 0; k < 3; ++k) {
    const auto s = static_cast<std::size_t>(k);
    const Challenge& c = challenges[s];
    if (!IsOpen(k, type::Collect) || !collectWaiting[s] || !SameCombo(c.targetTrickSegments, combo)) continue;
    for (int n = 0; n < collectWaitingCount[s]; ++n) {
      OnCollected(c.collectGroupName, true, false, true);
      hud->PopChallengeIcon();
    }
  }
  // Cleared whether or not the combo matched: pick-ups from a failed attempt do not carry over to
  // the next.
  ClearQueuedCollects();
}

void ChallengeManager::ClearQueuedCollects() {
  collectWaiting = {};
  collectWaitingCount = {};
}

void ChallengeManager::CheckNoCollectAtFinish() {
  for (int k = 0; k < 3; ++k) {
    const auto s = static_cast<std::size_t>(k);
    // A collectCount of 0 asks the player to leave every pick-up alone, which can be judged only
    // at the finish.
    if (IsOpen(k, type::Collect) && challenges[s].collectCount == 0 && collectedCount[s] == 0) MarkPending(k);
  }
}

void ChallengeManager::CountSequence(const Combo& combo) {
  for (int k = 0; k < 3; ++k) {
    const auto s = static_cast<std::size_t>(k);
    if (!IsOpen(k, type::RepeatSequence) || !SameCombo(challenges[s].targetTrickSegments, combo)) continue;
    // With a repeatCount of 3, the first two matching combos only raise the counter and the third
    // marks the slot.
    sequenceCount[s] += 1;
    if (sequenceCount[s] >= challenges[s].repeatCount) MarkPending(k);
  }
}

void ChallengeManager::CountBikeEvent() { takeOffCount += 1; }

void ChallengeManager::CheckEventLimitAtFinish() {
  for (int k = 0; k < 3; ++k) {
    // The limit itself is allowed: with a limit of 5, five events pass and six fail. The count can
    // still rise during the run, hence the check at the finish.
    if (IsOpen(k, type::EventLimit) && challenges[static_cast<std::size_t>(k)].eventLimit >= takeOffCount) MarkPending(k);
  }
}

// Has no zone condition, unlike ReportJumpAirTime.
void ChallengeManager::ReportTotalAirTime(float distance) {
  for (int k = 0; k < 3; ++k) {
    if (IsOpen(k, type::TotalDistance) && distance >= static_cast<float>(challenges[static_cast<std::size_t>(k)].distance))
      MarkPending(k);
  }
}

void ChallengeManager::ReportJumpAirTime(float distance) {
  for (int k = 0; k < 3; ++k) {
    if (IsOpen(k, type::LandingDistance) && IsZoneRequirementMet(k + 1) &&
        distance >= static_cast<float>(challenges[static_cast<std::size_t>(k)].distance))
      MarkPending(k);
  }
}

// Counts different combos that contain a required rotation or trick. Each must pass the numbered
// steps below, and repeats within the run do not count.
void ChallengeManager::CheckNewCombos(const Combo& combo) {
  for (int k = 0; k < 3; ++k) {
    const auto s = static_cast<std::size_t>(k);
    if (!IsOpen(k, type::NewCombos)) continue;
    const Challenge& c = challenges[s];
    // 1. The required element alone is not a combo of that kind.
    if (combo.size() == 1) {
      const TrickSegment& only = combo.front();
      const auto& ids = only.tricks();
      const bool idMatches = c.comboTrickId == 0 ? ids.empty() : (ids.size() == 1 && ids.front() == c.comboTrickId);
      if (only.spins == c.comboSpins && only.flips == c.comboFlips && idMatches) continue;
    }
    // 2. A forbidden rotation anywhere ends the whole check.
    bool spinsMatched = false, flipsMatched = false, idFound = false;
    for (const TrickSegment& segment : combo) {
      // Reached before the combo is recorded, so a rejected combo leaves no trace in landedCombos.
      if ((segment.spins != 0 && !c.allowSpins) || (segment.flips != 0 && !c.allowFlips)) return;
      if (segment.spins == c.comboSpins) spinsMatched = true;
      if (segment.flips == c.comboFlips) flipsMatched = true;
      if (c.comboSpins == 0 && c.comboFlips == 0) {
        for (int id : segment.tricks()) {
          if (id == c.comboTrickId) idFound = true;
        }
      }
    }
    // 3.
    const bool rotationTarget = c.comboSpins != 0 || c.comboFlips != 0;
    // A required spin and a required flip may come from different segments. With comboSpins 1 and
    // comboFlips 1, a segment with one spin followed by one with one flip qualifies. The trick id
    // matters only when neither rotation is asked for.
    const bool qualifies = (c.comboSpins == 0 || spinsMatched) && (c.comboFlips == 0 || flipsMatched) &&
                           (rotationTarget || idFound);
    if (!qualifies) return;
    // 4.
    for (const Combo& landed : landedCombos) {
      // Order counts, as SameCombo compares index by index: A then B and B then A are two
      // different combos.
      if (SameCombo(landed, combo)) return;
    }
    // 5.
    landedCombos.push_back(DeepCopy(combo));
    newComboCount[s] += 1;
    if (newComboCount[s] >= c.comboCount) MarkPending(k);
  }
}

// Returns 0 when no open challenge times this trick, 1 when its total time over the run counts and
// 2 when one single hold must be long enough. The first open slot that matches decides.
int ChallengeManager::GetTrickTimeMode(int trickId) const {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    if (IsOpen(k, type::HeldTrick) && c.timedTrickId == trickId) return c.singlePerformance ? 2 : 1;
  }
  return 0;
}

void ChallengeManager::CheckTrickTimes() {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    if (!IsOpen(k, type::HeldTrick) || c.singlePerformance) continue;
    // The total is rounded to tenths, so 2.96 s meets a target of 3.0. ReportTrickTime compares
    // the unrounded time, and there 2.96 s is too short.
    if (RoundToTenth(engine::at(comboScorer->trickTimes, c.timedTrickId)) >= c.trickSeconds) MarkPending(k);
  }
}

void ChallengeManager::ReportTrickTime(int trickId, float seconds) {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    if (IsOpen(k, type::HeldTrick) && c.singlePerformance && seconds >= c.trickSeconds && trickId == c.timedTrickId)
      MarkPending(k);
  }
}

void ChallengeManager::CheckTrickCounts() {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    // The empty test protects the front() call below.
    if (!IsOpen(k, type::RepeatTrick) || c.targetTrickSegments.empty()) continue;
    const auto& ids = c.targetTrickSegments.front().tricks();
    // The target names the trick by a first segment holding exactly one id; the segment's spins
    // and flips play no part.
    if (ids.size() != 1) continue;
    if (engine::at(comboScorer->trickCounts, ids.front()) >= c.repeatCount) MarkPending(k);
  }
}

void ChallengeManager::ReportComboScore(int contacts) {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    // Reaching a minimum can be accepted at once. Challenges to stay below a target are left to
    // ReportRunScore.
    if (IsOpen(k, type::Contacts) && !c.belowTarget && contacts >= c.contactTarget) MarkPending(k);
  }
}

void ChallengeManager::ReportRunScore(int contacts) {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    if (!IsOpen(k, type::Contacts) || !c.belowTarget) continue;
    // The target itself is too many: with a target of 3, two contacts pass and three fail. A
    // target of 0 could never be undercut, so zero contacts are accepted for it separately.
    if (contacts < c.contactTarget || (contacts == 0 && c.contactTarget == 0)) MarkPending(k);
  }
}

void ChallengeManager::OnFlockScared() {
  flocksScared += 1;
  auto achievements = AchievementManager::Instance();
  achievements->levelScaredFlocks += 1;
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    // Challenges with atFinish set ask for few flocks, not many, and are judged by
    // CheckFlocksAtFinish.
    if (IsOpen(k, type::Flocks) && !c.atFinish && flocksScared >= c.flockTarget) MarkPending(k);
  }
}

void ChallengeManager::CheckFlocksAtFinish() {
  for (int k = 0; k < 3; ++k) {
    const Challenge& c = challenges[static_cast<std::size_t>(k)];
    // With a target of 2, one scared flock passes and two fail. Scaring none passes whatever the
    // target is.
    if (IsOpen(k, type::Flocks) && c.atFinish && (flocksScared < c.flockTarget || flocksScared == 0)) MarkPending(k);
  }
}

bool ChallengeManager::IsZoneRequirementMet(int number) const {
  if (number < 1 || number > 3) return false;
  const std::string& zone = challenges[static_cast<std::size_t>(number - 1)].zoneTrickName;
  // An empty name means the challenge can be done anywhere; otherwise the bike's zone must have
  // exactly this name.
  return zone.empty() || zone == bikeState->ZoneTrickName;
}

float ChallengeManager::RoundToTenth(float x) {
  // Example: 1.25 becomes 12.5, a tie that goes to the even 12, and the result is 1.2. The scaled
  // value must fit in an int.
  const float y = x * 10.0f;
  // nearbyint rounds a tie to the even integer in the default rounding mode.
  return static_cast<float>(static_cast<int>(std::nearbyint(y))) / 10.0f;
}

void ChallengeManager::Reflect(engine::TypeBuilder<ChallengeManager>& type) {
  type.Field("levelInfoPanel", &ChallengeManager::levelInfoPanel)
      .Field("levelMenu", &ChallengeManager::levelMenu)
      .Field("uiSounds", &ChallengeManager::uiSounds)
      .Method("ResetRun", &ChallengeManager::ResetRun)
      .Method("SaveCompletions", &ChallengeManager::SaveCompletions)
      .Method("ReloadChallenges", &ChallengeManager::ReloadChallenges)
      .Method("ClearRunCompletions", &ChallengeManager::ClearRunCompletions)
      .Method("SkipTier", &ChallengeManager::SkipTier)
      .Method("ReportRunAchievements", &ChallengeManager::ReportRunAchievements)
      .Method("ShowNextUnlock", &ChallengeManager::ShowNextUnlock)
      .Method("ShowRunResult", &ChallengeManager::ShowRunResult)
      .Method("EvaluateRun", &ChallengeManager::EvaluateRun)
      .Method("CompleteFinishChallenges", &ChallengeManager::CompleteFinishChallenges)
      .Method("CountBikeEvent", &ChallengeManager::CountBikeEvent)
      .Method("OnFlockScared", &ChallengeManager::OnFlockScared)
      .CoroutineMethod("TierAdvance", &ChallengeManager::TierAdvance);
}
