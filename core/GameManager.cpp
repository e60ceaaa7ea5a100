/*
 * Holds the one persistent manager and answers questions about the player's progress. Awake claims
 * the instance slot, builds the key lookup from Messages and loads the sound switches, so it has
 * to run before the requirement queries. ParseSceneName turns the active scene's name into
 * CurrentWorld and CurrentLevel, which the methods for the current level then use. Counts,
 * percentages and remaining numbers come down to GetLevelCompletedCount, which reads the stored
 * flags again on each call.
 */
#include "core/GameManager.h"

#include "core/GameTexts.h"
#include "core/LevelKey.h"
#include "core/PrefsBool.h"
#include "engine/Application.h"
#include "engine/CloudPrefs.h"
#include "engine/Conversions.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"

namespace {

engine::Ref<GameManager>& InstanceSlot() {
  static engine::Ref<GameManager> instance;
  return instance;
}

// The size test comes first, so a name too short for the position counts as having no digit there
// instead of being read past its end.
bool IsDigitAt(const std::string& text, std::size_t at) {
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// Valid for worlds 2 to 5, giving 0 to 3. Callers check the range first, since world 1 would give
// -1.
int WorldOfKey(int world) { return world - 2; }  // index into the world unlock keys

}  // namespace

engine::Ref<GameManager> GameManager::Instance() { return InstanceSlot(); }
void GameManager::set_Instance(engine::Ref<GameManager> instance) { InstanceSlot() = instance; }

// MessageLookup has no entry here; Awake fills it from Messages.
void GameManager::Reflect(engine::TypeBuilder<GameManager>& type) {
  type.Field("UiEaseCurve", &GameManager::UiEaseCurve)
      .Field("EffectsSoundOn", &GameManager::EffectsSoundOn)
      .Field("AmbientSoundOn", &GameManager::AmbientSoundOn)
      .Field("CurrentWorld", &GameManager::CurrentWorld)
      .Field("CurrentLevel", &GameManager::CurrentLevel)
      .Field("LevelNames", &GameManager::LevelNames)
      .Field("LevelMedals", &GameManager::LevelMedals)
      .Field("CurrentMedal", &GameManager::CurrentMedal)
      .Field("GameState", &GameManager::GameState)
      .Field("ReturnToLevelMenu", &GameManager::ReturnToLevelMenu)
      .Field("MenuReturnX", &GameManager::MenuReturnX)
      .Field("MenuReturnY", &GameManager::MenuReturnY)
      .Field("MenuReturnView", &GameManager::MenuReturnView)
      .Field("Messages", &GameManager::Messages)
      .Field("FlocksActive", &GameManager::FlocksActive)
      .Method("LoadSettings", &GameManager::LoadSettings)
      .Method("ParseSceneName", &GameManager::ParseSceneName)
      .Method("UpdateCurrentMedal", &GameManager::UpdateCurrentMedal)
      .Method("UnlockWorld", &GameManager::UnlockWorld)
      .Method("SetCurrentBestScore", &GameManager::SetCurrentBestScore);
}

void GameManager::Awake() {
  engine::Ref<GameManager> existing = Instance();
  // A second manager destroys its own object and returns before it touches the slot, the lookup or
  // the settings, so the first one keeps its state across scene loads.
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  set_Instance(engine::Ref<GameManager>(this));
  engine::AddStaticReset([] { InstanceSlot() = {}; });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));

  MessageLookup.clear();
  for (const UnlockMessage& message : Messages) {
    // A duplicate key must not end the start-up: the first record keeps the key.
    if (!MessageLookup.emplace(message.key, message).second) {
      engine::Debug::LogError(std::string(texts::logs::kDuplicateMessageKey) + message.key);
    }
  }
  engine::Application::set_targetFrameRate(60);
  LoadSettings();
}

void GameManager::LoadSettings() {
  EffectsSoundOn = PrefsBool::GetLocalBool(texts::devicekeys::kEffectsSound);
  AmbientSoundOn = PrefsBool::GetLocalBool(texts::devicekeys::kAmbientSound);
}

void GameManager::ParseSceneName() {
  std::string name = GetSceneName();
  // The digits sit at positions 0 and 2: scene 2-5 gives world 2, level 5. The name menu_main has
  // a digit at neither place and gives world 1, level 1.
  if (IsDigitAt(name, 0)) {
    CurrentWorld = name[0] - '0';
  } else {
    CurrentWorld = 1;
    engine::Debug::Log(texts::logs::kNoWorldDigit);
  }
  if (IsDigitAt(name, 2)) {
    CurrentLevel = name[2] - '0';
  } else {
    CurrentLevel = 1;
    engine::Debug::Log(texts::logs::kNoLevelDigit);
  }
  if (CurrentLevel > texts::level::kLevelsPerWorld) {
    CurrentLevel = 1;
    engine::Debug::Log(texts::logs::kLevelAbove8);
  }
  UpdateCurrentMedal();
}

void GameManager::UpdateCurrentMedal() {
  int code = engine::at(LevelMedals, LevelIndex(CurrentWorld, CurrentLevel));
  // Codes outside 1 to 3 become 4, so a stored 0 gives medal 4 here, while GetMedalSpriteName
  // picks the "none" picture for the same 0.
  CurrentMedal = (code >= 1 && code <= 3) ? code : 4;
}

// Not a plain read: it parses the scene name again, so CurrentWorld and CurrentLevel change too.
// Called in a menu scene, it sets them to 1 and 1.
int GameManager::GetCurrentMedal() {
  ParseSceneName();
  UpdateCurrentMedal();
  return CurrentMedal;
}

std::string GameManager::GetMedalSpriteName(int world, int level) const {
  int code = engine::at(LevelMedals, LevelIndex(world, level));
  const auto& names = texts::resources::kMedalSprites;
  return std::string((code >= 1 && code <= 4) ? names[static_cast<std::size_t>(code - 1)] : names[4]);
}

std::string GameManager::GetCurrentLevelName() const { return GetLevelName(CurrentWorld, CurrentLevel); }

std::string GameManager::GetLevelName(int world, int level) const {
  return engine::at(LevelNames, LevelIndex(world, level));
}

std::string GameManager::GetSceneName() const { return engine::SceneManager::GetActiveScene().name(); }

std::string GameManager::GetLevelKey() const { return LevelKey(CurrentWorld, CurrentLevel); }

// Challenge 3 of level 2-5 is stored under 2-5-3.
std::string GameManager::CompletionKey(int world, int level, int number) {
  return LevelKey(world, level) + texts::level::kSeparator + std::to_string(number);
}

std::string GameManager::BestScoreKey(int world, int level) {
  return LevelKey(world, level) + std::string(texts::cloudkeys::kBestScoreSuffix);
}

int GameManager::GetLevelCompletedCount(int world, int level) const {
  int count = 0;
  for (int n = 1; n <= texts::level::kChallengesPerLevel; ++n) {
    if (PrefsBool::GetBool(CompletionKey(world, level, n))) ++count;
  }
  return count;
}

int GameManager::GetCurrentLevelCompletedCount() const { return GetLevelCompletedCount(CurrentWorld, CurrentLevel); }

int GameManager::GetLevelNotCompletedCount(int world, int level) const {
  return texts::level::kChallengesPerLevel - GetLevelCompletedCount(world, level);
}

// The fraction is cut off, not rounded: 4 of 9 gives 44, and 100 appears only when the ninth flag
// is set. The 9 has to follow kChallengesPerLevel.
int GameManager::GetLevelPercent(int world, int level) const {
  return engine::TruncToInt(static_cast<float>(GetLevelCompletedCount(world, level)) / 9.0f * 100.0f);
}

int GameManager::GetWorldCompletedCount(int world) const {
  int count = 0;
  for (int level = 1; level <= texts::level::kLevelsPerWorld; ++level) count += GetLevelCompletedCount(world, level);
  return count;
}

int GameManager::CountWorldCompleted(int world) const { return GetWorldCompletedCount(world); }

int GameManager::GetWorldPercent(int world) const {
  return engine::TruncToInt(static_cast<float>(GetWorldCompletedCount(world)) / 72.0f * 100.0f);
}

// Reads 5 x 8 x 9 = 360 stored flags per call, so keep it out of per-frame code.
int GameManager::GetTotalCompleted() const {
  int count = 0;
  for (int world = 1; world <= texts::level::kWorldCount; ++world) count += GetWorldCompletedCount(world);
  return count;
}

// Each open tier adds three challenges. Tier 3 is tested first because it implies the largest
// number; with tier 2 open and 4 completed, 6 - 4 = 2 remain.
int GameManager::GetLevelRemaining(int world, int level) const {
  int open = IsTierUnlocked(3) ? 9 : IsTierUnlocked(2) ? 6 : 3;
  return open - GetLevelCompletedCount(world, level);
}

// The level figures times 8 levels: 72, 48 and 24.
int GameManager::GetWorldRemaining(int world) const {
  int open = IsTierUnlocked(3) ? 72 : IsTierUnlocked(2) ? 48 : 24;
  return open - GetWorldCompletedCount(world);
}

int GameManager::GetBestScore(int world, int level) const {
  return engine::services::CloudPrefs::GetInt(BestScoreKey(world, level));
}

int GameManager::GetCurrentBestScore() const { return GetBestScore(CurrentWorld, CurrentLevel); }

// Writes without comparing with the stored score, so the caller decides whether the new one is
// better.
void GameManager::SetCurrentBestScore(int score) {
  engine::services::CloudPrefs::SetInt(BestScoreKey(CurrentWorld, CurrentLevel), score);
}

bool GameManager::IsWorldUnlocked(int world) const {
  // World 1 has no unlock key. The range test also keeps the index inside the four-entry key
  // array.
  if (world < 2 || world > 5) return true;
  return PrefsBool::GetBool(texts::cloudkeys::kWorldUnlock[static_cast<std::size_t>(WorldOfKey(world))]) ||
         PrefsBool::GetBool(texts::cloudkeys::kUnlockAll);
}

bool GameManager::IsTierUnlocked(int tier) const {
  if (tier == 2) return PrefsBool::GetBool(texts::cloudkeys::kTier2Unlock) || PrefsBool::GetBool(texts::cloudkeys::kUnlockAll);
  if (tier == 3) return PrefsBool::GetBool(texts::cloudkeys::kTier3Unlock) || PrefsBool::GetBool(texts::cloudkeys::kUnlockAll);
  return true;
}

// Unlike worlds and tiers, outfits do not open through kUnlockAll.
bool GameManager::AreOutfitsUnlocked() { return PrefsBool::GetBool(texts::cloudkeys::kOutfitsUnlock); }

void GameManager::UnlockWorld(int world) {
  if (world < 2 || world > 5) return;
  PrefsBool::SetBool(texts::cloudkeys::kWorldUnlock[static_cast<std::size_t>(WorldOfKey(world))], true);
}

// The store's unlock keys double as message keys, so Messages needs a record for each world and
// tier key asked for here; a missing one throws.
int GameManager::RequiredCountOf(std::string_view key) const {
  auto it = MessageLookup.find(std::string(key));
  if (it == MessageLookup.end()) throw engine::EngineError("no unlock message with key " + std::string(key));
  return it->second.requiredChallenges;
}

// Any world other than 1 to 4 is answered with world 5's requirement.
int GameManager::GetWorldRequirement(int world) const {
  if (world == 1) return 0;
  int keyWorld = (world >= 2 && world <= 4) ? world : 5;
  return RequiredCountOf(texts::cloudkeys::kWorldUnlock[static_cast<std::size_t>(WorldOfKey(keyWorld))]);
}

int GameManager::GetTierRequirement(int tier) const {
  if (tier == 1) return 0;
  return RequiredCountOf(tier == 2 ? texts::cloudkeys::kTier2Unlock : texts::cloudkeys::kTier3Unlock);
}

// Returns the first record in list order that is reached but whose flag is not yet stored, so the
// order of Messages sets the priority. With 10 completed, a stored record needing 5 is passed over
// and an unstored one needing 10 is returned.
int GameManager::FindNextUnlockMessage(int completed) const {
  for (std::size_t i = 0; i < Messages.size(); ++i) {
    if (Messages[i].requiredChallenges <= completed && !PrefsBool::GetBool(Messages[i].key)) {
      return static_cast<int>(i);
    }
  }
  // Means that no message is due; callers have to test for it before indexing Messages.
  return 999;
}
