#include "engine/prefs/prefs.h"

#include "engine/core/log.h"
#include "engine/prefs/full_disk_vfs.h"
#include "engine/prefs/sqlite_memory.h"

#include <sqlite3.h>

#include <charconv>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

// Durability: WAL with synchronous=NORMAL. A commit appends the frame's pages to the -wal file
// and returns without fsync, so a frame's commit costs a few write() calls. Once write() returns,
// the data is in the kernel, so a process killed at any point (SIGKILL, crash, the OS reaping the
// app) keeps every committed transaction; only power loss can drop the last few, and even then
// the file stays consistent. The rollback journal is only safe with synchronous=FULL, which costs
// fsyncs on every commit; it is the fallback where WAL is refused (no shared memory for -shm).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, "
    "kind TEXT NOT NULL CHECK (kind IN ('int','string')), value NOT NULL)";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key,kind,value) VALUES(?,?,?) "
    "ON CONFLICT(key) DO UPDATE SET kind=excluded.kind, value=excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key=?";
constexpr const char* kCopyRow =
    "INSERT INTO prefs(key,kind,value) SELECT ?1, kind, value FROM prefs WHERE key=?2";

// Waiting for another process's lock (the sqlite3 shell, say): long at open and close, never
// inside a frame, where a busy commit fails at once and its writes stay pending for the next one.
constexpr int kLockWaitMs = 2000;

// A file that could only be read is tried for writing again at most once in this many commits
// (about a second of frames that change something); always when the store closes.
constexpr int kReopenEvery = 60;

using Value = std::variant<int, std::string>;

struct Entry {
  std::optional<Value> value;  // empty: deleted, and the delete is not committed yet
  bool dirty = false;
};
using Cache = std::map<std::string, Entry, std::less<>>;
using Keys = std::set<std::string, std::less<>>;

// Why the file at a path could not be used.
enum class Failure { none, invalid, unusable };

struct OpenError {
  Failure failure = Failure::none;
  std::string what;
};

Failure classify(int rc) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT: return Failure::invalid;
    default: return Failure::unusable;
  }
}

std::string_view text_at(sqlite3_stmt* s, int col) {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(s, col));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(s, col)))
           : std::string_view();
}

bool same_word(const unsigned char* text, const char* want) {
  if (!text) return *want == '\0';
  return sqlite3_stricmp(reinterpret_cast<const char*>(text), want) == 0;
}

// "<file>.corrupt-YYYYmmdd-HHMMSS", with "-2", "-3", ... when taken.
fs::path aside_name(const fs::path& file, std::time_t now) {
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string base = file.string() + ".corrupt-" + stamp;
  fs::path candidate = base;
  std::error_code ec;
  for (int n = 2; fs::exists(fs::symlink_status(candidate, ec)); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// The int a text holds when it is a whole number in range: digits with an optional sign, nothing
// else (no spaces, no point).
std::optional<int> whole_number(std::string_view text) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  if (text.empty() || (plus && text.front() == '-')) return std::nullopt;
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// "file:<path>?immutable=1", the path escaped as an SQLite URI wants it.
std::string immutable_uri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      static constexpr char hex[] = "0123456789ABCDEF";
      uri += '%';
      uri += hex[(static_cast<unsigned char>(c) >> 4) & 0xf];
      uri += hex[static_cast<unsigned char>(c) & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

class SqlitePrefs final : public Prefs {
 public:
  SqlitePrefs(fs::path file, Log& log, PrefsOptions options)
      : path_(std::move(file)), log_(log), options_(std::move(options)) {
    dirty_.reserve(64);  // a frame's changes are a few keys: marking them allocates nothing
    if (options_.disk) vfs_ = std::make_unique<FullDiskVfs>(options_.disk);
  }

  ~SqlitePrefs() override {
    if (db_ || reopen_) {
      if (db_) sqlite3_busy_timeout(db_, kLockWaitMs);
      flush();
      if (!dirty_.empty())
        log_.error("prefs: " + std::to_string(dirty_.size()) + " change(s) to " + path_.string() +
                   " could not be saved before closing");
    }
    close();
  }

  // Opens the file at path_, moving an invalid one aside; falls back to memory.
  void start() {
    if (path_.empty()) {
      log_.error("prefs: no file given; preferences are kept in memory only");
      start_in_memory();
      return;
    }
    OpenError err = open_at(path_.string());
    if (err.failure == Failure::invalid && read_only_) {
      err.failure = Failure::unusable;  // a file we may not write is not ours to move either
      err.what += "; the file is read-only and left as it is";
    }
    if (err.failure == Failure::invalid) {
      close();
      forget();
      fs::path aside =
          aside_name(path_, options_.clock ? options_.clock() : std::time(nullptr));
      std::error_code ec;
      fs::rename(path_, aside, ec);
      if (ec) {
        log_.error("prefs: " + path_.string() + " is not a valid store (" + err.what +
                   ") and could not be moved aside (" + ec.message() +
                   "); preferences are kept in memory only");
        start_in_memory();
        return;
      }
      // Journal files belong to the old file; left behind, SQLite would replay them into the
      // fresh one.
      for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        fs::path side = path_.string() + suffix;
        if (fs::exists(fs::symlink_status(side, ec))) fs::rename(side, aside.string() + suffix, ec);
      }
      log_.warn("prefs: " + path_.string() + " is not a valid store (" + err.what +
                "); moved it to " + aside.string() + " and started a fresh store");
      err = open_at(path_.string());
    }
    if (err.failure != Failure::none) {
      close();
      forget();
      if (read_as_is()) {
        log_.error("prefs: cannot write " + path_.string() + " (" + err.what +
                   "); the session runs on its stored values, keeps its changes and keeps trying "
                   "to save them");
        last_failure_ = std::move(err.what);
        return;
      }
      log_.error("prefs: cannot use " + path_.string() + " (" + err.what +
                 "); preferences are kept in memory only");
      start_in_memory();
    }
  }

  int get_int(std::string_view key, int fallback) const override {
    const Value* v = find(key);
    const int* i = v ? std::get_if<int>(v) : nullptr;
    return i ? *i : fallback;
  }

  std::string get_string(std::string_view key, std::string_view fallback) const override {
    const Value* v = find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(fallback);
  }

  bool has_key(std::string_view key) const override { return find(key) != nullptr; }

  void set_int(std::string_view key, int value) override {
    auto it = slot(key);
    Entry& e = it->second;
    if (e.value && std::holds_alternative<int>(*e.value) && std::get<int>(*e.value) == value)
      return;
    e.value = value;
    mark(it);
  }

  void set_string(std::string_view key, std::string_view value) override {
    auto it = slot(key);
    Entry& e = it->second;
    if (e.value && std::holds_alternative<std::string>(*e.value)) {
      std::string& s = std::get<std::string>(*e.value);
      if (s == value) return;
      s.assign(value);  // reuses the string's buffer
    } else {
      e.value.emplace(std::in_place_type<std::string>, value);
    }
    mark(it);
  }

  void delete_key(std::string_view key) override {
    auto it = cache_.find(key);
    if (it == cache_.end() || !it->second.value) return;
    it->second.value.reset();
    mark(it);
  }

  void commit() override {
    if (dirty_.empty()) return;
    if (reopen_ && !reopen_for_writing()) return;  // the changes wait for the next try
    if (!db_) {  // a read-only store, or not even an in-memory database: the cache is all there is
      dropped_ += dirty_.size();
      settle();
      return;
    }
    std::vector<std::pair<std::string, std::string>> kept;  // unreadable key, its copy's key
    std::string what;
    int rc = write_changes(kept, what);
    // On a full disk the WAL cannot grow, but once folded back into the file its space is
    // written again from the start: the same commit then needs no new room.
    if ((rc & 0xff) == SQLITE_FULL && fold_wal()) {
      kept.clear();
      rc = write_changes(kept, what);
    }
    if (rc != SQLITE_DONE) {
      failed(what, "commit to " + path_.string() + " failed");
      return;
    }
    if (!last_failure_.empty()) {
      log_.info("prefs: commit to " + path_.string() + " works again");
      last_failure_.clear();
    }
    for (auto& [key, copy] : kept) {
      log_.warn("prefs: key '" + key + "' in " + path_.string() +
                " held an unreadable value; kept that row as '" + copy + "' before replacing it");
      unreadable_.erase(key);
      unreadable_.insert(std::move(copy));  // the copy reads no better than the original
    }
    if (memory_) dropped_ += dirty_.size();
    settle();
    if (options_.committed && !memory_) options_.committed();
  }

  void flush() override {
    reopen_wait_ = 0;
    commit();
  }

  bool saving() const override { return !memory_ && !read_only_ && !reopen_ && last_failure_.empty(); }
  std::size_t unsaved() const override { return dirty_.size() + dropped_; }

  const fs::path& path() const override { return path_; }

 private:
  const Value* find(std::string_view key) const {
    auto it = cache_.find(key);
    if (it == cache_.end() || !it->second.value) return nullptr;
    return &*it->second.value;
  }

  Cache::iterator slot(std::string_view key) {
    auto it = cache_.find(key);
    if (it == cache_.end()) it = cache_.emplace(std::string(key), Entry{}).first;
    return it;
  }

  void mark(Cache::iterator it) {
    if (it->second.dirty) return;
    it->second.dirty = true;
    dirty_.push_back(it);
  }

  // After a successful commit: nothing is pending and deleted keys leave the cache.
  void settle() {
    for (auto it : dirty_) {
      it->second.dirty = false;
      if (!it->second.value) cache_.erase(it);
    }
    dirty_.clear();
  }

  // One transaction writing every dirty entry (copies of unreadable rows first). Not
  // SQLITE_DONE: it was rolled back, with `what` went wrong.
  int write_changes(std::vector<std::pair<std::string, std::string>>& kept, std::string& what) {
    int rc = step_once(begin_);
    if (rc == SQLITE_DONE) {
      for (auto it : dirty_) {
        if (unreadable_.contains(it->first)) {
          std::string copy = copy_name(it->first, kept);
          rc = copy_row(it->first, copy);
          if (rc != SQLITE_DONE) break;
          kept.emplace_back(it->first, std::move(copy));
        }
        rc = write_row(it->first, it->second.value);
        if (rc != SQLITE_DONE) break;
      }
      if (rc == SQLITE_DONE) rc = step_once(commit_);
    }
    if (rc == SQLITE_DONE) return rc;
    what = std::string(sqlite3_errstr(rc)) + ", code " + std::to_string(rc);
    if (const char* msg = sqlite3_errmsg(db_); msg && std::string_view(msg) != sqlite3_errstr(rc))
      what += std::string(": ") + msg;
    // SQLite ends some failed transactions itself (a full disk, an I/O error); others stay open
    // and would refuse every later BEGIN.
    if (!sqlite3_get_autocommit(db_)) step_once(rollback_);
    return rc;
  }

  // Copies the whole WAL back into the file; true when it did, so the next write starts the WAL
  // over. Nothing to gain without a WAL or with an empty one.
  bool fold_wal() {
    int frames = -1, folded = -1;
    return sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &frames, &folded) ==
               SQLITE_OK &&
           frames > 0 && folded == frames;
  }

  // Logs a failure of `doing` once for each new reason; the changes stay pending.
  void failed(std::string what, const std::string& doing) {
    if (what == last_failure_) return;
    log_.error("prefs: " + doing + " (" + what + "); changes are kept and retried " +
               (reopen_ ? "while the session runs" : "on the next commit"));
    last_failure_ = std::move(what);
  }

  // "<key>.unreadable", or with "-2", "-3", ...: a key no row and no copy of this commit holds.
  std::string copy_name(const std::string& key,
                        const std::vector<std::pair<std::string, std::string>>& taken) const {
    auto free = [&](const std::string& name) {
      if (cache_.contains(name) || unreadable_.contains(name)) return false;
      for (const auto& t : taken)
        if (t.second == name) return false;
      return true;
    };
    const std::string base = key + ".unreadable";
    std::string name = base;
    for (int n = 2; !free(name); ++n) name = base + "-" + std::to_string(n);
    return name;
  }

  // Copies the row of `key` as it is in the file, whatever its kind and value, under `copy`.
  int copy_row(const std::string& key, const std::string& copy) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, kCopyRow, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_bind_text(stmt, 1, copy.data(), static_cast<int>(copy.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc;
  }

  int step_once(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc;
  }

  int write_row(const std::string& key, const std::optional<Value>& value) {
    sqlite3_stmt* stmt = value ? upsert_ : delete_;
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (value) {
      if (const int* i = std::get_if<int>(&*value)) {
        sqlite3_bind_text(stmt, 2, "int", 3, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, *i);
      } else {
        const std::string& s = std::get<std::string>(*value);
        sqlite3_bind_text(stmt, 2, "string", 6, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);  // the bound buffers belong to the cache
    return rc;
  }

  OpenError fail(int rc, const char* doing) {
    std::string what = std::string(doing) + ": " + sqlite3_errstr(rc);
    if (db_) {
      const char* msg = sqlite3_errmsg(db_);
      if (msg && std::string_view(msg) != sqlite3_errstr(rc)) what += std::string(" - ") + msg;
    }
    return {classify(rc), std::move(what)};
  }

  enum class Open {
    normal,       // as the options say, loading the rows
    read_as_is,   // read-only, loading the rows
    for_writing,  // writable or a failure, keeping the cache as it is
  };

  // A file that could not be opened for writing: the session runs on its rows, read through a
  // read-only connection, and commits keep trying to open it. A file not there yet, in a folder
  // that is, starts empty the same way. false: there is nothing to read.
  bool read_as_is() {
    std::error_code ec;
    const bool missing = fs::symlink_status(path_, ec).type() == fs::file_type::not_found &&
                         (path_.parent_path().empty() || fs::is_directory(path_.parent_path(), ec));
    if (!missing) {
      if (!fs::is_regular_file(path_, ec)) return false;
      if (open_at(path_.string(), Open::read_as_is).failure != Failure::none) {
        close();
        forget();
        read_only_ = false;
        return false;
      }
    }
    read_only_ = false;
    reopen_ = true;
    reopen_wait_ = kReopenEvery;
    return true;
  }

  // For a store read as is: opens the file for writing, at once or when enough commits have
  // gone by since the last try. Then every entry of the cache is written at the commit, so the
  // file holds the whole session, whatever happened to it meanwhile.
  bool reopen_for_writing() {
    if (reopen_wait_ > 0) {
      --reopen_wait_;
      return false;
    }
    reopen_wait_ = kReopenEvery;
    OpenError err = open_at(path_.string(), Open::for_writing);
    if (err.failure != Failure::none) {
      close();
      read_only_ = false;
      failed(std::move(err.what), "cannot yet write " + path_.string());
      return false;
    }
    reopen_ = false;
    for (auto it = cache_.begin(); it != cache_.end(); ++it) mark(it);
    return true;
  }

  // Opens `name` and checks it is a usable store, loading its rows into the cache (see Open). A
  // store that cannot be written is loaded and closed again: the session then runs on the cache.
  OpenError open_at(const std::string& name, Open how = Open::normal) {
    bool memory = name == ":memory:";
    bool ask_read_only = (options_.read_only || how == Open::read_as_is) && !memory;
    if (!memory && !ask_read_only) {
      std::error_code ec;
      fs::path parent = path_.parent_path();
      if (!parent.empty()) fs::create_directories(parent, ec);
      if (ec) return {Failure::unusable, "creating " + parent.string() + ": " + ec.message()};
    }
    (void)use_recycling_sqlite_memory();  // else SQLite's own allocator: only allocations differ
    int flags = ask_read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const char* vfs = vfs_ && !memory ? vfs_->name() : nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db_, flags, vfs);
    if (rc != SQLITE_OK) return fail(rc, "opening");
    sqlite3_extended_result_codes(db_, 1);
    // Until the file is known good, closing must not fold a -wal into it: a bad file goes aside
    // exactly as found, with its log.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    read_only_ = !memory && (ask_read_only || sqlite3_db_readonly(db_, "main") == 1);
    sqlite3_busy_timeout(db_, kLockWaitMs);

    // SQLite reads the file lazily: these first reads are what tell a store from garbage.
    std::string check;
    auto quick_check = [&] {
      return query(db_, "PRAGMA quick_check", [&](sqlite3_stmt* s) {
        if (check.empty()) check = text_at(s, 0);
      });
    };
    rc = quick_check();
    if (rc != SQLITE_OK && read_only_ && classify(rc) != Failure::invalid) {
      // A WAL store in a folder we cannot write either: SQLite cannot make its -shm there. Read
      // it as a file nobody changes, which needs none.
      close();
      rc = sqlite3_open_v2(immutable_uri(name).c_str(), &db_,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, vfs);
      if (rc != SQLITE_OK) return fail(rc, "opening");
      sqlite3_extended_result_codes(db_, 1);
      rc = quick_check();
    }
    if (rc != SQLITE_OK) return fail(rc, "checking");
    if (check != "ok") return {Failure::invalid, "integrity check: " + check};
    Schema schema;
    if (OpenError err = check_schema(schema); err.failure != Failure::none) return err;

    if (read_only_ || !schema.unfillable.empty()) {
      std::string why = read_only_ ? "is read-only"
                                   : "has a column '" + schema.unfillable +
                                         "' in its prefs table that this version cannot fill";
      if (how == Open::for_writing) return {Failure::unusable, "it " + why};
      read_only_ = true;
      if (schema.has_prefs)
        if (OpenError err = load(); err.failure != Failure::none) return err;
      close();
      if (how == Open::normal)
        log_.warn("prefs: " + path_.string() + " " + why +
                  "; the session runs on its stored values and keeps changes in memory only");
      return {};
    }

    const char* sync = "PRAGMA synchronous=NORMAL";
    if (!memory) {
      std::string mode;
      rc = query(db_, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* s) { mode = text_at(s, 0); });
      if (rc != SQLITE_OK) return fail(rc, "setting the journal mode");
      if (mode != "wal") {
        log_.warn("prefs: " + path_.string() + " cannot use WAL (journal mode is '" + mode +
                  "'); every commit will sync to disk");
        sync = "PRAGMA synchronous=FULL";
      }
    }
    rc = sqlite3_exec(db_, sync, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "setting synchronous");
    rc = sqlite3_exec(db_, kCreateTable, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "creating the table");
    if (how != Open::for_writing)
      if (OpenError err = load(); err.failure != Failure::none) return err;

    // Before the statements are prepared: changing a connection flag expires every prepared
    // statement, and the first commit would then prepare them all again, in the middle of a run.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } statements[] = {{&begin_, "BEGIN IMMEDIATE"},
                      {&commit_, "COMMIT"},
                      {&rollback_, "ROLLBACK"},
                      {&upsert_, kUpsert},
                      {&delete_, kDelete}};
    for (auto& st : statements) {
      rc = sqlite3_prepare_v3(db_, st.sql, -1, SQLITE_PREPARE_PERSISTENT, st.stmt, nullptr);
      if (rc != SQLITE_OK) return fail(rc, "preparing statements");
    }
    // One empty write transaction now warms the memory a commit uses, so the session's first
    // commit (the first coin of a run) takes none from the system.
    if (!read_only_ && sqlite3_step(begin_) == SQLITE_DONE && sqlite3_step(commit_) != SQLITE_DONE)
      sqlite3_step(rollback_);
    sqlite3_reset(begin_);
    sqlite3_reset(commit_);
    sqlite3_reset(rollback_);
    sqlite3_busy_timeout(db_, 0);
    return {};
  }

  struct Schema {
    bool has_prefs = false;
    std::string unfillable;  // an extra NOT NULL column without a default: rows cannot be added
  };

  // The store's own columns must be there as created; anything else in the file (other tables,
  // more columns) belongs to another version and is left alone. A file with tables but no prefs
  // table is some other database, not a store.
  OpenError check_schema(Schema& schema) {
    std::optional<std::string> other;
    int rc = query(db_,
                   "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                   "'sqlite\\_%' ESCAPE '\\'",
                   [&](sqlite3_stmt* s) {
                     std::string_view name = text_at(s, 0);
                     if (sqlite3_stricmp(std::string(name).c_str(), "prefs") == 0)
                       schema.has_prefs = true;
                     else if (!other)
                       other = name;
                   });
    if (rc != SQLITE_OK) return fail(rc, "reading the schema");
    if (!schema.has_prefs) {
      if (other) return {Failure::invalid, "it holds a table '" + *other + "' but no prefs table"};
      return {};
    }

    struct Column {
      const char* name;
      const char* type;
      int notnull;
      int pk;
    };
    static constexpr Column want[] = {
        {"key", "TEXT", 0, 1}, {"kind", "TEXT", 1, 0}, {"value", "", 1, 0}};
    bool seen[std::size(want)] = {};
    bool shape_ok = true;
    rc = query(db_, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* s) {
      const unsigned char* name = sqlite3_column_text(s, 1);
      for (size_t i = 0; i < std::size(want); ++i) {
        const Column& c = want[i];
        if (!same_word(name, c.name)) continue;
        seen[i] = true;
        shape_ok = shape_ok && same_word(sqlite3_column_text(s, 2), c.type) &&
                   sqlite3_column_int(s, 3) == c.notnull && sqlite3_column_int(s, 5) == c.pk;
        return;
      }
      if (sqlite3_column_int(s, 5) != 0) shape_ok = false;  // key would not be the key alone
      if (sqlite3_column_int(s, 3) != 0 && sqlite3_column_type(s, 4) == SQLITE_NULL &&
          schema.unfillable.empty())
        schema.unfillable = name ? reinterpret_cast<const char*>(name) : "";
    });
    if (rc != SQLITE_OK) return fail(rc, "reading the schema");
    for (bool b : seen) shape_ok = shape_ok && b;
    if (!shape_ok) return {Failure::invalid, "its prefs table has another shape"};
    return {};
  }

  OpenError load() {
    int rc = query(db_, "SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* s) {
      if (sqlite3_column_type(s, 0) != SQLITE_TEXT) {
        log_.warn("prefs: skipping a row in " + path_.string() + " whose key is not text");
        return;
      }
      std::string key(text_at(s, 0));
      std::string_view k = text_at(s, 1);
      int type = sqlite3_column_type(s, 2);
      if (k == "int" && type == SQLITE_INTEGER) {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        if (v >= INT_MIN && v <= INT_MAX) {
          cache_[std::move(key)].value = static_cast<int>(v);
          return;
        }
      } else if (k == "int" && type == SQLITE_TEXT) {
        if (std::optional<int> v = whole_number(text_at(s, 2))) {
          auto it = cache_.insert_or_assign(key, Entry{*v, false}).first;
          if (!read_only_) mark(it);  // written back as an integer
          log_.info("prefs: key '" + key + "' in " + path_.string() + " holds its int as text '" +
                    std::string(text_at(s, 2)) + "'; read as " + std::to_string(*v));
          return;
        }
      } else if (k == "string" && type == SQLITE_TEXT) {
        cache_[std::move(key)].value.emplace(std::in_place_type<std::string>, text_at(s, 2));
        return;
      }
      unreadable_.insert(key);
      static constexpr const char* kTypes[] = {"?", "integer", "real", "text", "blob", "null"};
      log_.warn("prefs: skipping key '" + key + "' in " + path_.string() + ": kind '" +
                std::string(k) + "' with a " + kTypes[type >= 1 && type <= 5 ? type : 0] +
                " value");
    });
    if (rc != SQLITE_OK) return fail(rc, "loading");
    return {};
  }

  template <typename OnRow>
  static int query(sqlite3* db, const char* sql, OnRow&& on_row) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) on_row(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }

  // Drops what a failed open loaded.
  void forget() {
    dirty_.clear();
    cache_.clear();
    unreadable_.clear();
  }

  void start_in_memory() {
    memory_ = true;
    if (open_at(":memory:").failure == Failure::none) return;
    close();
    log_.error("prefs: cannot open even an in-memory database; writes live in the cache only");
  }

  void close() {
    for (sqlite3_stmt** stmt : {&begin_, &commit_, &rollback_, &upsert_, &delete_}) {
      sqlite3_finalize(*stmt);
      *stmt = nullptr;
    }
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
  }

  fs::path path_;
  Log& log_;  // outlives the store
  PrefsOptions options_;
  std::unique_ptr<FullDiskVfs> vfs_;  // the test switch's file layer; before db_, which uses it
  bool read_only_ = false;  // the file is only read; the session runs on the cache
  bool memory_ = false;     // no file: an in-memory database, or the cache alone
  bool reopen_ = false;     // the file was read as is; commits keep trying to open it for writing
  int reopen_wait_ = 0;     // commits left before the next try
  std::size_t dropped_ = 0;  // changes kept in memory only (read-only or memory store)
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  Cache cache_;
  std::vector<Cache::iterator> dirty_;  // each dirty entry once, in first-write order
  std::string last_failure_;            // the last commit error logged, to log each failure once
  Keys unreadable_;                     // keys of rows in the file that load skipped
};

fs::path env_path(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? fs::path(v) : fs::path();
}

}  // namespace

std::unique_ptr<Prefs> Prefs::open(const std::filesystem::path& file, Log& log,
                                   const PrefsOptions& options) {
  auto prefs = std::make_unique<SqlitePrefs>(file, log, options);
  prefs->start();
  return prefs;
}

std::filesystem::path Prefs::default_path() {
  if (fs::path p = env_path("CREWGUN_PREFS"); !p.empty()) return p;
  if (fs::path p = env_path("XDG_DATA_HOME"); !p.empty()) return p / "crewgun" / "prefs.db";
  if (fs::path p = env_path("HOME"); !p.empty())
    return p / ".local" / "share" / "crewgun" / "prefs.db";
  return "./crewgun-prefs.db";
}

}  // namespace eng
