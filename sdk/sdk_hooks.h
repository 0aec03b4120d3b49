// What the publisher tools add to the game: their component types (timed events and toasts,
// simulated ads, the facade's helpers, the ad console), the start-up hooks that create the
// simulated ads when not on Android and the console, and the headless "ads" script step.
#pragma once

#include "engine/host/runtime.h"

namespace crewgun {

void register_sdk_tool_types(eng::Registry& registry);
/// Start-up hooks: the simulated ads (not on Android), the ad console (in builds with it).
void install_sdk_tools(eng::World& world);
void add_sdk_script_actions(eng::GameHooks& hooks);

}  // namespace crewgun
