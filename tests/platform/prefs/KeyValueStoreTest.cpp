/*
 * Checks a typed key-value store kept in an SQLite file, with an in-memory form for when no file
 * can be used. Tests write through one store, close or abandon it, and open the path again to see
 * what really reached the disk. They cover exact round trips, failed writes, sudden process death,
 * damaged files, read-only folders and changes made by a second connection. Opening fills a report
 * and logs errors, and both are compared with what the test prepared. Tests that fork must end the
 * child without returning into the test runner.
 */
#include "engine/KeyValueStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <fstream>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/Errors.h"
#include "engine/Log.h"

namespace engine::prefs {
namespace {

namespace fs = std::filesystem;

// Gives each test its own empty folder, so leftover, moved-aside and companion files can be
// counted exactly.
class StoreFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // A parameterised test's name holds a '/', which would leave the parent folder behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id keeps runs at the same time apart. An id can be reused, so the folder is
    // cleared before it is created.
    dir = fs::temp_directory_path() / ("kvstore-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    file = dir / "prefs.sqlite";
  }
  void TearDown() override { fs::remove_all(dir); }

  std::vector<fs::path> MovedAsideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) out.push_back(e.path());
    // Directory iteration has no fixed order, and callers compare entries by index.
    std::sort(out.begin(), out.end());
    return out;
  }

  void WriteBytes(const fs::path& p, std::string_view bytes) const {
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Changes the file through SQLite directly, to create content the store would not write itself.
  static void RawExec(const fs::path& p, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  fs::path dir, file;
};

TEST(KeyValueStore, ReadsAreTyped) {
  auto store = KeyValueStore::InMemory();
  store->SetInt("i", 7);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "text");
  struct Case {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // A value is returned only for the type it was stored as; other reads give the caller's default.
  // The int 7 read as a float gives -1, not 7.
  const Case cases[] = {{"i", 7, -1.0f, "d"}, {"f", -1, 2.5f, "d"}, {"s", -1, -1.0f, "text"}, {"missing", -1, -1.0f, "d"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(store->GetInt(c.key, -1), c.asInt);
    EXPECT_EQ(store->GetFloat(c.key, -1.0f), c.asFloat);
    EXPECT_EQ(store->GetString(c.key, "d"), c.asString);
    EXPECT_EQ(store->HasKey(c.key), std::string_view(c.key) != "missing");
  }
  store->SetString("i", "now a string");
  EXPECT_EQ(store->GetInt("i", -1), -1);
  EXPECT_EQ(store->GetString("i"), "now a string");
}

TEST(KeyValueStore, KeysKeepInsertionOrder) {
  auto store = KeyValueStore::InMemory();
  for (const char* k : {"zeta", "alpha", "mid"}) store->SetInt(k, 1);
  // Overwriting keeps a key's place, while deleting and adding it again moves it to the end.
  store->SetInt("alpha", 2);
  store->DeleteKey("zeta");
  store->SetInt("zeta", 3);
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"alpha", "mid", "zeta"}));
}

TEST_F(StoreFiles, CommittedValuesSurviveReopenBitExactly) {
  const float floats[] = {0.1f, -0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                          std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
  {
    auto store = KeyValueStore::Open(file);
    ASSERT_FALSE(store->inMemory());
    for (std::size_t i = 0; i < std::size(floats); ++i) store->SetFloat("f" + std::to_string(i), floats[i]);
    store->SetInt("min", std::numeric_limits<int>::min());
    store->SetString("s", "a\nb");
    store->SetString("empty", "");
  }
  OpenReport report;
  auto store = KeyValueStore::Open(file, &report);
  EXPECT_FALSE(report.recoveredFromCorruption);
  // Compares bit patterns because == would fail for NaN, which never equals itself, and would
  // accept 0.0 in place of -0.0.
  for (std::size_t i = 0; i < std::size(floats); ++i)
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store->GetFloat("f" + std::to_string(i))),
              std::bit_cast<std::uint32_t>(floats[i]))
        << i;
  EXPECT_EQ(store->GetInt("min"), std::numeric_limits<int>::min());
  EXPECT_EQ(store->GetString("s"), "a\nb");
  EXPECT_TRUE(store->HasKey("empty"));
  // Insertion order has to survive reopening as well, not just the values.
  EXPECT_EQ(store->Keys().front(), "f0");
}

TEST_F(StoreFiles, AwkwardKeysRoundTripAsData) {
  const std::string keys[] = {"it's", "say \"hi\"", "100%", "a/b\\c", "_%_", "Ünïcødé ключ 鍵 🚲",
                              "x'); DROP TABLE kv; --", ""};
  {
    auto store = KeyValueStore::Open(file);
    // Values start at 1, so a lost key, which reads as the default 0, cannot pass for a stored
    // one.
    for (std::size_t i = 0; i < std::size(keys); ++i) store->SetInt(keys[i], static_cast<int>(i) + 1);
    // As a LIKE pattern this key would match any text of two or more characters, so the survival
    // of the others shows that deletion compares keys literally.
    store->DeleteKey("_%_");
  }
  auto store = KeyValueStore::Open(file);
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(keys[i]);
    EXPECT_EQ(store->GetInt(keys[i]), keys[i] == "_%_" ? 0 : static_cast<int>(i) + 1);
  }
  EXPECT_EQ(store->size(), std::size(keys) - 1);
  EXPECT_TRUE(fs::exists(dir / "prefs.sqlite"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3);  // file, -wal, -shm
}

TEST_F(StoreFiles, KeyWithNulIsRefused) {
  auto store = KeyValueStore::Open(file);
  // The explicit length keeps the zero byte inside the key; without it the literal would end after
  // the first letter.
  EXPECT_THROW(store->SetInt(std::string_view("a\0b", 3), 1), PlayerPrefsException);
  EXPECT_EQ(store->size(), 0u);
}

TEST_F(StoreFiles, InjectedFailureThrowsAndKeepsOldState) {
  for (bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory);
    // Also removes the folder itself, so opening the file has to create its parent folder again.
    fs::remove_all(dir);
    auto store = inMemory ? KeyValueStore::InMemory() : KeyValueStore::Open(file);
    store->SetInt("k", 1);
    store->SetString("other", "x");
    // Each of the four failing calls below uses up one failure. A failed write must leave both the
    // values in memory and the file as they were, including the key order.
    store->InjectWriteFailures(4);
    EXPECT_THROW(store->SetInt("k", 2), PlayerPrefsException);
    EXPECT_THROW(store->SetFloat("new", 1.0f), PlayerPrefsException);
    EXPECT_THROW(store->DeleteKey("k"), PlayerPrefsException);
    EXPECT_THROW(store->DeleteAll(), PlayerPrefsException);
    EXPECT_EQ(store->GetInt("k"), 1);
    EXPECT_FALSE(store->HasKey("new"));
    EXPECT_EQ(store->Keys(), (std::vector<std::string>{"k", "other"}));
    store->SetInt("k", 3);  // failures used up
    EXPECT_EQ(store->GetInt("k"), 3);
    if (!inMemory) {
      store.reset();
      auto reopened = KeyValueStore::Open(file);
      EXPECT_EQ(reopened->GetInt("k"), 3);
      EXPECT_EQ(reopened->Keys(), (std::vector<std::string>{"k", "other"}));
    }
  }
}

TEST_F(StoreFiles, DeleteAllEmptiesTheFile) {
  {
    auto store = KeyValueStore::Open(file);
    store->SetInt("a", 1);
    store->SetString("b", "2");
    store->DeleteAll();
    EXPECT_EQ(store->size(), 0u);
  }
  EXPECT_EQ(KeyValueStore::Open(file)->size(), 0u);
}

TEST_F(StoreFiles, WriteIsDurableWhenTheProcessIsKilledRightAfter) {
  { KeyValueStore::Open(file)->SetInt("before", 1); }
  // The first store was closed before this point because an SQLite connection must not be carried
  // across a fork; parent and child each open their own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = KeyValueStore::Open(file);
    // The kill that follows runs no destructors, so the value survives only if the write was
    // committed before this call returned.
    store->SetInt("progress", 42);
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  auto store = KeyValueStore::Open(file);
  EXPECT_EQ(store->GetInt("progress"), 42);
  EXPECT_EQ(store->GetInt("before"), 1);
}

// One kind of damage: a function that prepares the file, text expected in the reported reason, and
// whether the -wal and -shm companions must be moved aside too.
struct DamagedCase {
  const char* name;
  void (*make)(const fs::path& file);
  const char* reasonPart;
  bool companions = false;
};

class DamagedFiles : public StoreFiles, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFiles, AreMovedAsideReportedAndReplaced) {
  GetParam().make(file);
  // Starts after the damage is prepared, since some of those functions open a store themselves and
  // only the messages of the next open should count.
  LogCapture log;
  OpenReport report;
  auto store = KeyValueStore::Open(file, &report);
  EXPECT_TRUE(report.recoveredFromCorruption);
  EXPECT_FALSE(report.inMemoryFallback);
  EXPECT_NE(report.reason.find(GetParam().reasonPart), std::string::npos) << report.reason;
  // The names are sorted, so the main file, being a prefix of the others, comes first, followed by
  // -shm and then -wal.
  const std::vector<fs::path> moved = MovedAsideFiles();
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved[0], report.movedAside);
  if (GetParam().companions) {
    ASSERT_EQ(moved.size(), 3u);
    EXPECT_EQ(moved[1], fs::path(report.movedAside.string() + "-shm"));
    EXPECT_EQ(moved[2], fs::path(report.movedAside.string() + "-wal"));
  }
  EXPECT_TRUE(log.ExpectOnly(LogLevel::Error, 1)) << log.Dump();
  EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
  EXPECT_TRUE(log.Contains(LogLevel::Error, report.movedAside.string()));
  EXPECT_FALSE(store->inMemory());
  EXPECT_EQ(store->size(), 0u);
  // The replacement must be a working file on disk, so the value is read back through a new store.
  store->SetInt("fresh", 1);
  store.reset();
  EXPECT_EQ(KeyValueStore::Open(file)->GetInt("fresh"), 1);
}

// Leaves companions beside the unreadable file; if they stayed behind, they would sit next to the
// new database under its own companion names.
void Garbage(const fs::path& f) {
  std::ofstream(f, std::ios::binary) << std::string(5000, 'x');
  std::ofstream(f.string() + "-wal", std::ios::binary) << "stale wal";
  std::ofstream(f.string() + "-shm", std::ios::binary) << "stale shm";
}
void NewerVersion(const fs::path& f) {
  { KeyValueStore::Open(f)->SetInt("k", 1); }
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  // The content is otherwise a valid store, so only the raised version number can cause the
  // rejection.
  sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}
void Truncated(const fs::path& f) {
  { KeyValueStore::Open(f)->SetInt("k", 1); }
  // SQLite itself accepts a zero-byte file as a new, empty database, so the store has to notice
  // this loss on its own.
  fs::resize_file(f, 0);
}
void ForeignSchema(const fs::path& f) {
  sqlite3* db = nullptr;
  sqlite3_open(f.c_str(), &db);
  // Uses version 1 so that the table layout, not the version, is what gets reported.
  sqlite3_exec(db, "CREATE TABLE kv(key TEXT, value BLOB); PRAGMA user_version = 1", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

INSTANTIATE_TEST_SUITE_P(KeyValueStore, DamagedFiles,
                         ::testing::Values(DamagedCase{"Garbage", &Garbage, "not a database", true},
                                           DamagedCase{"NewerVersion", &NewerVersion, "user_version 2"},
                                           DamagedCase{"ForeignSchema", &ForeignSchema, "schema"},
                                           DamagedCase{"Truncated", &Truncated, "empty (0 bytes)"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the truncated case. After a kill, the rows may still be in the -wal file and
// not yet in the main one, so the state of the main file alone must not count as damage.
TEST_F(StoreFiles, ANewStoreThatWasNeverClosedIsNotTakenForATruncatedOne) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = KeyValueStore::Open(file);
    store->SetInt("first", 1);
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  LogCapture log;
  auto store = KeyValueStore::Open(file);
  EXPECT_EQ(store->GetInt("first"), 1);
  EXPECT_EQ(log.Count(LogLevel::Error), 0) << log.Dump();
  EXPECT_TRUE(MovedAsideFiles().empty());
}

// The folder refuses writes (simulated at the open, since a test run as root may write anywhere).
TEST_F(StoreFiles, AStoreThatCannotBeWrittenIsReadAndKeepsTheRunsWritesInMemory) {
  {
    auto store = KeyValueStore::Open(file);
    store->SetInt("progress", 7);
    store->SetString("name", "rider");
  }
  LogCapture log;
  OpenReport report;
  // Makes just the next read-write open fail, so the store opened at the end of the test works
  // normally again.
  KeyValueStore::InjectReadWriteOpenFailures(1);
  auto store = KeyValueStore::Open(file, &report);
  EXPECT_TRUE(report.inMemoryFallback);
  EXPECT_TRUE(report.readOnly);
  EXPECT_FALSE(report.recoveredFromCorruption);
  EXPECT_TRUE(store->inMemory());
  EXPECT_EQ(store->GetInt("progress"), 7);
  EXPECT_EQ(store->GetString("name"), "rider");
  store->SetInt("progress", 8);
  store->SetInt("more", 1);
  store->DeleteKey("name");
  EXPECT_EQ(store->GetInt("progress"), 8);
  // The in-memory copy keeps the order rules: the changed key stays in place and the new one goes
  // last.
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"progress", "more"}));
  EXPECT_TRUE(log.ExpectOnly(LogLevel::Error, 1)) << log.Dump();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be written"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, file.string()));
  store.reset();
  auto later = KeyValueStore::Open(file);
  EXPECT_EQ(later->GetInt("progress"), 7) << "the file is untouched";
  EXPECT_EQ(later->GetString("name"), "rider");
  EXPECT_TRUE(MovedAsideFiles().empty());
}

// The same with a real folder without write permission, opened by an unprivileged process.
TEST_F(StoreFiles, AStoreInAFolderWithoutWritePermissionIsRead) {
  {
    auto store = KeyValueStore::Open(file);
    store->SetInt("progress", 7);
  }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Read and execute are kept so the file can still be found and opened, but no companion or
  // replacement file can be created in the folder.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root ignores permission bits, so the child gives up its rights first. The group has to
    // change before the user, because afterwards the process may no longer be allowed to change
    // it. Results travel as exit codes, since a failed check in the child would not reach the
    // parent's test result.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    OpenReport report;
    auto store = KeyValueStore::Open(file, &report);
    if (!report.readOnly) ::_exit(11);
    if (store->GetInt("progress") != 7) ::_exit(12);
    store->SetInt("progress", 8);
    if (store->GetInt("progress") != 8) ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Restored before the assertions, which may leave the test early; otherwise the cleanup could
  // not delete the folder's content.
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
  fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: cannot drop privileges, 11: not read-only, 12: value lost, 13: write lost";
  EXPECT_EQ(KeyValueStore::Open(file)->GetInt("progress"), 7);
}

TEST_F(StoreFiles, MalformedRowReadsAsMissingAndStaysInTheFile) {
  { KeyValueStore::Open(file)->SetInt("good", 1); }
  // One bad row must cost only its own key: the other values stay readable, the key is named in
  // the log, and the file is not moved aside.
  RawExec(file, "INSERT INTO kv(key, type, ival) VALUES('bad', 9, 1)");
  LogCapture log;
  auto store = KeyValueStore::Open(file);
  EXPECT_EQ(store->GetInt("good"), 1);
  EXPECT_FALSE(store->HasKey("bad"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "\"bad\""));
  EXPECT_TRUE(MovedAsideFiles().empty());
}

TEST_F(StoreFiles, UncreatableFileFallsBackToMemory) {
  // A regular file stands where the parent folder should be, which blocks creation even for root,
  // unlike permission bits.
  WriteBytes(dir / "not-a-folder", "x");
  LogCapture log;
  OpenReport report;
  auto store = KeyValueStore::Open(dir / "not-a-folder" / "prefs.sqlite", &report);
  EXPECT_TRUE(report.inMemoryFallback);
  EXPECT_FALSE(report.recoveredFromCorruption);
  EXPECT_TRUE(store->inMemory());
  EXPECT_TRUE(log.ExpectOnly(LogLevel::Error, 1)) << log.Dump();
  store->SetInt("k", 5);
  EXPECT_EQ(store->GetInt("k"), 5);
}

TEST_F(StoreFiles, ChangesByAnotherConnectionAreSeenOnReload) {
  auto a = KeyValueStore::Open(file);
  a->SetInt("same", 1);
  a->SetInt("gone", 1);
  auto b = KeyValueStore::Open(file);
  EXPECT_FALSE(a->ChangedExternally());
  b->SetInt("changed", 2);
  b->DeleteKey("gone");
  // Rewrites the value already stored, so this key must not appear among the changed ones.
  b->SetInt("same", 1);
  EXPECT_TRUE(a->ChangedExternally());
  // The result lists added and deleted keys alike, and reloading also clears the sign of an
  // outside change.
  EXPECT_EQ(a->Reload(), (std::vector<std::string>{"changed", "gone"}));
  EXPECT_EQ(a->GetInt("changed"), 2);
  EXPECT_FALSE(a->ChangedExternally());
}

}  // namespace
}  // namespace engine::prefs
