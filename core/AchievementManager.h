#pragma once
#include <string_view>

#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The persistent keeper of the eleven achievement counters: stored in the cloud-mirrored store and
// reported in percent to the game services while the player is signed in.
class AchievementManager : public engine::MonoBehaviour {
public:
  int runsEnded = 0;
  int completedChallenges180 = 0;
  int completedChallenges360 = 0;
  int crashes100 = 0;
  int crashes500 = 0;
  int flips = 0;
  int spins = 0;
  int scaredFlocks = 0;
  int points = 0;
  float groundTrickTime = 0.0f;
  float manualTime = 0.0f;
  int levelSpins = 0;
  int levelFlips = 0;
  int levelScaredFlocks = 0;
  bool playerAuthenticated = false;

  static engine::Ref<AchievementManager> Instance();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnPlayerAuthenticated();
  void Load();

  void AddRunEnded();
  void SetCompletedChallenges180(int total);
  void SetCompletedChallenges360(int total);
  void AddCrash100();
  void AddCrash500();
  void AddSpin();
  void AddFlip();
  void AddScaredFlock();
  void AddPoints(int amount);
  void AddTrick39Time(float seconds);
  void AddTrick40Time(float seconds);
  void FlushSessionCounters();
  void ResetSessionCounters();

  // The four progress forms; each does nothing once the achievement is complete.
  void SetProgress(int& counter, std::string_view key, int target, int value);
  void IncrementProgress(int& counter, std::string_view key, int target);
  void AddProgress(int& counter, std::string_view key, int target, int amount);
  void AddProgressFloat(float& counter, std::string_view key, float target, float amount);

  static void Reflect(engine::TypeBuilder<AchievementManager>& type);

private:
  static bool IsComplete(std::string_view key);
  static void Report(std::string_view key, float percent);
};
