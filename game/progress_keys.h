// The preference keys of saved progress and their first-start defaults, in the order the
// first-start step writes them. The skin keys "skin1" .. "skin14" follow, each 0.
#pragma once

#include <string>
#include <string_view>

namespace crewgun::keys {

inline constexpr const char* first_start = "firsttime_genaral";
inline constexpr const char* level = "level_general";
inline constexpr const char* coin = "coin";
inline constexpr const char* coin_each_level = "coin_each_level";
inline constexpr const char* range = "range";
inline constexpr const char* coin_range = "coin_range";
inline constexpr const char* coin_range_level = "coin_range_level";
inline constexpr const char* damage = "damage";
inline constexpr const char* coin_damage = "coin_damage";
inline constexpr const char* coin_damage_level = "coin_damage_level";
inline constexpr const char* coin_stickman = "coin_stickman";
inline constexpr const char* coin_stickman_level = "coin_stickman_level";
inline constexpr const char* count_stickman = "count_stickman";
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
    {range, 20},
    {coin_range, 55},
    {coin_range_level, 1},
    {damage, 1},
    {coin_damage, 55},
    {coin_damage_level, 1},
    {coin_stickman, 75},
    {coin_stickman_level, 1},
    {count_stickman, 1},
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

/// The first-start number of `key` (0 for a key without a numeric default).
constexpr int default_number(std::string_view key) {
  for (const Default& d : defaults)
    if (key == d.key) return d.number;
  return 0;
}

}  // namespace crewgun::keys
