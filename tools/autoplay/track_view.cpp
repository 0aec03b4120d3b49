/*
 * Turns the live scene into flat lists of boxes, discs, gate panels, pick-ups and targets on the
 * x/z plane. Binding walks the level once, stores references to the components it finds, works out
 * the finish line and its lanes, and reserves room in the lists. Looking clears those lists and
 * refills them from the stored references, testing again what can change during a run: whether a
 * thing is shown, still active or whole, and within the stretch asked for. Binding has to come
 * first, since looking searches nothing itself.
 */
#include "tools/autoplay/track_view.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/collect_money.h"
#include "game/collectable_stickman.h"
#include "game/finish_level.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "game/giant_escaping.h"
#include "game/obstacle.h"
#include "game/rotate_obstacle.h"
#include "game/safe_level.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

namespace crewgun::autoplay {

namespace {

Box box_of(const eng::GameObject& o, const eng::BoxCollider& b) {
  const glm::vec3 at = o.transform.position() + b.center;
  const glm::vec3 scale = o.transform.lossy_scale();
  // The absolute value keeps x0 and z0 on the lower side under a mirrored scale: a size of 2
  // scaled by -1.5 gives a half extent of 1.5, not -1.5.
  const float hx = std::abs(b.size.x * scale.x) / 2, hz = std::abs(b.size.z * scale.z) / 2;
  return {at.x - hx, at.x + hx, at.z - hz, at.z + hz};
}

template <class T>
void collect(const eng::GameObject& level, std::vector<eng::Ref<T>>& out) {
  std::vector<T*> found;
  level.get_in_children(found, true);
  out.assign(found.begin(), found.end());
}

// Half the hit volume's extent across (x) and along (z) the track.
glm::vec2 extent_of(const eng::GameObject& o) {
  const auto* c = o.get<eng::CapsuleCollider>();
  if (!c) return {0.5f, 0.5f};
  const glm::vec3 s = glm::abs(o.transform.lossy_scale());
  // A capsule lying along x or z reaches half its height that way, or its radius when that is
  // larger: height 2 and radius 0.5 at scale 1, lying along x, give 1 across and 0.5 along.
  switch (c->direction) {
    case eng::CapsuleCollider::Direction::x:
      return {std::max(c->height / 2, c->radius) * s.x, c->radius * std::max(s.y, s.z)};
    case eng::CapsuleCollider::Direction::z:
      return {c->radius * std::max(s.x, s.y), std::max(c->height / 2, c->radius) * s.z};
    case eng::CapsuleCollider::Direction::y:
      break;
  }
  // Seen from above an upright capsule is a circle, so its height plays no part and the larger
  // ground scale sets its size.
  const float r = c->radius * std::max(s.x, s.z);
  return {r, r};
}

// A disabled capsule means no longer whole; an object without a capsule counts as whole while it
// is shown.
bool whole(const eng::GameObject& o) {
  const auto* c = o.get<eng::CapsuleCollider>();
  return o.active_in_hierarchy() && (!c || c->enabled());
}

// A spill still held by its block: it lies inside the block until the block breaks.
bool in_block(const eng::GameObject& o) {
  const eng::GameObject* p = o.parent();
  return p && p->get<BreakableObstacle>();
}

}  // namespace

void TrackView::bind(eng::GameObject& level) {
  std::vector<Obstacle*> obstacles;
  level.get_in_children(obstacles, true);
  hazards_.clear();
  // A numbered block is left out because look() lists it as a target whose harms flag carries the
  // danger; here it would become a hazard box as well.
  for (Obstacle* h : obstacles)
    if (!h->object().get<BreakableObstacle>()) hazards_.push_back({h, h->object().get<RotateObstacle>() != nullptr});
  collect(level, panels_);
  collect(level, coins_);
  collect(level, stickmen_);
  collect(level, blocks_);
  collect(level, barrels_);
  collect(level, giants_);

  finish_z = 1e9f;
  std::vector<FinishLevel*> lines;
  level.get_in_children(lines, true);
  for (FinishLevel* l : lines) finish_z = std::min(finish_z, l->transform().position().z);
  finish_lanes.clear();
  // The nearest finish block sets the first row, and finish blocks less than 0.5 m from it along
  // the track give the lanes; with none the list stays empty.
  float first_row = 1e9f;
  for (const auto& b : blocks_)
    if (b->in_end) first_row = std::min(first_row, b->transform().position().z);
  for (const auto& b : blocks_)
    if (b->in_end && std::abs(b->transform().position().z - first_row) < 0.5f) finish_lanes.push_back(b->transform().position().x);
  std::sort(finish_lanes.begin(), finish_lanes.end());
  std::vector<SafeLevel*> safes;
  level.get_in_children(safes, true);
  if (!safes.empty()) finish_lanes.assign(1, safes.front()->transform().position().x);

  std::size_t box_count = 0;
  // A box is itself a component, so an object's component count is an upper bound on the boxes it
  // can add in look().
  for (const Hazard& h : hazards_) box_count += h.obstacle->object().components().size();
  boxes.reserve(box_count);
  discs.reserve(hazards_.size());
  gates.reserve(panels_.size());
  pickups.reserve(coins_.size() + stickmen_.size());
  targets.reserve(blocks_.size() + barrels_.size() + giants_.size());
}

void TrackView::look(float from_z, float to_z) {
  boxes.clear();
  discs.clear();
  gates.clear();
  pickups.clear();
  targets.clear();
  // Tests for overlap, not for the centre: a thing at z 12 with reach 3 still counts for a stretch
  // starting at 14, since it extends to 15.
  auto ahead = [&](float z, float reach) { return z + reach >= from_z && z - reach <= to_z; };

  for (const Hazard& h : hazards_) {
    const Obstacle* o = h.obstacle.get();
    if (!o || !o->active || !o->object().active_in_hierarchy()) continue;
    const eng::GameObject& obj = o->object();
    const glm::vec3 at = obj.transform.position();
    float reach = 0.0f;
    for (const auto& c : obj.components()) {
      const auto* b = dynamic_cast<const eng::BoxCollider*>(c.get());
      if (!b || !b->enabled()) continue;
      if (h.turning) {
        const glm::vec3 s = obj.transform.lossy_scale();
        // The radius runs from the pivot to the farthest box corner: at scale 1 a centre 1 off in
        // x with size 4 reaches 3, a centred size of 8 along z reaches 4, so the radius is 5.
        // Several boxes share one disc, the largest.
        const float cx = (std::abs(b->center.x) + b->size.x / 2) * std::abs(s.x);
        const float cz = (std::abs(b->center.z) + b->size.z / 2) * std::abs(s.z);
        reach = std::max(reach, std::sqrt(cx * cx + cz * cz));
      } else {
        const Box box = box_of(obj, *b);
        if (box.z1 >= from_z && box.z0 <= to_z) boxes.push_back(box);
      }
    }
    if (reach > 0.0f && ahead(at.z, reach)) discs.push_back({at.x, at.z, reach});
  }
  for (const auto& ref : panels_) {
    const GateChild* g = ref.get();
    if (!g || !g->object().active_in_hierarchy()) continue;
    const GateOperation* pair = g->gate_parent_script.get();
    if (pair && !pair->active) continue;
    const auto* b = g->object().get<eng::BoxCollider>();
    if (!b) continue;
    const Box box = box_of(g->object(), *b);
    if (box.z1 < from_z || box.z0 > to_z) continue;
    // Any operation other than addition counts as a loss, so 5 becomes -5.
    gates.push_back({box, g->op_type == operation_type::addition ? g->nbr_opeartion : -g->nbr_opeartion});
  }
  auto pickup = [&](const eng::Component* c, bool stickman) {
    if (!c || !c->object().active_in_hierarchy() || in_block(c->object())) return;
    const glm::vec3 at = c->transform().position();
    if (ahead(at.z, 0.5f) && at.y < 1.5f) pickups.push_back({at.x, at.z, stickman});
  };
  for (const auto& ref : coins_) pickup(ref.get(), false);
  for (const auto& ref : stickmen_)
    if (const CollectableStickman* m = ref.get(); m && m->is_active) pickup(m, true);

  // What the gun can still break, with its health; only a whole one is met by anything.
  auto target = [&](const eng::Component* c, Target::Kind kind, int health, bool harms) {
    if (!c || health <= 0 || !whole(c->object())) return;
    const glm::vec3 at = c->transform().position();
    if (!ahead(at.z, 0.5f)) return;
    const glm::vec2 e = extent_of(c->object());
    targets.push_back({kind, at.x, at.z, e.x, e.y, health, harms});
  };
  for (const auto& ref : blocks_) {
    const BreakableObstacle* b = ref.get();
    if (!b) continue;
    // The order settles a block with several flags: finish row first, then money, then stickman.
    const Target::Kind kind = b->in_end         ? Target::Kind::finish_block
                              : b->has_money    ? Target::Kind::money_block
                              : b->has_stickman ? Target::Kind::stickman_block
                                                : Target::Kind::block;
    const Obstacle* harm = b->object().get<Obstacle>();
    // A finish block is listed as harmless even with an active Obstacle on it.
    target(b, kind, b->total_count, kind != Target::Kind::finish_block && harm && harm->active);
  }
  for (const auto& ref : barrels_)
    if (const BarellExplosive* b = ref.get()) target(b, Target::Kind::barrel, b->total_count, false);
  for (const auto& ref : giants_)
    if (const GiantEscaping* g = ref.get()) target(g, Target::Kind::giant, g->healt, false);
}

}  // namespace crewgun::autoplay
