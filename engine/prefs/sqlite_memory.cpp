/*
 * Each request is rounded up to a power-of-two class with its own list of freed blocks: take pops
 * from that list or falls back to malloc, give_back pushes, and resize is built from the two. The
 * header in front of the pointer SQLite holds tells give_back and size_of the class and capacity.
 * One mutex guards the lists and the counter; malloc and free run outside it.
 */
#include "engine/prefs/sqlite_memory.h"

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace eng {
namespace {

// Classes of 16 B << k up to 64 KiB. A block carries a 16-byte header (keeping SQLite's 8-byte
// alignment and then some) holding its class, or its size for a block from malloc.
constexpr int kClasses = 13;
constexpr std::size_t kSmallest = 16;
constexpr std::size_t kHeader = 16;
constexpr std::size_t kDirect = ~std::size_t(0);

struct Header {
  std::size_t klass;  ///< class index, or kDirect
  std::size_t size;   ///< usable bytes
};
static_assert(sizeof(Header) <= kHeader);

// Laid over the payload of a freed block, so the lists need no memory of their own. The header in
// front stays intact and is still right when take hands the block out again.
struct FreeBlock {
  FreeBlock* next;
};

std::mutex lock;
std::array<FreeBlock*, kClasses> free_lists{};
std::size_t from_system = 0;  // blocks taken from malloc, under `lock`

// Smallest class that holds n: 16 gives 0, 17 gives 1 (32 bytes), 65536 gives 12, and 65537 gives
// -1, which sends take to plain malloc.
int class_of(std::size_t n) {
  std::size_t capacity = kSmallest;
  for (int k = 0; k < kClasses; ++k, capacity <<= 1)
    if (n <= capacity) return k;
  return -1;
}

Header* header_of(void* p) { return reinterpret_cast<Header*>(static_cast<char*>(p) - kHeader); }

void* take(int n) {
  if (n <= 0) return nullptr;
  const std::size_t want = std::size_t(n);
  const int k = class_of(want);
  if (k >= 0) {
    {
      std::lock_guard guard(lock);
      if (FreeBlock* b = free_lists[std::size_t(k)]) {
        free_lists[std::size_t(k)] = b->next;
        return b;
      }
    }
    const std::size_t capacity = kSmallest << k;
    auto* h = static_cast<Header*>(std::malloc(kHeader + capacity));
    if (!h) return nullptr;
    {
      std::lock_guard guard(lock);
      ++from_system;
    }
    *h = Header{std::size_t(k), capacity};
    return reinterpret_cast<char*>(h) + kHeader;
  }
  auto* h = static_cast<Header*>(std::malloc(kHeader + want));
  if (!h) return nullptr;
  {
    std::lock_guard guard(lock);
    ++from_system;
  }
  *h = Header{kDirect, want};
  return reinterpret_cast<char*>(h) + kHeader;
}

void give_back(void* p) {
  if (!p) return;
  Header* h = header_of(p);
  if (h->klass == kDirect) {
    std::free(h);
    return;
  }
  auto* b = static_cast<FreeBlock*>(p);
  std::lock_guard guard(lock);
  b->next = free_lists[h->klass];
  free_lists[h->klass] = b;
}

int size_of(void* p) { return p ? int(header_of(p)->size) : 0; }

void* resize(void* p, int n) {
  if (!p) return take(n);
  if (n <= 0) {
    give_back(p);
    return nullptr;
  }
  // A block from a 100-byte request has 128 usable bytes, so growing it to 120 keeps it in place,
  // as does any shrink to a positive size.
  if (std::size_t(n) <= header_of(p)->size) return p;
  void* q = take(n);
  if (!q) return nullptr;  // SQLite keeps the old block on failure
  std::memcpy(q, p, header_of(p)->size);
  give_back(p);
  return q;
}

int round_up(int n) {
  if (n <= 0) return n;
  const int k = class_of(std::size_t(n));
  return k >= 0 ? int(kSmallest << k) : int((std::size_t(n) + 7) & ~std::size_t(7));
}

int init(void*) { return SQLITE_OK; }
void shutdown(void*) {}

}  // namespace

bool use_recycling_sqlite_memory() {
  // The static's initialiser runs once, even with concurrent first callers; later calls return the
  // stored result.
  static const bool installed = [] {
    static const sqlite3_mem_methods methods{take, give_back, resize, size_of, round_up, init, shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
  }();
  return installed;
}

std::size_t sqlite_blocks_from_system() {
  std::lock_guard guard(lock);
  return from_system;
}

}  // namespace eng
