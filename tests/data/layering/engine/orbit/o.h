// A module the order does not know yet.
#include "engine/core/world.h"
