// SteeringPlan: the line across the track the autoplayer wants to run, planned from what a
// TrackView sees ahead. Dynamic programming on a grid (0.1 m across, 0.5 m along the track) from
// the runner's place to the end of its look-ahead, the sideways step between rows held to what
// its finger can steer at the runner's speed. The line never meets a hazard when it can help it
// (a turning one: its whole swept disc), goes through the gate panel that does the most for the
// crew, runs over pick-ups, lines the gun up with what it can break before reaching it (coin and
// stickman blocks, barrels, the giant), and past the finish line stays on a column of the rows.
// Planning allocates nothing: the grid is sized once for the longest look-ahead.
#pragma once

#include "tools/autoplay/track_view.h"

#include <array>
#include <cstdint>
#include <vector>

namespace crewgun::autoplay {

/// The runner and its gun as the planner needs them.
struct Runner {
  float x = 0, z = 0;
  float speed = 8;                ///< metres a second along the track
  float min_x = -3, max_x = 3;    ///< steering bounds
  float range = 20;               ///< the aiming ray's length
  int hit = 2;                    ///< what one shot takes off a block (gun + stored damage)
  float shots_per_second = 6.67f;
  int crew = 1;                   ///< the crew count (a crew of one does not fire)
  int spare_removals = 0;         ///< stickmen it can lose before the run is lost (crew_model.h)
  int hazard_removals = 1;        ///< what a hazard's touch takes now
};

class SteeringPlan {
 public:
  static constexpr float dz = 0.5f, dx = 0.1f;
  static constexpr float max_look_ahead = 60.0f;
  static constexpr int max_rows = int(max_look_ahead / dz) + 2;
  static constexpr int max_cols = 128;

  SteeringPlan();

  /// Plans from `runner` over `look_ahead` metres of what `view` lists (looked at that stretch),
  /// with the finger steering at most `finger_speed` metres a second sideways, keeping `caution`
  /// metres more than it must from hazards and the panels that take; `reaction` seconds pass
  /// before it acts on the plan. A `previous` plan is kept to where it costs little to keep it.
  void plan(const TrackView& view, const Runner& runner, float look_ahead, float finger_speed, float caution = 0,
            float reaction = 0, const SteeringPlan* previous = nullptr);

  /// Where the line is at track distance z (before its start: its start; past its end: its end).
  float x_at(float z) const;
  /// The planned line's cost: at least `hazard_cost` when it cannot keep clear of a hazard.
  double cost() const { return cost_; }
  bool empty() const { return rows_ == 0; }

  static constexpr double hazard_cost = 1e7;
  static constexpr double stick = 10;  ///< a row's cost per metre off the previous plan
  static constexpr double block_cost = 5e6;  ///< running into a whole numbered block
  static constexpr double losing_cost = 1e9; ///< a touch or a panel that loses the run

 private:
  double cell_cost(const TrackView& view, const Runner& r, float x, float z) const;

  float z0_ = 0;
  int rows_ = 0;
  double cost_ = 0;
  float finish_lane_ = 0;
  float caution_ = 0, finger_speed_ = 1, reaction_ = 0;
  std::array<float, max_rows> path_{};
  std::vector<double> best_, next_;
  std::vector<std::int16_t> from_;
};

}  // namespace crewgun::autoplay
