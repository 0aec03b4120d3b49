// The preference keys of saved progress and their first-start defaults, in the order the
// first-start step writes them. The skin keys "skin1" .. "skin14" follow, each 0.
#pragma once

#include "game/upgrades.h"

#include <string>

namespace crewgun::keys {

inline constexpr const char* first_start = "firsttime_genaral";
inline constexpr const char* level = "level_general";
inline constexpr const char* coin = "coin";
inline constexpr const char* coin_each_level = "coin_each_level";
// The upgrades' keys and first-start values are their rows of the upgrade table.
inline constexpr const char* range = upgrades::of(upgrades::Kind::range).value_key;
inline constexpr const char* coin_range = upgrades::of(upgrades::Kind::range).price_key;
inline constexpr const char* coin_range_level = upgrades::of(upgrades::Kind::range).level_key;
inline constexpr const char* damage = upgrades::of(upgrades::Kind::damage).value_key;
inline constexpr const char* coin_damage = upgrades::of(upgrades::Kind::damage).price_key;
inline constexpr const char* coin_damage_level = upgrades::of(upgrades::Kind::damage).level_key;
inline constexpr const char* coin_stickman = upgrades::of(upgrades::Kind::stickman).price_key;
inline constexpr const char* coin_stickman_level = upgrades::of(upgrades::Kind::stickman).level_key;
inline constexpr const char* count_stickman = upgrades::of(upgrades::Kind::stickman).value_key;
inline constexpr const char* sound = "sound";
inline constexpr const char* vibration = "vibration";
inline constexpr const char* name_server = "name_server";
inline constexpr const char* id_server = "ID_server";
inline constexpr const char* active_skin = "activSkin";
inline constexpr const char* skin_count = "count";
inline constexpr const char* breakable_obstacle = "breakable_obstacle";
inline constexpr const char* barrel = "barrel";
inline constexpr const char* giant = "giant";
/// The completion bonus of the last win until the bonus spin pays it (absent: nothing owed). Not
/// a first-start default: a store without it owes nothing, and older builds ignore it.
inline constexpr const char* win_bonus_unpaid = "win_bonus_unpaid";

inline constexpr int skins = 15;  ///< skins 0 .. 14

/// "skin" + k in decimal: skin7, skin14.
inline std::string skin(int k) { return "skin" + std::to_string(k); }

/// One first-start default: an int, or a text when `text` is set.
struct Default {
  const char* key;
  int number = 0;
  const char* text = nullptr;
};

/// Every default before the skin keys 1 .. 14, in writing order (the marker among them).
inline constexpr Default defaults[] = {
    {level, 0},
    {first_start, 0},
    {coin, 0},
    {coin_each_level, 75},
    {range, upgrades::of(upgrades::Kind::range).start_value},
    {coin_range, upgrades::of(upgrades::Kind::range).start_price},
    {coin_range_level, upgrades::start_level},
    {damage, upgrades::of(upgrades::Kind::damage).start_value},
    {coin_damage, upgrades::of(upgrades::Kind::damage).start_price},
    {coin_damage_level, upgrades::start_level},
    {coin_stickman, upgrades::of(upgrades::Kind::stickman).start_price},
    {coin_stickman_level, upgrades::start_level},
    {count_stickman, upgrades::of(upgrades::Kind::stickman).start_value},
    {sound, 1},
    {vibration, 1},
    {name_server, 0, "none"},
    {id_server, 0, "none"},
    {"skin0", 1},
    {active_skin, 0},
    {skin_count, 1},
    {breakable_obstacle, 5},
    {barrel, 10},
    {giant, 6},
};

}  // namespace crewgun::keys
