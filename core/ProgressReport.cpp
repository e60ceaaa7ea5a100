/*
 * Builds a plain-text report from two singletons, the challenge database and the game manager.
 * DescribeProgress asks for each in turn and joins the two descriptions, putting a one-line notice
 * in place of whichever is absent. It only reads game state, and the text ends with a newline in
 * either case.
 */
#include "core/ProgressReport.h"

#include <map>
#include <string_view>

#include "core/ChallengeDatabase.h"
#include "core/GameManager.h"
#include "core/LevelKey.h"

// The views point at string literals, so they stay valid for the whole run. A code without a case
// reads "unset".
std::string_view ChallengeTypeName(int type) {
  switch (type) {
    case ChallengeType::Finish: return "reach the finish";
    case ChallengeType::RunScore: return "run score";
    case ChallengeType::ComboScore: return "combo score";
    case ChallengeType::ExactSequence: return "exact sequence";
    case ChallengeType::Collect: return "collect";
    case ChallengeType::RepeatSequence: return "repeated sequence";
    case ChallengeType::EventLimit: return "event limit";
    case ChallengeType::TotalDistance: return "total grind distance";
    case ChallengeType::LandingDistance: return "grind distance in one landing";
    case ChallengeType::NewCombos: return "different combos";
    case ChallengeType::HeldTrick: return "held trick";
    case ChallengeType::RepeatTrick: return "repeated trick";
    case ChallengeType::Contacts: return "contacts";
    case ChallengeType::Flocks: return "flocks";
    default: return "unset";
  }
}

namespace {

std::string DescribeTable(const ChallengeDatabase& database) {
  // An ordered map, so the report lists types by ascending code and leaves out types with no
  // challenges.
  std::map<int, int> perType;
  int levels = 0;
  int challenges = 0;
  for (int i = 0; i < texts::level::kLevelCount; ++i) {
    const auto* array = database.Level(LevelKeyOfIndex(i));
    bool any = false;
    for (const Challenge& c : *array) {
      // Type 0 marks a slot that does not count. A level holding types 0, 4 and 4 adds one level,
      // two challenges and 2 to the count of type 4.
      if (c.type == 0) continue;
      ++perType[c.type];
      ++challenges;
      any = true;
    }
    if (any) ++levels;
  }
  std::string out = "Challenge table: " + std::to_string(levels) + " levels, " + std::to_string(challenges) +
                    " challenges\n";
  for (const auto& [type, count] : perType) {
    out += "  type " + std::to_string(type) + " (" + std::string(ChallengeTypeName(type)) + "): " + std::to_string(count) + "\n";
  }
  return out;
}

std::string DescribeStoredProgress(const GameManager& game) {
  std::string worlds;
  for (int w = 1; w <= texts::level::kWorldCount; ++w) {
    // The space goes before every number except the first, so open worlds 1 and 3 give "1 3".
    if (game.IsWorldUnlocked(w)) worlds += (worlds.empty() ? "" : " ") + std::to_string(w);
  }
  std::string tiers;
  for (int t = 1; t <= 3; ++t) {
    if (game.IsTierUnlocked(t)) tiers += (tiers.empty() ? "" : " ") + std::to_string(t);
  }
  // The 360 is fixed text, independent of the challenge count that DescribeTable works out.
  return "Progress: worlds open " + worlds + "; tiers open " + tiers + "; completed " +
         std::to_string(game.GetTotalCompleted()) + " of 360 challenges\n";
}

}  // namespace

std::string DescribeProgress() {
  std::string out;
  auto database = ChallengeDatabase::Instance();
  out += database ? DescribeTable(*database) : std::string("Challenge table: no ChallengeDatabase\n");
  auto game = GameManager::Instance();
  out += game ? DescribeStoredProgress(*game) : std::string("Progress: no GameManager\n");
  return out;
}
