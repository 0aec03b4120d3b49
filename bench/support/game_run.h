// The real game scene set up for the measured runs: a fresh store in `dir` (first launch, then
// every skin owned and a stored crew of 28, so the crew starts at 29 on the last gun), the
// "levels" scene started and one frame run for the start-ups. The run is not started.
#pragma once

#include "engine/host/runtime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace bench_support {

inline constexpr double kFrameDt = 1.0 / 60.0;

/// The runtime on the game scene, or nullptr when it did not start.
std::unique_ptr<eng::Runtime> start_full_crew_scene(const std::filesystem::path& dir);

/// Median, 90th percentile and largest of a set of samples (all 0 for none).
struct Spread {
  double median = 0, p90 = 0, max = 0;
};
Spread spread(std::vector<double> samples);

/// Frames of a measured run: their cost in microseconds and their heap allocations, both from the
/// second second on (the first one warms up).
struct TimedFrames {
  Spread cost;
  std::uint64_t late_allocations = 0;
  int late_frames = 0;
};

/// `seconds` of frames of kFrameDt on `rt`. `before(i)` runs inside frame i's timing and count
/// (work the frame stands for), `after(i)` outside them (what the bench reads of the frame).
TimedFrames time_frames(eng::Runtime& rt, double seconds, const std::function<void(int)>& before = {},
                        const std::function<void(int)>& after = {});

}  // namespace bench_support
