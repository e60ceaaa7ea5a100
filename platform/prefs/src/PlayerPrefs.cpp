/*
 * Gives static access to one process-wide device store, which DeviceStore opens on first use. Each
 * setter writes to the store first and then passes the stored value to the observer, so a write
 * that throws is not announced. The store and the report of its opening are kept together in
 * Device() and are replaced or cleared together.
 */
#include "engine/PlayerPrefs.h"

#include <memory>

#include "engine/Application.h"
#include "engine/Engine.h"

namespace engine {
namespace prefs {
namespace {

struct DeviceState {
  std::unique_ptr<KeyValueStore> store;
  OpenReport report;
};

DeviceState& Device() {
  static DeviceState state;
  return state;
}

}  // namespace

std::unique_ptr<KeyValueStore> OpenStoreIn(const std::filesystem::path& dir, std::string_view fileName, bool inMemory,
                                           OpenReport* report) {
  if (report) *report = OpenReport{};
  if (inMemory) return KeyValueStore::InMemory();
  return KeyValueStore::Open(dir / std::filesystem::path(std::string(fileName)), report);
}

void OpenDeviceStore(const std::filesystem::path& dir, bool inMemory) {
  DeviceState& d = Device();
  // The old connection is closed before the new open, which may need to rename that same file.
  d.store.reset();
  d.store = OpenStoreIn(dir, kDeviceStoreFile, inMemory, &d.report);
}

void CloseDeviceStore() {
  Device().store.reset();
  Device().report = OpenReport{};
}

// The reference lasts until the store is next opened or closed, so it should be fetched anew
// rather than kept.
KeyValueStore& DeviceStore() {
  DeviceState& d = Device();
  if (d.store) return *d.store;
  if (Engine* e = Engine::CurrentOrNull()) {
    OpenDeviceStore(Application::persistentDataPath(), e->options().inMemoryStores);
    e->AddStaticReset(&CloseDeviceStore);
  } else {
    d.store = KeyValueStore::InMemory();
  }
  return *d.store;
}

const OpenReport& LastOpenReport() {
  // Forces the lazy open, so the report describes a store that exists.
  DeviceStore();
  return Device().report;
}

}  // namespace prefs

namespace {
PlayerPrefs::WriteObserver& Observer() {
  static PlayerPrefs::WriteObserver observer;
  return observer;
}
void Written(std::string_view key) {
  // Find runs after the write, so a deleted key gives null without a separate case.
  if (Observer()) Observer()(key, key.empty() ? nullptr : prefs::DeviceStore().Find(key));
}
}  // namespace

void PlayerPrefs::SetWriteObserver(WriteObserver observer) { Observer() = std::move(observer); }

void PlayerPrefs::SetInt(std::string_view key, int value) {
  prefs::DeviceStore().SetInt(key, value);
  Written(key);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
  prefs::DeviceStore().SetFloat(key, value);
  Written(key);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  prefs::DeviceStore().SetString(key, value);
  Written(key);
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return prefs::DeviceStore().GetInt(key, defaultValue); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  return prefs::DeviceStore().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return prefs::DeviceStore().GetString(key, defaultValue);
}
bool PlayerPrefs::HasKey(std::string_view key) { return prefs::DeviceStore().HasKey(key); }
void PlayerPrefs::DeleteKey(std::string_view key) {
  prefs::DeviceStore().DeleteKey(key);
  // An empty key would tell the observer that everything was deleted.
  if (!key.empty()) Written(key);
}
void PlayerPrefs::DeleteAll() {
  prefs::DeviceStore().DeleteAll();
  Written({});
}

}  // namespace engine
