#pragma once
#include <string_view>

// Stored flags as the integers 1 and 0; a flag reads true only when the stored integer is exactly 1.
class PrefsBool {
public:
  static void SetBool(std::string_view key, bool value);       // cloud-mirrored store
  static bool GetBool(std::string_view key);
  // Presence is tested in the device preferences, the value read from the cloud-mirrored store.
  static bool GetBoolOrDefault(std::string_view key, bool fallback);
  static void SetLocalBool(std::string_view key, bool value);  // device preferences only
  static bool GetLocalBool(std::string_view key);
  static bool GetLocalBoolOrDefault(std::string_view key, bool fallback);
};
