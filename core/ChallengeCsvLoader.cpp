/*
 * Fills the ChallengeDatabase on the same object as soon as this component awakes. Load reads the
 * rows through CSVReader, and ApplyChallengeRows hands each finished record to a callback that
 * stores it. ParseRow does the same for a single description, and the static functions forward to
 * ChallengeParser.
 */
#include "core/ChallengeCsvLoader.h"

#include "core/CSVReader.h"
#include "core/ChallengeDatabase.h"
#include "core/ChallengeParser.h"
#include "core/ChallengeTable.h"
#include "core/GameTexts.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/TextAsset.h"

void ChallengeCsvLoader::Reflect(engine::TypeBuilder<ChallengeCsvLoader>& type) {
  type.Method("Load", &ChallengeCsvLoader::Load);
}

void ChallengeCsvLoader::Awake() { Load(); }

void ChallengeCsvLoader::Load() {
  auto rows = CSVReader::Read(texts::resources::kChallengeTable);
  // The callback's index goes straight to SetChallenge, which counts from 0 and ignores a level
  // key it does not know.
  auto result = ApplyChallengeRows(rows, [this](const std::string& levelKey, int index, const Challenge& record) {
    GetComponent<ChallengeDatabase>()->SetChallenge(levelKey, index, record);
  });
  // A row error takes precedence over the empty-table message, so at most one of the two is
  // logged.
  if (!result.ok) {
    engine::Debug::LogError(DescribeTableError(result));
  } else if (rows.empty() && engine::Resources::Load<engine::TextAsset>(texts::resources::kChallengeTable)) {
    // A missing asset has been reported by the reader already.
    engine::Debug::LogError(std::string(texts::logs::kTableEmpty) + std::string(texts::resources::kChallengeTable));
  }
}

void ChallengeCsvLoader::ParseRow(std::string_view description, std::string_view levelKey, int index) {
  // A description that gives no record leaves the database entry as it was.
  if (auto record = ChallengeParser::Parse(description)) {
    GetComponent<ChallengeDatabase>()->SetChallenge(levelKey, index, *record);
  }
}

std::vector<TrickSegment> ChallengeCsvLoader::ParseSegments(std::string_view text) {
  return ChallengeParser::ParseSegments(text);
}
bool ChallengeCsvLoader::DescribesTrickStep(std::string_view text) { return ChallengeParser::DescribesTrickStep(text); }
bool ChallengeCsvLoader::HasTrickKeyword(std::string_view text) { return ChallengeParser::HasTrickKeyword(text); }
int ChallengeCsvLoader::TrickNameToId(std::string_view name) { return ChallengeParser::TrickNameToId(name); }
