/*
 * Keeps one process-wide count of heap requests, which only grows: frees are not subtracted, so
 * callers measure a stretch of code by the difference between two allocations() readings. Under
 * the address or thread sanitizer the C++ operators are replaced on top of malloc; otherwise the
 * malloc family itself is defined here, counts, and forwards to glibc.
 */
#include "bench/support/alloc_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so it can already count requests made before main. Relaxed order is enough
// because the number guards no other data.
std::atomic<std::uint64_t> g_allocations{0};
void count() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

std::uint64_t bench_support::allocations() { return g_allocations.load(std::memory_order_relaxed); }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

namespace {
void* counted(std::size_t n, std::size_t align = 0) {
  count();
  // aligned_alloc gets a size rounded up to a multiple of align: 20 bytes at 16 become 32, and 0
  // becomes one full align. Asking malloc for at least 1 byte leaves null meaning failure only.
  void* p = align ? std::aligned_alloc(align, n == 0 ? align : (n + align - 1) / align * align)
                  : std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, std::align_val_t a) { return counted(n, std::size_t(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted(n, std::size_t(a)); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

#else

extern "C" {
// glibc's own entry points; calling malloc by its usual name from the replacements below would
// recurse.
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t n) {
  count();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  count();
  return __libc_calloc(n, size);
}
// Each call counts, even one that resizes the block in place.
void* realloc(void* p, std::size_t n) {
  count();
  return __libc_realloc(p, n);
}
void* memalign(std::size_t align, std::size_t n) {
  count();
  return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
  count();
  return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
  count();
  void* p = __libc_memalign(align, n);
  // The error is the return value, and *out stays untouched.
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}

#endif
