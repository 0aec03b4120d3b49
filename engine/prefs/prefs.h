// Prefs: the platform's key-value preference store (integers and texts by key).
// Reads come from an in-memory cache loaded at open. Writes go to the cache at once and are
// committed to the SQLite file in one transaction by commit(), which the frame loop calls at
// the end of every frame and at exit: a crash loses at most the current frame's writes and never
// leaves a half-written file. The file holds one table,
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','string')), value NOT NULL)
// readable with the sqlite3 command line.
// Other tables, and extra columns in prefs, are left as found: a store written by a later version
// is read and written through these three columns.
// Reading a key as the wrong kind yields the default (0 or empty). An int row whose value is text
// holding a whole number in range (as a hand edit may leave it) reads as that number and is
// written back as an integer at the next commit. A row whose value does not match
// its kind (or does not fit an int) is skipped and reads as absent; it is never lost: before a
// write replaces it, the commit keeps a copy of the row under "<key>.unreadable" ("-2", "-3", ...
// when taken) and logs it. A file that is not a valid store is renamed aside (kept), logged, and a
// fresh store is started in its place. A store that cannot be written (a read-only file, or a
// prefs table with a required column this version cannot fill) is read as is; the session runs on
// its values and keeps changes in memory, which the log says once.
// A commit that cannot write (a full disk, an I/O error) keeps its changes and every later commit
// tries again; on a full disk it first folds the WAL back into the file, so that the WAL's own
// space serves the next writes. A file that can be read but not opened for writing (a full disk
// at start) is read as is, the session runs on its values, and commits keep trying to open it,
// writing the whole session once they can. saving() and unsaved() tell the caller how it stands.
// Depends on: engine/core/log. Only the .cpp files of engine/prefs see SQLite.
#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Log;

/// A test switch over the store's files (engine/prefs/full_disk_vfs.h): while it is not `ok`, the
/// store's writes fail as on a full disk or a failing device; set back, they work again. Set
/// before the store opens, it holds from the store's first read.
struct DiskSwitch {
  enum class State { ok, full, io_error };
  State state = State::ok;
};

struct PrefsOptions {
  bool read_only = false;              ///< never write the file: changes live in memory only
  std::function<std::time_t()> clock;  ///< stamps aside names; empty: the system clock
  std::shared_ptr<const DiskSwitch> disk;  ///< tests: the store's files go through this switch
  /// Runs after each commit that wrote changes; not when there was nothing to write, when the
  /// commit failed, or when the store only reads its file (the browser host copies the file out
  /// to IndexedDB here).
  std::function<void()> committed;
};

class Prefs {
 public:
  // Opens (creating if needed, with its folders) the store at `file`. Never throws: when the file
  // cannot be used at all, the store runs in memory only and says so in the log.
  static std::unique_ptr<Prefs> open(const std::filesystem::path& file, Log& log,
                                     const PrefsOptions& options = {});
  // $CREWGUN_PREFS if set, else $XDG_DATA_HOME/crewgun/prefs.db, else ~/.local/share/crewgun/prefs.db,
  // else ./crewgun-prefs.db.
  static std::filesystem::path default_path();

  virtual ~Prefs() = default;

  virtual int get_int(std::string_view key, int fallback = 0) const = 0;
  virtual std::string get_string(std::string_view key, std::string_view fallback = {}) const = 0;
  [[nodiscard]] virtual bool has_key(std::string_view key) const = 0;
  virtual void set_int(std::string_view key, int value) = 0;
  virtual void set_string(std::string_view key, std::string_view value) = 0;
  virtual void delete_key(std::string_view key) = 0;
  // Writes every change since the last commit in one transaction. Cheap when nothing changed.
  virtual void commit() = 0;
  /// As commit(), trying at once a file whose next try to open it for writing is not due yet:
  /// for the end of a session (closing the store does the same).
  virtual void flush() = 0;
  /// false while changes do not reach the file: from a commit that could not write them until
  /// one that could, and for the whole session when the file can only be read, or no file could
  /// be used at all.
  [[nodiscard]] virtual bool saving() const = 0;
  /// Changes made in the session that are not in the file: those waiting for a commit that
  /// works, and those a store that cannot write kept in memory only. 0: everything is saved.
  virtual std::size_t unsaved() const = 0;
  virtual const std::filesystem::path& path() const = 0;
};

}  // namespace eng
