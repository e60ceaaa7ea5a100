#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Type tag stored as byte 0 of every typed array's byte form.
enum class StoredArrayType : std::uint8_t {
  Float = 0,
  Int = 1,
  Bool = 2,
  String = 3,
  Vector2 = 4,
  Vector3 = 5,
  Quaternion = 6,
  Color = 7,
};

// The member name of a tag ("Float"), or its number for a byte that is no member.
std::string StoredArrayTypeName(int tag);

// The byte format of typed stored values, as pure functions over the stored text. Words are
// 32-bit little-endian on every host; arrays are stored as standard Base64 text.
namespace storedformat {

enum class Problem { None, Corrupt, WrongType, NotBoolArray, NotStringArray, ElementTooLong };

// A count above this is treated as corrupt, so a damaged header cannot ask for a huge array.
inline constexpr std::int64_t kMaxStoredCount = 1048576;

std::vector<std::uint8_t> WordArrayBytes(StoredArrayType tag, std::span<const std::uint32_t> words);
std::string EncodeWordArray(StoredArrayType tag, std::span<const std::uint32_t> words);

struct WordArray {
  std::vector<std::uint32_t> words;  // a multiple of the element's components
  Problem problem = Problem::None;
};
WordArray DecodeWordArray(std::string_view text, StoredArrayType expected, int components);

std::vector<std::uint8_t> BoolArrayBytes(const std::vector<bool>& values);
std::string EncodeBoolArray(const std::vector<bool>& values);

struct BoolArray {
  std::vector<bool> values;
  Problem problem = Problem::None;
};
BoolArray DecodeBoolArray(std::string_view text);

struct EncodedText {
  std::string text;
  Problem problem = Problem::None;
};
// Refused (ElementTooLong) when an element has 256 or more UTF-16 code units.
EncodedText EncodeStringArray(const std::vector<std::string>& values);

struct StringArray {
  std::vector<std::string> values;
  Problem problem = Problem::None;
};
StringArray DecodeStringArray(std::string_view text);

// The tag of a stored array text, or -1 when it holds no bytes or is not Base64.
int StoredTag(std::string_view text);

}  // namespace storedformat
