// The upgrade offers of the main screen and their price model: one row per offer with its stored
// keys, its first-start price and value, and the steps a purchase with coins and a watched video
// add. The main screen, the first-start defaults (progress_keys.h), the autoplayer, the soak
// bench and the tests read it; tools/make_levels.py reads the same rows from
// tools/upgrades.json, which `crewgun-level upgrades -o tools/upgrades.json` writes from this
// table (a test fails while the two differ).
// Depends on: engine/core/saturate.h.
// Traps: the row order is the order of preference on a price tie (the autoplayer's and the level
// generator's store model) and the index of `Kind`. The keys are saved progress: never rename one.
// Every level starts at 1; the level shown is 1 + the upgrades taken, however they were taken.
#pragma once

#include "engine/core/saturate.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace crewgun::upgrades {

struct Upgrade {
  const char* name;       ///< "damage": the main screen's card is "offer_" + name
  const char* price_key;  ///< the price of the next upgrade
  const char* level_key;  ///< the level shown, from 1
  const char* value_key;  ///< the value the upgrade improves
  int start_price;        ///< first-start price
  int start_value;        ///< first-start value
  int coin_step;          ///< added to the price by a purchase with coins
  int video_step;         ///< added to the price by a watched video
  int value_step;         ///< added to the value by a purchase with coins
  int video_value_step;   ///< added to the value by a watched video

  /// The price at `level` when every level past the first was bought with coins (a level below
  /// 1 counts as 1); saturates.
  constexpr int price_after(int level) const { return steps(start_price, coin_step, level); }
  /// The lowest price `level` allows: every level past the first taken by a video.
  constexpr int lowest_price(int level) const { return steps(start_price, video_step, level); }
  /// The value at `level` when every level past the first was bought with coins.
  constexpr int value_after(int level) const { return steps(start_value, value_step, level); }

 private:
  static constexpr int steps(int start, int step, int level) {
    return eng::sat_add(start, eng::sat_mul(std::max(level, 1) - 1, step));
  }
};

/// Every upgrade's level at the first start.
inline constexpr int start_level = 1;

/// The offers, in the table's order.
enum class Kind { damage, range, stickman };

inline constexpr Upgrade table[] = {
    {"damage", "coin_damage", "coin_damage_level", "damage", 55, 1, 175, 10, 2, 1},
    {"range", "coin_range", "coin_range_level", "range", 55, 20, 175, 10, 2, 1},
    {"stickman", "coin_stickman", "coin_stickman_level", "count_stickman", 75, 1, 185, 10, 1, 1},
};
inline constexpr std::size_t count = std::size(table);
static_assert(count == std::size_t(Kind::stickman) + 1, "a row per Kind, in its order");

constexpr const Upgrade& of(Kind k) { return table[std::size_t(k)]; }
constexpr Kind kind_at(std::size_t i) { return Kind(i); }

}  // namespace crewgun::upgrades
