#pragma once
#include <array>
#include <string>
#include <vector>

#include "core/TrickSegment.h"
#include "core/Challenge.h"
#include "engine/Coroutine.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

class BikeState;
class ComboScorer;
class HudController;
class LevelDressing;
class LevelInfoPanel;
class LevelMenuController;
class UISounds;

// The level's three challenges of the current tier through a run: loading and arming, the checks
// that mark completions pending, their resolution at the end of the frame, storing at the end of
// the run, the run's evaluation with medals and the advance to the next tier.
class ChallengeManager : public engine::MonoBehaviour {
public:
  using Combo = std::vector<TrickSegment>;
  template <class T>
  using Slots = std::array<T, 3>;

  Slots<Challenge> challenges{};
  engine::Ref<BikeState> bikeState;
  Slots<std::vector<engine::Ref<engine::GameObject>>> collectibles{};
  int tier = 1;
  Slots<bool> doneThisRun{};
  Slots<bool> savedDone{};
  Slots<int> sequenceCount{};
  Slots<int> newComboCount{};
  engine::Ref<LevelInfoPanel> levelInfoPanel;
  engine::Ref<LevelMenuController> levelMenu;
  engine::Ref<HudController> hud;
  engine::Ref<LevelDressing> levelDressing;
  Slots<int> collectSlotChallenge{99, 99, 99};
  Slots<int> collectRequired{};
  Slots<int> collectedCount{};
  Slots<std::string> collectGroup{};
  Slots<bool> collectWaiting{};
  Slots<int> collectWaitingCount{};
  int takeOffCount = 0;
  int flocksScared = 0;
  std::vector<Combo> landedCombos;
  engine::Ref<ComboScorer> comboScorer;
  bool tierCompleteShown = false;
  engine::Ref<UISounds> uiSounds;
  Slots<bool> pending{};
  // The challenge number (1-9) each done-this-run mark was recorded for; 0 with no mark.
  Slots<int> doneNumber{};
  // The run's evaluation has advanced the tier in memory; only the run reset clears it.
  bool tierAdvancedThisRun = false;

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  virtual void ResetRun();
  void SaveCompletions();
  void ReloadChallenges();
  void ClearRunCompletions();
  void SkipTier();
  void MarkPending(int index);
  bool IsChallengeDone(int number) const;
  void ShowCollectibles(bool show);
  void LoadChallenges();
  void LoadSavedCompletions();
  void ArmCollectibles();
  void UpdateFlocks();

  // Run evaluation.
  void ReportRunAchievements();
  void ShowNextUnlock();
  void ShowRunResult();
  void EvaluateRun();
  engine::Coroutine TierAdvance(float delay);

  // Checks, one family per challenge type.
  void CompleteFinishChallenges();
  void CheckScore();
  void ReportBankedPoints(int points);
  void CheckSequence(const Combo& combo);
  void OnCollected(const std::string& groupName, bool countNow, bool popOnce, bool pop);
  void HandleCollect(int slot, bool countNow, bool popOnce, bool pop);
  void CountCollect(int slot, bool popOnce, bool pop);
  void QueueCollect(int slot);
  void CheckQueuedCollects(const Combo& combo);
  void ClearQueuedCollects();
  void CheckNoCollectAtFinish();
  void CountSequence(const Combo& combo);
  void CountBikeEvent();
  void CheckEventLimitAtFinish();
  void ReportTotalAirTime(float distance);
  void ReportJumpAirTime(float distance);
  void CheckNewCombos(const Combo& combo);
  int GetTrickTimeMode(int trickId) const;
  void CheckTrickTimes();
  void ReportTrickTime(int trickId, float seconds);
  void CheckTrickCounts();
  void ReportComboScore(int contacts);
  void ReportRunScore(int contacts);
  void OnFlockScared();
  void CheckFlocksAtFinish();
  bool IsZoneRequirementMet(int number) const;
  static float RoundToTenth(float x);

  // The challenge number (1-9) that slot index 0-2 holds in the current tier.
  int SlotNumber(int index) const { return tier * 3 - 3 + index + 1; }
  // A done-this-run mark that still belongs to the challenge the slot holds.
  bool IsDoneThisRun(int index) const;

  static void Reflect(engine::TypeBuilder<ChallengeManager>& type);

private:
  int StoredTier() const;
  void StoreTier(int value) const;
  bool IsOpen(int index, int type) const;
  void ClearRunMarks();
};
