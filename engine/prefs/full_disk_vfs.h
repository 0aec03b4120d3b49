// FullDiskVfs: a SQLite file layer over the system's default one that acts like a full (or a
// failing) file system while its switch says so, so that tests and the headless host's "disk"
// script step can run the store out of space and give it room again.
//   full:      a write that would grow a file fails with SQLITE_FULL, and so does growing the
//              WAL index (-shm), as SQLite's own layer reports ENOSPC; writes inside a file's
//              size, reads, truncation and syncs still work, as on a real full disk.
//   io_error:  every write fails with SQLITE_IOERR_WRITE.
// Each instance registers the layer under a name of its own and unregisters it when destroyed:
// it must outlive every connection opened through it.
// Depends on: SQLite (full_disk_vfs.cpp only); the recycling allocator is set up first.
#pragma once

#include "engine/prefs/prefs.h"

#include <memory>

namespace eng {

class FullDiskVfs {
 public:
  explicit FullDiskVfs(std::shared_ptr<const DiskSwitch> state);
  ~FullDiskVfs();
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  /// The name to open connections with (sqlite3_open_v2's zVfs); nullptr when the layer could
  /// not be registered, which opens them on the default one.
  const char* name() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
