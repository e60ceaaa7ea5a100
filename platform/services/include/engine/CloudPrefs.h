#pragma once
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/UnityEvent.h"

namespace engine::services {

// The cloud-mirrored preference store: every write also goes to PlayerPrefs; reads prefer the cloud.
class CloudPrefs {
public:
  static bool HasKey(std::string_view key);
  static int GetInt(std::string_view key);
  static float GetFloat(std::string_view key);
  static void SetInt(std::string_view key, int value);  // a PlayerPrefsException propagates
  static void SetFloat(std::string_view key, float value);
  static void DeleteAll();
  static bool Synchronize();
  static bool isAvailable();

  static UnityEvent<std::vector<std::string>>& keyValueStoreDidChangeExternally();
  static UnityEvent<>& accountChanged();

  static void SetAvailable(bool available);  // runner and tests
  // A second device writes: the cloud store only; the event follows at the next frame start.
  static void SimulateExternalChange(const std::map<std::string, std::variant<int, float>>& values);
  static void SimulateAccountChange();
  // Raises the events for simulated changes and for commits to cloud.sqlite by another process.
  static void PollExternalChanges();

  struct Record {
    std::vector<std::string> calls;  // "SetInt key", "DeleteAll cloud", "Synchronize", "DeleteAll prefs", ...
  };
  static const Record& record();
};

}  // namespace engine::services
