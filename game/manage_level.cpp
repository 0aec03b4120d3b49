/*
 * Registers the level's object lists, and the single finish reference, under the names by which
 * the registry knows them.
 */
#include "game/manage_level.h"

#include "engine/content/registry.h"

namespace crewgun {

// Each string must stay in step with the level content that uses it, so renaming a member need not
// change its string. The on_replaced callback is left out because it belongs to a tool and is not
// content.
void ManageLevel::reflect(eng::Registry& registry) {
  registry.component<ManageLevel>("ManageLevel")
      .field("collectable_stickman", &ManageLevel::collectable_stickman)
      .field("breakable_obstacle", &ManageLevel::breakable_obstacle)
      .field("breakable_obstacle_stickman", &ManageLevel::breakable_obstacle_stickman)
      .field("breakable_obstacle_money", &ManageLevel::breakable_obstacle_money)
      .field("escaping_giant", &ManageLevel::escaping_giant)
      .field("explosive_barrel", &ManageLevel::explosive_barrel)
      .field("finish", &ManageLevel::finish)
      .field("gates", &ManageLevel::gates)
      .field("money", &ManageLevel::money)
      .field("obstacle_double_pipe", &ManageLevel::obstacle_double_pipe)
      .field("obstacle_pipe", &ManageLevel::obstacle_pipe)
      .field("pipe_obstacle", &ManageLevel::pipe_obstacle)
      .field("spike_obstacle", &ManageLevel::spike_obstacle)
      .field("spinning_sticks", &ManageLevel::spinning_sticks)
      .field("turn_platform", &ManageLevel::turn_platform)
      .field("removed_list", &ManageLevel::removed_list);
}

}  // namespace crewgun
