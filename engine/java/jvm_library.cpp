/*
 * Opens the JVM's shared library with dlopen on the first request and keeps the outcome, handle or
 * error text, in one function-local static. load_jvm_library fills that record and jvm_symbol only
 * reads it, so a lookup before a successful load gives nullptr. A failure is kept too, and later
 * calls return it without trying again.
 */
#include "engine/java/jvm_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace eng {
namespace {

struct Loaded {
  void* handle = nullptr;
  std::string path;
  std::string error;
  bool tried = false;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

const char* env(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to the empty string counts as unset, so an empty CREWGUN_JVM_LIBRARY still lets
  // JAVA_HOME decide.
  return v && *v ? v : nullptr;
}

std::string dl_error() {
  // dlerror clears its message when read, so call it once, straight after the dlopen that failed.
  const char* e = dlerror();
  return e ? e : "not loadable";
}

}  // namespace

bool jvm_backend_built() { return true; }

Result<std::string> load_jvm_library() {
  Loaded& l = loaded();
  if (!l.tried) {
    l.tried = true;
    std::vector<std::string> places;
    if (const char* file = env("CREWGUN_JVM_LIBRARY")) {
      places.push_back(file);
    } else if (const char* home = env("JAVA_HOME")) {
      places.push_back((std::filesystem::path(home) / "lib" / "server" / "libjvm.so").string());
    } else {
#ifdef CREWGUN_JVM_LIBRARY_PATH
      places.push_back(CREWGUN_JVM_LIBRARY_PATH);
#endif
      places.push_back("libjvm.so");
    }
    std::string tried;
    for (const std::string& p : places) {
      // RTLD_GLOBAL: the JVM's own libraries (libjava, libjimage) find its symbols through it.
      if (void* h = dlopen(p.c_str(), RTLD_NOW | RTLD_GLOBAL)) {
        l.handle = h;
        l.path = p;
        break;
      }
      tried += (tried.empty() ? "" : "; ") + dl_error();
    }
    if (!l.handle)
      l.error = "no JVM library (" + tried + "); set JAVA_HOME to a JDK 17, or CREWGUN_JVM_LIBRARY to its libjvm.so";
  }
  if (!l.handle) return Error{l.error};
  return l.path;
}

void* jvm_symbol(const char* name) {
  Loaded& l = loaded();
  return l.handle ? dlsym(l.handle, name) : nullptr;
}

}  // namespace eng
