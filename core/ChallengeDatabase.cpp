/*
 * Holds the challenge records in one array per level and finds them by level key with a number or
 * tier. kLevelArrays links a level index to its array member, so its order must agree with
 * LevelKeyOfIndex and LevelIndexOfKey. The first instance to awake is kept and enters its arrays
 * in a static dictionary. GetChallenge reads through that dictionary, whereas SetChallenge and
 * Level work on the object they are called on.
 */
#include "core/ChallengeDatabase.h"

#include <algorithm>
#include <map>

#include "core/GameManager.h"
#include "core/LevelKey.h"
#include "engine/CloudPrefs.h"
#include "engine/Conversions.h"
#include "engine/Engine.h"

namespace {

engine::Ref<ChallengeDatabase>& InstanceSlot() {
  static engine::Ref<ChallengeDatabase> instance;
  return instance;
}

// The level dictionary: each level key to the kept database's array of that level.
struct LevelEntry {
  // A member pointer names only which array is meant; the owner supplies the object to apply it
  // to.
  engine::Ref<ChallengeDatabase> owner;
  ChallengeDatabase::LevelArray ChallengeDatabase::*array = nullptr;
};

// The transparent comparison lets GetChallenge search with a string_view without building a
// string.
std::map<std::string, LevelEntry, std::less<>>& Levels() {
  static std::map<std::string, LevelEntry, std::less<>> levels;
  return levels;
}

}  // namespace

engine::Ref<ChallengeDatabase> ChallengeDatabase::Instance() { return InstanceSlot(); }
void ChallengeDatabase::set_Instance(engine::Ref<ChallengeDatabase> instance) { InstanceSlot() = instance; }

void ChallengeDatabase::Reflect(engine::TypeBuilder<ChallengeDatabase>& type) {
  for (int i = 0; i < texts::level::kLevelCount; ++i) {
    std::string key = LevelKeyOfIndex(i);
    // The level separator is replaced with an underscore to form the field name.
    std::replace(key.begin(), key.end(), texts::level::kSeparator, '_');
    type.Field("Level" + key, kLevelArrays[static_cast<std::size_t>(i)]);
  }
  type.Field("LevelPictureNumbers1", &ChallengeDatabase::LevelPictureNumbers1)
      .Field("LevelPictureNumbers2", &ChallengeDatabase::LevelPictureNumbers2)
      .Field("LevelPictureNumbers3", &ChallengeDatabase::LevelPictureNumbers3)
      .Field("LevelPictureNumbers4", &ChallengeDatabase::LevelPictureNumbers4)
      .Field("LevelPictureNumbers5", &ChallengeDatabase::LevelPictureNumbers5);
}

void ChallengeDatabase::Awake() {
  engine::Ref<ChallengeDatabase> existing = Instance();
  if (existing && existing.get() != this) {
    Destroy(engine::Ref<engine::Object>(gameObject()));
    return;
  }
  set_Instance(engine::Ref<ChallengeDatabase>(this));
  // The dictionary entries refer to the instance as well, so both statics are emptied together.
  engine::AddStaticReset([] {
    InstanceSlot() = {};
    Levels().clear();
  });
  DontDestroyOnLoad(engine::Ref<engine::Object>(gameObject()));
  RegisterArrays();
}

void ChallengeDatabase::RegisterArrays() {
  auto& levels = Levels();
  // Clearing comes first because emplace would leave an existing key with its old owner.
  levels.clear();
  for (int i = 0; i < texts::level::kLevelCount; ++i) {
    levels.emplace(LevelKeyOfIndex(i), LevelEntry{engine::Ref<ChallengeDatabase>(this), kLevelArrays[static_cast<std::size_t>(i)]});
  }
}

// Numbers start at 1, so number 1 reads element 0. An unknown level key throws here, while
// SetChallenge ignores it.
Challenge ChallengeDatabase::GetChallenge(std::string_view levelKey, int number) {
  auto it = Levels().find(levelKey);
  if (it == Levels().end()) throw engine::EngineError("no challenges for level key " + std::string(levelKey));
  const LevelArray& array = (*it->second.owner).*(it->second.array);
  return engine::at(array, number - 1);
}

int ChallengeDatabase::GetCurrentTier(std::string_view levelKey) const {
  int tier = engine::services::CloudPrefs::GetInt(std::string(levelKey) + std::string(texts::cloudkeys::kTierSuffix));
  // The cloud store is outside input: only tiers 1-3 exist.
  tier = std::clamp(tier, 1, 3);
  // A stored tier 3 that is still locked gives 2; the step down happens once and the lower tier is
  // not checked.
  if (!GameManager::Instance()->IsTierUnlocked(tier)) tier -= 1;
  return tier;
}

std::array<Challenge, 3> ChallengeDatabase::GetCurrentChallenges(std::string_view levelKey) const {
  return GetChallengesOfTier(levelKey, GetCurrentTier(levelKey));
}

// Each tier covers three consecutive numbers: tier 2 gives 4, 5 and 6, which are elements 3 to 5.
std::array<Challenge, 3> ChallengeDatabase::GetChallengesOfTier(std::string_view levelKey, int tier) const {
  return {GetChallenge(levelKey, 3 * tier - 2), GetChallenge(levelKey, 3 * tier - 1), GetChallenge(levelKey, 3 * tier)};
}

// The index starts at 0, one below the number that GetChallenge takes for the same record.
void ChallengeDatabase::SetChallenge(std::string_view levelKey, int index, const Challenge& record) {
  int level = LevelIndexOfKey(levelKey);
  if (level < 0) return;
  engine::at(this->*kLevelArrays[static_cast<std::size_t>(level)], index) = record;
}

// Returns null for an unknown key, otherwise a pointer into this object that is valid only as long
// as the object lives.
const ChallengeDatabase::LevelArray* ChallengeDatabase::Level(std::string_view levelKey) const {
  int level = LevelIndexOfKey(levelKey);
  return level < 0 ? nullptr : &(this->*kLevelArrays[static_cast<std::size_t>(level)]);
}
