/*
 * Keeps typed int, float and string values in a SQLite table and answers reads from a map loaded
 * from it. Opening runs through TryOpen, whose Attempt result decides what follows: use the file,
 * move a damaged one aside and try once more, or fall back to a store without a connection. A
 * write goes to the database first and reaches entries_ after the commit, so a thrown exception
 * leaves the map matching the file. The open connection db_ tells the two kinds of store apart:
 * when it is null, writes touch just the map, and ChangedExternally and Reload have nothing to
 * look at.
 */
#include "engine/KeyValueStore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <ctime>
#include <fstream>
#include <system_error>
#include <utility>

#include <sqlite3.h>

#include "engine/Errors.h"
#include "engine/Log.h"

namespace engine::prefs {
namespace {

// Must equal the number CreateSchema writes into user_version: Prepare rejects anything higher,
// and TryOpenReadOnly accepts this value alone.
constexpr int kSchemaVersion = 1;

// Owns one prepared statement and finalizes it at scope end. sqlite3_close refuses a connection
// that still has unfinalized statements, so a Statement has to go out of scope before its
// connection is closed.
class Statement {
public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // The null check matters because SQLite reports success with a null statement for SQL that holds
  // no command.
  bool ok() const { return rc_ == SQLITE_OK && stmt_ != nullptr; }
  int prepareCode() const { return rc_; }
  sqlite3_stmt* get() const { return stmt_; }
  int Step() { return sqlite3_step(stmt_); }

private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The byte count is asked for after the text call, since that call may convert the column and so
// change its length. Using the count keeps embedded NUL characters; an SQL NULL becomes an empty
// string.
std::string Text(sqlite3_stmt* s, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, col))) : std::string();
}

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff gives 11, SQLITE_CORRUPT.
bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Damaged lets Open rename the file and start a new one; Unusable leaves the file where it is and
// leads to the in-memory fallback. A passing problem such as a lock must therefore not be classed
// as Damaged.
enum class OpenOutcome { Ok, Damaged, Unusable };

struct Attempt {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string reason;
};

Attempt Damaged(std::string reason) { return {OpenOutcome::Damaged, std::move(reason)}; }
Attempt Unusable(std::string reason) { return {OpenOutcome::Unusable, std::move(reason)}; }

// The path as a file: URI (percent-encoding what the URI syntax reserves).
std::string UriPath(const std::filesystem::path& file) {
  // Unescaped, a '?' or '#' in a folder name would end the path early and a '%' would start an
  // escape. '#' is 0x23, so its two nibbles give "%23".
  const std::string raw = std::filesystem::absolute(file).string();
  std::string out;
  for (const char c : raw) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += '%';
      out += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      out += kHex[static_cast<unsigned char>(c) & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// Copies SQLite's message at once, because the next call on the connection may replace it and
// callers close the connection on failure.
Attempt FromCode(sqlite3* db, int rc, std::string_view what) {
  std::string reason = std::string(what) + ": " + sqlite3_errmsg(db);
  return IsDamageCode(rc) ? Damaged(std::move(reason)) : Unusable(std::move(reason));
}

// A sound database gives a single row "ok"; otherwise the rows describe problems, and the first
// one is enough for the reason. An error from prepare or step goes through FromCode, so a locked
// file is not mistaken for a damaged one.
Attempt QuickCheck(sqlite3* db) {
  Statement s(db, "PRAGMA quick_check");
  if (!s.ok()) return FromCode(db, s.prepareCode(), "quick_check");
  const int rc = s.Step();
  if (rc != SQLITE_ROW) return FromCode(db, rc, "quick_check");
  const std::string result = Text(s.get(), 0);
  if (result != "ok") return Damaged("quick_check failed: " + result);
  return {};
}

Attempt ReadUserVersion(sqlite3* db, int& version) {
  Statement s(db, "PRAGMA user_version");
  if (!s.ok()) return FromCode(db, s.prepareCode(), "user_version");
  const int rc = s.Step();
  if (rc != SQLITE_ROW) return FromCode(db, rc, "user_version");
  version = sqlite3_column_int(s.get(), 0);
  return {};
}

// Returns -1 on failure, so that 0 keeps its meaning of a database with no tables yet.
int CountTables(sqlite3* db) {
  Statement s(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
  return s.ok() && s.Step() == SQLITE_ROW ? sqlite3_column_int(s.get(), 0) : -1;
}

// Compares the columns of kv in declaration order with what CreateSchema makes. A missing table
// yields no rows, so i stays 0 and the count check after the loop reports it.
Attempt CheckSchema(sqlite3* db) {
  struct Column {
    const char* name;
    const char* type;
    bool notNull;
    int pk;
  };
  // The key column has notNull false because SQLite does not imply NOT NULL for a TEXT primary
  // key; pk is the column's 1-based place in the primary key, 0 when it is not part of it.
  static constexpr Column kExpected[] = {{"key", "TEXT", false, 1},
                                         {"type", "INTEGER", true, 0},
                                         {"ival", "INTEGER", false, 0},
                                         {"fval", "REAL", false, 0},
                                         {"sval", "TEXT", false, 0}};
  Statement s(db, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('kv') ORDER BY cid");
  if (!s.ok()) return FromCode(db, s.prepareCode(), "schema");
  std::size_t i = 0;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    if (i >= std::size(kExpected)) return Damaged("unexpected schema: table kv has extra columns");
    const Column& c = kExpected[i++];
    if (Text(s.get(), 0) != c.name || Text(s.get(), 1) != c.type ||
        (sqlite3_column_int(s.get(), 2) != 0) != c.notNull || sqlite3_column_int(s.get(), 3) != c.pk)
      return Damaged(std::string("unexpected schema: column ") + c.name + " differs");
  }
  // The loop also ends on an error, which must be told apart from the normal end before the column
  // count is judged.
  if (rc != SQLITE_DONE) return FromCode(db, rc, "schema");
  if (i != std::size(kExpected)) return Damaged("unexpected schema: table kv is missing or incomplete");
  return {};
}

// The table and the version number are committed together. If the table could appear alone, the
// next open would find tables with version 0 and Prepare would call the file damaged.
Attempt CreateSchema(sqlite3* db) {
  if (!Exec(db, "BEGIN IMMEDIATE;"
                "CREATE TABLE kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, ival INTEGER, fval REAL, sval TEXT);"
                "PRAGMA user_version = 1;"
                "COMMIT;")) {
    // The message is taken before the ROLLBACK, which would overwrite it.
    Attempt a = Unusable(std::string("cannot create the table: ") + sqlite3_errmsg(db));
    Exec(db, "ROLLBACK");
    return a;
  }
  return {};
}

// Checks an open connection and brings it into working state. Integrity and version come before
// the journal mode, because switching to WAL writes to the file, and a file about to be rejected
// for its version should stay as it was. Version 0 without tables is a new database and gets its
// schema; version 1 must match it; version 2 would be reported as Damaged and moved aside, not
// overwritten.
Attempt Prepare(sqlite3* db) {
  if (Attempt a = QuickCheck(db); a.outcome != OpenOutcome::Ok) return a;
  int version = 0;
  if (Attempt a = ReadUserVersion(db, version); a.outcome != OpenOutcome::Ok) return a;
  if (version > kSchemaVersion)
    return Damaged("written by a newer version (user_version " + std::to_string(version) + ")");
  if (version < 0) return Damaged("unknown user_version " + std::to_string(version));
  const int tables = CountTables(db);
  if (tables < 0) return Unusable(std::string("cannot read the schema: ") + sqlite3_errmsg(db));
  if (version == 0 && tables > 0) return Damaged("unexpected schema: tables without a version");
  // WAL mode is remembered in the file, while synchronous applies to this connection and is set on
  // each open. FULL syncs the WAL at every commit, so a commit that returned survives a power
  // loss.
  if (!Exec(db, "PRAGMA journal_mode = WAL") || !Exec(db, "PRAGMA synchronous = FULL"))
    return Unusable(std::string("cannot set the journal mode: ") + sqlite3_errmsg(db));
  if (version == 0) return CreateSchema(db);
  return CheckSchema(db);
}

// Checked before SQLite opens the file, which would discard -wal/-shm companions it cannot use.
bool HasForeignHeader(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  char header[16] = {};
  in.read(header, sizeof header);
  // Zero bytes is not a foreign header: the file may be new or have its data in the -wal. From 1
  // to 15 bytes is too short for the header and counts as foreign.
  if (in.gcount() == 0) return false;
  // The header is 15 characters plus a NUL, hence the explicit length of 16; a view built from the
  // literal alone would stop at 15 and not match.
  return in.gcount() < static_cast<std::streamsize>(sizeof header) ||
         std::string_view(header, sizeof header) != std::string_view("SQLite format 3\0", 16);
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
  std::filesystem::path r = p;
  r += std::string(suffix);
  return r;
}

std::uintmax_t SizeOr(const std::filesystem::path& p, std::uintmax_t fallback) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  return ec ? fallback : size;
}

// A file cut to nothing; a store that SQLite has not checkpointed yet keeps its data in the -wal.
bool IsTruncatedToNothing(const std::filesystem::path& file) {
  // The fallbacks differ on purpose. A missing main file counts as size 1, so a first run is not
  // taken for damage; a missing -wal counts as 0, so an empty main file without one is.
  return SizeOr(file, 1) == 0 && SizeOr(WithSuffix(file, "-wal"), 0) == 0;
}

// Shared by all stores in the process, since the failure has to be set up before a store exists.
int& ReadWriteOpenFailures() {
  static int count = 0;
  return count;
}

// On success db is an open, prepared connection that the caller must close; on any other outcome
// it is null. The file checks run first because SQLite would accept a 0-byte file as a new
// database and hide the loss. They also come before the injected failure, so a damaged file does
// not use one up.
Attempt TryOpen(const std::filesystem::path& file, sqlite3*& db) {
  db = nullptr;
  if (IsTruncatedToNothing(file)) return Damaged("the file is empty (0 bytes)");
  if (HasForeignHeader(file)) return Damaged("not a database: the file has no SQLite header");
  if (ReadWriteOpenFailures() > 0) {
    --ReadWriteOpenFailures();
    return Unusable("unable to open database file for writing (injected)");
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Unusable("cannot create the folder " + file.parent_path().string() + ": " + ec.message());
  const int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails. It carries the message and
    // still has to be closed; it is null when SQLite could not allocate it.
    Attempt a = db ? FromCode(db, rc, "open") : Unusable("open failed");
    sqlite3_close(db);
    db = nullptr;
    return a.outcome == OpenOutcome::Damaged ? a : Unusable(a.reason);
  }
  // A statement blocked by another process's lock is retried for up to 2000 ms before it fails.
  sqlite3_busy_timeout(db, 2000);
  Attempt a = Prepare(db);
  if (a.outcome != OpenOutcome::Ok) {
    sqlite3_close(db);
    db = nullptr;
  }
  return a;
}

// A store whose folder refuses writes can still be read: first as usual, then as an immutable file
// (SQLite cannot create the companions a WAL file wants next to it).
Attempt TryOpenReadOnly(const std::filesystem::path& file, sqlite3*& db) {
  Attempt last = Unusable("open failed");
  // Each attempt repeats the checks of Prepare without its writing steps. The immutable form comes
  // second because it turns off locking and change detection, which is acceptable for one read but
  // not preferred.
  for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
    db = nullptr;
    const std::string uri = "file:" + UriPath(file) + query;
    const int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    Attempt a = rc == SQLITE_OK ? Attempt{} : db ? FromCode(db, rc, "open read-only") : Unusable("open read-only failed");
    int version = 0;
    if (a.outcome == OpenOutcome::Ok) a = QuickCheck(db);
    if (a.outcome == OpenOutcome::Ok) a = ReadUserVersion(db, version);
    // Nothing can be created here, so version 0, a database without a schema, is refused as well.
    if (a.outcome == OpenOutcome::Ok && version != kSchemaVersion) a = Unusable("no store of this version");
    if (a.outcome == OpenOutcome::Ok) a = CheckSchema(db);
    if (a.outcome == OpenOutcome::Ok) return a;
    sqlite3_close(db);
    db = nullptr;
    last = a;
  }
  return last;
}

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  // gmtime_r fills the caller's tm instead of a static buffer shared between threads. The stamp
  // has no colons and, with a four-digit year, is 16 characters long.
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}


// Renames the file and its -wal/-shm companions; empty path when the main file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  std::error_code ec;
  const std::string base = ".corrupt-" + UtcStamp();
  std::filesystem::path target = WithSuffix(file, base);
  // Two moves within one second would share a stamp, so a taken name gets "-2", then "-3", and no
  // earlier damaged file is overwritten.
  for (int n = 2; std::filesystem::exists(target, ec); ++n) target = WithSuffix(file, base + "-" + std::to_string(n));
  // The main file goes first: if it cannot be moved, the companions are still in place beside it.
  std::filesystem::rename(file, target, ec);
  if (ec) return {};
  for (const char* companion : {"-wal", "-shm"}) {
    // SQLite finds companions by name, so they take the new base name: the moved database keeps
    // its -wal, and the new one does not start next to a stranger's.
    const std::filesystem::path from = WithSuffix(file, companion);
    if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, WithSuffix(target, companion), ec);
  }
  return target;
}

// Parameters are numbered from 1, as in Write's SQL. Those left unbound are NULL, so changing a
// key from string to int also clears its old sval. A delete has the key as its sole parameter and
// returns early. SQLITE_TRANSIENT makes SQLite copy the bytes.
void Bind(sqlite3_stmt* s, std::string_view key, const Value* value) {
  sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (!value) return;
  if (const int* i = std::get_if<int>(value)) {
    sqlite3_bind_int(s, 2, static_cast<int>(ValueType::Int));
    sqlite3_bind_int(s, 3, *i);
  } else if (const float* f = std::get_if<float>(value)) {
    sqlite3_bind_int(s, 2, static_cast<int>(ValueType::Float));
    // The bit pattern keeps NaN payloads and -0 exactly; the REAL column keeps the file readable.
    sqlite3_bind_int(s, 3, std::bit_cast<int>(*f));
    if (!std::isnan(*f)) sqlite3_bind_double(s, 4, static_cast<double>(*f));
  } else {
    const std::string& str = std::get<std::string>(*value);
    sqlite3_bind_int(s, 2, static_cast<int>(ValueType::String));
    sqlite3_bind_text(s, 5, str.data(), static_cast<int>(str.size()), SQLITE_TRANSIENT);
  }
}

// Columns count from 0 in the order of LoadAll's SELECT: key, type, ival, fval, sval. An unknown
// type or a missing value column gives nullopt, which LoadAll logs and skips.
std::optional<Value> ReadValue(sqlite3_stmt* s) {
  const bool hasInt = sqlite3_column_type(s, 2) == SQLITE_INTEGER;
  switch (sqlite3_column_int(s, 1)) {
    case static_cast<int>(ValueType::Int):
      if (!hasInt) return std::nullopt;
      return Value(static_cast<int>(sqlite3_column_int64(s, 2)));
    case static_cast<int>(ValueType::Float):
      // The bit pattern in ival wins over fval when both are present; fval is used for a row whose
      // ival is not an integer.
      if (hasInt) return Value(std::bit_cast<float>(static_cast<int>(sqlite3_column_int64(s, 2))));
      if (sqlite3_column_type(s, 3) == SQLITE_NULL) return std::nullopt;
      return Value(static_cast<float>(sqlite3_column_double(s, 3)));
    case static_cast<int>(ValueType::String):
      if (sqlite3_column_type(s, 4) == SQLITE_NULL) return std::nullopt;
      return Value(Text(s, 4));
    default:
      return std::nullopt;
  }
}

// Floats are compared by bits, since == would report an unchanged NaN as changed on each Reload
// and miss a change from 0 to -0.
bool SameValue(const Value& a, const Value& b) {
  const float* fa = std::get_if<float>(&a);
  const float* fb = std::get_if<float>(&b);
  if (fa && fb) return std::bit_cast<int>(*fa) == std::bit_cast<int>(*fb);
  return a == b;
}

}  // namespace

// make_unique cannot reach the private constructor, hence the plain new.
std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() { return std::unique_ptr<KeyValueStore>(new KeyValueStore()); }

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::filesystem::path& file, OpenReport* report) {
  OpenReport local;
  OpenReport& r = report ? *report : local;
  r = OpenReport{};
  sqlite3* db = nullptr;
  Attempt a = TryOpen(file, db);
  if (a.outcome == OpenOutcome::Damaged) {
    const std::filesystem::path moved = MoveAside(file);
    if (moved.empty()) {
      // The damaged file still holds its name, so no new store can be created there; the outcome
      // becomes Unusable and the fallback below takes over.
      a = Unusable(a.reason + "; it could not be moved aside");
    } else {
      Debug::LogError("Preference store " + file.string() + " is unreadable (" + a.reason + "); moved it to " +
                      moved.string() + " and started an empty store");
      r.recoveredFromCorruption = true;
      r.movedAside = moved;
      r.reason = a.reason;
      // A single retry: if the new file fails too, the store lives in memory and r.reason keeps
      // the original damage.
      a = TryOpen(file, db);
    }
  }
  if (a.outcome != OpenOutcome::Ok) {
    r.inMemoryFallback = true;
    if (r.reason.empty()) r.reason = a.reason;
    std::error_code ec;
    // After a recovery the old file has been renamed, so there is nothing left at this path worth
    // reading.
    if (!r.recoveredFromCorruption && std::filesystem::is_regular_file(file, ec) &&
        TryOpenReadOnly(file, db).outcome == OpenOutcome::Ok) {
      Debug::LogError("Preference store " + file.string() + " cannot be written (" + a.reason +
                      "); its stored values are read, and this run's changes are kept in memory only");
      r.readOnly = true;
      auto store = std::unique_ptr<KeyValueStore>(new KeyValueStore());
      // db_ and file_ are lent to the store so that LoadAll can run and name the file in its log
      // lines. Both are cleared afterwards, which makes inMemory() true and keeps later writes
      // away from the file.
      store->db_ = db;
      store->file_ = file;
      store->LoadAll(store->entries_);
      for (const auto& [key, entry] : store->entries_) store->nextOrder_ = std::max(store->nextOrder_, entry.order + 1);
      sqlite3_close(store->db_);
      store->db_ = nullptr;
      store->file_.clear();
      return store;
    }
    Debug::LogError("Preference store " + file.string() + " cannot be used (" + a.reason +
                    "); values are kept in memory only for this run");
    return InMemory();
  }
  auto store = std::unique_ptr<KeyValueStore>(new KeyValueStore());
  store->db_ = db;
  store->file_ = file;
  store->LoadAll(store->entries_);
  // New keys must sort after loaded ones: with rowids 1, 2 and 5, the next key gets order 6.
  for (const auto& [key, entry] : store->entries_) store->nextOrder_ = std::max(store->nextOrder_, entry.order + 1);
  // Records the current data version. dataVersion_ starts at 0, so the caller's first poll would
  // otherwise be compared with a number that SQLite did not give.
  store->ChangedExternally();
  return store;
}

// In-memory stores have a null db_, which sqlite3_close accepts as a no-op.
KeyValueStore::~KeyValueStore() { sqlite3_close(db_); }

// The rowid serves as the insertion order. Updating a key through ON CONFLICT keeps its rowid, so
// a changed value does not move the key to the end.
void KeyValueStore::LoadAll(std::map<std::string, Entry, std::less<>>& into) const {
  into.clear();
  Statement s(db_, "SELECT key, type, ival, fval, sval, rowid FROM kv ORDER BY rowid");
  if (!s.ok()) {
    Debug::LogError("Preference store " + file_.string() + ": cannot read values: " + sqlite3_errmsg(db_));
    return;
  }
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) {
    std::string key = Text(s.get(), 0);
    std::optional<Value> v = ReadValue(s.get());
    if (!v) {
      Debug::LogError("Preference store " + file_.string() + ": the stored value of key \"" + key +
                      "\" is malformed; it is left in the file and reads as missing");
      continue;
    }
    into.insert_or_assign(std::move(key), Entry{std::move(*v), static_cast<std::uint64_t>(sqlite3_column_int64(s.get(), 5))});
  }
  if (rc != SQLITE_DONE)
    Debug::LogError("Preference store " + file_.string() + ": reading values failed: " + sqlite3_errmsg(db_));
}

// Runs one write as one transaction, then mirrors it in entries_. Errors are gathered in a string
// rather than thrown at once, so the rollback takes place before the exception leaves.
void KeyValueStore::Write(std::string_view key, const Value* value) {
  // Checked before the injection counter, so a rejected key does not use up an injected failure.
  if (key.find('\0') != std::string_view::npos)
    throw PlayerPrefsException("preference key contains a NUL character");
  const bool inject = failuresToInject_ > 0;
  if (inject) --failuresToInject_;
  if (db_) {
    const char* sql = value ? "INSERT INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
                              "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
                              "fval = excluded.fval, sval = excluded.sval"
                            : "DELETE FROM kv WHERE key = ?1";
    std::string error;
    // IMMEDIATE takes the write lock here, so waiting for another process happens before any
    // change is made. If it fails, no transaction is open and no rollback is needed.
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
      error = sqlite3_errmsg(db_);
    } else {
      Statement s(db_, sql);
      if (!s.ok()) {
        error = sqlite3_errmsg(db_);
      } else {
        Bind(s.get(), key, value);
        if (s.Step() != SQLITE_DONE) error = sqlite3_errmsg(db_);
      }
      // The injected failure comes after the statement has run, so a test exercises a real
      // rollback of a real change.
      if (error.empty() && inject) error = "injected write failure";
      if (error.empty() && !Exec(db_, "COMMIT")) error = sqlite3_errmsg(db_);
      // SQLite rolls back by itself on some errors, such as a full disk. A nonzero autocommit flag
      // means that no transaction is left to undo.
      if (!error.empty() && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    }
    if (!error.empty())
      throw PlayerPrefsException("cannot store preference \"" + std::string(key) + "\": " + error);
  } else if (inject) {
    throw PlayerPrefsException("cannot store preference \"" + std::string(key) + "\": injected write failure");
  }
  // Reached once the commit has succeeded. An existing key keeps its order, as its row keeps its
  // rowid; deleting a missing key changes nothing and is not an error.
  auto it = entries_.find(key);
  if (!value) {
    if (it != entries_.end()) entries_.erase(it);
  } else if (it != entries_.end()) {
    it->second.value = *value;
  } else {
    entries_.emplace(std::string(key), Entry{*value, nextOrder_++});
  }
}

void KeyValueStore::SetInt(std::string_view key, int value) {
  const Value v(value);
  Write(key, &v);
}
void KeyValueStore::SetFloat(std::string_view key, float value) {
  const Value v(value);
  Write(key, &v);
}
void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  // The string type is named because a string_view does not convert to std::string implicitly.
  const Value v(std::in_place_type<std::string>, value);
  Write(key, &v);
}
void KeyValueStore::DeleteKey(std::string_view key) { Write(key, nullptr); }

// Follows the same begin, change, commit or roll back sequence as Write. nextOrder_ is not reset,
// which does no harm because Keys depends on relative order alone.
void KeyValueStore::DeleteAll() {
  const bool inject = failuresToInject_ > 0;
  if (inject) --failuresToInject_;
  if (db_) {
    std::string error;
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
      error = sqlite3_errmsg(db_);
    } else {
      if (!Exec(db_, "DELETE FROM kv")) error = sqlite3_errmsg(db_);
      if (error.empty() && inject) error = "injected write failure";
      if (error.empty() && !Exec(db_, "COMMIT")) error = sqlite3_errmsg(db_);
      if (!error.empty() && !sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
    }
    if (!error.empty()) throw PlayerPrefsException("cannot delete all preferences: " + error);
  } else if (inject) {
    throw PlayerPrefsException("cannot delete all preferences: injected write failure");
  }
  entries_.clear();
}

const Value* KeyValueStore::Find(std::string_view key) const {
  auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second.value;
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
  const Value* v = Find(key);
  // get_if gives null for another type and nothing is converted: a key stored as int 5 reads
  // through GetFloat as its default.
  const int* i = v ? std::get_if<int>(v) : nullptr;
  return i ? *i : defaultValue;
}
float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
  const Value* v = Find(key);
  const float* f = v ? std::get_if<float>(v) : nullptr;
  return f ? *f : defaultValue;
}
std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const Value* v = Find(key);
  const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(defaultValue);
}
bool KeyValueStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

std::vector<std::string> KeyValueStore::Keys() const {
  // entries_ is sorted by key, so the order numbers are sorted here, with pointers to avoid
  // copying the strings twice.
  std::vector<std::pair<std::uint64_t, const std::string*>> ordered;
  ordered.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) ordered.emplace_back(entry.order, &key);
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::string> keys;
  keys.reserve(ordered.size());
  for (const auto& [order, key] : ordered) keys.push_back(*key);
  return keys;
}

// Sets the count rather than adding to it; a negative count clears it.
void KeyValueStore::InjectWriteFailures(int count) { failuresToInject_ = std::max(0, count); }
void KeyValueStore::InjectReadWriteOpenFailures(int count) { ReadWriteOpenFailures() = std::max(0, count); }

// SQLite's data_version changes when another connection commits, not on this connection's own
// writes. Each call stores the number it saw, so one outside commit is reported once: after a step
// from 1 to 2 the first call gives true and the next false. A failed query leaves the stored
// number alone, so the change can still be noticed later.
bool KeyValueStore::ChangedExternally() {
  if (!db_) return false;
  Statement s(db_, "PRAGMA data_version");
  if (!s.ok() || s.Step() != SQLITE_ROW) return false;
  const std::int64_t v = sqlite3_column_int64(s.get(), 0);
  const bool changed = v != dataVersion_;
  dataVersion_ = v;
  return changed;
}

std::vector<std::string> KeyValueStore::Reload() {
  if (!db_) return {};
  std::map<std::string, Entry, std::less<>> fresh;
  LoadAll(fresh);
  std::vector<std::string> changed;
  auto a = entries_.begin();
  auto b = fresh.begin();
  // Walks both sorted maps in step. With a and c in memory and b and c in the file, a is reported
  // as removed, b as added, and c only if its value differs. The end checks come first in each
  // condition so that an end iterator is not dereferenced.
  while (a != entries_.end() || b != fresh.end()) {
    if (b == fresh.end() || (a != entries_.end() && a->first < b->first)) {
      changed.push_back(a->first);
      ++a;
    } else if (a == entries_.end() || b->first < a->first) {
      changed.push_back(b->first);
      ++b;
    } else {
      if (!SameValue(a->second.value, b->second.value)) changed.push_back(a->first);
      ++a;
      ++b;
    }
  }
  entries_ = std::move(fresh);
  // The counter may grow but does not drop, so a key added next still sorts after the reloaded
  // ones.
  for (const auto& [key, entry] : entries_) nextOrder_ = std::max(nextOrder_, entry.order + 1);
  return changed;
}

}  // namespace engine::prefs
