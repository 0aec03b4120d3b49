// A finger held on the screen that steers the runner towards a line, as a player's drag does:
// each frame it moves by the pixels that bring the runner to the line's x one frame ahead.
#pragma once

#include "engine/input/input.h"
#include "game/player_controller.h"

#include <cmath>

namespace test_support {

class Finger {
 public:
  /// Puts the finger down at (`x`, `y`) pixels.
  Finger(eng::ScriptedInput& input, crewgun::PlayerController& player, double dt, float x = 540, float y = 1200)
      : input_(input), player_(player), dt_(float(dt)), x_(x), y_(y) {
    input_.press({x_, y_});
  }

  /// Drags so that the runner reaches `x_at(z)` at the z it reaches next frame.
  template <typename Line>
  void steer(Line&& x_at) {
    const glm::vec3 at = player_.transform().position();
    const float gain = player_.horizontal_speed * dt_;  // world x per pixel per frame
    const float step = std::round((x_at(at.z + player_.speed_player * dt_) - at.x) / gain);
    if (step == 0.0f) return;
    x_ += step;
    input_.move({x_, y_});
  }

 private:
  eng::ScriptedInput& input_;
  crewgun::PlayerController& player_;
  float dt_, x_, y_;
};

}  // namespace test_support
