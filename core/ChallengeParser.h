#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/TrickSegment.h"
#include "core/Challenge.h"

// Scanners for the patterns of the challenge grammar (core/GameTexts.h), written by hand so that
// no input can make them slow or deep.
namespace challengetext {
struct Match {
  std::size_t position = 0;
  std::string_view text;
};
std::vector<Match> Numbers(std::string_view text);                // number pattern, every match
std::optional<Match> FirstDecimal(std::string_view text);         // decimal pattern, first match
std::vector<Match> TrickNames(std::string_view text);             // capture group 1 of each match
// Case-insensitive replacement of every run of white space, mark, white space.
std::string ReplaceMarkAround(std::string_view text, std::string_view mark, std::string_view replacement);
// A digit run as a 32-bit integer; FormatError for an empty text or one out of range.
int ParseDigits(std::string_view digits);
}  // namespace challengetext

// Turns a challenge description into its record. Pure: the loader stores what it returns.
class ChallengeParser {
public:
  // The record the description stands for; nothing for an empty or unrecognised text.
  // Throws engine::FormatError for a text the grammar cannot read (a missing number or space).
  static std::optional<Challenge> Parse(std::string_view description);

  static std::vector<TrickSegment> ParseSegments(std::string_view text);
  static bool DescribesTrickStep(std::string_view text);
  static bool HasTrickKeyword(std::string_view text);
  static int TrickNameToId(std::string_view name);
};
