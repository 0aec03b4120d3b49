// SQLite's memory, recycled: every block SQLite frees goes back to a free list of its size class
// and serves the next request of that class, so once a session has warmed up, a commit (about
// five small blocks each) takes nothing from the system allocator. Frames that change a stored
// value commit at their end, so without this every coin picked up would allocate.
// Blocks over 64 KiB go straight to malloc and free. Recycled blocks stay with SQLite until the
// process ends: the held memory is the peak SQLite ever used per class (tens of KiB here).
// Depends on: SQLite's allocator hook, which is process-wide and must be set before SQLite is
// first used; once set it stays (sqlite3_config refuses changes after initialisation).
#pragma once

#include <cstddef>

namespace eng {

/// Installs the recycling allocator; the first call does it, later calls do nothing. false when
/// SQLite was already initialised by someone else (its own allocator stays).
[[nodiscard]] bool use_recycling_sqlite_memory();

/// Blocks the recycler has taken from malloc so far (a steady session adds none).
std::size_t sqlite_blocks_from_system();

}  // namespace eng
