// The game as the engine sees it: its component and record types and its start-up hooks.
#pragma once

#include "engine/host/runtime.h"

namespace crewgun {

eng::GameHooks game_hooks();

}  // namespace crewgun
