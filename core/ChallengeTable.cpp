/*
 * Turns the rows of the challenge table into records and hands them to a store function.
 * ApplyChallengeRows sends each row in turn to ApplyRow, which reads three columns, parses the
 * description and calls store. Errors travel up as exceptions to ApplyChallengeRows, which stops
 * and reports them in its result. ChallengeLevels::Set takes the same arguments as a store
 * function and fills a fixed table.
 */
#include "core/ChallengeTable.h"

#include <exception>

#include "core/ChallengeParser.h"
#include "core/LevelKey.h"
#include "engine/Errors.h"
#include "engine/Strings.h"

namespace {

const CsvValue& Column(const CsvRow& row, std::string_view name) {
  auto it = row.cells.find(name);
  if (it == row.cells.end()) throw engine::FormatError("no " + std::string(name) + " column");
  return it->second;
}

void ApplyRow(const CsvRow& row, const ChallengeStoreFn& store) {
  std::string description = CsvValueText(Column(row, texts::table::kDescriptionColumn));
  std::string levelKey = CsvValueText(Column(row, texts::table::kLevelColumn));
  std::string numberText = CsvValueText(Column(row, texts::table::kNumberColumn));
  auto number = engine::TryParseInt(numberText);
  if (!number) throw engine::FormatError("challenge number is not an integer: " + numberText);
  auto record = ChallengeParser::Parse(description);
  // An unrecognised description stores nothing, yet the row still counts in rowsApplied. Its
  // columns and number have been checked by then.
  if (!record) return;
  try {
    // The file counts from 1 and the store from 0, so number 9 becomes index 8.
    store(levelKey, *number - 1, *record);
  } catch (const engine::IndexOutOfRange&) {
    // Named as the file has it, not as the zero-based slot.
    throw engine::IndexOutOfRange("challenge number " + numberText + " of level " + levelKey + " is outside 1 to " +
                                  std::to_string(texts::level::kChallengesPerLevel));
  }
}

}  // namespace

ChallengeTableResult ApplyChallengeRows(const std::vector<CsvRow>& rows, const ChallengeStoreFn& store) {
  ChallengeTableResult result;
  for (const CsvRow& row : rows) {
    try {
      ApplyRow(row, store);
    } catch (const std::exception& e) {
      result.ok = false;
      result.errorLine = row.line;
      result.error = e.what();
      return result;
    }
    ++result.rowsApplied;
  }
  return result;
}

ChallengeTableResult LoadChallengeTableText(std::string_view text, const ChallengeStoreFn& store) {
  // CSVReader::Parse runs outside the try of ApplyChallengeRows, so whatever it throws reaches the
  // caller.
  return ApplyChallengeRows(CSVReader::Parse(text), store);
}

std::string DescribeTableError(const ChallengeTableResult& result) {
  return std::string(texts::logs::kTableRowPrefix) + std::to_string(result.errorLine) +
         std::string(texts::logs::kTableRowMiddle) + result.error;
}

void ChallengeLevels::Set(const std::string& levelKey, int index, const Challenge& record) {
  int level = LevelIndexOfKey(levelKey);
  // Tested before the index, so an unknown key is ignored even when the index is bad too.
  if (level < 0) return;
  if (index < 0 || index >= texts::level::kChallengesPerLevel) {
    throw engine::IndexOutOfRange("challenge index " + std::to_string(index) + " of level " + levelKey);
  }
  levels[static_cast<std::size_t>(level)][static_cast<std::size_t>(index)] = record;
}
