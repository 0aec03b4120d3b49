/*
 * Drives two asynchronous JavaScript copies between a virtual folder and IndexedDB, with one Store
 * record as their shared state. load() parks its callbacks there, and the page's answers return
 * through the exported C functions, which set the flags and run the callbacks. flush() does
 * nothing until a load has succeeded, and nothing again once a copy has failed.
 */
#include "engine/host/web_store.h"

#include <emscripten.h>

#include <utility>

namespace eng::web_store {
namespace {

struct Store {
  Loaded loaded;
  Lost lost;
  bool running = false, again = false, lost_told = false, kept = false;
};
Store& store() {
  static Store s;  // the page's one store
  return s;
}

// Mounts IDBFS at `dir` and loads it; answers through crewgun_store_loaded.
EM_JS(void, js_store_load, (const char* dir), {
  var path = UTF8ToString(dir);
  var answer = function(ok, why) {
    // The extra byte holds the terminating zero. The text is freed right after the call, so the C
    // side must copy it.
    var n = lengthBytesUTF8(why) + 1, p = _malloc(n);
    stringToUTF8(why, p, n);
    _crewgun_store_loaded(ok ? 1 : 0, p);
    _free(p);
  };
  try {
    if (typeof indexedDB === 'undefined' || !indexedDB) throw new Error('this browser keeps no IndexedDB');
    // mkdir throws when the folder already exists, which is fine here.
    try { FS.mkdir(path); } catch (e) {}
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    try { FS.mkdir(path); } catch (e2) {}
    answer(false, String(e && e.message || e));
    return;
  }
  FS.syncfs(true, function(err) { answer(!err, err ? String(err && err.message || err) : ''); });
});

// Copies the mounted folders to IndexedDB; answers through crewgun_store_flushed.
EM_JS(void, js_store_flush, (), {
  FS.syncfs(false, function(err) {
    var why = err ? String(err && err.message || err || 'IndexedDB refused the write') : '';
    var n = lengthBytesUTF8(why) + 1, p = _malloc(n);
    stringToUTF8(why, p, n);
    _crewgun_store_flushed(err ? 0 : 1, p);
    _free(p);
  });
});

}  // namespace

void load(const std::string& dir, Loaded loaded, Lost lost) {
  store().loaded = std::move(loaded);
  // Both callbacks are stored before the call, because a failed mount answers from inside it.
  store().lost = std::move(lost);
  js_store_load(dir.c_str());
}

void flush() {
  Store& s = store();
  if (!s.kept || s.lost_told) return;
  if (s.running) {
    // Three calls during one copy set the same flag, so one further copy runs, begun after all
    // three.
    s.again = true;
    return;
  }
  s.running = true;
  js_store_flush();
}

bool flushing() { return store().running || store().again; }

}  // namespace eng::web_store

extern "C" {

EMSCRIPTEN_KEEPALIVE void crewgun_store_loaded(int ok, const char* why) {
  auto& s = eng::web_store::store();
  s.kept = ok != 0;
  if (auto loaded = std::move(s.loaded)) loaded(ok != 0, why ? why : "");
}

EMSCRIPTEN_KEEPALIVE void crewgun_store_flushed(int ok, const char* why) {
  auto& s = eng::web_store::store();
  s.running = false;
  if (!ok) {
    if (!s.lost_told) {
      s.lost_told = true;
      s.again = false;
      if (s.lost) s.lost(why ? why : "");
    }
    return;
  }
  if (s.again) {
    s.again = false;
    eng::web_store::flush();
  }
}

EMSCRIPTEN_KEEPALIVE int crewgun_store_flushing() { return eng::web_store::flushing() ? 1 : 0; }

}  // extern "C"
