// CrewCount: the crew's size shown over the gun while a run is on. A screen badge (`badge`, a
// Rect under the game canvas) follows the current gun through `camera` and shows the player's
// `count_stickman` in `count_txt` (as count_text writes it, in bold tags); it is hidden whenever no run is in progress (the main screen,
// the result panels). A gate passed pops it (a scale punch) and sends the gate's own label text
// ("+3", "-2", in bold tags) flying up from it and fading, from a small pool of labels (`flyers`); any other
// change of the crew (a hazard, a pickup) gives a smaller pop.
// Published as `instance` at creation; GateChild tells it of each pass (gate_passed).
// Depends on: PlayerController::instance (the run and the crew count), Camera, Canvas, the
// World's Tweens service (none: no pop and no flight, the count still shows).
// Traps: the component must sit on an object that stays active (it shows and hides `badge`, a
// child, itself); `flyers` should be children of `badge` so they fly from where it stands.
// Steady frames allocate nothing: the labels' buffers are reserved at creation.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec4.hpp>

#include <cstddef>
#include <string_view>
#include <vector>

namespace eng {
class Camera;
class Registry;
class Text;
}  // namespace eng

namespace crewgun {

class PlayerController;

class CrewCount : public eng::Component {
 public:
  static CrewCount* instance;
  static void reflect(eng::Registry& registry);

  eng::ObjectRef badge;                  ///< the shown count (a Rect); hidden outside a run
  eng::Ref<eng::Text> count_txt;         ///< the number
  std::vector<eng::Ref<eng::Text>> flyers;  ///< labels a gate's "+N" flies up in, reused in turn
  eng::Ref<eng::Camera> camera;          ///< the view the badge follows the gun in
  float height = 1.7f;                   ///< world units above the gun where the badge's pivot sits
  float pop_scale = 1.4f;                ///< badge scale a gate pops it to
  float nudge_scale = 1.15f;             ///< badge scale any other crew change pops it to
  float pop_time = 0.3f;                 ///< seconds back to scale 1
  float fly_rise = 200.0f;               ///< canvas units a flyer rises
  float fly_time = 0.9f;                 ///< seconds a flyer rises and fades
  glm::vec4 gain_colour{0.2f, 0.9f, 0.3f, 1.0f};   ///< a flyer that adds
  glm::vec4 loss_colour{1.0f, 0.3f, 0.3f, 1.0f};   ///< a flyer that removes ("-N")
  int shown = 0;                         ///< the count the badge shows

  /// A gate was passed, its label reading `op_text`: refresh the count, pop, fly `op_text` up.
  /// An empty text flies nothing. Nothing while no run is on.
  void gate_passed(std::string_view op_text);

 protected:
  void on_create() override;
  void on_update() override;
  void on_destroy() override;

 private:
  std::size_t next_flyer_ = 0;
  /// The player when a run is on, else nullptr.
  static PlayerController* running();
  void show(bool on);
  void follow(const PlayerController& player);
  /// Writes the count; true when it changed.
  bool refresh(const PlayerController& player);
  void pop(float scale);
  void fly(std::string_view op_text);
};

}  // namespace crewgun
