// Upward: the bridge sits below the manager.
#include "bridge/qor_action.h"
#include "engine/content/refs.h"
#include <glm/vec3.hpp>
#include <tools/angled_lib.h>
#include "ads/qor_type.h"
