// TrackView: what the autoplayer sees of the level it runs, read from the live scene. bind() takes
// handles to every hazard, gate panel, pick-up and target of the level once a run starts; look()
// then lists, in track space, those between two distances along the track that still matter:
// the boxes the runner must keep clear of (a turning hazard as the whole disc it sweeps), the
// gate panels of pairs that have not acted with what they do to the crew, the pick-ups lying on
// the track, and what the gun can break with its remaining health (a whole numbered block also
// harms the crew that runs into it, so it is a target and a hazard at once). After bind() has sized the
// lists, look() allocates nothing.
#pragma once

#include "engine/core/world.h"

#include <vector>

namespace crewgun {
class BarellExplosive;
class BreakableObstacle;
class CollectMoney;
class CollectableStickman;
class GateChild;
class GiantEscaping;
class Obstacle;
}  // namespace crewgun

namespace crewgun::autoplay {

struct Box {
  float x0, x1, z0, z1;
};
struct Disc {
  float x, z, r;
};
struct GatePanel {
  Box box;
  int change;  ///< stickmen it adds (negative: takes)
};
struct Pickup {
  float x, z;
  bool stickman;  ///< a stickman, else a coin
};
struct Target {
  enum class Kind { block, money_block, stickman_block, finish_block, barrel, giant };
  Kind kind;
  float x, z;
  float half_width, half_depth;  ///< its hit volume's extent across and along the track
  int health;
  bool harms;  ///< running into it while whole costs stickmen (a numbered block on the track)
};

class TrackView {
 public:
  /// Collects what `level` holds (under it, shown or not). Allocates.
  void bind(eng::GameObject& level);
  /// Lists what lies between `from_z` and `to_z` along the track and still acts.
  void look(float from_z, float to_z);

  std::vector<Box> boxes;
  std::vector<Disc> discs;
  std::vector<GatePanel> gates;
  std::vector<Pickup> pickups;
  std::vector<Target> targets;
  float finish_z = 0.0f;            ///< the finish line
  /// x of the finish rows' block columns, left to right; on a level that ends in a safe, the
  /// safe's x alone (the run is aimed at it, through the lane its rows leave open)
  std::vector<float> finish_lanes;

 private:
  struct Hazard {
    eng::Ref<Obstacle> obstacle;
    bool turning;
  };
  std::vector<Hazard> hazards_;
  std::vector<eng::Ref<GateChild>> panels_;
  std::vector<eng::Ref<CollectMoney>> coins_;
  std::vector<eng::Ref<CollectableStickman>> stickmen_;
  std::vector<eng::Ref<BreakableObstacle>> blocks_;
  std::vector<eng::Ref<BarellExplosive>> barrels_;
  std::vector<eng::Ref<GiantEscaping>> giants_;
};

}  // namespace crewgun::autoplay
