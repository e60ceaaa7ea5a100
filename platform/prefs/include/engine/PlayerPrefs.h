#pragma once
// The device preferences. The device store is opened by OpenDeviceStore (the engine calls it with
// Application::persistentDataPath()); used before that inside an engine, it opens itself from the
// engine's options, and outside any engine it is an in-memory store.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/KeyValueStore.h"

namespace engine {

class PlayerPrefs {
public:
  static void SetInt(std::string_view key, int value);  // throws PlayerPrefsException on failure
  static void SetFloat(std::string_view key, float value);
  static void SetString(std::string_view key, std::string_view value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  static void Save() {}  // every write is already committed

  // Told of every committed write to the device store: the key and its new value, null for a deleted key
  // (an empty key: everything was deleted). One observer (the runner's state dump); null removes it.
  using WriteObserver = std::function<void(std::string_view key, const prefs::Value* value)>;
  static void SetWriteObserver(WriteObserver observer);
};

namespace prefs {

inline constexpr const char* kDeviceStoreFile = "prefs.sqlite";

// Opens dir/prefs.sqlite (or an in-memory store) as the device store, replacing any open one.
void OpenDeviceStore(const std::filesystem::path& dir, bool inMemory);
void CloseDeviceStore();
KeyValueStore& DeviceStore();
const OpenReport& LastOpenReport();  // of the device store

// Opens dir/fileName with the device store's rules; used by the services stand-ins.
std::unique_ptr<KeyValueStore> OpenStoreIn(const std::filesystem::path& dir, std::string_view fileName, bool inMemory,
                                           OpenReport* report = nullptr);

}  // namespace prefs
}  // namespace engine
