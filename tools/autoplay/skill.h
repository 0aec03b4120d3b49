// Skill: how well the autoplayer plays. A player sees the track only `look_ahead` metres ahead,
// acts on what it saw `reaction_delay` seconds ago, moves its finger at most `finger_speed`
// metres of runner travel a second, and wanders off its line by `steering_noise` metres (a slow
// random drift, not a jitter). A skilled one also stops the bonus spin on its best zone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crewgun::autoplay {

struct Skill {
  std::string name;
  double reaction_delay = 0.15;  ///< seconds between seeing and acting
  float look_ahead = 30.0f;      ///< metres of track ahead it plans over
  float steering_noise = 0.1f;   ///< standard deviation of its drift off the line, metres
  float finger_speed = 6.0f;     ///< fastest sideways travel it steers, metres a second
  bool aims_spin = true;         ///< claims the bonus spin on its best zone, not at once

  static Skill good();
  static Skill average();
  /// "good" or "average"; nullopt for any other name.
  [[nodiscard]] static std::optional<Skill> named(std::string_view name);
};

}  // namespace crewgun::autoplay
