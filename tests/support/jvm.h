// For tests that need the real JVM (the JNI backend and the desktop test activity): in a build
// without one (CREWGUN_JAVA off) they are skipped, and say so, rather than failed.
#pragma once

#include <gtest/gtest.h>

#ifndef CREWGUN_TEST_JVM
#define CREWGUN_TEST_JVM 1
#endif

#define SKIP_WITHOUT_JVM() \
  if (CREWGUN_TEST_JVM) {                                                                   \
  } else                                                                                    \
    GTEST_SKIP() << "this build has no JVM (configured without CREWGUN_JAVA)"
