/*
 * Keeps the running totals behind the achievements, writes each change to CloudPrefs under the
 * achievement's key and passes the percentage on to GameCenterKit. A separate done mark in the
 * store ends the counting, so a finished total is left as it is. Spins, flips and scared flocks
 * first gather in the level counters and join the stored totals in FlushSessionCounters. Awake
 * loads the stored totals before progress is added, which matters because every update writes the
 * in-memory total over the stored one.
 */
#include "core/AchievementManager.h"

#include <cstdint>
#include <limits>
#include <string>

#include "core/GameTexts.h"
#include "engine/CloudPrefs.h"
#include "engine/Engine.h"
#include "engine/GameCenterKit.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

using engine::services::CloudPrefs;
using engine::services::GameCenterKit;
namespace keys = texts::achievements;

namespace {

// The slot is built on first use, whatever the order of static initialisation, and is returned by
// reference so that Awake and the static reset can assign to it.
engine::Ref<AchievementManager>& InstanceSlot() {
  static engine::Ref<AchievementManager> instance;
  return instance;
}

// Each target is the value that counts as 100 percent: 75 ended runs of 300 report 25. Spins and
// flips share kRotationTarget but keep separate counters.
constexpr int kRunsTarget = 300;
constexpr int kChallenges180Target = 180;
constexpr int kChallenges360Target = 360;
constexpr int kCrashes100Target = 100;
constexpr int kCrashes500Target = 500;
constexpr int kRotationTarget = 500;
constexpr int kFlocksTarget = 1000;
constexpr int kPointsTarget = 10'000'000;
constexpr float kGroundTrickTarget = 120.0f;
constexpr float kManualTarget = 240.0f;

// The suffix gives the done mark its own entry beside the counter, which is stored under the plain
// key.
std::string DoneKey(std::string_view key) { return std::string(key) + std::string(texts::cloudkeys::kAchievementDoneSuffix); }

// Counters stop at the int limit instead of wrapping to a negative stored value.
int SaturatingAdd(int a, int b) {
  // The sum is formed in 64 bits because overflow of a plain int is undefined: 2147483647 + 1
  // becomes 2147483648 here and is returned as 2147483647.
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace

engine::Ref<AchievementManager> AchievementManager::Instance() { return InstanceSlot(); }

void AchievementManager::Awake() {
  // A second copy destroys its whole game object and returns before it touches the slot or loads
  // anything, so the first instance stays the only one in use.
  engine::Ref<AchievementManager> existing = Instance();
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  InstanceSlot() = engine::Ref<AchievementManager>(this);
  // The slot is static and would go on referring to this instance, so a registered reset empties
  // it.
  engine::AddStaticReset([] { InstanceSlot() = {}; });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));
  Load();
}

void AchievementManager::OnEnable() { GameCenterKit::AddAuthenticationHandler(this, &AchievementManager::OnPlayerAuthenticated); }

// Passes the same object and method as OnEnable, which is what identifies the registration to
// remove.
void AchievementManager::OnDisable() {
  GameCenterKit::RemoveAuthenticationHandler(this, &AchievementManager::OnPlayerAuthenticated);
}

// Report does not read this flag; it asks GameCenterKit at each call.
void AchievementManager::OnPlayerAuthenticated() {
  engine::Debug::Log(keys::kSignedIn);
  playerAuthenticated = true;
}

// Overwrites the stored totals in memory but leaves the three level counters alone, so unflushed
// counts survive a call.
void AchievementManager::Load() {
  runsEnded = CloudPrefs::GetInt(keys::kRunsEnded);
  completedChallenges180 = CloudPrefs::GetInt(keys::kChallenges180);
  completedChallenges360 = CloudPrefs::GetInt(keys::kChallenges360);
  crashes100 = CloudPrefs::GetInt(keys::kCrashes100);
  crashes500 = CloudPrefs::GetInt(keys::kCrashes500);
  flips = CloudPrefs::GetInt(keys::kFlips);
  spins = CloudPrefs::GetInt(keys::kSpins);
  scaredFlocks = CloudPrefs::GetInt(keys::kFlocks);
  points = CloudPrefs::GetInt(keys::kPoints);
  groundTrickTime = CloudPrefs::GetFloat(keys::kGroundTrick);
  manualTime = CloudPrefs::GetFloat(keys::kManual);
}

// Compares with the exact value that Report writes as the done mark, not with the counter.
bool AchievementManager::IsComplete(std::string_view key) { return CloudPrefs::GetInt(DoneKey(key)) == 100; }

// While the player is signed out this returns before the done mark is set, so counters keep
// growing past their target. A run counter at 300 reached offline completes on the next signed-in
// run, with 301 of 300.
void AchievementManager::Report(std::string_view key, float percent) {
  if (!GameCenterKit::IsPlayerAuthenticated()) return;
  if (percent >= 100.0f) CloudPrefs::SetInt(DoneKey(key), 100);
  GameCenterKit::ReportAchievement(key, percent);
}

// Takes the new total, not an increment. The counter is passed by reference so that the member and
// its stored entry change together.
void AchievementManager::SetProgress(int& counter, std::string_view key, int target, int value) {
  if (IsComplete(key)) return;
  counter = value;
  CloudPrefs::SetInt(key, counter);
  // Both operands become float before the division; as ints, 90 of 180 would give 0 instead of 50
  // percent.
  Report(key, static_cast<float>(counter) / static_cast<float>(target) * 100.0f);
}

void AchievementManager::IncrementProgress(int& counter, std::string_view key, int target) {
  if (IsComplete(key)) return;
  SetProgress(counter, key, target, SaturatingAdd(counter, 1));
}

void AchievementManager::AddProgress(int& counter, std::string_view key, int target, int amount) {
  if (IsComplete(key)) return;
  SetProgress(counter, key, target, SaturatingAdd(counter, amount));
}

// Repeats the steps of SetProgress for fractional totals, since that one takes an int: 30 seconds
// towards 120 report 25 percent.
void AchievementManager::AddProgressFloat(float& counter, std::string_view key, float target, float amount) {
  if (IsComplete(key)) return;
  counter += amount;
  CloudPrefs::SetFloat(key, counter);
  Report(key, counter / target * 100.0f);
}

void AchievementManager::AddRunEnded() { IncrementProgress(runsEnded, keys::kRunsEnded, kRunsTarget); }

// The caller passes the full count, so repeating a call with the same total does not count
// anything twice.
void AchievementManager::SetCompletedChallenges180(int total) {
  SetProgress(completedChallenges180, keys::kChallenges180, kChallenges180Target, total);
}

void AchievementManager::SetCompletedChallenges360(int total) {
  SetProgress(completedChallenges360, keys::kChallenges360, kChallenges360Target, total);
}

// The two crash counters have their own keys and targets: this one freezes when complete while the
// other goes on, and a call to one does not feed the other.
void AchievementManager::AddCrash100() { IncrementProgress(crashes100, keys::kCrashes100, kCrashes100Target); }

void AchievementManager::AddCrash500() { IncrementProgress(crashes500, keys::kCrashes500, kCrashes500Target); }

// Touches memory only; the count is lost unless FlushSessionCounters runs before
// ResetSessionCounters.
void AchievementManager::AddSpin() { levelSpins = SaturatingAdd(levelSpins, 1); }

void AchievementManager::AddFlip() { levelFlips = SaturatingAdd(levelFlips, 1); }

void AchievementManager::AddScaredFlock() { levelScaredFlocks = SaturatingAdd(levelScaredFlocks, 1); }

void AchievementManager::AddPoints(int amount) { AddProgress(points, keys::kPoints, kPointsTarget, amount); }

void AchievementManager::AddTrick39Time(float seconds) {
  AddProgressFloat(groundTrickTime, keys::kGroundTrick, kGroundTrickTarget, seconds);
}

void AchievementManager::AddTrick40Time(float seconds) {
  AddProgressFloat(manualTime, keys::kManual, kManualTarget, seconds);
}

// Folds the level counters into the totals: 40 stored spins and 5 from the level become 45, or 9
// percent of 500. Counts for a completed achievement are dropped.
void AchievementManager::FlushSessionCounters() {
  if (!IsComplete(keys::kSpins)) SetProgress(spins, keys::kSpins, kRotationTarget, SaturatingAdd(spins, levelSpins));
  if (!IsComplete(keys::kFlips)) SetProgress(flips, keys::kFlips, kRotationTarget, SaturatingAdd(flips, levelFlips));
  if (!IsComplete(keys::kFlocks))
    SetProgress(scaredFlocks, keys::kFlocks, kFlocksTarget, SaturatingAdd(scaredFlocks, levelScaredFlocks));
  // Clearing after the additions keeps a second flush from adding the same counts again.
  ResetSessionCounters();
  Load();
}

void AchievementManager::ResetSessionCounters() {
  levelSpins = 0;
  levelFlips = 0;
  levelScaredFlocks = 0;
}

void AchievementManager::Reflect(engine::TypeBuilder<AchievementManager>& type) {
  type.Method("OnPlayerAuthenticated", &AchievementManager::OnPlayerAuthenticated)
      .Method("AddRunEnded", &AchievementManager::AddRunEnded)
      .Method("AddPoints", &AchievementManager::AddPoints)
      .Method("FlushSessionCounters", &AchievementManager::FlushSessionCounters)
      .Method("ResetSessionCounters", &AchievementManager::ResetSessionCounters);
}
