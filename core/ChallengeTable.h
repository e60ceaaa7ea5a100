#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/CSVReader.h"
#include "core/Challenge.h"
#include "core/GameTexts.h"

// Stores one parsed record under its level key and index 0-8.
using ChallengeStoreFn = std::function<void(const std::string& levelKey, int index, const Challenge& record)>;

struct ChallengeTableResult {
  int rowsApplied = 0;
  bool ok = true;
  int errorLine = 0;  // the line of the row that ended the loading
  std::string error;
};

// Applies the rows in file order; the first bad row ends the loading, rows before it stay applied.
ChallengeTableResult ApplyChallengeRows(const std::vector<CsvRow>& rows, const ChallengeStoreFn& store);
ChallengeTableResult LoadChallengeTableText(std::string_view text, const ChallengeStoreFn& store);
// The log line of a failed load.
std::string DescribeTableError(const ChallengeTableResult& result);

// The 40 levels' nine records, with the database's storing rules (an unknown key is ignored, an
// index outside 0-8 is an IndexOutOfRange error).
struct ChallengeLevels {
  std::array<std::array<Challenge, texts::level::kChallengesPerLevel>, texts::level::kLevelCount> levels;
  void Set(const std::string& levelKey, int index, const Challenge& record);
};
