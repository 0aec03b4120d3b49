// Heap allocation counter shared by the benchmarks. Linked into every bench executable: it
// interposes glibc's malloc family, so it sees operator new and third-party allocators (Bullet's)
// alike. Under the sanitizers, which own malloc, it counts C++ operator new only.
#pragma once

#include <cstdint>

namespace bench_support {

/// Heap allocations made by this process so far.
std::uint64_t allocations();

}  // namespace bench_support
