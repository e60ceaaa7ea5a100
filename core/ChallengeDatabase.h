/*
 * Keeps the challenge records in separately named arrays and lists the same arrays again in
 * kLevelArrays, so that code can reach them by position as well as by name. Callers read through
 * GetChallenge or the tier lookups, which count challenges from 1, and write through SetChallenge,
 * which counts from 0. The lookups that return challenges hand out values, so changing a result
 * does not change the stored record. GetChallenge is static while the arrays belong to an object,
 * so it depends on an object being there to read from.
 */
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/Challenge.h"
#include "core/GameTexts.h"
#include "engine/MonoBehaviour.h"
#include "engine/Reflection.h"

// The persistent holder of the 40 levels' nine challenges, one array per level key (field
// Level<w>_<l> holds level key "w-l"), with lookups by level key and challenge number.
class ChallengeDatabase : public engine::MonoBehaviour {
public:
  using LevelArray = std::array<Challenge, texts::level::kChallengesPerLevel>;

  // Index i holds challenge number i + 1. The size is written out as 9 but must equal
  // texts::level::kChallengesPerLevel: kLevelArrays points at members of type LevelArray, and a
  // different size would be a different type and would not compile.
  std::array<Challenge, 9> Level1_1;
  std::array<Challenge, 9> Level1_2;
  std::array<Challenge, 9> Level1_3;
  std::array<Challenge, 9> Level1_4;
  std::array<Challenge, 9> Level1_5;
  std::array<Challenge, 9> Level1_6;
  std::array<Challenge, 9> Level1_7;
  std::array<Challenge, 9> Level1_8;
  std::array<Challenge, 9> Level2_1;
  std::array<Challenge, 9> Level2_2;
  std::array<Challenge, 9> Level2_3;
  std::array<Challenge, 9> Level2_4;
  std::array<Challenge, 9> Level2_5;
  std::array<Challenge, 9> Level2_6;
  std::array<Challenge, 9> Level2_7;
  std::array<Challenge, 9> Level2_8;
  std::array<Challenge, 9> Level3_1;
  std::array<Challenge, 9> Level3_2;
  std::array<Challenge, 9> Level3_3;
  std::array<Challenge, 9> Level3_4;
  std::array<Challenge, 9> Level3_5;
  std::array<Challenge, 9> Level3_6;
  std::array<Challenge, 9> Level3_7;
  std::array<Challenge, 9> Level3_8;
  std::array<Challenge, 9> Level4_1;
  std::array<Challenge, 9> Level4_2;
  std::array<Challenge, 9> Level4_3;
  std::array<Challenge, 9> Level4_4;
  std::array<Challenge, 9> Level4_5;
  std::array<Challenge, 9> Level4_6;
  std::array<Challenge, 9> Level4_7;
  std::array<Challenge, 9> Level4_8;
  std::array<Challenge, 9> Level5_1;
  std::array<Challenge, 9> Level5_2;
  std::array<Challenge, 9> Level5_3;
  std::array<Challenge, 9> Level5_4;
  std::array<Challenge, 9> Level5_5;
  std::array<Challenge, 9> Level5_6;
  std::array<Challenge, 9> Level5_7;
  std::array<Challenge, 9> Level5_8;
  // Unlike the level arrays, these lists have no length fixed by their type, so an index has to be
  // checked against size() first.
  std::vector<int> LevelPictureNumbers1;
  std::vector<int> LevelPictureNumbers2;
  std::vector<int> LevelPictureNumbers3;
  std::vector<int> LevelPictureNumbers4;
  std::vector<int> LevelPictureNumbers5;

  static engine::Ref<ChallengeDatabase> Instance();
  static void set_Instance(engine::Ref<ChallengeDatabase> instance);

  void Awake() override;
  // A copy of record number - 1 of the level; an unknown key or a number outside 1-9 is an error.
  static Challenge GetChallenge(std::string_view levelKey, int number);
  int GetCurrentTier(std::string_view levelKey) const;
  std::array<Challenge, 3> GetCurrentChallenges(std::string_view levelKey) const;
  // ChallengeManager numbers a tier's challenges as tier * 3 - 2 + k for k = 0 to 2. Tier 2 is
  // therefore numbers 4, 5 and 6, which sit at indexes 3, 4 and 5 of the level's array.
  std::array<Challenge, 3> GetChallengesOfTier(std::string_view levelKey, int tier) const;
  // Does nothing for a key that is none of the 40; an index outside 0-8 is an error.
  void SetChallenge(std::string_view levelKey, int index, const Challenge& record);
  void RegisterArrays();

  // The array of one of the 40 level keys, or nothing.
  const LevelArray* Level(std::string_view levelKey) const;

  static void Reflect(engine::TypeBuilder<ChallengeDatabase>& type);

  // The order is by the first number, then by the second, eight entries to a group: Level<w>_<l>
  // is at (w - 1) * 8 + (l - 1), so Level3_5 is at 2 * 8 + 4 = 20. The entries are member pointers
  // and hold no data; they need an object, as in db.*kLevelArrays[20]. A new level needs its entry
  // here at the matching position, since an entry left out at the end would be a null member
  // pointer.
  static constexpr std::array<LevelArray ChallengeDatabase::*, texts::level::kLevelCount> kLevelArrays = {{
      &ChallengeDatabase::Level1_1,
      &ChallengeDatabase::Level1_2,
      &ChallengeDatabase::Level1_3,
      &ChallengeDatabase::Level1_4,
      &ChallengeDatabase::Level1_5,
      &ChallengeDatabase::Level1_6,
      &ChallengeDatabase::Level1_7,
      &ChallengeDatabase::Level1_8,
      &ChallengeDatabase::Level2_1,
      &ChallengeDatabase::Level2_2,
      &ChallengeDatabase::Level2_3,
      &ChallengeDatabase::Level2_4,
      &ChallengeDatabase::Level2_5,
      &ChallengeDatabase::Level2_6,
      &ChallengeDatabase::Level2_7,
      &ChallengeDatabase::Level2_8,
      &ChallengeDatabase::Level3_1,
      &ChallengeDatabase::Level3_2,
      &ChallengeDatabase::Level3_3,
      &ChallengeDatabase::Level3_4,
      &ChallengeDatabase::Level3_5,
      &ChallengeDatabase::Level3_6,
      &ChallengeDatabase::Level3_7,
      &ChallengeDatabase::Level3_8,
      &ChallengeDatabase::Level4_1,
      &ChallengeDatabase::Level4_2,
      &ChallengeDatabase::Level4_3,
      &ChallengeDatabase::Level4_4,
      &ChallengeDatabase::Level4_5,
      &ChallengeDatabase::Level4_6,
      &ChallengeDatabase::Level4_7,
      &ChallengeDatabase::Level4_8,
      &ChallengeDatabase::Level5_1,
      &ChallengeDatabase::Level5_2,
      &ChallengeDatabase::Level5_3,
      &ChallengeDatabase::Level5_4,
      &ChallengeDatabase::Level5_5,
      &ChallengeDatabase::Level5_6,
      &ChallengeDatabase::Level5_7,
      &ChallengeDatabase::Level5_8}};
};
