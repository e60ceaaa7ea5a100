/*
 * Checks the text form of stored arrays: values go through the encoders to exact strings, through
 * encode and decode back to themselves, and damaged text goes to the decoders. Number arrays
 * travel as 32-bit words, with floats passed by bit pattern, while bool and string arrays have
 * layouts of their own. Decoders report through a Problem value, and a refused text leaves the
 * result empty.
 */
#include "core/StoredFormat.h"

#include <bit>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using storedformat::Problem;

// Keeps each float's exact bits, so comparing the words later is an exact comparison with no
// rounding tolerance.
std::vector<std::uint32_t> Floats(std::initializer_list<float> values) {
  std::vector<std::uint32_t> words;
  for (float f : values) words.push_back(std::bit_cast<std::uint32_t>(f));
  return words;
}

TEST(StoredFormat, KnownValuesHaveTheirKnownText) {
  EXPECT_EQ(storedformat::EncodeWordArray(StoredArrayType::Float, Floats({1.0f})), "AAAAgD8=");
  std::vector<std::uint32_t> ints = {300u, 0xFFFFFFFFu};
  EXPECT_EQ(storedformat::EncodeWordArray(StoredArrayType::Int, ints), "ASwBAAD/////");
  EXPECT_EQ(storedformat::EncodeWordArray(StoredArrayType::Vector2, Floats({1.0f, 2.0f})), "BAAAgD8AAABA");
  EXPECT_EQ(storedformat::EncodeBoolArray({true, false, true}), "AgMAAAAF");
  EXPECT_EQ(storedformat::EncodeStringArray({"ab", ""}).text, "AwIA|ab");
  // Empty arrays still give text. A word array needs no count because its length follows from the
  // byte size, while the bool form stores one.
  EXPECT_EQ(storedformat::EncodeWordArray(StoredArrayType::Float, {}), "AA==");
  EXPECT_EQ(storedformat::EncodeBoolArray({}), "AgAAAAA=");
  EXPECT_EQ(storedformat::EncodeStringArray({}).text, "Aw==|");
}

// Nine values take 7 bytes: one for the tag, four for the count and two for the bits. Bits fill
// from the lowest, so index 8 is bit 0 of the second bit byte, giving bytes[6] == 1 and bytes[5]
// == 0.
TEST(StoredFormat, BoolArrayBitLayout) {
  std::vector<bool> nine(9, false);
  nine[8] = true;
  auto bytes = storedformat::BoolArrayBytes(nine);
  ASSERT_EQ(bytes.size(), 7u);
  EXPECT_EQ(bytes[6], 1u);
  EXPECT_EQ(bytes[5], 0u);
}

TEST(StoredFormat, RoundTrips) {
  auto words = Floats({0.5f, -3.25f, 7.0f});
  auto read = storedformat::DecodeWordArray(storedformat::EncodeWordArray(StoredArrayType::Vector3, words),
                                            StoredArrayType::Vector3, 3);
  EXPECT_EQ(read.problem, Problem::None);
  EXPECT_EQ(read.words, words);

  std::vector<bool> bools = {true, true, false, true, false, false, false, true, true, false};
  EXPECT_EQ(storedformat::DecodeBoolArray(storedformat::EncodeBoolArray(bools)).values, bools);

  // The strings cover what could break the split: an empty element, the separator itself inside an
  // element, multi-byte characters, and 255 units, one below the refused length.
  std::vector<std::string> strings = {"", "a|b", "caf\xC3\xA9", "\xF0\x9F\x9A\xB2 bike", std::string(255, 'x')};
  auto encoded = storedformat::EncodeStringArray(strings);
  ASSERT_EQ(encoded.problem, Problem::None);
  auto decoded = storedformat::DecodeStringArray(encoded.text);
  EXPECT_EQ(decoded.problem, Problem::None);
  EXPECT_EQ(decoded.values, strings);
}

TEST(StoredFormat, StringElementOf256UnitsIsRefused) {
  EXPECT_EQ(storedformat::EncodeStringArray({std::string(256, 'x')}).problem, Problem::ElementTooLong);
  // Four UTF-8 bytes of one code point outside the basic plane count as two units.
  std::string pairs;
  // 128 code points at two units each give 256. Counting code points would give 128 and let the
  // string through.
  for (int i = 0; i < 128; ++i) pairs += "\xF0\x9F\x9A\xB2";
  EXPECT_EQ(storedformat::EncodeStringArray({pairs}).problem, Problem::ElementTooLong);
}

TEST(StoredFormat, BadInputGivesEmptyResultAndItsProblem) {
  struct WordCase {
    const char* text;
    StoredArrayType expected;
    int components;
    Problem problem;
  };
  const WordCase words[] = {
      {"@@", StoredArrayType::Float, 1, Problem::Corrupt},
      {"", StoredArrayType::Float, 1, Problem::Corrupt},
      {"AAAAAAAA", StoredArrayType::Vector2, 2, Problem::Corrupt},  // 6 bytes: not 1 + 8n
      {"BQAAAAAAAAAAAAAAAA==", StoredArrayType::Float, 1, Problem::WrongType},  // a Vector3 array
      {"AA==", StoredArrayType::Float, 1, Problem::None},
  };
  for (const auto& c : words) {
    auto read = storedformat::DecodeWordArray(c.text, c.expected, c.components);
    EXPECT_EQ(read.problem, c.problem) << c.text;
    EXPECT_TRUE(read.words.empty()) << c.text;
  }

  struct BoolCase {
    const char* text;
    Problem problem;
    std::size_t count;
  };
  // The size check comes before the tag check: the one-byte text carries the Float tag yet reports
  // Corrupt, while a text long enough for tag and count, with tag 1, reports NotBoolArray.
  const BoolCase bools[] = {
      {"AgAA", Problem::Corrupt, 0},          // fewer than five bytes
      {"Av////8=", Problem::Corrupt, 0},      // count -1
      {"AgAAABA=", Problem::Corrupt, 0},      // count far above the limit
      {"AA==", Problem::Corrupt, 0},          // one byte
      {"AQAAAAA=", Problem::NotBoolArray, 0}, // tag 1
      {"not base64!", Problem::Corrupt, 0},
      {"AgkAAAD/", Problem::None, 9},         // nine asked, eight stored
  };
  for (const auto& c : bools) {
    auto read = storedformat::DecodeBoolArray(c.text);
    EXPECT_EQ(read.problem, c.problem) << c.text;
    EXPECT_EQ(read.values.size(), c.count) << c.text;
  }
  auto nine = storedformat::DecodeBoolArray("AgkAAAD/");
  EXPECT_TRUE(nine.values[7]);
  // The value with no stored bit reads as false instead of failing the decode.
  EXPECT_FALSE(nine.values[8]);

  const std::pair<const char*, Problem> strings[] = {
      {"Aw=", Problem::Corrupt},          // no separator
      {"Aw|x", Problem::Corrupt},         // separator before position 4
      {"AwIA|a", Problem::Corrupt},       // element runs past the end
      {"AAIA|ab", Problem::NotStringArray},
      {"@@@@|ab", Problem::Corrupt},
      {"AwE=|\xF0\x9F\x9A\xB2", Problem::Corrupt},  // a cut inside a surrogate pair
  };
  for (const auto& [text, problem] : strings) {
    auto read = storedformat::DecodeStringArray(text);
    EXPECT_EQ(read.problem, problem) << text;
    EXPECT_TRUE(read.values.empty()) << text;
  }
}

TEST(StoredFormat, TagNamesAndTagOfText) {
  EXPECT_EQ(StoredArrayTypeName(0), "Float");
  EXPECT_EQ(StoredArrayTypeName(7), "Color");
  // A number without a name comes back as its decimal text.
  EXPECT_EQ(StoredArrayTypeName(9), "9");
  EXPECT_EQ(storedformat::StoredTag("AwIA|ab"), 3);
  EXPECT_EQ(storedformat::StoredTag("AgMAAAAF"), 2);
  // -1 cannot be mistaken for a tag, since tag 0 is Float.
  EXPECT_EQ(storedformat::StoredTag(""), -1);
}

}  // namespace
