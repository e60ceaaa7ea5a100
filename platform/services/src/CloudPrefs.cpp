/*
 * Puts a cloud key-value store in front of the device preferences, with one availability flag
 * deciding whether the cloud takes part. Writes go to PlayerPrefs first and then to the cloud;
 * reads try the cloud and fall back to PlayerPrefs. Changes from elsewhere are gathered as key
 * names and reach listeners only when PollExternalChanges runs. The flag, the queue, the events
 * and the call record live in one static state, which ResetCloud returns to its defaults.
 */
#include "engine/CloudPrefs.h"

#include <algorithm>

#include "ServicesState.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Services.h"

namespace engine::services {
namespace {

struct State {
  bool available = true;
  std::vector<std::string> pendingKeys;
  bool pendingAccountChange = false;
  UnityEvent<std::vector<std::string>> changedExternally;
  UnityEvent<> accountChanged;
  CloudPrefs::Record record;
};

State& S() {
  static State state;
  return state;
}

prefs::KeyValueStore& Cloud() { return CloudStore(); }

void Note(std::string call) { S().record.calls.push_back(std::move(call)); }

// A cloud failure is logged; the device preferences still get the value.
template <class Write>
void WriteCloud(Write write) {
  // While unavailable, the cloud misses the write altogether; nothing queues it for later.
  if (!S().available) return;
  try {
    write(Cloud());
  } catch (const PlayerPrefsException& e) {
    Debug::LogError(std::string("Cloud store: ") + e.what());
  }
}

void AddUnique(std::vector<std::string>& keys, std::string key) {
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
}

}  // namespace

bool CloudPrefs::isAvailable() { return S().available; }
void CloudPrefs::SetAvailable(bool available) { S().available = available; }

bool CloudPrefs::HasKey(std::string_view key) {
  return (S().available && Cloud().HasKey(key)) || PlayerPrefs::HasKey(key);
}

// The cloud value counts only when it holds an int. With a float 2.5 in the cloud and an int 7 on
// the device this returns 7, not a converted 2.
int CloudPrefs::GetInt(std::string_view key) {
  if (S().available)
    if (const prefs::Value* v = Cloud().Find(key); v && std::holds_alternative<int>(*v)) return std::get<int>(*v);
  return PlayerPrefs::GetInt(key, 0);
}

float CloudPrefs::GetFloat(std::string_view key) {
  if (S().available)
    if (const prefs::Value* v = Cloud().Find(key); v && std::holds_alternative<float>(*v)) return std::get<float>(*v);
  return PlayerPrefs::GetFloat(key, 0.0f);
}

// The device first: a write that throws has changed neither store.
void CloudPrefs::SetInt(std::string_view key, int value) {
  // Noted before the write, so the record also shows a call whose device write threw.
  Note("SetInt " + std::string(key));
  PlayerPrefs::SetInt(key, value);
  WriteCloud([&](prefs::KeyValueStore& cloud) { cloud.SetInt(key, value); });
}

void CloudPrefs::SetFloat(std::string_view key, float value) {
  Note("SetFloat " + std::string(key));
  PlayerPrefs::SetFloat(key, value);
  WriteCloud([&](prefs::KeyValueStore& cloud) { cloud.SetFloat(key, value); });
}

void CloudPrefs::DeleteAll() {
  if (S().available) {
    Note("DeleteAll cloud");
    WriteCloud([](prefs::KeyValueStore& cloud) { cloud.DeleteAll(); });
  }
  // Adds its entry between the two deletions; without the cloud, the record starts here.
  Synchronize();
  Note("DeleteAll prefs");
  PlayerPrefs::DeleteAll();
}

bool CloudPrefs::Synchronize() {
  Note("Synchronize");
  return S().available;
}

UnityEvent<std::vector<std::string>>& CloudPrefs::keyValueStoreDidChangeExternally() { return S().changedExternally; }
UnityEvent<>& CloudPrefs::accountChanged() { return S().accountChanged; }

void CloudPrefs::SimulateExternalChange(const std::map<std::string, std::variant<int, float>>& values) {
  prefs::KeyValueStore& cloud = Cloud();
  for (const auto& [key, value] : values) {
    try {
      if (const int* i = std::get_if<int>(&value)) {
        cloud.SetInt(key, *i);
      } else {
        cloud.SetFloat(key, std::get<float>(value));
      }
      // Reached only after the write succeeded, so a key whose write failed is not announced.
      AddUnique(S().pendingKeys, key);
    } catch (const PlayerPrefsException& e) {
      Debug::LogError(std::string("Cloud store: ") + e.what());
    }
  }
}

void CloudPrefs::SimulateAccountChange() {
  S().pendingAccountChange = true;
}

void CloudPrefs::PollExternalChanges() {
  State& s = S();
  // Taken out of the state before listeners run: a change simulated inside a listener lands in the
  // emptied queue and waits for the next poll.
  std::vector<std::string> keys = std::move(s.pendingKeys);
  s.pendingKeys.clear();
  // A store nobody has opened has nothing to reload (and opening it would create its file).
  if (detail::CloudStoreOpen() && CloudStore().ChangedExternally())
    for (std::string& key : CloudStore().Reload()) AddUnique(keys, std::move(key));
  const bool account = std::exchange(s.pendingAccountChange, false);
  // The queue and the account flag are already taken, so changes found while unavailable are
  // dropped and not announced later.
  if (!s.available) return;
  if (!keys.empty()) {
    Debug::Log(fmt::format("Cloud store: {} key(s) changed on another device", keys.size()));
    s.changedExternally.Invoke(keys);
  }
  if (account) {
    Debug::Log("Cloud store: the account changed");
    s.accountChanged.Invoke();
  }
}

const CloudPrefs::Record& CloudPrefs::record() { return S().record; }

namespace detail {
void ResetCloud() {
  State& s = S();
  s.available = true;
  s.pendingKeys.clear();
  s.pendingAccountChange = false;
  // Assigning a new event drops the listeners, while references handed out earlier still point at
  // the same object.
  s.changedExternally = UnityEvent<std::vector<std::string>>();
  s.accountChanged = UnityEvent<>();
  s.record = {};
}
}  // namespace detail

}  // namespace engine::services
