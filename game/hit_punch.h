// HitPunch: the flash and squash a target's model gives on a hit, on top of its shake. Put it on
// the model object (a block's or barrel's child 0, the giant's model). punch() brightens every
// mesh of the model towards white for `flash_time` and squashes its direct children about the
// model's origin (down, and out to the sides) for `squash_time`, springing back through a small
// stretch; both then stand exactly where they were.
// It moves the children, not the model: the model is the one the hit shake tweens, and two
// writers on one transform would leave it off its rest. Rest colours and placements are read at
// creation, so punches that overlap never take a brightened or squashed value for the rest.
// Traps: it writes the meshes' tint colour (rgb only; alpha is left to whoever fades the model),
// so a tint changed by other code after creation is put back to the creation value by the next
// punch. A child moved out of the model (the safe's money) is no longer squashed.
// Depends on: MeshRenderer (engine/render), the frame time.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/vec3.hpp>

#include <vector>

namespace eng {
class MeshRenderer;
class Registry;
}  // namespace eng

namespace crewgun {

class HitPunch : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  float flash_time = 0.1f;      ///< seconds the flash fades over
  float flash_strength = 0.8f;  ///< 0-1: how close to white the flash starts
  float squash_time = 0.16f;    ///< seconds of the squash and its spring back
  float squash = 0.18f;         ///< share of the height the squash takes off at its deepest; 0: no squash

  /// Starts the flash and the squash again from the top.
  void punch();
  /// Seconds into the current punch; negative when none is running.
  float punch_age() const { return age_; }

 protected:
  void on_create() override;
  void on_update() override;
  void on_disable() override;

 private:
  struct Mesh {
    eng::Ref<eng::MeshRenderer> renderer;
    glm::vec3 rest;   // the tint at rest
    glm::vec3 white;  // the tint that shows the mesh's colour as bright white
  };
  struct Part {
    eng::ObjectId id;
    glm::vec3 position, scale;  // local, at rest
  };
  void apply(float flash, float squash_amount);

  std::vector<Mesh> meshes_;
  std::vector<Part> parts_;
  float age_ = -1.0f;
};

}  // namespace crewgun
