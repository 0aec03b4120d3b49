// The game's tags by id. content/project.json names each ("2": "Player", ...) and content files
// write those names; the code compares these ids, so renaming a tag there (and in the content that
// uses it) changes nothing here. The main camera's tag is the engine's, eng::Tags::main_camera.
// Traps: an id here and its entry in project.json must agree; a new tag takes a free id in both.
#pragma once

#include "engine/core/tags.h"

namespace crewgun::tags {

inline constexpr eng::Tag player{2};              ///< the player's trigger collider
inline constexpr eng::Tag obstacle{3};            ///< stops bullets; stops the escaping giant
inline constexpr eng::Tag breakable_obstacle{4};  ///< a numbered block
inline constexpr eng::Tag barell{5};              ///< an explosive barrel
inline constexpr eng::Tag giant{6};               ///< the escaping giant
inline constexpr eng::Tag safe_level{7};          ///< the safe, set by SafeLevel when it starts

}  // namespace crewgun::tags
