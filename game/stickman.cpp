/*
 * Registers a crew slot's stored rotation and position as the fields rot and pos.
 */
#include "game/stickman.h"

#include "engine/content/registry.h"

namespace crewgun {

void Stickman::reflect(eng::Registry& registry) {
  registry.component<Stickman>("Stickman").field("rot", &Stickman::rot).field("pos", &Stickman::pos);
}

}  // namespace crewgun
