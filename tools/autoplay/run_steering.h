// RunSteering: the autoplayer's hands during a run. It holds a finger down and, each frame,
// drags it so the runner follows a SteeringPlan: one is made every `replan` seconds from what a
// TrackView sees of the level ahead, and the finger follows the newest one made at least the
// skill's reaction delay ago, wandering off it by the skill's drift, no faster than its finger
// speed. It needs nothing but the player and its level; after the first plan it allocates nothing.
#pragma once

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "tools/autoplay/skill.h"
#include "tools/autoplay/steering_plan.h"
#include "tools/autoplay/track_view.h"

#include <array>
#include <cstdint>

namespace crewgun {
class PlayerController;
}

namespace crewgun::autoplay {

/// The runner and its gun as the planner sees them now: the gun in use's damage plus the stored
/// one per shot, the shots a second the firing cadence gives at frames of `dt`, what the crew can
/// lose (crew_model.h).
Runner runner_of(const PlayerController& player, double dt);

class RunSteering {
 public:
  RunSteering(eng::ScriptedInput& input, const Skill& skill, std::uint32_t seed, double replan = 0.1);

  /// A new run on `level` (the level object the player runs): forgets the last run's plans and
  /// puts the finger down.
  void begin(eng::GameObject& level);
  /// Steers for the frame of `dt` seconds about to run.
  void steer(const PlayerController& player, double dt);
  /// Lifts the finger.
  void end();
  bool running() const { return down_; }

 private:
  struct Timed {
    double at = 0;
    SteeringPlan plan;
  };

  eng::ScriptedInput& input_;
  Skill skill_;
  eng::Random random_;
  double replan_;
  TrackView view_;
  static constexpr int plan_slots = 16;
  std::array<Timed, plan_slots> plans_;
  int plans_made_ = 0;
  double now_ = 0, next_plan_ = 0;
  float drift_ = 0;
  bool down_ = false;
  glm::vec2 finger_{540, 1200};
};

}  // namespace crewgun::autoplay
