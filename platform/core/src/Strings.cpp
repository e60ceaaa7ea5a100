/*
 * Converts between bytes, text and numbers: Base64 in both directions, UTF-8 measuring and
 * checking with ASCII-only case mapping, and number formatting and parsing. The TryParse functions
 * trim the text, split off the sign and check the characters by hand before std::from_chars
 * computes the value, and they write the output only on success. ParseInt and ParseFloat wrap them
 * and turn failure into a FormatError that quotes the input. Formatting takes one letter with an
 * optional count, and a format it does not recognise ends in UnsupportedFormat. Nothing is
 * remembered between calls.
 */
#include "engine/Strings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

#include "engine/Errors.h"

namespace engine {

namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverts the alphabet at compile time: 'A' maps to 0, 'a' to 26 and '/' to 63. Bytes outside the
// alphabet, '=' among them, keep -1, which the decoder uses as its rejection test.
constexpr std::array<int, 256> MakeBase64Table() {
  std::array<int, 256> table{};
  for (int& entry : table) entry = -1;
  for (std::size_t i = 0; i < kBase64Alphabet.size(); ++i)
    table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int>(i);
  return table;
}
constexpr std::array<int, 256> kBase64Table = MakeBase64Table();

// Space, control and non-ASCII bytes are written as two hex digits, so a newline shows as byte
// 0x0A and the message stays on one line.
std::string DescribeByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x21 && byte <= 0x7E) return std::string("'") + c + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

[[noreturn]] void Base64Error(const std::string& what) { throw FormatError("Invalid Base64 text: " + what); }

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return,
// without consulting the locale.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Splits an optional sign from the trimmed text; false when nothing follows it.
bool TakeSign(std::string_view& s, bool& negative) {
  // At most one sign is removed. "+-5" leaves "-5", which the callers then refuse because '-' is
  // not a digit.
  negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  return !s.empty();
}

// digits [. digits] | . digits, then an optional exponent e[sign]digits.
bool IsDecimalNumber(std::string_view s) {
  std::size_t i = 0;
  std::size_t intDigits = 0, fracDigits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++fracDigits;
  }
  // "5." and ".5" pass, but a lone "." or an exponent with no digits before it does not.
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

// Expects text that passed IsDecimalNumber, so the first 'e' or 'E' can only be the exponent mark.
bool HasNegativeExponent(std::string_view s) {
  const std::size_t e = s.find_first_of("eE");
  return e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-';
}

// Quotes a text for an error message, shortened so that a huge input cannot flood the log.
std::string Quoted(std::string_view text) {
  constexpr std::size_t kMax = 64;
  if (text.size() <= kMax) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kMax)) + "...\" (" + std::to_string(text.size()) + " characters)";
}

}  // namespace

namespace Convert {

std::string ToBase64String(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Each started group of three bytes yields four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, read back as four 6-bit indexes from the top. "Man" is 0x4D616E,
    // which gives 19, 22, 5, 46 and so "TWFu".
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += kBase64Alphabet[(group >> 6) & 63];
    out += kBase64Alphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  // One or two bytes remain, and the absent low bytes count as zero bits. "M" becomes "TQ==" and
  // "Ma" becomes "TWE=".
  if (rest > 0) {
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) group |= std::uint32_t{bytes[i + 1]} << 8;
    out += kBase64Alphabet[(group >> 18) & 63];
    out += kBase64Alphabet[(group >> 12) & 63];
    out += rest == 2 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::vector<std::uint8_t> FromBase64String(std::string_view text) {
  // The decoding loop reads four characters per step without a bounds test, so this must hold
  // first. Empty text passes and decodes to an empty vector.
  if (text.size() % 4 != 0)
    Base64Error("length " + std::to_string(text.size()) + " is not a multiple of 4");
  std::size_t padding = 0;
  // At most two '=' count as padding. In "A===" the first one falls inside the data part, where
  // the loop below reports it as early padding.
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t dataEnd = text.size() - padding;
  for (std::size_t i = 0; i < dataEnd; ++i) {
    // The whole data part is checked before decoding starts, so the table lookups further down
    // cannot return -1.
    if (kBase64Table[static_cast<unsigned char>(text[i])] < 0) {
      if (text[i] == '=') Base64Error("padding '=' at position " + std::to_string(i) + " before the end");
      Base64Error("character " + DescribeByte(text[i]) + " at position " + std::to_string(i));
    }
  }

  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    const std::size_t groupPadding = last ? padding : 0;
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      // Padding positions add zero bits to keep the group 24 bits wide. "TQ==" gives 0x4D0000, of
      // which only the top byte is written.
      const int sextet = k < 4 - groupPadding ? kBase64Table[static_cast<unsigned char>(text[i + k])] : 0;
      group = (group << 6) | static_cast<std::uint32_t>(sextet);
    }
    out.push_back(static_cast<std::uint8_t>(group >> 16));
    if (groupPadding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
    if (groupPadding < 1) out.push_back(static_cast<std::uint8_t>(group));
  }
  return out;
}

}  // namespace Convert

namespace text {

namespace {
// Length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0 when it is not well formed.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Allowed range of the second byte. Leads 0xE0 and 0xF0 raise the lower end to shut out overlong
  // forms, 0xED lowers the upper end to shut out surrogates, and 0xF4 does so to stop at U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // Must come before the reads below, which would otherwise run past the end on a truncated
  // sequence.
  if (i + length > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return length;
}
}  // namespace

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = SequenceLength(utf8, i);
    // Four-byte sequences encode code points above U+FFFF, which take a surrogate pair in UTF-16.
    // 'a' followed by U+1F600 is 5 bytes and 3 units.
    units += length == 4 ? 2 : 1;
    // A malformed byte counts as one unit and is stepped over alone, so the loop advances on bad
    // input too.
    i += length == 0 ? 1 : length;
  }
  return units;
}

// Changes ASCII letters only. The bytes of longer UTF-8 sequences lie outside 'a' to 'z', so they
// pass through and the length stays the same.
std::string ToUpperInvariant(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLowerInvariant(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace text

namespace {
// The count after a one-letter format ("F1" -> 1); fallback when there is none; -1 when it is not a number.
int FormatCount(std::string_view format, int fallback) {
  if (format.size() == 1) return fallback;
  int count = -1;
  const auto result = std::from_chars(format.data() + 1, format.data() + format.size(), count);
  // The rest of the format must be one number from 0 to 99: "F2x", "F-1" and "F100" all give -1,
  // which the callers treat as unsupported.
  if (result.ec != std::errc() || result.ptr != format.data() + format.size() || count < 0 || count > 99) return -1;
  return count;
}

[[noreturn]] void UnsupportedFormat(std::string_view format) {
  throw FormatError("Unsupported number format " + Quoted(format));
}
}  // namespace

std::string ToString(float value, std::string_view format) {
  if (format.empty() || format == "G" || format == "g") return ToStringG(value);
  if (format.front() == 'F' || format.front() == 'f') {
    // "F" alone means two decimals. A bad count skips the return and reaches the throw at the end.
    const int decimals = FormatCount(format, 2);
    if (decimals >= 0) return ToStringFixed(value, decimals);
  }
  UnsupportedFormat(format);
}

std::string ToString(int value) {
  // A 32-bit int needs at most 11 characters, so the conversion fits. to_chars adds no terminator,
  // hence the string is built up to result.ptr.
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

std::string ToString(int value, std::string_view format) {
  if (format.empty() || format == "G" || format == "g") return ToString(value);
  if (format.front() == 'D' || format.front() == 'd') {
    const int width = FormatCount(format, 0);
    if (width >= 0) {
      const bool negative = value < 0;
      std::string digits = ToString(value);
      // The sign is cut from the text rather than the value negated, since negating the smallest
      // int overflows. The width counts digits only: -5 with "D3" gives "-005".
      if (negative) digits.erase(digits.begin());
      if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
      return negative ? "-" + digits : digits;
    }
  }
  UnsupportedFormat(format);
}

bool TryParseInt(std::string_view text, int& value) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!TakeSign(s, negative)) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  // Parse with the sign so that INT32_MIN is reachable.
  std::string signedDigits = negative ? "-" : "";
  // from_chars accepts a leading '-' but no '+', so a plus sign is dropped: "+7" is parsed as "7".
  signedDigits += s;
  int parsed = 0;
  const auto result = std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), parsed);
  // Numbers outside the int range, such as 2147483648, fail here and leave value untouched.
  if (result.ec != std::errc() || result.ptr != signedDigits.data() + signedDigits.size()) return false;
  value = parsed;
  return true;
}

bool TryParseFloat(std::string_view text, float& value) {
  std::string_view s = Trim(text);
  bool negative = false;
  if (!TakeSign(s, negative)) return false;
  // from_chars would also accept words such as "inf" and "nan"; this check lets only decimal
  // notation through.
  if (!IsDecimalNumber(s)) return false;
  const char* first = s.data();
  const char* last = s.data() + s.size();
  float parsed = 0.0f;
  auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too small for a float rounds to zero (or a denormal); too large is an overflow, refused.
    double wide = 0.0;
    // Reading again as double tells the two cases apart: "1e39" gives at least 1 and is refused,
    // "1e-50" is below 1 and becomes zero as a float.
    const auto wideResult = std::from_chars(first, last, wide, std::chars_format::general);
    if (wideResult.ec == std::errc()) {
      if (std::fabs(wide) >= 1.0) return false;
      parsed = static_cast<float>(wide);
    } else {
      // Outside the double range as well, so the exponent's sign decides: "1e-400" becomes zero,
      // "1e400" is refused.
      if (!HasNegativeExponent(s)) return false;
      parsed = 0.0f;
    }
  } else if (result.ec != std::errc() || result.ptr != last) {
    return false;
  }
  if (std::isinf(parsed)) return false;
  // Only the magnitude was parsed, so the sign goes on last and "-0" yields negative zero.
  value = negative ? -parsed : parsed;
  return true;
}

int ParseInt(std::string_view text) {
  int value = 0;
  if (!TryParseInt(text, value)) throw FormatError("Not an integer: " + Quoted(text));
  return value;
}

float ParseFloat(std::string_view text) {
  float value = 0.0f;
  if (!TryParseFloat(text, value)) throw FormatError("Not a number: " + Quoted(text));
  return value;
}

}  // namespace engine
