// Upward: the engine knows nothing of the game.
#include "engine/core/world.h"
#include "game/x.h"
