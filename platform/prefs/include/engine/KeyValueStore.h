#pragma once
// The durable key-value store behind PlayerPrefs, CloudPrefs and the services stand-ins. Every write is
// one committed SQLite transaction before it returns; reads come from an in-memory copy of the file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine::prefs {

enum class ValueType { Int = 1, Float = 2, String = 3 };
using Value = std::variant<int, float, std::string>;

struct OpenReport {
  bool recoveredFromCorruption = false;
  std::filesystem::path movedAside;  // the damaged file's new name, when recovered
  std::string reason;                // why it was moved aside, or why the store is in memory
  bool inMemoryFallback = false;     // the file could not be created: the store lives in memory only
  bool readOnly = false;             // with inMemoryFallback: the file's values were read, writes stay in memory
};

class KeyValueStore {
public:
  // Never throws: a damaged file (an empty one included) is moved aside and replaced; a file that
  // cannot be created gives an in-memory store, which starts with the file's values when it can still
  // be read. Each case is logged as one error and described in report.
  static std::unique_ptr<KeyValueStore> Open(const std::filesystem::path& file, OpenReport* report = nullptr);
  static std::unique_ptr<KeyValueStore> InMemory();
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  // Writes throw PlayerPrefsException when the commit fails; the previous state is kept.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // A read of a missing key or of another type gives the default.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  bool HasKey(std::string_view key) const;
  const Value* Find(std::string_view key) const;  // null when missing; valid until the next write
  std::vector<std::string> Keys() const;          // in insertion order
  std::size_t size() const { return entries_.size(); }

  void InjectWriteFailures(int count);  // tests: the next count writes fail and roll back
  // Tests: the next count opens fail to open the file for writing, as in a folder that refuses writes.
  static void InjectReadWriteOpenFailures(int count);

  bool inMemory() const { return file_.empty(); }
  const std::filesystem::path& file() const { return file_; }

  // Another connection committed to the file since the last call (a second process); false in memory.
  bool ChangedExternally();
  // Re-reads the file; returns the keys whose value or presence changed, in key order.
  std::vector<std::string> Reload();

private:
  struct Entry {
    Value value;
    std::uint64_t order = 0;
  };
  KeyValueStore() = default;
  void Write(std::string_view key, const Value* value);  // null: delete key
  void LoadAll(std::map<std::string, Entry, std::less<>>& into) const;

  sqlite3* db_ = nullptr;
  std::filesystem::path file_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::uint64_t nextOrder_ = 1;
  int failuresToInject_ = 0;
  std::int64_t dataVersion_ = 0;
};

}  // namespace engine::prefs
