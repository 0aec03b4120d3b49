/*
 * Turns a built level's object tree into a flat list of items and checks where they stand.
 * scan_level first settles which object is the finish section, then Walker goes down the tree,
 * tells an object's kind by its components and stores a ground footprint taken from the colliders
 * in its subtree. The placement checks run after the walk because they need the finish line's z
 * and the complete list. The steering bounds they test against are passed in, and
 * read_player_setup gets them straight from the scene's JSON.
 */
#include "tools/crewgun_level/level_scan.h"

#include "engine/gui/text_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "game/barell_explosive.h"
#include "game/breakable_obstacle.h"
#include "game/collect_money.h"
#include "game/collectable_stickman.h"
#include "game/finish_level.h"
#include "game/gate_child.h"
#include "game/gate_operation.h"
#include "game/generate_breakable_finish.h"
#include "game/giant_escaping.h"
#include "game/manage_level.h"
#include "game/obstacle.h"
#include "game/rotate_obstacle.h"
#include "game/safe_level.h"
#include "tools/crewgun_level/session.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace crewgun::level_tool {

// The names stand in the order of Kind and are indexed by its value, so a new kind needs its name
// at the same position. A kind added without one would leave a null pointer at the end of the
// array.
const char* kind_name(Kind k) {
  static const char* const names[kind_count] = {"block",  "block_money", "block_stickman", "barrel",     "giant",
                                                "gate",   "hazard",      "coin",           "stickman",   "finish_line",
                                                "finish_row", "finish_end", "safe"};
  return names[int(k)];
}

int LevelScan::count(Kind k) const {
  return int(std::count_if(items.begin(), items.end(), [k](const Item& i) { return i.kind == k; }));
}

// Takes the first PlayerController whose fields are an object and stops there. A value that is
// absent or not a number keeps its default, so a partly filled component still gives a usable
// setup.
PlayerSetup read_player_setup(const std::filesystem::path& content_dir) {
  PlayerSetup p;
  // A scene that cannot be read leaves the defaults: the loader reports that file itself.
  auto scene = read_json_file(content_dir / "scenes/levels.json");
  if (!scene || !scene->is_object() || !(*scene)["objects"].is_array()) return p;
  auto number = [](const eng::Json& j, const char* key, float& out) {
    if (j.contains(key) && j[key].is_number()) out = j[key].get<float>();
  };
  for (const eng::Json& o : (*scene)["objects"]) {
    if (!o.is_object() || !o.contains("components") || !o["components"].is_array()) continue;
    for (const eng::Json& c : o["components"]) {
      if (!c.is_object() || c.value("type", "") != "PlayerController" || !c.contains("fields")) continue;
      const eng::Json& f = c["fields"];
      if (!f.is_object()) continue;
      number(f, "speed_player", p.speed);
      number(f, "min_x", p.min_x);
      number(f, "max_x", p.max_x);
      // The z is the object's own authored position; parents are not applied.
      if (o.contains("position") && o["position"].is_array() && o["position"].size() == 3 && o["position"][2].is_number())
        p.start_z = o["position"][2].get<float>();
      return p;
    }
  }
  return p;
}

namespace {

// Footprint of one collider on the ground: world centre and half extents on x and z.
void collider_box(const eng::Collider& c, glm::vec2& lo, glm::vec2& hi, bool& any) {
  const eng::GameObject& o = c.object();
  glm::vec3 half{0.0f};
  if (auto* b = dynamic_cast<const eng::BoxCollider*>(&c)) {
    half = b->size * 0.5f;
  } else if (auto* s = dynamic_cast<const eng::CapsuleCollider*>(&c)) {
    half = glm::vec3(s->radius);
    const int axis = int(s->direction);
    // The height counts the round ends, so a capsule is not shorter than its own diameter: height
    // 2 and radius 0.5 give a half length of 1, but height 0.5 still gives 0.5.
    half[axis] = std::max(s->height * 0.5f, s->radius);
  } else if (auto* sp = dynamic_cast<const eng::SphereCollider*>(&c)) {
    half = glm::vec3(sp->radius);
  } else {
    return;
  }
  const glm::mat4 m = o.transform.world_matrix();
  const glm::vec3 centre = glm::vec3(m * glm::vec4(c.center, 1.0f));
  // The upper 3x3 part carries rotation and scale. Adding the absolute share of each local axis
  // gives the extents of the turned box: local halves of 2 on x and 1 on z, yawed 90 degrees,
  // become 1 on x and 2 on z.
  const glm::mat3 r(m);
  glm::vec3 ext{0.0f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ext[i] += std::abs(r[j][i]) * half[j];
  const glm::vec2 a{centre.x - ext.x, centre.z - ext.z}, b{centre.x + ext.x, centre.z + ext.z};
  if (!any) {
    lo = a;
    hi = b;
    any = true;
  } else {
    lo = glm::min(lo, a);
    hi = glm::max(hi, b);
  }
}

// Merges the colliders of the object and its whole subtree, since the shapes may sit on children.
// With none found, any stays false and lo and hi must not be read.
void footprint(const eng::GameObject& o, glm::vec2& lo, glm::vec2& hi, bool& any) {
  for (auto& c : o.components())
    if (auto* col = dynamic_cast<const eng::Collider*>(c.get())) collider_box(*col, lo, hi, any);
  for (std::size_t i = 0; i < o.child_count(); ++i)
    if (const eng::GameObject* ch = o.child(i)) footprint(*ch, lo, hi, any);
}

// Joins the sides in list order, such as "+3/-2", and skips an empty reference. The map splits
// this text at the slash and colours a panel by its first character, so the format is shared with
// it.
std::string gate_label(const GateOperation& g) {
  std::string out;
  for (const auto& side : g.childs) {
    const GateChild* c = side.get();
    if (!c) continue;
    out += (out.empty() ? "" : "/");
    out += (c->op_type == operation_type::addition ? "+" : "-") + std::to_string(c->nbr_opeartion);
  }
  return out;
}

template <class T>
std::string number_of(const T& c, int n) {
  // A positive count wins; otherwise the text already on the label is shown, and without a label
  // the result is empty.
  if (n > 0) return std::to_string(n);
  if (auto* label = c.txt_count.get()) return label->text;
  return {};
}

// Walks the tree depth first and appends to scan. The finish_root must be set before the walk
// starts; while it is null, no object switches the finish flag on by position in the tree.
struct Walker {
  LevelScan& scan;
  const eng::GameObject* finish_root = nullptr;

  void add(const eng::GameObject& o, Kind k, std::string label, bool in_finish) {
    Item it;
    it.kind = k;
    it.path = o.path();
    // The object's own position is the fallback for an item without colliders, which then keeps a
    // zero footprint.
    const glm::vec3 p = o.transform.position();
    it.at = {p.x, p.z};
    glm::vec2 lo, hi;
    bool any = false;
    footprint(o, lo, hi, any);
    if (any) {
      it.at = (lo + hi) * 0.5f;
      it.half = (hi - lo) * 0.5f;
      if (o.get<RotateObstacle>()) it.half = glm::vec2(std::max(it.half.x, it.half.y));  // it sweeps a circle
      // A gate keeps its own x rather than the centre of its colliders, because the map draws the
      // two panels on either side of that point.
      if (k == Kind::gate) it.at.x = p.x;
    }
    it.label = std::move(label);
    it.in_finish = in_finish;
    // Finish items count here too, so end_z can lie beyond the finish line. It starts from 0 and
    // only grows.
    scan.end_z = std::max(scan.end_z, it.at.y + it.half.y);
    scan.items.push_back(std::move(it));
  }

  // The first matching component decides the kind and ends the descent, so parts inside a gate or
  // a block do not become items of their own. The order of the tests therefore matters: Obstacle
  // comes last, and an object that is both a barrel and an Obstacle is listed as a barrel. Objects
  // with no match are plain groups and their children are searched.
  void walk(const eng::GameObject& o, bool in_finish) {
    in_finish = in_finish || &o == finish_root;
    if (auto* g = o.get<GateOperation>()) return add(o, Kind::gate, gate_label(*g), in_finish);
    if (auto* b = o.get<BreakableObstacle>()) {
      if (b->in_end) return;  // a finish block, counted with its row
      // Coins take precedence when a block has both flags set.
      const Kind k = b->has_money ? Kind::block_money : b->has_stickman ? Kind::block_stickman : Kind::block;
      return add(o, k, number_of(*b, b->total_count), in_finish);
    }
    if (auto* b = o.get<BarellExplosive>()) return add(o, Kind::barrel, number_of(*b, b->total_count), in_finish);
    if (auto* g = o.get<GiantEscaping>()) {
      std::string n = g->healt > 0 ? std::to_string(g->healt) : g->healt_text ? g->healt_text->text : "";
      return add(o, Kind::giant, n, in_finish);
    }
    if (auto* s = o.get<SafeLevel>()) return add(o, Kind::safe, std::to_string(s->health), in_finish);
    if (auto* r = o.get<GenerateBreakableFinish>()) {
      add(o, Kind::finish_row, "x" + std::to_string(r->multiple), true);
      // The second child holds the block places, one child for each. This index depends on how the
      // row is laid out in the content; a row without that child counts 0 blocks.
      const eng::GameObject* places = o.child(1);
      scan.items.back().blocks = places ? int(places->child_count()) : 0;
      return;
    }
    if (o.get<FinishLevel>()) {
      add(o, Kind::finish_line, {}, true);
      // With several finish lines the one with the lowest z counts, whatever order the walk meets
      // them in.
      if (!scan.has_finish || o.transform.position().z < scan.finish_z) scan.finish_z = o.transform.position().z;
      scan.has_finish = true;
      return;
    }
    if (o.get<CollectMoney>()) return add(o, Kind::coin, {}, in_finish);
    if (o.get<CollectableStickman>()) return add(o, Kind::stickman, {}, in_finish);
    if (o.get<Obstacle>()) return add(o, in_finish ? Kind::finish_end : Kind::hazard, {}, in_finish);
    for (std::size_t i = 0; i < o.child_count(); ++i)
      if (const eng::GameObject* ch = o.child(i)) walk(*ch, in_finish);
  }
};

std::string place(const Item& i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " at x %.2f, z %.2f", i.at.x, i.at.y);
  return i.path + buf;
}

}  // namespace

LevelScan scan_level(eng::GameObject& root, const PlayerSetup& player) {
  LevelScan scan;
  scan.name = root.name;
  Walker w{scan};
  // The finish section must be known before the walk, since in_finish is handed down from it to
  // everything beneath.
  if (auto* lists = root.get<ManageLevel>()) w.finish_root = lists->finish.get();
  if (!w.finish_root) {
    // Without a listed finish, the section is the line's parent (unless that is the level).
    std::vector<FinishLevel*> lines;
    root.get_in_children(lines, true);
    if (!lines.empty() && lines.front()->object().parent() != &root) w.finish_root = lines.front()->object().parent();
  }
  if (eng::GameObject* track = root.find_child("Track"))
    scan.track_half_width = std::abs(track->transform.lossy_scale().x) * 0.5f;
  w.walk(root, false);
  // A level without a finish gets this fault alone; the check for rows and safe is skipped, as it
  // would only repeat the problem.
  if (!scan.has_finish) scan.faults.push_back("no finish (no FinishLevel on the level)");
  if (scan.count(Kind::finish_row) == 0 && scan.count(Kind::safe) == 0 && scan.has_finish)
    scan.faults.push_back("the finish has no rows and no safe");
  // These pointers refer into scan.items, so nothing may be added to that list while they are in
  // use.
  std::vector<const Item*> track;
  for (const Item& i : scan.items) {
    // The finish section is exempt from the placement and overlap checks.
    if (i.in_finish || i.kind == Kind::finish_line) continue;
    if (scan.has_finish && i.at.y > scan.finish_z) {
      // Past the line the run is in finish mode: a hazard there ends the run as a win.
      scan.faults.push_back(std::string(kind_name(i.kind)) + " " + place(i) + " lies past the finish line (z " +
                            std::to_string(int(scan.finish_z)) + ")");
    }
    // Outside when no part of it lies in the steering range: the gun can neither shoot nor touch it.
    if (i.kind != Kind::gate && (i.at.x + i.half.x < player.min_x - 1e-3f || i.at.x - i.half.x > player.max_x + 1e-3f)) {
      // The edge nearest the bounds decides, with 1 mm of slack. With min_x at -3, a block of half
      // width 1 passes at x -4, where it just touches, and fails at -4.1. Gates are not tested.
      char buf[128];
      std::snprintf(buf, sizeof buf, " is outside the steering bounds (x %.2f to %.2f): the player reaches no part of it",
                    player.min_x, player.max_x);
      scan.faults.push_back(std::string(kind_name(i.kind)) + " " + place(i) + buf);
    }
    track.push_back(&i);
  }
  // Sorting by centre z lets the inner loop stop early instead of comparing all pairs.
  std::sort(track.begin(), track.end(), [](const Item* a, const Item* b) { return a->at.y < b->at.y; });
  // Footprints overlap when their shared area is over a quarter of the smaller one: a row of blocks
  // whose hit volumes graze is a formation, two objects on one spot a slip.
  constexpr float shared_part = 0.25f;
  for (std::size_t a = 0; a < track.size(); ++a)
    for (std::size_t b = a + 1; b < track.size(); ++b) {
      const Item& p = *track[a];
      const Item& q = *track[b];
      // The order is by centre, so a deeper object later in the list can begin before q does. The
      // extra 50 m allows for that as long as half depths differ by less than 50 m.
      if (q.at.y - q.half.y >= p.at.y + p.half.y + 50.0f) break;  // nothing further along can reach p
      // The cap is the full width of the narrower item, for when one lies inside the other: halves
      // of 2 and 0.5 on one centre give 1, not 2.5. An item without a footprint gets 0 here and so
      // takes part in no overlap.
      const float ox = std::min(p.half.x + q.half.x - std::abs(p.at.x - q.at.x), 2.0f * std::min(p.half.x, q.half.x));
      const float oz = std::min(p.half.y + q.half.y - std::abs(p.at.y - q.at.y), 2.0f * std::min(p.half.y, q.half.y));
      // Full area is four times the product of the halves. Two 1 x 1 m blocks set 0.6 m apart on x
      // share 0.4 of 1 and are reported; at 0.8 m they share 0.2 and pass.
      const float smaller = 4.0f * std::min(p.half.x * p.half.y, q.half.x * q.half.y);
      if (ox > 0 && oz > 0 && ox * oz > shared_part * std::max(smaller, 1e-4f))
        scan.faults.push_back(std::string(kind_name(p.kind)) + " " + place(p) + " overlaps " + kind_name(q.kind) + " " +
                              place(q));
    }
  return scan;
}

}  // namespace crewgun::level_tool
