#include "tools/autoplay/steering_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace crewgun::autoplay {

namespace {

constexpr float half_player = 0.8f;  // the runner's trigger box is 1.6 across and deep
constexpr float margin = 0.15f;  // kept from hazards and the panels that take, beyond the caution

bool meets(const Box& b, float x, float z, float grow) {
  return x + half_player + grow > b.x0 && x - half_player - grow < b.x1 && z + half_player + grow > b.z0 &&
         z - half_player - grow < b.z1;
}

bool meets(const Disc& d, float x, float z, float grow) {
  const float ex = std::max(std::abs(x - d.x) - half_player, 0.0f), ez = std::max(std::abs(z - d.z) - half_player, 0.0f);
  return ex * ex + ez * ez < (d.r + grow) * (d.r + grow);
}

// What breaking a target is worth to the run, in the planner's units (a gate's stickman is 100).
double worth(Target::Kind k) {
  switch (k) {
    case Target::Kind::stickman_block: return 60;
    case Target::Kind::giant: return 40;
    case Target::Kind::money_block: return 25;
    case Target::Kind::barrel: return 15;
    case Target::Kind::block: return 1;
    case Target::Kind::finish_block: return 0;  // the finish lane decides
  }
  return 0;
}

}  // namespace

SteeringPlan::SteeringPlan() {
  best_.resize(max_cols);
  next_.resize(max_cols);
  from_.resize(std::size_t(max_rows) * max_cols);
}

double SteeringPlan::cell_cost(const TrackView& v, const Runner& r, float x, float z) const {
  double c = 0;
  const double touch = r.hazard_removals > r.spare_removals ? losing_cost : hazard_cost;
  const float keep = margin + caution_;
  for (const Box& b : v.boxes)
    if (meets(b, x, z, keep)) c += touch;
  for (const Disc& d : v.discs)
    if (meets(d, x, z, keep)) c += touch;
  // Where the runner meets both panels of a gate, either may act: count the worse one.
  bool at_gate = false;
  int change = 0;
  for (const GatePanel& g : v.gates)
    if (meets(g.box, x, z, g.change < 0 ? keep : 0.0f)) {
      change = at_gate ? std::min(change, g.change) : g.change;
      at_gate = true;
    }
  if (at_gate) c += change >= 0 ? -100.0 * change : -change > r.spare_removals ? losing_cost : 1e5 * double(-change);
  for (const Pickup& p : v.pickups)
    if (std::abs(p.x - x) < half_player && std::abs(p.z - z) < half_player) c -= p.stickman ? 30 : 2;
  for (const Target& t : v.targets) {
    const bool in_line = std::abs(t.x - x) < t.half_width * 0.8f;  // the aiming ray meets it
    const float contact = half_player + t.half_depth;                // runner centre to its centre, along
    if (z > t.z + contact) continue;
    // Whether it breaks before the runner reaches it, with the gun on it from now (a crew of
    // one does not fire): the shots it takes against the seconds from coming into range on.
    const float shots = std::ceil(float(t.health) / float(std::max(r.hit, 1)));
    // Lining up takes the time to slide across to it (and to react), during which it is not hit.
    const float slide = std::max(std::abs(r.x - t.x) - t.half_width * 0.8f, 0.0f) / finger_speed_ + reaction_;
    const float seconds_left = (t.z - contact - std::max(r.z, t.z - r.range)) / r.speed - slide;
    const bool breaks = r.crew > 1 && seconds_left > 0 && shots / r.shots_per_second * 1.25f + 0.15f < seconds_left;
    if (t.harms && std::abs(t.x - x) < half_player + t.half_width + keep && z > t.z - contact - keep) {
      c += breaks && in_line ? 0.0 : touch == losing_cost ? losing_cost : block_cost;  // runs into it whole
      continue;
    }
    if (!in_line || z < t.z - r.range || !breaks) {
      // Heading for a block it means to break, but not yet aiming at it: commit early.
      if (t.harms && breaks && std::abs(t.x - x) < half_player + t.half_width && z > t.z - contact - shots / r.shots_per_second * 1.5f * r.speed - 2.0f)
        c += 1e4;
      continue;
    }
    const double w = worth(t.kind);
    if (w > 0) c -= w * dz / (r.speed * seconds_left + 1.0f) * 4.0;
  }
  if (z > v.finish_z - r.range) c += 5.0 * std::abs(x - finish_lane_);
  return c;
}

void SteeringPlan::plan(const TrackView& view, const Runner& r, float look_ahead, float finger_speed, float caution,
                        float reaction, const SteeringPlan* previous) {
  look_ahead = std::clamp(look_ahead, dz, max_look_ahead);
  caution_ = std::max(caution, 0.0f);
  finger_speed_ = std::max(finger_speed, 0.1f);
  reaction_ = std::max(reaction, 0.0f);
  z0_ = r.z;
  rows_ = std::min(max_rows, int(look_ahead / dz) + 1);
  const int cols = std::clamp(int(std::lround((r.max_x - r.min_x) / dx)) + 1, 1, max_cols);
  // Planned a little slower than the finger goes, so that the line can be kept.
  const int reach = std::max(1, int(std::lround(0.8f * finger_speed * dz / std::max(r.speed, 0.1f) / dx)));

  // The finish column: the one nearest the track's middle-right, where the rows are met first.
  finish_lane_ = 0.9f;
  if (!view.finish_lanes.empty()) {
    float best = 1e9f;
    for (float lane : view.finish_lanes)
      if (std::abs(lane - 0.9f) < best) best = std::abs(lane - 0.9f), finish_lane_ = lane;
  }

  const double inf = std::numeric_limits<double>::infinity();
  const float x_start = std::clamp(r.x, r.min_x, r.max_x);
  const int start = std::clamp(int(std::lround((x_start - r.min_x) / dx)), 0, cols - 1);
  for (int c = 0; c < cols; ++c) best_[std::size_t(c)] = inf;
  best_[std::size_t(start)] = cell_cost(view, r, x_start, z0_);
  for (int row = 1; row < rows_; ++row) {
    const float z = z0_ + float(row) * dz;
    for (int c = 0; c < cols; ++c) {
      double b = inf;
      int at = c;
      for (int k = std::max(0, c - reach); k <= std::min(cols - 1, c + reach); ++k) {
        const double v = best_[std::size_t(k)] + 0.05 * std::abs(k - c);
        if (v < b) b = v, at = k;
      }
      from_[std::size_t(row) * max_cols + std::size_t(c)] = std::int16_t(at);
      const float x = r.min_x + float(c) * dx;
      // Sticking to the last plan where it reaches: a line changed at every look wavers between
      // two ways round and meets what lies between them.
      const double stay = previous && z <= previous->z0_ + float(previous->rows_ - 1) * dz
                              ? stick * std::abs(x - previous->x_at(z))
                              : 0.0;
      next_[std::size_t(c)] = b == inf ? inf : b + cell_cost(view, r, x, z) + stay;
    }
    std::swap(best_, next_);
  }
  int c = int(std::min_element(best_.begin(), best_.begin() + cols) - best_.begin());
  cost_ = best_[std::size_t(c)];
  for (int row = rows_ - 1; row >= 0; --row) {
    path_[std::size_t(row)] = r.min_x + float(c) * dx;
    c = from_[std::size_t(row) * max_cols + std::size_t(c)];
  }
  path_[0] = x_start;
}

float SteeringPlan::x_at(float z) const {
  if (rows_ == 0) return 0.0f;
  const float f = (z - z0_) / dz;
  if (f <= 0) return path_[0];
  const int i = int(f);
  if (i >= rows_ - 1) return path_[std::size_t(rows_ - 1)];
  const float t = f - float(i);
  return path_[std::size_t(i)] + (path_[std::size_t(i + 1)] - path_[std::size_t(i)]) * t;
}

}  // namespace crewgun::autoplay
