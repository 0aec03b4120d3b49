// Selects the frame path (engine/core/frame_path.h) of the Worlds and Physics built while it
// lives: the full walk when `full`, the default otherwise.
#pragma once

#include <cstdlib>

namespace test_support {

class FramePathScope {
 public:
  explicit FramePathScope(bool full) {
    if (full)
      ::setenv("CREWGUN_FRAME_PATH", "full", 1);
    else
      ::unsetenv("CREWGUN_FRAME_PATH");
  }
  ~FramePathScope() { ::unsetenv("CREWGUN_FRAME_PATH"); }
  FramePathScope(const FramePathScope&) = delete;
  FramePathScope& operator=(const FramePathScope&) = delete;
};

}  // namespace test_support
