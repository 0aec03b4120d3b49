// Sideways: a service stands on the GUI and what is below it, never on another service.
#include "engine/render/camera.h"
#include "engine/gui/gui.h"
#include "engine/physics/physics.h"
