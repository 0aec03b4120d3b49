// The JVM library (libjvm), loaded on demand: a run that never asks for a Java side never maps
// it, so the game does not link it. Looked for, in order: $CREWGUN_JVM_LIBRARY (the file itself),
// $JAVA_HOME/lib/server/libjvm.so, the JDK the build was configured with, then the dynamic
// loader's own search ("libjvm.so"). A place named by the environment that fails is an error,
// not a reason to look further: the caller asked for that JVM.
// Traps: loaded once per process and never unloaded (a JVM cannot be restarted, and LeakSanitizer
// names it by its file when the process ends). Main thread only. JNI-free header.
#pragma once

#include "engine/core/result.h"

#include <string>

namespace eng {

/// Whether this build has the JNI backend (CREWGUN_JAVA); without it there is no JVM to load.
bool jvm_backend_built();

/// Loads libjvm (the first call; later calls answer the same). The path loaded, or an error
/// naming each place tried and why it failed. In a build without the JNI backend: an error.
Result<std::string> load_jvm_library();

/// The symbol `name` of the loaded libjvm; nullptr when it is not loaded or has no such symbol.
void* jvm_symbol(const char* name);

}  // namespace eng
