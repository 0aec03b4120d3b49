/*
 * Turns a plan of sideways positions into finger drags, one frame at a time. A run starts with
 * begin, which binds the view and presses the finger; steer does nothing until then or after end.
 * Each steer call replans if due, advances the drift and the clock, then drags towards a plan old
 * enough to act on.
 */
#include "tools/autoplay/run_steering.h"

#include "engine/device/device.h"
#include "game/game_manager.h"
#include "game/gun_controller.h"
#include "game/player_controller.h"
#include "tools/autoplay/crew_model.h"

#include <algorithm>
#include <cmath>

namespace crewgun::autoplay {

namespace {

// Where the finger rests while it steers: the lower middle of the screen.
constexpr glm::vec2 finger_home{540, 1200};

}  // namespace

Runner runner_of(const PlayerController& p, double dt) {
  Runner r;
  const glm::vec3 at = p.transform().position();
  r.x = at.x;
  r.z = at.z;
  r.speed = p.speed_player;
  r.min_x = p.min_x;
  r.max_x = p.max_x;
  r.range = float(p.distance_ray);
  r.crew = p.count_stickman;
  const CrewState crew = crew_state(p);
  r.spare_removals = crew.spare_removals;
  r.hazard_removals = crew.hazard_removals();
  const GunController* gun = p.current_gun();
  r.hit = (gun ? gun->damage : 1) + (GameManager::instance ? GameManager::instance->get_damage() : 0);
  // Time between shots is rounded up to whole frames, plus one: 0.11 s at 60 frames a second is
  // 6.6, so 7 + 1 = 8 frames, or 7.5 shots a second.
  const double frames_per_shot = std::ceil(double(p.time_between_shoot) / dt) + 1.0;
  r.shots_per_second = float(1.0 / (frames_per_shot * dt));
  return r;
}

RunSteering::RunSteering(eng::ScriptedInput& input, const Skill& skill, std::uint32_t seed, double replan)
    : input_(input), skill_(skill), random_(seed), replan_(replan) {}

void RunSteering::begin(eng::GameObject& level) {
  view_.bind(level);
  plans_made_ = 0;
  // The clock runs on across runs, so this makes the first steer call plan at once.
  next_plan_ = now_;
  drift_ = 0;
  finger_ = finger_home;
  input_.press(finger_);
  down_ = true;
}

void RunSteering::end() {
  if (down_) input_.release();
  down_ = false;
}

void RunSteering::steer(const PlayerController& p, double dt) {
  if (!down_) return;
  const glm::vec3 at = p.transform().position();
  if (now_ >= next_plan_) {
    const Runner r = runner_of(p, dt);
    view_.look(r.z - 1.0f, r.z + skill_.look_ahead);
    Timed& slot = plans_[std::size_t(plans_made_ % plan_slots)];
    // The previous plan sits in the neighbouring slot, so it can be read while this one is
    // overwritten.
    const SteeringPlan* last = plans_made_ > 0 ? &plans_[std::size_t((plans_made_ - 1) % plan_slots)].plan : nullptr;
    slot.at = now_;
    slot.plan.plan(view_, r, skill_.look_ahead, skill_.finger_speed, 0.5f * skill_.steering_noise,
                   float(skill_.reaction_delay), last);
    ++plans_made_;
    next_plan_ = now_ + replan_;
  }

  // Drift: a slow random walk off the line (about half a second to forget itself).
  constexpr double tau = 0.5;
  // For uniform draws over 0..1, four sum to mean 2 and variance 1/3; the shift and the factor √3
  // give mean 0 and variance 1.
  const double g = (double(random_.value()) + random_.value() + random_.value() + random_.value() - 2.0) * 1.7320508;
  drift_ = float(drift_ * (1.0 - dt / tau) + skill_.steering_noise * std::sqrt(2.0 * dt / tau) * g);
  now_ += dt;

  // Acts on the newest plan it made at least a reaction delay ago.
  const SteeringPlan* plan = nullptr;
  for (int k = plans_made_ - 1; k >= 0 && k >= plans_made_ - plan_slots; --k) {
    const Timed& t = plans_[std::size_t(k % plan_slots)];
    // The clock has already advanced, so dt is taken off again; the small term absorbs rounding.
    // Until a plan is old enough, the finger rests.
    if (t.at <= now_ - dt - skill_.reaction_delay + 1e-9) {
      plan = &t.plan;
      break;
    }
  }
  if (!plan) return;
  const float target = std::clamp(plan->x_at(at.z + p.speed_player * float(dt)) + drift_, p.min_x, p.max_x);
  const auto* device = p.services().get<eng::Device>();
  const float gain = p.drag_to_world(1.0f, device ? float(device->screen.x) : 0.0f);  // runner metres per pixel of drag
  if (gain <= 0) return;
  const float most = skill_.finger_speed * float(dt);
  // Whole pixels only; the remainder is not lost, since the next frame measures from the runner's
  // real position.
  const float step = std::round(std::clamp(target - at.x, -most, most) / gain);
  if (step == 0.0f) return;
  finger_.x += step;
  input_.move(finger_);
}

}  // namespace crewgun::autoplay
