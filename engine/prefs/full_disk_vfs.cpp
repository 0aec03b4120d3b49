/*
 * Wraps SQLite's default file layer in one that can pretend the disk is full or failing. v_open
 * places a small header in front of the real layer's file object, and the f_ functions use that
 * header to forward each call to the real file. Only f_write and f_shm_map consult the shared
 * DiskSwitch before forwarding. The constructor must find the real layer before it can fill in and
 * register its own, and the v_ functions reach that real layer through pAppData.
 */
#include "engine/prefs/full_disk_vfs.h"

#include "engine/prefs/sqlite_memory.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace eng {

// Must stay at one address once registered: SQLite keeps a pointer to vfs, whose zName and
// pAppData point back into this same object.
struct FullDiskVfs::Impl {
  sqlite3_vfs vfs{};
  sqlite3_vfs* real = nullptr;
  std::shared_ptr<const DiskSwitch> state;
  char name[48] = {};
  bool registered = false;

  // Asked anew at each call, so a flipped switch takes effect on files already open. Without a
  // switch the layer only forwards.
  DiskSwitch::State now() const { return state ? state->state : DiskSwitch::State::ok; }
};

namespace {

using Impl = FullDiskVfs::Impl;

// One open file: this header, then the default layer's own file object.
struct File {
  sqlite3_file base;  // first: SQLite sees a File as its sqlite3_file
  const Impl* owner;
  const char* db_name;  // the main database's path (SQLite keeps it until close); else nullptr

  // The real object begins right after this header, in the extra bytes that szOsFile asks SQLite
  // to allocate.
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

File* file_of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
sqlite3_file* real_of(sqlite3_file* f) { return file_of(f)->real(); }
// Valid only once the real open has set its method table; v_open gives SQLite no methods for a
// file where it did not.
const sqlite3_io_methods& io(sqlite3_file* f) { return *real_of(f)->pMethods; }

int f_close(sqlite3_file* f) { return io(f).xClose(real_of(f)); }
int f_read(sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return io(f).xRead(real_of(f), out, n, at); }

int f_write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
  switch (file_of(f)->owner->now()) {
    case DiskSwitch::State::ok: break;
    case DiskSwitch::State::io_error: return SQLITE_IOERR_WRITE;
    case DiskSwitch::State::full: {
      sqlite3_int64 size = 0;
      // Only growth is refused. In a file of 8192 bytes, 4096 bytes at offset 4096 end at 8192 and
      // go through, while the same write at 8192 would end at 12288 and returns SQLITE_FULL. A
      // size that cannot be read counts as full too.
      if (io(f).xFileSize(real_of(f), &size) != SQLITE_OK || at + n > size) return SQLITE_FULL;
      break;
    }
  }
  return io(f).xWrite(real_of(f), data, n, at);
}

// From here to f_device nothing looks at the switch, so shrinking, syncing and locking reach the
// real file even in the io_error state.
int f_truncate(sqlite3_file* f, sqlite3_int64 size) { return io(f).xTruncate(real_of(f), size); }
int f_sync(sqlite3_file* f, int flags) { return io(f).xSync(real_of(f), flags); }
int f_size(sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real_of(f), size); }
int f_lock(sqlite3_file* f, int level) { return io(f).xLock(real_of(f), level); }
int f_unlock(sqlite3_file* f, int level) { return io(f).xUnlock(real_of(f), level); }
int f_reserved(sqlite3_file* f, int* out) { return io(f).xCheckReservedLock(real_of(f), out); }
int f_control(sqlite3_file* f, int op, void* arg) { return io(f).xFileControl(real_of(f), op, arg); }
int f_sector(sqlite3_file* f) { return io(f).xSectorSize(real_of(f)); }
int f_device(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real_of(f)); }

// SQLite's unix layer grows the -shm file by writing to it, which fails on a full disk; a region
// inside the file's present size needs no room.
int f_shm_map(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  const File* file = file_of(f);
  // Without extend SQLite asks only for a region that already exists, so nothing can grow. Both
  // full and io_error refuse growth here.
  if (extend && file->owner->now() != DiskSwitch::State::ok && file->db_name) {
    struct stat st {};
    const std::string shm = std::string(file->db_name) + "-shm";
    // Regions count from 0, so region 1 of 32768 bytes needs a file of 65536. A -shm file that is
    // not there yet fails stat and is treated as growth.
    if (stat(shm.c_str(), &st) != 0 || st.st_size < sqlite3_int64(region + 1) * size) {
      *out = nullptr;
      return SQLITE_IOERR_SHMSIZE;
    }
  }
  return io(f).xShmMap(real_of(f), region, size, extend, out);
}

int f_shm_lock(sqlite3_file* f, int offset, int n, int flags) { return io(f).xShmLock(real_of(f), offset, n, flags); }
void f_shm_barrier(sqlite3_file* f) { io(f).xShmBarrier(real_of(f)); }
int f_shm_unmap(sqlite3_file* f, int remove) { return io(f).xShmUnmap(real_of(f), remove); }
int f_fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) { return io(f).xFetch(real_of(f), at, n, out); }
int f_unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return io(f).xUnfetch(real_of(f), at, p); }

// The unix layer's files are of version 3; a file of an older one gets the table of version 1.
constexpr sqlite3_io_methods kMethods3 = {
    .iVersion = 3, .xClose = f_close, .xRead = f_read, .xWrite = f_write, .xTruncate = f_truncate,
    .xSync = f_sync, .xFileSize = f_size, .xLock = f_lock, .xUnlock = f_unlock,
    .xCheckReservedLock = f_reserved, .xFileControl = f_control, .xSectorSize = f_sector,
    .xDeviceCharacteristics = f_device, .xShmMap = f_shm_map, .xShmLock = f_shm_lock,
    .xShmBarrier = f_shm_barrier, .xShmUnmap = f_shm_unmap, .xFetch = f_fetch, .xUnfetch = f_unfetch};

// The calls of a version-1 file: no shared memory, no memory map.
constexpr sqlite3_io_methods version_1(sqlite3_io_methods m) {
  // SQLite goes by iVersion to decide which members exist, so it must drop together with the
  // pointers cleared below.
  m.iVersion = 1;
  m.xShmMap = nullptr;
  m.xShmLock = nullptr;
  m.xShmBarrier = nullptr;
  m.xShmUnmap = nullptr;
  m.xFetch = nullptr;
  m.xUnfetch = nullptr;
  return m;
}
constexpr sqlite3_io_methods kMethods1 = version_1(kMethods3);

Impl* impl_of(sqlite3_vfs* vfs) { return static_cast<Impl*>(vfs->pAppData); }
sqlite3_vfs* real_vfs(sqlite3_vfs* vfs) { return impl_of(vfs)->real; }

int v_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  File* file = file_of(f);
  // The f_ calls get only the file, not the layer, so the way back to the switch is stored here.
  file->owner = impl_of(vfs);
  // Shared memory is mapped through the main database file only, so journals and temporary files
  // need no path.
  file->db_name = (flags & SQLITE_OPEN_MAIN_DB) ? name : nullptr;
  sqlite3_file* real = file->real();
  // Cleared first so that the test after the open sees only what the real layer set, not leftover
  // bytes.
  real->pMethods = nullptr;
  // The real layer is handed its own sqlite3_vfs, not this one, because it may read its own
  // pAppData from it.
  const int rc = real_vfs(vfs)->xOpen(real_vfs(vfs), name, real, flags, out_flags);
  // SQLite closes a file whose methods are set, even when the open failed.
  if (!real->pMethods) f->pMethods = nullptr;
  else f->pMethods = real->pMethods->iVersion >= 3 ? &kMethods3 : &kMethods1;
  return rc;
}

int v_delete(sqlite3_vfs* v, const char* name, int sync) { return real_vfs(v)->xDelete(real_vfs(v), name, sync); }
int v_access(sqlite3_vfs* v, const char* name, int flags, int* out) {
  return real_vfs(v)->xAccess(real_vfs(v), name, flags, out);
}
int v_full_path(sqlite3_vfs* v, const char* name, int n, char* out) {
  return real_vfs(v)->xFullPathname(real_vfs(v), name, n, out);
}
void* v_dl_open(sqlite3_vfs* v, const char* name) { return real_vfs(v)->xDlOpen(real_vfs(v), name); }
void v_dl_error(sqlite3_vfs* v, int n, char* out) { real_vfs(v)->xDlError(real_vfs(v), n, out); }
void (*v_dl_sym(sqlite3_vfs* v, void* lib, const char* sym))(void) { return real_vfs(v)->xDlSym(real_vfs(v), lib, sym); }
void v_dl_close(sqlite3_vfs* v, void* lib) { real_vfs(v)->xDlClose(real_vfs(v), lib); }
int v_random(sqlite3_vfs* v, int n, char* out) { return real_vfs(v)->xRandomness(real_vfs(v), n, out); }
int v_sleep(sqlite3_vfs* v, int us) { return real_vfs(v)->xSleep(real_vfs(v), us); }
int v_time(sqlite3_vfs* v, double* out) { return real_vfs(v)->xCurrentTime(real_vfs(v), out); }
int v_last_error(sqlite3_vfs* v, int n, char* out) { return real_vfs(v)->xGetLastError(real_vfs(v), n, out); }
// This slot exists from version 2 of sqlite3_vfs on, which is why the constructor turns down an
// older real layer.
int v_time64(sqlite3_vfs* v, sqlite3_int64* out) { return real_vfs(v)->xCurrentTimeInt64(real_vfs(v), out); }

}  // namespace

FullDiskVfs::FullDiskVfs(std::shared_ptr<const DiskSwitch> state) : impl_(std::make_unique<Impl>()) {
  // Before SQLite's first use, which finding a layer is; SQLite set up elsewhere keeps its own
  // allocator, which only costs allocations.
  (void)use_recycling_sqlite_memory();
  Impl& m = *impl_;
  m.state = std::move(state);
  // A null name finds the default layer. As instances register without becoming the default, a
  // second one wraps the real layer too, not the first.
  m.real = sqlite3_vfs_find(nullptr);
  // Leaves registered false, so name() returns nullptr and connections open on the default layer.
  if (!m.real || m.real->iVersion < 2) return;
  // The address keeps names of live instances apart. The prefix takes 13 characters, and a 64-bit
  // pointer printed as 0x and 16 digits takes 18, which fits in 48 with the ending zero.
  std::snprintf(m.name, sizeof m.name, "crewgun-disk-%p", static_cast<void*>(&m));
  // szOsFile covers the header plus the real layer's own file object; with less, the real open
  // would write past the allocation. Version 2 ends before the system call slots, so they stay
  // null.
  m.vfs = {.iVersion = 2, .szOsFile = int(sizeof(File)) + m.real->szOsFile, .mxPathname = m.real->mxPathname,
           .pNext = nullptr, .zName = m.name, .pAppData = &m, .xOpen = v_open, .xDelete = v_delete,
           .xAccess = v_access, .xFullPathname = v_full_path, .xDlOpen = v_dl_open, .xDlError = v_dl_error,
           .xDlSym = v_dl_sym, .xDlClose = v_dl_close, .xRandomness = v_random, .xSleep = v_sleep,
           .xCurrentTime = v_time, .xGetLastError = v_last_error, .xCurrentTimeInt64 = v_time64,
           .xSetSystemCall = nullptr, .xGetSystemCall = nullptr, .xNextSystemCall = nullptr};
  // The 0 keeps this layer from becoming the default: only connections that ask for it by name use
  // it.
  m.registered = sqlite3_vfs_register(&m.vfs, 0) == SQLITE_OK;
}

FullDiskVfs::~FullDiskVfs() {
  // Connections must be closed by now, since each open File still points to this Impl through
  // owner.
  if (impl_->registered) sqlite3_vfs_unregister(&impl_->vfs);
}

// The text lives inside Impl, so the pointer lasts only as long as this object.
const char* FullDiskVfs::name() const { return impl_->registered ? impl_->name : nullptr; }

}  // namespace eng
