// Frame path: which form of the frame's bookkeeping a World or Physics built now uses.
// The default keeps per-frame work to what changed (lists of components that step, cached
// contact tests). CREWGUN_FRAME_PATH=full in the environment selects the older form that walks
// and tests everything each frame, kept so benchmarks can print both figures in one run; both
// give the same results. Read when the World or Physics is constructed, not per frame.
#pragma once

#include <cstdlib>
#include <cstring>

namespace eng {

inline bool full_frame_path_requested() {
  const char* v = std::getenv("CREWGUN_FRAME_PATH");
  return v && std::strcmp(v, "full") == 0;
}

}  // namespace eng
