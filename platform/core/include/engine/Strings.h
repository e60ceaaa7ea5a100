#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/MathText.h"

namespace engine {

// Base64 of RFC 4648: standard alphabet, '=' padding, no line breaks.
namespace Convert {
std::string ToBase64String(std::span<const std::uint8_t> bytes);
// Throws FormatError naming the problem and its position (length, padding, character); nothing is returned then.
std::vector<std::uint8_t> FromBase64String(std::string_view text);
}  // namespace Convert

// Text helpers that never depend on the process locale.
namespace text {
// Number of UTF-16 code units of a UTF-8 text; each invalid byte counts as one replacement character.
std::size_t Utf16Length(std::string_view utf8);
// ASCII letters only; every other byte (all of multi-byte UTF-8) is kept as it is.
std::string ToUpperInvariant(std::string_view utf8);
std::string ToLowerInvariant(std::string_view utf8);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool IsValidUtf8(std::string_view bytes);
}  // namespace text

// Format strings of the original: "G" or empty, "F<n>" (also "f<n>", "F" meaning F2); throws FormatError otherwise.
std::string ToString(float value, std::string_view format);
std::string ToString(int value);
// "D<n>" pads with zeros to n digits; "G", "D" or empty is the plain text; throws FormatError otherwise.
std::string ToString(int value, std::string_view format);

// Invariant parsing: optional surrounding white space, an optional sign, digits; floats also take a '.' fraction
// and an exponent. No thousands separators, no locale. False (and value untouched) on anything else or overflow.
bool TryParseInt(std::string_view text, int& value);
bool TryParseFloat(std::string_view text, float& value);
// The same as optional results.
inline std::optional<int> TryParseInt(std::string_view text) {
  int value = 0;
  if (!TryParseInt(text, value)) return std::nullopt;
  return value;
}
inline std::optional<float> TryParseFloat(std::string_view text) {
  float value = 0.0f;
  if (!TryParseFloat(text, value)) return std::nullopt;
  return value;
}
// The same, throwing FormatError that quotes the text.
int ParseInt(std::string_view text);
float ParseFloat(std::string_view text);

}  // namespace engine
