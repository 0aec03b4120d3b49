// The host wires up every service.
#include "engine/render/renderer.h"
#include "engine/audio/audio.h"
