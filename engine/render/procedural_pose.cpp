/*
 * Turns a state name into limb rotations computed afresh from the game clock. on_start() finds the
 * limbs and stores their rest placement; each on_update() then calls apply(), which picks a pose
 * from the Animator's state or fallback_state and writes every limb through set(). Each write
 * starts from the stored rest, so swings never add up from frame to frame. The limbs must be found
 * before apply() can move anything.
 */
#include "engine/render/procedural_pose.h"

#include "engine/content/registry.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float tau = 6.2831853f;
constexpr float stride_hz = 1.6f;  // run steps per second at speed 1
constexpr float fall_seconds = 0.5f;

// Depth first, and the root itself is not tested. With duplicate names, a match deep under an
// early child wins over a direct child listed later.
GameObject* find_descendant(const GameObject& root, std::string_view name) {
  for (std::size_t i = 0; i < root.child_count(); ++i) {
    GameObject* c = root.child(i);
    if (!c) continue;
    if (c->name == name) return c;
    if (GameObject* d = find_descendant(*c, name)) return d;
  }
  return nullptr;
}

}  // namespace

void ProceduralPose::reflect(Registry& registry) {
  registry.component<ProceduralPose>("ProceduralPose")
      .field("arm_l", &ProceduralPose::arm_l)
      .field("arm_r", &ProceduralPose::arm_r)
      .field("leg_l", &ProceduralPose::leg_l)
      .field("leg_r", &ProceduralPose::leg_r)
      .field("body", &ProceduralPose::body)
      .field("head", &ProceduralPose::head)
      .field("follow", &ProceduralPose::follow)
      .field("fallback_state", &ProceduralPose::fallback_state)
      .field("speed", &ProceduralPose::speed)
      .field("amplitude", &ProceduralPose::amplitude)
      .field("phase", &ProceduralPose::phase);
}

GameObject* ProceduralPose::limb(Limb l) const { return bones_[std::size_t(l)].object.get(); }

// Takes whatever placement the limbs have now as their rest, so running it again in mid-swing
// would make the swung pose the new rest.
void ProceduralPose::find_limbs() {
  const std::string* names[limb_count] = {&arm_l, &arm_r, &leg_l, &leg_r, &body, &head};
  for (int i = 0; i < limb_count; ++i) {
    Bone& b = bones_[std::size_t(i)];
    GameObject* o = names[i]->empty() ? nullptr : find_descendant(object(), *names[i]);
    b.object = o;
    if (o) {
      b.rest_rotation = o->transform.local_rotation;
      b.rest_position = o->transform.local_position;
    }
  }
}

Animator* ProceduralPose::find_animator() {
  if (Animator* a = object().get<Animator>()) return a;
  for (GameObject* up = object().parent(); up; up = up->parent())
    if (Animator* a = up->get<Animator>()) return a;
  // Only reached when neither this object nor an ancestor has an Animator.
  if (follow.empty()) return nullptr;
  for (GameObject* up = object().parent(); up; up = up->parent()) {
    for (std::size_t i = 0; i < up->child_count(); ++i) {
      GameObject* c = up->child(i);
      // The first child with the name settles the search, even when it has no Animator; ancestors
      // further up are not tried.
      if (c && c->name == follow) return c->get<Animator>();
    }
  }
  return nullptr;
}

ProceduralPose::Pose ProceduralPose::current_pose() {
  // A figure parented later (a crew built before its gun is placed) finds its Animator then.
  Animator* a = animator_.get();
  // A failed search is repeated only after the hierarchy version changes, which spares a figure
  // without an Animator the tree walk on every frame. An Animator once found is kept while its
  // reference holds, even if a nearer one turns up.
  if (!a && searched_at_ != world().hierarchy_version()) {
    a = find_animator();
    animator_ = a;
    searched_at_ = a ? 0 : world().hierarchy_version();
  }
  const std::string& state = a ? a->current_state() : fallback_state;
  if (state == "idle") return Pose::idle;
  if (state == "run") return Pose::run;
  if (state == "dance") return Pose::dance;
  if (state == "die") return Pose::die;
  return Pose::rest;
}

// The swing multiplies on the right, so it turns about the limb's own rest axes. Position is
// written too: a lift of 0 puts the limb back at its rest height, which clears the bob left by an
// earlier pose.
void ProceduralPose::set(Limb l, const glm::vec3& euler_degrees, float lift) {
  Bone& b = bones_[std::size_t(l)];
  GameObject* o = b.object.get();
  if (!o) return;
  Transform& t = o->transform;
  t.local_rotation = b.rest_rotation * euler_to_quat(euler_degrees);
  t.local_position = b.rest_position + glm::vec3(0.0f, lift, 0.0f);
}

void ProceduralPose::on_start() { find_limbs(); }

void ProceduralPose::on_update() { apply(time().time); }

void ProceduralPose::apply(double now) {
  const Pose p = current_pose();
  // The start time moves only when the pose changes, so staying in "die" does not restart the
  // fall.
  if (p != pose_) {
    pose_ = p;
    pose_started_ = now;
  }
  // In the clock below, phase is added before speed scales it: now 10, phase 0.25 and speed 2 give
  // t = 20.5. The wrap also falls on whole cycles for idle (500) and dance (1200).
  const float a = amplitude;
  // The clock wraps every 1000 s of game time so float precision holds in long sessions; at
  // 1.6 Hz that keeps whole cycles (1000 * 1.6 = 1600 steps).
  const float t = float(std::fmod((now + double(phase)) * double(speed), 1000.0));
  switch (p) {
    case Pose::rest:
      for (int i = 0; i < limb_count; ++i) set(Limb(i), glm::vec3(0.0f));
      break;
    // One breath takes 2 seconds at speed 1, and the arms stand 3 to 9 degrees out. Adding 1 to
    // breath keeps the lift between 0 and 0.03, so the body does not sink below its rest height.
    case Pose::idle: {
      const float breath = std::sin(tau * 0.5f * t);
      set(arm_l_limb, {0.0f, 0.0f, -(6.0f + 3.0f * breath) * a});
      set(arm_r_limb, {0.0f, 0.0f, (6.0f + 3.0f * breath) * a});
      set(leg_l_limb, glm::vec3(0.0f));
      set(leg_r_limb, glm::vec3(0.0f));
      set(body_limb, {1.5f * breath * a, 0.0f, 0.0f}, 0.015f * (breath + 1.0f) * a);
      set(head_limb, {-2.0f * breath * a, 0.0f, 0.0f});
      break;
    }
    // The absolute value makes the body rise twice per cycle, once for each leg's swing. At s = 1
    // and amplitude 1 the left leg is at 35 degrees, the left arm at -40 and the lift is 0.06.
    case Pose::run: {
      const float s = std::sin(tau * stride_hz * t);
      // Legs and the opposite arms swing against each other; positive X swings backwards.
      set(leg_l_limb, {35.0f * s * a, 0.0f, 0.0f});
      set(leg_r_limb, {-35.0f * s * a, 0.0f, 0.0f});
      set(arm_l_limb, {-40.0f * s * a, 0.0f, -8.0f * a});
      set(arm_r_limb, {40.0f * s * a, 0.0f, 8.0f * a});
      set(body_limb, {10.0f * a, 4.0f * s * a, 0.0f}, 0.06f * std::abs(s) * a);
      set(head_limb, {-6.0f * a, 0.0f, 0.0f});
      break;
    }
    // The arms wave to the same side: at w = 1 the left is at -170 degrees and the right at 130.
    case Pose::dance: {
      const float w = std::sin(tau * 1.2f * t);
      const float hop = std::abs(std::sin(tau * 1.2f * t));
      set(arm_l_limb, {0.0f, 0.0f, -(150.0f + 20.0f * w) * a});
      set(arm_r_limb, {0.0f, 0.0f, (150.0f - 20.0f * w) * a});
      set(leg_l_limb, {0.0f, 0.0f, -(6.0f + 6.0f * hop) * a});
      set(leg_r_limb, {0.0f, 0.0f, (6.0f + 6.0f * hop) * a});
      set(body_limb, {0.0f, 15.0f * w * a, 5.0f * w * a}, 0.18f * hop * a);
      set(head_limb, {0.0f, 0.0f, -8.0f * w * a});
      break;
    }
    // Uses the time since the pose began, not t, so speed and phase do not affect the fall. Body
    // and head ignore amplitude, so the figure lies flat whatever its value.
    case Pose::die: {
      // Falls backwards with an ease-out over fall_seconds, then lies still.
      const float k = std::clamp(float(now - pose_started_) / fall_seconds, 0.0f, 1.0f);
      // Halfway, at 0.25 s, k = 0.5 gives e = 0.75 and the body is already at -67.5 degrees.
      const float e = 1.0f - (1.0f - k) * (1.0f - k);
      set(body_limb, {-90.0f * e, 0.0f, 0.0f});
      set(arm_l_limb, {0.0f, 0.0f, -70.0f * e * a});
      set(arm_r_limb, {0.0f, 0.0f, 70.0f * e * a});
      set(leg_l_limb, {-10.0f * e * a, 0.0f, -12.0f * e * a});
      set(leg_r_limb, {-10.0f * e * a, 0.0f, 12.0f * e * a});
      set(head_limb, {-15.0f * e, 0.0f, 0.0f});
      break;
    }
  }
}

}  // namespace eng
