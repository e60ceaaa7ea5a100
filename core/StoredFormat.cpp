/*
 * Turns typed arrays into storable text and back. Word and flag arrays become tagged bytes and
 * then Base64; string arrays become a Base64 header of tag and lengths, a separator, and the raw
 * joined text. Decoders report failures through the result's problem field and leave the values
 * empty, so callers must check it to tell a bad text from an empty array. There is no shared
 * state, and a change to an encoder must be matched in its decoder and in StoredTag, or values
 * already stored stop reading.
 */
#include "core/StoredFormat.h"

#include <array>
#include <optional>

#include "core/GameTexts.h"
#include "engine/Errors.h"
#include "engine/Strings.h"

std::string StoredArrayTypeName(int tag) {
  static constexpr std::array<std::string_view, 8> kNames = {"Float",   "Int",     "Bool",       "String",
                                                             "Vector2", "Vector3", "Quaternion", "Color"};
  // The lower bound matters because StoredTag can return -1, which comes out here as "-1".
  if (tag >= 0 && tag < static_cast<int>(kNames.size())) return std::string(kNames[static_cast<std::size_t>(tag)]);
  return std::to_string(tag);
}

namespace storedformat {

namespace {

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word) {
  // Lowest byte first by shifting, whatever the host's byte order: 0x01020304 is stored as 04 03
  // 02 01.
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(word >> (8 * i));
}

std::uint32_t GetWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t word = 0;
  // The cast comes before the shift because a byte would otherwise promote to signed int, and a
  // shift by 24 could reach its sign bit.
  for (std::size_t i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
  return word;
}

// Turns the Base64 exception into an empty optional, so decoders can report Corrupt instead of
// throwing.
std::optional<std::vector<std::uint8_t>> Decode(std::string_view text) {
  try {
    return engine::Convert::FromBase64String(text);
  } catch (const engine::FormatError&) {
    return std::nullopt;
  }
}

// One step through UTF-8 text: the bytes and UTF-16 code units of the character at `at`. An invalid
// byte is one unit, so writer and reader always agree on lengths.
struct Utf8Step {
  std::size_t bytes;
  int units;
};

Utf8Step StepAt(std::string_view text, std::size_t at) {
  auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  int units = 1;
  // C0, C1 and F5 to FF never begin valid UTF-8, and 80 to BF are continuation bytes; these keep
  // length 1, as ASCII does.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // Characters of four bytes lie beyond U+FFFF and take a surrogate pair in UTF-16.
    units = 2;
  }
  // Must be settled before the loop, which reads the following bytes only while valid holds and so
  // stays inside the text.
  bool valid = at + length <= text.size();
  for (std::size_t k = 1; valid && k < length; ++k) {
    valid = (static_cast<unsigned char>(text[at + k]) & 0xC0) == 0x80;
  }
  return valid ? Utf8Step{length, units} : Utf8Step{1, 1};
}

std::size_t Utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    Utf8Step step = StepAt(text, i);
    units += static_cast<std::size_t>(step.units);
    i += step.bytes;
  }
  return units;
}

// Byte length of the next `units` UTF-16 code units from `at`; nothing when the text ends first or
// the cut would split a surrogate pair.
std::optional<std::size_t> Utf16Span(std::string_view text, std::size_t at, int units) {
  std::size_t i = at;
  int counted = 0;
  while (counted < units) {
    if (i >= text.size()) return std::nullopt;
    Utf8Step step = StepAt(text, i);
    // With one unit left and a four-byte character next, 0 + 2 > 1, so the span is refused rather
    // than cut through the character.
    if (counted + step.units > units) return std::nullopt;
    counted += step.units;
    i += step.bytes;
  }
  return i - at;
}

}  // namespace

std::vector<std::uint8_t> WordArrayBytes(StoredArrayType tag, std::span<const std::uint32_t> words) {
  std::vector<std::uint8_t> bytes(1 + 4 * words.size());
  bytes[0] = static_cast<std::uint8_t>(tag);
  for (std::size_t i = 0; i < words.size(); ++i) PutWord(bytes, 1 + 4 * i, words[i]);
  return bytes;
}

std::string EncodeWordArray(StoredArrayType tag, std::span<const std::uint32_t> words) {
  return engine::Convert::ToBase64String(WordArrayBytes(tag, words));
}

WordArray DecodeWordArray(std::string_view text, StoredArrayType expected, int components) {
  WordArray result;
  auto bytes = Decode(text);
  if (!bytes) {
    result.problem = Problem::Corrupt;
    return result;
  }
  const auto length = static_cast<std::int64_t>(bytes->size());
  const std::int64_t width = 4 * components;
  // Also rejects zero bytes, since -1 is no multiple of the width, which makes reading byte 0
  // below possible. A Vector3 array has width 12, so 25 bytes pass as two elements. components
  // must be at least 1. As this runs before the tag check, a single stored Int read as Vector3 is
  // Corrupt, not WrongType.
  if ((length - 1) % width != 0) {
    result.problem = Problem::Corrupt;
    return result;
  }
  if ((*bytes)[0] != static_cast<std::uint8_t>(expected)) {
    result.problem = Problem::WrongType;
    return result;
  }
  const std::size_t wordCount = (bytes->size() - 1) / 4;
  result.words.reserve(wordCount);
  for (std::size_t i = 0; i < wordCount; ++i) result.words.push_back(GetWord(*bytes, 1 + 4 * i));
  return result;
}

std::vector<std::uint8_t> BoolArrayBytes(const std::vector<bool>& values) {
  // Five header bytes, then the flags rounded up to whole bytes: 10 flags need (10 + 7) / 8 = 2.
  // Flag 9 lands in byte 6, bit 1.
  std::vector<std::uint8_t> bytes(5 + (values.size() + 7) / 8, 0);
  bytes[0] = static_cast<std::uint8_t>(StoredArrayType::Bool);
  PutWord(bytes, 1, static_cast<std::uint32_t>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i]) bytes[5 + i / 8] = static_cast<std::uint8_t>(bytes[5 + i / 8] | (1u << (i % 8)));
  }
  return bytes;
}

std::string EncodeBoolArray(const std::vector<bool>& values) {
  return engine::Convert::ToBase64String(BoolArrayBytes(values));
}

BoolArray DecodeBoolArray(std::string_view text) {
  BoolArray result;
  auto bytes = Decode(text);
  if (!bytes || bytes->size() < 5) {
    result.problem = Problem::Corrupt;
    return result;
  }
  if ((*bytes)[0] != static_cast<std::uint8_t>(StoredArrayType::Bool)) {
    result.problem = Problem::NotBoolArray;
    return result;
  }
  const auto count = static_cast<std::int32_t>(GetWord(*bytes, 1));
  // A count with its top bit set turns negative in the signed cast; both bounds are checked before
  // the resize allocates.
  if (count < 0 || count > kMaxStoredCount) {
    result.problem = Problem::Corrupt;
    return result;
  }
  result.values.resize(static_cast<std::size_t>(count), false);
  for (std::size_t i = 0; i < result.values.size(); ++i) {
    std::size_t byte = 5 + i / 8;
    // Flags beyond the available bytes keep the false given by resize, and the result still counts
    // as decoded.
    if (byte >= bytes->size()) break;
    result.values[i] = (((*bytes)[byte] >> (i % 8)) & 1u) != 0;
  }
  return result;
}

EncodedText EncodeStringArray(const std::vector<std::string>& values) {
  EncodedText result;
  std::vector<std::uint8_t> header(values.size() + 1);
  header[0] = static_cast<std::uint8_t>(StoredArrayType::String);
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::size_t units = Utf16Units(values[i]);
    // The length has to fit one header byte, so 255 is the largest. On refusal the text stays
    // empty.
    if (units >= 256) {
      result.problem = Problem::ElementTooLong;
      return result;
    }
    header[i + 1] = static_cast<std::uint8_t>(units);
    joined += values[i];
  }
  // Elements are joined without delimiters; only the header's lengths tell where each one ends.
  result.text = engine::Convert::ToBase64String(header) + texts::stored::kStringArraySeparator + joined;
  return result;
}

StringArray DecodeStringArray(std::string_view text) {
  StringArray result;
  std::size_t separator = text.find(texts::stored::kStringArraySeparator);
  // Base64 of even one byte takes four characters, so an earlier separator cannot follow a valid
  // header.
  if (separator == std::string_view::npos || separator < 4) {
    result.problem = Problem::Corrupt;
    return result;
  }
  auto header = Decode(text.substr(0, separator));
  if (!header || header->empty()) {
    result.problem = Problem::Corrupt;
    return result;
  }
  if ((*header)[0] != static_cast<std::uint8_t>(StoredArrayType::String)) {
    result.problem = Problem::NotStringArray;
    return result;
  }
  std::size_t at = separator + 1;
  for (std::size_t i = 1; i < header->size(); ++i) {
    // A length of 0 gives an empty string and does not advance. Text left after the last element
    // is ignored.
    auto span = Utf16Span(text, at, (*header)[i]);
    if (!span) {
      // Drops the elements already read, so a failure never yields a partial array.
      result.values.clear();
      result.problem = Problem::Corrupt;
      return result;
    }
    result.values.emplace_back(text.substr(at, *span));
    at += *span;
  }
  return result;
}

int StoredTag(std::string_view text) {
  std::size_t separator = text.find(texts::stored::kStringArraySeparator);
  // String arrays hold Base64 only before the separator, so the rest must be cut off before
  // decoding.
  auto bytes = Decode(separator == std::string_view::npos ? text : text.substr(0, separator));
  if (!bytes || bytes->empty()) return -1;
  return (*bytes)[0];
}

}  // namespace storedformat
