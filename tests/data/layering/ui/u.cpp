// A climb out of the folder, a tool above everything, a platform header.
#include "game/g.h"
#include "../ads/m.h"
#include "tools/t.h"
#include <SDL.h>
