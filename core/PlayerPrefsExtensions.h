/*
 * Declares static accessors that keep typed values under string keys; the class has no data
 * members, so nothing is held between calls in the class itself. Arrays carry a type tag from
 * StoredFormat, and the decoder there compares it with the tag it expects, so an array has to be
 * read through the getter of the type it was written with. WriteArray and ReadArray deal in arrays
 * made of 32-bit words, while flags and strings have byte layouts of their own. Getters come with
 * and without a caller-supplied default.
 */
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/StoredFormat.h"
#include "engine/Math.h"

// Typed values in the device preferences: booleans, 64-bit integers, vectors, quaternions, colours
// and arrays, each array stored under one key as the Base64 text of a type-tagged byte array.
// Setters return false when the preference write failed.
class PlayerPrefsExtensions {
public:
  static bool SetBool(std::string_view key, bool value);
  static bool GetBool(std::string_view key);
  static bool GetBool(std::string_view key, bool defaultValue);

  // Returns nothing, so unlike the setters that return bool it gives the caller no sign of a
  // failed write.
  static void SetLong(std::string_view key, std::int64_t value);
  static std::int64_t GetLong(std::string_view key);
  static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue);
  // A 64-bit value does not fit one 32-bit preference integer, hence two ints; the results come
  // back through low and high.
  static void SplitLong(std::int64_t value, int& low, int& high);

  static bool SetVector2(std::string_view key, engine::Vector2 value);
  static bool SetVector3(std::string_view key, engine::Vector3 value);
  static bool SetQuaternion(std::string_view key, engine::Quaternion value);
  static bool SetColor(std::string_view key, engine::Color value);
  static engine::Vector2 GetVector2(std::string_view key);
  static engine::Vector2 GetVector2(std::string_view key, engine::Vector2 defaultValue);
  static engine::Vector3 GetVector3(std::string_view key);
  static engine::Vector3 GetVector3(std::string_view key, engine::Vector3 defaultValue);
  static engine::Quaternion GetQuaternion(std::string_view key);
  static engine::Quaternion GetQuaternion(std::string_view key, engine::Quaternion defaultValue);
  static engine::Color GetColor(std::string_view key);
  static engine::Color GetColor(std::string_view key, engine::Color defaultValue);

  static bool SetFloatArray(std::string_view key, const std::vector<float>& values);
  static bool SetIntArray(std::string_view key, const std::vector<int>& values);
  static bool SetVector2Array(std::string_view key, const std::vector<engine::Vector2>& values);
  static bool SetVector3Array(std::string_view key, const std::vector<engine::Vector3>& values);
  static bool SetQuaternionArray(std::string_view key, const std::vector<engine::Quaternion>& values);
  static bool SetColorArray(std::string_view key, const std::vector<engine::Color>& values);
  static std::vector<float> GetFloatArray(std::string_view key);
  // The fallback is described by one element and a count, so a default that differs from element
  // to element cannot be passed.
  static std::vector<float> GetFloatArray(std::string_view key, float defaultValue, int size);
  static std::vector<int> GetIntArray(std::string_view key);
  static std::vector<int> GetIntArray(std::string_view key, int defaultValue, int size);
  static std::vector<engine::Vector2> GetVector2Array(std::string_view key);
  static std::vector<engine::Vector2> GetVector2Array(std::string_view key, engine::Vector2 defaultValue, int size);
  static std::vector<engine::Vector3> GetVector3Array(std::string_view key);
  static std::vector<engine::Vector3> GetVector3Array(std::string_view key, engine::Vector3 defaultValue, int size);
  static std::vector<engine::Quaternion> GetQuaternionArray(std::string_view key);
  static std::vector<engine::Quaternion> GetQuaternionArray(std::string_view key, engine::Quaternion defaultValue,
                                                            int size);
  static std::vector<engine::Color> GetColorArray(std::string_view key);
  static std::vector<engine::Color> GetColorArray(std::string_view key, engine::Color defaultValue, int size);

  // The stored format packs flags eight to a byte after the tag and a 32-bit count: 10 flags take
  // 1 + 4 + 2 = 7 bytes before Base64.
  static bool SetBoolArray(std::string_view key, const std::vector<bool>& values);
  static std::vector<bool> GetBoolArray(std::string_view key);
  static std::vector<bool> GetBoolArray(std::string_view key, bool defaultValue, int size);

  // Each element's length is kept in one byte of the stored format, so a single overlong string
  // makes the encoder refuse the whole array.
  static bool SetStringArray(std::string_view key, const std::vector<std::string>& values);
  static std::vector<std::string> GetStringArray(std::string_view key);
  static std::vector<std::string> GetStringArray(std::string_view key, std::string_view defaultValue, int size);

  // Developer aid: logs which element type the key's array holds.
  static void LogArrayType(std::string_view key);

private:
  // Takes text that is already Base64, not raw bytes.
  static bool SaveBytes(std::string_view key, const std::string& base64);
  // Elements with several components are flattened into consecutive words: two Vector3 values make
  // 6 words, or 25 bytes with the tag.
  static bool WriteArray(std::string_view key, StoredArrayType tag, const std::vector<std::uint32_t>& words);
  // The stored words of an array of the expected tag; empty, with an error logged, when invalid.
  static std::vector<std::uint32_t> ReadArray(std::string_view key, StoredArrayType tag, int components);
};
