// The JNI backend in a build without a JDK (CREWGUN_JAVA off): there is no JVM to start, so the
// bridge runs without a Java side, as when libjvm cannot start.
#include "engine/core/log.h"
#include "engine/java/jni_backend.h"
#include "engine/java/jvm_library.h"

namespace eng {

std::unique_ptr<JavaBackend> jni_backend(const std::string& class_path, Log& log) {
  log.error("java: this build has no JVM (configured without CREWGUN_JAVA); class path " + class_path + " unused");
  return nullptr;
}

bool jvm_backend_built() { return false; }

Result<std::string> load_jvm_library() {
  return Error{"this build has no JVM (configured without CREWGUN_JAVA)"};
}

void* jvm_symbol(const char*) { return nullptr; }

}  // namespace eng
