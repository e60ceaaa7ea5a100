#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A cleaned cell: an int when it reads as one, else a float when it reads as a decimal number,
// else its text (invariant number rules, whatever the process locale).
using CsvValue = std::variant<int, float, std::string>;

struct CsvRow {
  int line = 0;  // 1-based line of the text, for error messages
  std::map<std::string, CsvValue, std::less<>> cells;
};

// Reads comma-separated text whose first line names the columns.
class CSVReader {
public:
  // Loads the text asset of that name from the resources; empty when there is none.
  static std::vector<CsvRow> Read(std::string_view resourceName);
  // The rows of a text, in file order; lines with an empty first cell are skipped.
  static std::vector<CsvRow> Parse(std::string_view text);

  static std::vector<std::string_view> SplitLines(std::string_view text);
  static std::vector<std::string_view> SplitCells(std::string_view line);
  static CsvValue CleanCell(std::string_view cell);
};

// The text of a value, as the loader turns numbers back into text.
std::string CsvValueText(const CsvValue& value);
