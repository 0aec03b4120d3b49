// Java -> C++ half of the JNI backend: the native methods of com.crewgun.engine.NativeBridge.
// Backend-private (includes jni.h).
#pragma once

#include "engine/java/java.h"

#include <jni.h>

#include <mutex>

namespace eng {

/// Where the natives put messages. Java's NativeBridge holds its address while attached; the
/// backend detaches it (synchronised on the Java side) before freeing it, so a native never
/// sees a freed inbox.
struct JniInbox {
  std::mutex mutex;
  JavaBackend::Inbox fn;
};

/// Registers the natives on the NativeBridge class; false with a pending Java exception.
[[nodiscard]] bool register_bridge_natives(JNIEnv* env, jclass bridge);

/// A Java string as UTF-8 (null as "").
std::string java_text(JNIEnv* env, jstring s);

}  // namespace eng
