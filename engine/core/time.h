// Time: the frame clock, advanced once at the start of each frame. Scaled time follows
// time_scale (0 stands game time still); unscaled time and real time always run.
#pragma once

#include <cstdint>

namespace eng {

struct Time {
  float delta = 0.0f;           ///< scaled frame time, seconds
  float unscaled_delta = 0.0f;  ///< frame time, seconds
  float smooth_delta = 0.0f;    ///< scaled frame time, exponentially smoothed, seconds
  float time_scale = 1.0f;      ///< 0 = paused game time
  double time = 0.0;            ///< scaled seconds since start
  double unscaled_time = 0.0;   ///< seconds since start
  std::uint64_t frame = 0;      ///< frames begun, the current one included

  void advance(double unscaled_dt) {
    unscaled_delta = float(unscaled_dt);
    delta = float(unscaled_dt * time_scale);
    smooth_delta = frame == 0 ? delta : smooth_delta + 0.2f * (delta - smooth_delta);
    time += unscaled_dt * time_scale;
    unscaled_time += unscaled_dt;
    ++frame;
  }
};

}  // namespace eng
