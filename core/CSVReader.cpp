/*
 * Turns comma-separated text into rows keyed by the names in the first line. Parse cuts the text
 * into lines and the lines into cells, and CleanCell gives each cell its type. The split functions
 * return views into the caller's text, which must outlive them, while the finished rows own their
 * strings. Quotes are not followed across lines, so a line break inside quotes still ends the row.
 */
#include "core/CSVReader.h"

#include "core/GameTexts.h"
#include "engine/Strings.h"

namespace {

// The decimal test allows the invariant group separator in the integral part.
std::optional<float> ParseDecimalWithGroups(std::string_view text) {
  if (auto value = engine::TryParseFloat(text)) return value;
  std::size_t integralEnd = text.find_first_of(".eE");
  if (integralEnd == std::string_view::npos) integralEnd = text.size();
  std::string_view integral = text.substr(0, integralEnd);
  // Without a comma the joined text would equal the one that has just failed. With one, "1,234.5"
  // is retried as "1234.5"; commas after the point are kept.
  if (integral.find(',') == std::string_view::npos) return std::nullopt;
  std::string joined;
  for (char c : integral) {
    if (c != ',') joined += c;
  }
  joined.append(text.substr(integralEnd));
  return engine::TryParseFloat(joined);
}

}  // namespace

std::vector<std::string_view> CSVReader::SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.push_back(text.substr(start, i - start));
    // CR LF and LF CR count as one break, while two equal characters are two breaks with an empty
    // line between them.
    bool pair = i + 1 < text.size() && ((c == '\r' && text[i + 1] == '\n') || (c == '\n' && text[i + 1] == '\r'));
    i += pair ? 2 : 1;
    start = i;
  }
  // The remainder is added even when empty, so "a" plus a line break gives two lines and empty
  // text gives one.
  lines.push_back(text.substr(start));
  return lines;
}

// Splits at each comma followed by an even number of double quotes, as the cell pattern does.
std::vector<std::string_view> CSVReader::SplitCells(std::string_view line) {
  // Counting all quotes first lets the loop know how many lie to the right. In a,"b,c",d the three
  // commas see 2, 1 and 0, so the middle one does not split.
  std::size_t quotesAfter = 0;
  for (char c : line) {
    if (c == '"') ++quotesAfter;
  }
  std::vector<std::string_view> cells;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      --quotesAfter;
    } else if (line[i] == texts::table::kCellSeparator && quotesAfter % 2 == 0) {
      cells.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  cells.push_back(line.substr(start));
  return cells;
}

CsvValue CSVReader::CleanCell(std::string_view cell) {
  // A cell made only of trim characters becomes empty; substr would throw if npos were its start.
  std::size_t first = cell.find_first_not_of(texts::table::kTrimCharacter);
  cell = first == std::string_view::npos ? std::string_view() : cell.substr(first);
  std::size_t last = cell.find_last_not_of(texts::table::kTrimCharacter);
  cell = last == std::string_view::npos ? std::string_view() : cell.substr(0, last + 1);
  std::string cleaned;
  cleaned.reserve(cell.size());
  for (char c : cell) {
    if (c != texts::table::kRemovedCharacter) cleaned += c;
  }
  if (auto asInt = engine::TryParseInt(cleaned)) return *asInt;
  if (auto asFloat = ParseDecimalWithGroups(cleaned)) return *asFloat;
  return cleaned;
}

std::vector<CsvRow> CSVReader::Parse(std::string_view text) {
  std::vector<CsvRow> rows;
  auto lines = SplitLines(text);
  if (lines.size() <= 1) return rows;
  auto header = SplitCells(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto cells = SplitCells(lines[i]);
    if (cells.empty() || cells[0].empty()) continue;
    CsvRow row;
    row.line = static_cast<int>(i) + 1;
    // Stops at the shorter of the two: missing cells get no entry and surplus cells are dropped.
    // When a column name repeats, the later cell wins.
    for (std::size_t j = 0; j < header.size() && j < cells.size(); ++j) {
      row.cells.insert_or_assign(std::string(header[j]), CleanCell(cells[j]));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string CsvValueText(const CsvValue& value) {
  if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&value)) return engine::ToStringG(*f);
  return std::get<std::string>(value);
}
