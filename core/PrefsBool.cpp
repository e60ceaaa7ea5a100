/*
 * Maps flags to integers in two stores: the plain methods go through CloudPrefs, the Local ones
 * through PlayerPrefs alone.
 */
#include "core/PrefsBool.h"

#include "engine/CloudPrefs.h"
#include "engine/PlayerPrefs.h"

using engine::PlayerPrefs;
using engine::services::CloudPrefs;

void PrefsBool::SetBool(std::string_view key, bool value) { CloudPrefs::SetInt(key, value ? 1 : 0); }

bool PrefsBool::GetBool(std::string_view key) { return CloudPrefs::GetInt(key) == 1; }

bool PrefsBool::GetBoolOrDefault(std::string_view key, bool fallback) {
  return PlayerPrefs::HasKey(key) ? GetBool(key) : fallback;
}

void PrefsBool::SetLocalBool(std::string_view key, bool value) { PlayerPrefs::SetInt(key, value ? 1 : 0); }

bool PrefsBool::GetLocalBool(std::string_view key) { return PlayerPrefs::GetInt(key) == 1; }

// The key test keeps a stored 0 apart from a missing key: 0 reads false even when the fallback is
// true.
bool PrefsBool::GetLocalBoolOrDefault(std::string_view key, bool fallback) {
  return PlayerPrefs::HasKey(key) ? PlayerPrefs::GetInt(key) == 1 : fallback;
}
