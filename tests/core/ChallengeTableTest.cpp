/*
 * Follows the challenge table from raw CSV text to stored records. The first tests cover the
 * reader alone: splitting into lines and cells, cleaning, and typing each cell as int, float or
 * text. The next ones load small tables through a callback that stores each record in a
 * ChallengeLevels, and check where loading stops and what the error says. The last test loads the
 * shipped table and checks its totals and the fields each challenge type depends on.
 */
#include "core/ChallengeTable.h"

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "core/CSVReader.h"
#include "core/ChallengeParser.h"
#include "core/GameTexts.h"
#include "core/LevelKey.h"
#include "engine/Log.h"

namespace {

// Binary mode keeps the line breaks as they are in the file. A file that cannot be opened gives an
// empty string, so the caller has to check for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ShippedTable() {
  return ReadFile(std::string(STUNTBIKE_DATA_DIR) + "/resources/" + std::string(texts::resources::kChallengeTable) +
                  ".csv");
}

// Throws if the column is absent from the row or its cell was read as a number, which fails the
// test. The reference is valid only as long as the row.
const std::string& Text(const CsvRow& row, std::string_view column) {
  return std::get<std::string>(row.cells.at(std::string(column)));
}

TEST(CSVReader, HeaderQuotesBackslashesBlankCellsAndLineBreaks) {
  const std::string text =
      "description,level,number,extra\r\n"
      "\"\"Score 5000 points\"\",1-1,\"07\",x\r\n"
      ",1-1,2\n"
      "\n"
      "\"Say \\\"hi\\\", then go\",2-3,3.0\n\r"
      "A\\B\"C,4-5\r"
      "short,5-8";
  auto rows = CSVReader::Parse(text);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(Text(rows[0], "description"), "Score 5000 points");
  EXPECT_EQ(Text(rows[0], "level"), "1-1");
  EXPECT_EQ(std::get<int>(rows[0].cells.at("number")), 7);
  EXPECT_EQ(Text(rows[0], "extra"), "x");
  EXPECT_EQ(rows[0].line, 2);
  // A comma inside a quoted cell stays in the cell; quotes go only at the ends.
  EXPECT_EQ(Text(rows[1], "description"), "Say \"hi\", then go");
  // A decimal point makes the cell a float even when the value is whole.
  EXPECT_EQ(std::get<float>(rows[1].cells.at("number")), 3.0f);
  EXPECT_EQ(rows[1].line, 5);
  EXPECT_EQ(Text(rows[2], "description"), "AB\"C");
  // A missing cell has no entry in the map, as opposed to an entry with empty text.
  EXPECT_EQ(rows[2].cells.count("number"), 0u);
  EXPECT_EQ(rows[2].line, 6);
  EXPECT_EQ(rows[3].cells.size(), 2u);
  EXPECT_EQ(rows[3].line, 7);
}

TEST(CSVReader, HeaderOnlyOrEmptyTextGivesNoRows) {
  EXPECT_TRUE(CSVReader::Parse("").empty());
  EXPECT_TRUE(CSVReader::Parse("description,level,number").empty());
  EXPECT_TRUE(CSVReader::Parse("description,level,number\n").empty());
}

TEST(CSVReader, CellsReadAsNumbersWithInvariantRules) {
  EXPECT_EQ(std::get<int>(CSVReader::CleanCell(" -12 ")), -12);
  EXPECT_EQ(std::get<float>(CSVReader::CleanCell("2.5")), 2.5f);
  // The comma is taken as a thousands separator once the quotes are gone. In "2,5x" the text is no
  // number, so it stays whole, comma included.
  EXPECT_EQ(std::get<float>(CSVReader::CleanCell("\"1,500.5\"")), 1500.5f);
  EXPECT_EQ(std::get<std::string>(CSVReader::CleanCell("1-1")), "1-1");
  EXPECT_EQ(std::get<std::string>(CSVReader::CleanCell("2,5x")), "2,5x");
  EXPECT_EQ(CsvValueText(CSVReader::CleanCell("07")), "7");
}

TEST(CSVReader, SplittersAgreeWithThePatterns) {
  std::regex cell(std::string(texts::table::kCellSeparatorPattern));
  std::regex lineBreak(std::string(texts::table::kLineBreakPattern));
  // Index -1 selects the pieces between the matches. This iterator yields no empty last piece
  // after a closing separator, which matters when adding a sample that ends in one.
  auto regexSplit = [](const std::string& s, const std::regex& re) {
    return std::vector<std::string>(std::sregex_token_iterator(s.begin(), s.end(), re, -1),
                                    std::sregex_token_iterator());
  };
  for (std::string line : {"a,b,c", "\"a,b\",c", "a,\"b,\"\",c\",d", "\"x,y", "plain"}) {
    std::vector<std::string> actual;
    for (auto c : CSVReader::SplitCells(line)) actual.emplace_back(c);
    EXPECT_EQ(actual, regexSplit(line, cell)) << line;
  }
  // Runs of mixed breaks can be paired in more than one way, so these samples pin down which
  // characters form one break and where an empty line appears.
  for (std::string text : {"a\r\nb\n\rc\nd\re", "a\n\n\rb", "a\r\r\nb"}) {
    std::vector<std::string> actual;
    for (auto l : CSVReader::SplitLines(text)) actual.emplace_back(l);
    EXPECT_EQ(actual, regexSplit(text, lineBreak)) << text;
  }
}

TEST(ChallengeTable, BadRowEndsTheLoadAndNamesItsLine) {
  const std::string text =
      "description,level,number\n"
      "Reach the finish,1-1,1\n"
      "Score 100 points,1-1,2\n"
      "Scare flocks,1-1,3\n"
      "Reach the finish,1-1,4\n";
  ChallengeLevels levels;
  auto result = LoadChallengeTableText(text, [&](const std::string& k, int i, const Challenge& c) { levels.Set(k, i, c); });
  EXPECT_FALSE(result.ok);
  // The two rows before the bad one stay applied; a failed load is not rolled back.
  EXPECT_EQ(result.rowsApplied, 2);
  EXPECT_EQ(result.errorLine, 4);
  EXPECT_NE(DescribeTableError(result).find("row 4 not read"), std::string::npos);
  EXPECT_EQ(levels.levels[0][1].type, ChallengeType::RunScore);
  // Number 4 goes to index 3, since slots count from zero. It is still unset, so nothing after the
  // bad row was read.
  EXPECT_EQ(levels.levels[0][3].type, 0);
}

TEST(ChallengeTable, RowProblemsThatEndTheLoad) {
  struct BadRow {
    const char* row;
    const char* why;
  };
  const BadRow rows[] = {{"Reach the finish,1-1", "number column missing"},
                         {"Reach the finish,1-1,x", "number not an integer"},
                         {"Reach the finish,1-1,2.5", "number not an integer"},
                         {"Reach the finish,1-1,10", "number above 9"},
                         {"Reach the finish,1-1,0", "number below 1"}};
  for (const auto& bad : rows) {
    ChallengeLevels levels;
    auto result = LoadChallengeTableText(std::string("description,level,number\n") + bad.row + "\n",
                                         [&](const std::string& k, int i, const Challenge& c) { levels.Set(k, i, c); });
    EXPECT_FALSE(result.ok) << bad.why;
    EXPECT_EQ(result.errorLine, 2) << bad.why;
  }
}

TEST(ChallengeTable, NumberOutOfRangeIsNamedAsTheFileHasIt) {
  for (const char* number : {"10", "0", "-3"}) {
    ChallengeLevels levels;
    auto result = LoadChallengeTableText(std::string("description,level,number\nReach the finish,2-3,") + number + "\n",
                                         [&](const std::string& k, int i, const Challenge& c) { levels.Set(k, i, c); });
    ASSERT_FALSE(result.ok) << number;
    // The message must show the number from the file, 10, and not the zero-based index 9.
    EXPECT_NE(result.error.find(std::string("challenge number ") + number + " of level 2-3 is outside 1 to 9"),
              std::string::npos)
        << result.error;
  }
}

TEST(ChallengeTable, UnknownLevelKeysAndEmptyDescriptionsChangeNothing) {
  ChallengeLevels levels;
  auto result = LoadChallengeTableText("description,level,number\nReach the finish,6-1,1\n\"\",1-1,1\n",
                                       [&](const std::string& k, int i, const Challenge& c) { levels.Set(k, i, c); });
  EXPECT_TRUE(result.ok);
  // Both rows count as applied although neither changes a record. A quoted empty description still
  // forms a row, unlike the blank first cell in the reader test.
  EXPECT_EQ(result.rowsApplied, 2);
  EXPECT_EQ(levels.levels[0][0].type, 0);
}

TEST(ShippedChallengeTable, EveryRowParsesAndEveryTypeAppears) {
  engine::LogCapture log;
  const std::string text = ShippedTable();
  ASSERT_FALSE(text.empty());
  std::map<std::string, std::set<int>> numbers;
  std::set<int> types;
  ChallengeLevels levels;
  auto result = LoadChallengeTableText(text, [&](const std::string& key, int index, const Challenge& c) {
    // ASSERT inside a lambda leaves only the lambda, so a row with an unknown key is skipped and
    // loading goes on.
    ASSERT_GE(LevelIndexOfKey(key), 0) << key;
    // insert reports false for a number already seen, which exposes two rows claiming the same
    // slot of a level.
    EXPECT_TRUE(numbers[key].insert(index).second) << key << " " << index;
    types.insert(c.type);
    levels.Set(key, index, c);
  });
  EXPECT_TRUE(result.ok) << DescribeTableError(result);
  // 360 rows are 40 levels with 9 challenges each; the next two checks confirm that split.
  EXPECT_EQ(result.rowsApplied, 360);
  EXPECT_EQ(numbers.size(), 40u);
  for (const auto& [key, indexes] : numbers) EXPECT_EQ(indexes.size(), 9u) << key;
  // The exact set is compared, so a type that drops out of the table fails here, and so does a new
  // one, such as 11.
  EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15}));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << log.Dump();

  for (const auto& level : levels.levels) {
    for (const Challenge& c : level) {
      SCOPED_TRACE(c.description);
      // Visits each slot, including any that no row filled.
      EXPECT_FALSE(c.description.empty());
      switch (c.type) {
        case ChallengeType::RunScore:
        case ChallengeType::ComboScore: EXPECT_GT(c.scoreTarget, 0.0f); break;
        case ChallengeType::ExactSequence:
        case ChallengeType::RepeatSequence:
        case ChallengeType::RepeatTrick: EXPECT_FALSE(c.targetTrickSegments.empty()); break;
        case ChallengeType::Collect: EXPECT_FALSE(c.collectGroupName.empty()); break;
        case ChallengeType::TotalDistance:
        case ChallengeType::LandingDistance: EXPECT_GT(c.distance, 0); break;
        case ChallengeType::NewCombos: EXPECT_GT(c.comboCount, 0); break;
        case ChallengeType::HeldTrick:
          EXPECT_GT(c.trickSeconds, 0.0f);
          // 0 is what the name lookup returns for an unknown trick, so it must not end up in
          // shipped data. The same holds for the step ids below.
          EXPECT_NE(c.timedTrickId, 0);
          break;
        default: break;
      }
      if (c.type == ChallengeType::RepeatSequence || c.type == ChallengeType::RepeatTrick) {
        EXPECT_GT(c.repeatCount, 0);
      }
      for (const TrickSegment& s : c.targetTrickSegments) {
        for (int id : s.tricks()) EXPECT_NE(id, 0);
      }
    }
  }
}

}  // namespace
