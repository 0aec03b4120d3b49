// LevelScan: what a designer reads off a built level — its track objects by kind with their
// places, footprints and numbers, the finish, the length and the faults (no finish, objects whose
// footprint lies wholly outside the player's steering bounds, objects past the finish line,
// overlapping objects). Read from the object tree as the content loader builds it, before any
// hook has run (so a finish row still shows its placeholders).
// Used by `check` (the table) and `map` (the picture).
#pragma once

#include "engine/core/game_object.h"

#include <glm/vec2.hpp>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace crewgun::level_tool {

enum class Kind {
  block,           ///< plain numbered block
  block_money,     ///< numbered block that spills coins
  block_stickman,  ///< numbered block that spills stickmen
  barrel,
  giant,
  gate,
  hazard,
  coin,
  stickman,  ///< collectable stickman
  finish_line,
  finish_row,
  finish_end,  ///< the end wall (a whole Obstacle past the rows)
  safe,
};
constexpr int kind_count = int(Kind::safe) + 1;
const char* kind_name(Kind k);

struct Item {
  Kind kind = Kind::block;
  std::string path;        ///< path in the level file
  glm::vec2 at{0.0f};      ///< world x, z
  glm::vec2 half{0.0f};    ///< half extents of the footprint on x, z (0: none)
  std::string label;       ///< "+3/-2" for a gate, "x4" for a row, the authored number otherwise
  int blocks = 0;          ///< finish row: its block places
  bool in_finish = false;  ///< part of the finish section
};

/// The player as the game scene sets it up.
struct PlayerSetup {
  float speed = 0.0f;               ///< forward speed, m/s (0: unknown)
  float min_x = -3.0f, max_x = 3.0f;  ///< steering bounds of the world x
  float start_z = 0.0f;
};
/// Read from the game scene "levels" of `content_dir` (defaults where it says nothing).
PlayerSetup read_player_setup(const std::filesystem::path& content_dir);

struct LevelScan {
  std::string name;
  std::vector<Item> items;
  float finish_z = 0.0f;  ///< world z of the finish line
  bool has_finish = false;
  float end_z = 0.0f;     ///< furthest z of anything on the track
  float track_half_width = 4.0f;
  std::vector<std::string> faults;

  int count(Kind k) const;
  /// Run length to the finish line from the player's start, m (to the end without a finish).
  float length(const PlayerSetup& p) const { return (has_finish ? finish_z : end_z) - p.start_z; }
};

/// Scans a level built without hooks; faults against `player`'s bounds.
LevelScan scan_level(eng::GameObject& root, const PlayerSetup& player);

}  // namespace crewgun::level_tool
