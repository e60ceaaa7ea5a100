/*
 * Keeps bools, 64-bit integers, vectors, colours and arrays in PlayerPrefs, using its int and
 * string entries. Numeric arrays are flattened to 32-bit words, encoded by storedformat under a
 * type tag and saved as one string; reading runs the same path backwards and needs the same tag.
 * Single vectors, quaternions and colours travel as plain float arrays, while bool and string
 * arrays have encodings of their own. Decoding problems are logged with the key rather than
 * thrown, and overloads with a default use it only when the key is absent.
 */
#include "core/PlayerPrefsExtensions.h"

#include <bit>
#include <exception>

#include "core/GameTexts.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

using engine::Color;
using engine::PlayerPrefs;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using storedformat::Problem;

namespace {

std::uint32_t Word(float f) { return std::bit_cast<std::uint32_t>(f); }
std::uint32_t Word(int i) { return static_cast<std::uint32_t>(i); }
float AsFloat(std::uint32_t w) { return std::bit_cast<float>(w); }

void LogCorrupt(std::string_view key) {
  engine::Debug::LogError(std::string(texts::stored::kCorrupt) + std::string(key));
}

// Callers pass every decode result here unchecked, since None logs nothing. The expected type is
// used only in the WrongType message.
void LogProblem(std::string_view key, Problem problem, StoredArrayType expected) {
  using namespace texts::stored;
  switch (problem) {
    case Problem::None:
      return;
    case Problem::Corrupt:
      LogCorrupt(key);
      return;
    case Problem::WrongType:
      engine::Debug::LogError(std::string(key) + std::string(kIsNotOfType) +
                              StoredArrayTypeName(static_cast<int>(expected)) + std::string(kTypeClose));
      return;
    case Problem::NotBoolArray:
      engine::Debug::LogError(std::string(key) + std::string(kNotBoolArray));
      return;
    case Problem::NotStringArray:
      engine::Debug::LogError(std::string(key) + std::string(kNotStringArray));
      return;
    case Problem::ElementTooLong:
      engine::Debug::LogError(std::string(kElementTooLong) + std::string(key));
      return;
  }
}

// Flattens the values into one word list, element by element in the order components returns them:
// (1, 2), (3, 4) becomes the bits of 1, 2, 3, 4.
template <class T, class F>
std::vector<std::uint32_t> Words(const std::vector<T>& values, F components) {
  std::vector<std::uint32_t> words;
  for (const T& v : values) {
    for (float f : components(v)) words.push_back(Word(f));
  }
  return words;
}

// The order of components here is the stored order, and the getters rebuild values by the same
// positions. Changing it would scramble data already saved.
std::vector<float> ComponentsOf(Vector2 v) { return {v.x, v.y}; }
std::vector<float> ComponentsOf(Vector3 v) { return {v.x, v.y, v.z}; }
std::vector<float> ComponentsOf(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
std::vector<float> ComponentsOf(Color c) { return {c.r, c.g, c.b, c.a}; }

// A negative size counts as 0, because casting it straight to size_t would ask for a huge vector.
template <class T>
std::vector<T> Defaults(T value, int size) {
  // Parentheses choose the count-and-value constructor; with braces, an int vector would hold just
  // the size and the value.
  return std::vector<T>(static_cast<std::size_t>(size > 0 ? size : 0), value);
}

}  // namespace

// A failure to write is reported as false instead of reaching the caller as an exception.
bool PlayerPrefsExtensions::SetBool(std::string_view key, bool value) {
  try {
    PlayerPrefs::SetInt(key, value ? 1 : 0);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Only a stored 1 reads as true; another int, such as 2, reads as false.
bool PlayerPrefsExtensions::GetBool(std::string_view key) { return PlayerPrefs::GetInt(key) == 1; }

// The default stands in for a missing entry only. A stored 2 is still false, even when the default
// is true.
bool PlayerPrefsExtensions::GetBool(std::string_view key, bool defaultValue) {
  return PlayerPrefs::GetInt(key, defaultValue ? 1 : 0) == 1;
}

// Cuts the 64 bits into two ints without losing any. 4294967298 gives low 2 and high 1; 4294967295
// gives low -1 and high 0, so a negative low half is normal. Working on the unsigned value makes
// the shift bring in zeros.
void PlayerPrefsExtensions::SplitLong(std::int64_t value, int& low, int& high) {
  const auto bits = static_cast<std::uint64_t>(value);
  low = static_cast<int>(static_cast<std::uint32_t>(bits));
  high = static_cast<int>(static_cast<std::uint32_t>(bits >> 32));
}

// Writes two int entries, the key plus a low and a high suffix, so both suffixes must stay the
// same as in GetLong. Unlike SetBool, it lets an exception from the store pass to the caller.
void PlayerPrefsExtensions::SetLong(std::string_view key, std::int64_t value) {
  int low = 0;
  int high = 0;
  SplitLong(value, low, high);
  PlayerPrefs::SetInt(std::string(key) + std::string(texts::devicekeys::kLongLowSuffix), low);
  PlayerPrefs::SetInt(std::string(key) + std::string(texts::devicekeys::kLongHighSuffix), high);
}

std::int64_t PlayerPrefsExtensions::GetLong(std::string_view key) { return GetLong(key, 0); }

std::int64_t PlayerPrefsExtensions::GetLong(std::string_view key, std::int64_t defaultValue) {
  int lowDefault = 0;
  int highDefault = 0;
  // Each half is read with its own fallback, so the default is split the same way; if both entries
  // are missing, the halves join back into the default.
  SplitLong(defaultValue, lowDefault, highDefault);
  int low = PlayerPrefs::GetInt(std::string(key) + std::string(texts::devicekeys::kLongLowSuffix), lowDefault);
  int high = PlayerPrefs::GetInt(std::string(key) + std::string(texts::devicekeys::kLongHighSuffix), highDefault);
  // Both halves become uint32 before widening. A low half of -1 would otherwise extend to 64 one
  // bits and overwrite the high half in the OR; here low -1 with high 0 gives 4294967295.
  const std::uint64_t bits = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
                             static_cast<std::uint32_t>(low);
  return static_cast<std::int64_t>(bits);
}

// Takes text that is already encoded and turns a store exception into false. Encoding runs before
// this call, so an exception from the encoder is not caught here.
bool PlayerPrefsExtensions::SaveBytes(std::string_view key, const std::string& base64) {
  try {
    PlayerPrefs::SetString(key, base64);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The tag is encoded along with the words, and ReadArray must be given the same one to get them
// back.
bool PlayerPrefsExtensions::WriteArray(std::string_view key, StoredArrayType tag,
                                       const std::vector<std::uint32_t>& words) {
  return SaveBytes(key, storedformat::EncodeWordArray(tag, words));
}

// A missing key gives an empty list and logs nothing. After a decoding problem the log gets one
// error, and the caller receives whatever words the decoder returned.
std::vector<std::uint32_t> PlayerPrefsExtensions::ReadArray(std::string_view key, StoredArrayType tag,
                                                            int components) {
  if (!PlayerPrefs::HasKey(key)) return {};
  auto read = storedformat::DecodeWordArray(PlayerPrefs::GetString(key), tag, components);
  LogProblem(key, read.problem, tag);
  // A member of a local is not moved implicitly on return, so std::move avoids copying the words.
  return std::move(read.words);
}

// Stored under the Float tag, not the Vector2 tag, which belongs to SetVector2Array. The two forms
// are therefore not interchangeable under one key; the same holds for the three setters below.
bool PlayerPrefsExtensions::SetVector2(std::string_view key, Vector2 value) {
  return SetFloatArray(key, ComponentsOf(value));
}
bool PlayerPrefsExtensions::SetVector3(std::string_view key, Vector3 value) {
  return SetFloatArray(key, ComponentsOf(value));
}
bool PlayerPrefsExtensions::SetQuaternion(std::string_view key, Quaternion value) {
  return SetFloatArray(key, ComponentsOf(value));
}
bool PlayerPrefsExtensions::SetColor(std::string_view key, Color value) {
  return SetFloatArray(key, ComponentsOf(value));
}

// Fewer than two floats, as with a missing key, gives zero; floats beyond the second are ignored.
Vector2 PlayerPrefsExtensions::GetVector2(std::string_view key) {
  auto f = GetFloatArray(key);
  return f.size() < 2 ? Vector2::zero() : Vector2(f[0], f[1]);
}
// The default covers an absent key only. A key that is present but yields too few floats gives
// zero, not the default; the Vector3, Quaternion and Color versions follow the same rule with
// their own fallbacks.
Vector2 PlayerPrefsExtensions::GetVector2(std::string_view key, Vector2 defaultValue) {
  return PlayerPrefs::HasKey(key) ? GetVector2(key) : defaultValue;
}
Vector3 PlayerPrefsExtensions::GetVector3(std::string_view key) {
  auto f = GetFloatArray(key);
  return f.size() < 3 ? Vector3::zero() : Vector3(f[0], f[1], f[2]);
}
Vector3 PlayerPrefsExtensions::GetVector3(std::string_view key, Vector3 defaultValue) {
  return PlayerPrefs::HasKey(key) ? GetVector3(key) : defaultValue;
}
// Falls back to identity, meaning no rotation, because an all-zero quaternion does not describe a
// rotation.
Quaternion PlayerPrefsExtensions::GetQuaternion(std::string_view key) {
  auto f = GetFloatArray(key);
  return f.size() < 4 ? Quaternion::identity() : Quaternion(f[0], f[1], f[2], f[3]);
}
Quaternion PlayerPrefsExtensions::GetQuaternion(std::string_view key, Quaternion defaultValue) {
  return PlayerPrefs::HasKey(key) ? GetQuaternion(key) : defaultValue;
}
// The fallback has zero alpha too, so it is fully transparent black.
Color PlayerPrefsExtensions::GetColor(std::string_view key) {
  auto f = GetFloatArray(key);
  return f.size() < 4 ? Color(0.0f, 0.0f, 0.0f, 0.0f) : Color(f[0], f[1], f[2], f[3]);
}
Color PlayerPrefsExtensions::GetColor(std::string_view key, Color defaultValue) {
  return PlayerPrefs::HasKey(key) ? GetColor(key) : defaultValue;
}

bool PlayerPrefsExtensions::SetFloatArray(std::string_view key, const std::vector<float>& values) {
  // Each float is wrapped as a one-component element so that Words can serve scalars as well as
  // vectors.
  return WriteArray(key, StoredArrayType::Float, Words(values, [](float f) { return std::vector<float>{f}; }));
}
// Ints skip Words, which works in floats and would round large values: 16777217 would turn into
// 16777216.
bool PlayerPrefsExtensions::SetIntArray(std::string_view key, const std::vector<int>& values) {
  std::vector<std::uint32_t> words;
  for (int v : values) words.push_back(Word(v));
  return WriteArray(key, StoredArrayType::Int, words);
}
bool PlayerPrefsExtensions::SetVector2Array(std::string_view key, const std::vector<Vector2>& values) {
  return WriteArray(key, StoredArrayType::Vector2, Words(values, [](Vector2 v) { return ComponentsOf(v); }));
}
bool PlayerPrefsExtensions::SetVector3Array(std::string_view key, const std::vector<Vector3>& values) {
  return WriteArray(key, StoredArrayType::Vector3, Words(values, [](Vector3 v) { return ComponentsOf(v); }));
}
bool PlayerPrefsExtensions::SetQuaternionArray(std::string_view key, const std::vector<Quaternion>& values) {
  return WriteArray(key, StoredArrayType::Quaternion, Words(values, [](Quaternion q) { return ComponentsOf(q); }));
}
bool PlayerPrefsExtensions::SetColorArray(std::string_view key, const std::vector<Color>& values) {
  return WriteArray(key, StoredArrayType::Color, Words(values, [](Color c) { return ComponentsOf(c); }));
}

std::vector<float> PlayerPrefsExtensions::GetFloatArray(std::string_view key) {
  std::vector<float> out;
  for (std::uint32_t w : ReadArray(key, StoredArrayType::Float, 1)) out.push_back(AsFloat(w));
  return out;
}
// size matters only when the key is absent. A stored array is returned at its own length, even if
// that is empty or differs from size; the other array getters with a default work alike.
std::vector<float> PlayerPrefsExtensions::GetFloatArray(std::string_view key, float defaultValue, int size) {
  return PlayerPrefs::HasKey(key) ? GetFloatArray(key) : Defaults(defaultValue, size);
}
std::vector<int> PlayerPrefsExtensions::GetIntArray(std::string_view key) {
  std::vector<int> out;
  for (std::uint32_t w : ReadArray(key, StoredArrayType::Int, 1)) out.push_back(static_cast<int>(w));
  return out;
}
std::vector<int> PlayerPrefsExtensions::GetIntArray(std::string_view key, int defaultValue, int size) {
  return PlayerPrefs::HasKey(key) ? GetIntArray(key) : Defaults(defaultValue, size);
}
std::vector<Vector2> PlayerPrefsExtensions::GetVector2Array(std::string_view key) {
  auto w = ReadArray(key, StoredArrayType::Vector2, 2);
  std::vector<Vector2> out;
  // Comparing i + 1 with the size, rather than i with size - 1, keeps an empty list from wrapping
  // the unsigned subtraction. An incomplete last group is skipped: five words would give two
  // vectors.
  for (std::size_t i = 0; i + 1 < w.size(); i += 2) out.emplace_back(AsFloat(w[i]), AsFloat(w[i + 1]));
  return out;
}
std::vector<Vector2> PlayerPrefsExtensions::GetVector2Array(std::string_view key, Vector2 defaultValue, int size) {
  return PlayerPrefs::HasKey(key) ? GetVector2Array(key) : Defaults(defaultValue, size);
}
std::vector<Vector3> PlayerPrefsExtensions::GetVector3Array(std::string_view key) {
  auto w = ReadArray(key, StoredArrayType::Vector3, 3);
  std::vector<Vector3> out;
  for (std::size_t i = 0; i + 2 < w.size(); i += 3) out.emplace_back(AsFloat(w[i]), AsFloat(w[i + 1]), AsFloat(w[i + 2]));
  return out;
}
std::vector<Vector3> PlayerPrefsExtensions::GetVector3Array(std::string_view key, Vector3 defaultValue, int size) {
  return PlayerPrefs::HasKey(key) ? GetVector3Array(key) : Defaults(defaultValue, size);
}
// Takes four words per element in x, y, z, w order, matching ComponentsOf.
std::vector<Quaternion> PlayerPrefsExtensions::GetQuaternionArray(std::string_view key) {
  auto w = ReadArray(key, StoredArrayType::Quaternion, 4);
  std::vector<Quaternion> out;
  for (std::size_t i = 0; i + 3 < w.size(); i += 4) {
    out.emplace_back(AsFloat(w[i]), AsFloat(w[i + 1]), AsFloat(w[i + 2]), AsFloat(w[i + 3]));
  }
  return out;
}
std::vector<Quaternion> PlayerPrefsExtensions::GetQuaternionArray(std::string_view key, Quaternion defaultValue,
                                                                  int size) {
  return PlayerPrefs::HasKey(key) ? GetQuaternionArray(key) : Defaults(defaultValue, size);
}
// Colours also take four words, in r, g, b, a order, but have their own tag, so a quaternion array
// is not read as colours by accident.
std::vector<Color> PlayerPrefsExtensions::GetColorArray(std::string_view key) {
  auto w = ReadArray(key, StoredArrayType::Color, 4);
  std::vector<Color> out;
  for (std::size_t i = 0; i + 3 < w.size(); i += 4) {
    out.emplace_back(AsFloat(w[i]), AsFloat(w[i + 1]), AsFloat(w[i + 2]), AsFloat(w[i + 3]));
  }
  return out;
}
std::vector<Color> PlayerPrefsExtensions::GetColorArray(std::string_view key, Color defaultValue, int size) {
  return PlayerPrefs::HasKey(key) ? GetColorArray(key) : Defaults(defaultValue, size);
}

// Bools bypass the word format: the whole list goes to an encoder of its own, which only
// GetBoolArray reads back.
bool PlayerPrefsExtensions::SetBoolArray(std::string_view key, const std::vector<bool>& values) {
  return SaveBytes(key, storedformat::EncodeBoolArray(values));
}

std::vector<bool> PlayerPrefsExtensions::GetBoolArray(std::string_view key) {
  if (!PlayerPrefs::HasKey(key)) return {};
  auto read = storedformat::DecodeBoolArray(PlayerPrefs::GetString(key));
  // The problem is logged before the values are handed out, so a caller sees just the decoded list
  // and must look to the log for the cause.
  LogProblem(key, read.problem, StoredArrayType::Bool);
  return std::move(read.values);
}

std::vector<bool> PlayerPrefsExtensions::GetBoolArray(std::string_view key, bool defaultValue, int size) {
  return PlayerPrefs::HasKey(key) ? GetBoolArray(key) : Defaults(defaultValue, size);
}

// Encoding is checked before anything is written, so a list the format cannot hold, such as one
// with an element that is too long, is logged and leaves the value already stored under the key
// untouched.
bool PlayerPrefsExtensions::SetStringArray(std::string_view key, const std::vector<std::string>& values) {
  auto encoded = storedformat::EncodeStringArray(values);
  if (encoded.problem != Problem::None) {
    LogProblem(key, encoded.problem, StoredArrayType::String);
    return false;
  }
  try {
    PlayerPrefs::SetString(key, encoded.text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Follows the pattern of GetBoolArray: empty without a log entry for a missing key, otherwise the
// decoder's values after any problem is logged.
std::vector<std::string> PlayerPrefsExtensions::GetStringArray(std::string_view key) {
  if (!PlayerPrefs::HasKey(key)) return {};
  auto read = storedformat::DecodeStringArray(PlayerPrefs::GetString(key));
  LogProblem(key, read.problem, StoredArrayType::String);
  return std::move(read.values);
}

std::vector<std::string> PlayerPrefsExtensions::GetStringArray(std::string_view key, std::string_view defaultValue,
                                                               int size) {
  // Defaults takes its element type from the argument, so the view is turned into a std::string
  // first; otherwise it would build a vector of string_view, which does not match the other
  // branch.
  return PlayerPrefs::HasKey(key) ? GetStringArray(key) : Defaults(std::string(defaultValue), size);
}

// A diagnostic that asks only for the type tag of the stored text and does not decode the
// elements.
void PlayerPrefsExtensions::LogArrayType(std::string_view key) {
  int tag = storedformat::StoredTag(PlayerPrefs::GetString(key));
  // A negative tag means no type could be named, so nothing is logged.
  if (tag < 0) return;
  engine::Debug::Log(std::string(key) + std::string(texts::stored::kIsOfType) + StoredArrayTypeName(tag) +
                     std::string(texts::stored::kTypeClose));
}
