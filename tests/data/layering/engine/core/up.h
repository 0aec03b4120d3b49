// Upward: the engine knows nothing of the game, and core is the engine's bottom.
#include "engine/core/world.h"
#include "game/x.h"
#include "engine/host/runtime.h"
