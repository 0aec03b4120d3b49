// ProceduralPose: poses a figure built from primitives by turning its named limb objects each
// frame, from the current state of an Animator and the game clock — a stand-in for skeletal
// clips. States: "idle" (slow breathing sway), "run" (arms and legs swing against each other,
// the body leans and bobs), "dance" (arms raised and waving, hopping), "die" (falls over
// backwards within half a second of the state starting, then lies still). Any other state
// holds the rest pose.
// The limbs are descendants of this object found by name once, at the first frame (a name that
// matches nothing is skipped). Each limb's rest placement is taken then, and every frame sets
// rest rotation * swing; "body" also moves up and down from its rest position. This object's
// own transform is never touched, so game code may turn or move it freely.
// The Animator is the one on this object, else the nearest ancestor's, else the one on a
// direct child named `follow` of the nearest ancestor that has such a child (so a figure can
// follow a sibling model's states, a crew member its leader's). Without one the figure stays in
// `fallback_state`.
// Deterministic: the pose is a pure function of the game time, the state and when it started.
// Depends on: Animator, Transform, the World's Time. No allocation after the first frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <string>

namespace eng {

class Animator;
class Registry;

class ProceduralPose : public Component {
 public:
  static void reflect(Registry& registry);

  enum class Pose { rest, idle, run, dance, die };
  enum Limb { arm_l_limb, arm_r_limb, leg_l_limb, leg_r_limb, body_limb, head_limb, limb_count };

  std::string arm_l = "arm_l";  ///< shoulder pivot; the arm hangs along -Y from it
  std::string arm_r = "arm_r";
  std::string leg_l = "leg_l";  ///< hip pivot; the leg hangs along -Y from it
  std::string leg_r = "leg_r";
  std::string body = "body";    ///< pivot at the feet that carries the rest of the figure
  std::string head = "head";
  std::string follow{};                   ///< see the banner; empty: ancestors only
  std::string fallback_state = "idle";    ///< state without an Animator
  float speed = 1.0f;      ///< clock rate, 1 = a run stride of 1.6 steps a second
  float amplitude = 1.0f;  ///< scales every swing angle and bob, 1 = authored
  float phase = 0.0f;      ///< seconds added to the clock, so a crew does not move in lockstep

  /// The pose applied by the last frame.
  Pose pose() const { return pose_; }
  /// The limb object found for a limb name, or nullptr.
  GameObject* limb(Limb l) const;
  /// Poses the limbs for the game time `t` (seconds) now, as a frame does.
  void apply(double t);

 protected:
  void on_start() override;
  void on_update() override;

 private:
  struct Bone {
    ObjectRef object{};
    glm::quat rest_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 rest_position{0.0f};
  };
  void find_limbs();
  Animator* find_animator();
  Pose current_pose();
  void set(Limb l, const glm::vec3& euler_degrees, float lift = 0.0f);

  std::array<Bone, limb_count> bones_{};
  Ref<Animator> animator_{};
  std::uint64_t searched_at_ = 0;  // the world's hierarchy version when find_animator found none
  Pose pose_ = Pose::rest;
  double pose_started_ = 0.0;  // game time the current pose began
};

}  // namespace eng
