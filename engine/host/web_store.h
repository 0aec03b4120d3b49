// WebStore: the preference store's folder kept in the browser's IndexedDB (Emscripten's IDBFS).
// load() mounts IDBFS at the folder and copies the page's saved files in; `loaded` runs once they
// are there, or with the reason when the browser keeps nothing (IndexedDB refused, as in some
// private modes). flush() copies the folder back out after a commit: the copy is asynchronous,
// and a flush asked for while one runs is run after it, so the last commit always reaches the
// database. The first flush that fails (quota, storage taken away) calls `lost` once.
// Depends on: Emscripten (IDBFS, FS.syncfs), web_store.cpp only.
// Traps: one store per page (the page's callbacks find it as the one instance). The folder is
// the IDBFS mount; files written elsewhere are not kept.
#pragma once

#include <functional>
#include <string>

namespace eng::web_store {

using Loaded = std::function<void(bool kept, const std::string& why)>;
using Lost = std::function<void(const std::string& why)>;

/// Mounts `dir` and loads it; `loaded` runs later, from the browser's event loop.
void load(const std::string& dir, Loaded loaded, Lost lost);
/// Copies the folder to IndexedDB (coalesced while one copy is running).
void flush();
/// A flush is running or waiting (tests wait on it before a reload).
[[nodiscard]] bool flushing();

}  // namespace eng::web_store
