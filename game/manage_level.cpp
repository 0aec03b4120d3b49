/*
 * Registers the level's object lists under their member names; the hazard fields are expanded from
 * the same table that declares them in the header, so the two cannot drift apart.
 */
#include "game/manage_level.h"

#include "engine/content/registry.h"

namespace crewgun {

void ManageLevel::reflect(eng::Registry& registry) {
  auto type = registry.component<ManageLevel>("ManageLevel");
  type.field("collectable_stickman", &ManageLevel::collectable_stickman)
      .field("breakable_obstacle", &ManageLevel::breakable_obstacle)
      .field("breakable_obstacle_stickman", &ManageLevel::breakable_obstacle_stickman)
      .field("breakable_obstacle_money", &ManageLevel::breakable_obstacle_money)
      .field("escaping_giant", &ManageLevel::escaping_giant)
      .field("explosive_barrel", &ManageLevel::explosive_barrel)
      .field("finish", &ManageLevel::finish)
      .field("gates", &ManageLevel::gates)
      .field("money", &ManageLevel::money);
// #name makes the key from the row's name, as in "spike_obstacle", so renaming a row also renames
// its field in content.
#define CREWGUN_HAZARD_FIELD(name, placeholder, tried) type.field(#name, &ManageLevel::name);
  CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_FIELD)
#undef CREWGUN_HAZARD_FIELD
  type.field("removed_list", &ManageLevel::removed_list);
}

}  // namespace crewgun
