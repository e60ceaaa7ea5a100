#pragma once
// Reading whole JSON documents from data files: a syntax error names its line and column.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::detail {

// The document, or nullopt with error set to "not valid JSON at line L, column C: <what the parser expected>".
inline std::optional<nlohmann::json> ParseJsonDocument(std::string_view text, std::string& error) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // e.byte counts the characters read, the offending one included.
    const std::size_t at = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
      if (text[i] == '\n') ++line, lineStart = i + 1;
    const std::string what = e.what();
    const std::size_t column = what.find("column ");
    const std::size_t reason = column == std::string::npos ? std::string::npos : what.find(": ", column);
    error = "not valid JSON at line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1);
    if (reason != std::string::npos) error += what.substr(reason);
    return std::nullopt;
  }
}

}  // namespace engine::detail
