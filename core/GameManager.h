#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "core/UnlockMessage.h"
#include "engine/AnimationCurve.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The persistent holder of the player's place in the game: current world and level, the run and UI
// state number, sound switches, level names and medals, unlock messages and the progress queries.
class GameManager : public engine::MonoBehaviour {
public:
  static engine::Ref<GameManager> Instance();
  static void set_Instance(engine::Ref<GameManager> instance);

  engine::AnimationCurve UiEaseCurve;
  bool EffectsSoundOn = true;
  bool AmbientSoundOn = true;
  int CurrentWorld = 1;
  int CurrentLevel = 1;
  std::vector<std::string> LevelNames;
  std::vector<int> LevelMedals;
  int CurrentMedal = 0;
  int GameState = 0;
  bool ReturnToLevelMenu = false;
  float MenuReturnX = 0.0f;
  float MenuReturnY = 0.0f;  // an anchored x of a second menu panel
  int MenuReturnView = 0;
  std::vector<UnlockMessage> Messages;
  std::unordered_map<std::string, UnlockMessage> MessageLookup;
  bool FlocksActive = false;

  void Awake() override;
  void LoadSettings();
  void ParseSceneName();
  void UpdateCurrentMedal();
  int GetCurrentMedal();
  std::string GetMedalSpriteName(int world, int level) const;
  std::string GetCurrentLevelName() const;
  std::string GetLevelName(int world, int level) const;
  std::string GetSceneName() const;
  std::string GetLevelKey() const;

  // Progress over the stored completion flags; nothing is cached.
  int GetLevelCompletedCount(int world, int level) const;
  int GetCurrentLevelCompletedCount() const;
  int GetLevelNotCompletedCount(int world, int level) const;
  int GetLevelPercent(int world, int level) const;
  int GetWorldCompletedCount(int world) const;
  int CountWorldCompleted(int world) const;
  int GetWorldPercent(int world) const;
  int GetTotalCompleted() const;
  int GetLevelRemaining(int world, int level) const;
  int GetWorldRemaining(int world) const;

  int GetBestScore(int world, int level) const;
  int GetCurrentBestScore() const;
  void SetCurrentBestScore(int score);

  bool IsWorldUnlocked(int world) const;
  bool IsTierUnlocked(int tier) const;
  static bool AreOutfitsUnlocked();
  void UnlockWorld(int world);
  int GetWorldRequirement(int world) const;
  int GetTierRequirement(int tier) const;
  int FindNextUnlockMessage(int completed) const;

  // The stored completion key of challenge n (1-9) of a level.
  static std::string CompletionKey(int world, int level, int number);
  static std::string BestScoreKey(int world, int level);

  static void Reflect(engine::TypeBuilder<GameManager>& type);

private:
  int RequiredCountOf(std::string_view key) const;
};
