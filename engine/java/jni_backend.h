// The JNI backend: the Java side in the process's JVM (on desktop: the test activity's classes).
// One JVM per process: the first backend starts it with its class path, later ones join it (a
// different class path is logged; the first one stays). The JVM is never destroyed. Messages go
// to the backend that most recently started listening (Java's NativeBridge holds one inbox).
// Two thin halves: jni_java.cpp is C++ -> Java (calls, method id cache, exceptions cleared and
// logged); jni_natives.cpp is Java -> C++ (the natives of com.crewgun.engine.NativeBridge, which
// only marshal and enqueue).
#pragma once

#include "engine/java/java.h"

#include <memory>
#include <string>

namespace eng {

/// nullptr (logged) when libjvm cannot start or the bridge classes are not on the class path.
std::unique_ptr<JavaBackend> jni_backend(const std::string& class_path, Log& log);

}  // namespace eng
