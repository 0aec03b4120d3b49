// Animator: plays a skeletal animation state by name on its object's model. This is the model
// side only: it keeps the current state and every state played; drawing the pose comes with
// the renderer.
// States: `states` lists the states the model has; play() of a name not in it is logged and
// changes nothing. An empty list accepts any name (a model authored without its state list).
// The model starts in `entry_state`; play() of the current state starts it again from its start.
#pragma once

#include "engine/core/component.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Registry;

class Animator : public Component {
 public:
  static void reflect(Registry& registry);

  std::vector<std::string> states;  ///< the model's states; empty: any name
  std::string entry_state = "idle";
  float speed = 1.0f;  ///< playback rate, 1 = authored speed

  struct Played {
    std::string state{};
    std::uint64_t frame = 0;
  };

  /// Starts the named state from its beginning.
  void play(std::string_view state);
  const std::string& current_state() const { return current_; }
  [[nodiscard]] bool has_state(std::string_view state) const;
  /// Every state played since creation, in order (the entry state is not a play).
  const std::vector<Played>& played() const { return played_; }

 protected:
  void on_create() override;

 private:
  std::string current_;
  std::vector<Played> played_;
};

}  // namespace eng
