// ManageLevel: the component on each level template's root. It lists the level's objects by
// kind, as authored; at run time the level loader reads the numbered blocks, barrels and giants
// from it to set their health for the current difficulty. Entries may be empty (a missing
// reference): they are skipped.
#pragma once

#include "engine/core/component.h"
#include "engine/core/world.h"

#include <vector>

namespace eng {
class Registry;
}

namespace crewgun {

class ManageLevel : public eng::Component {
 public:
  static void reflect(eng::Registry& registry);

  using List = std::vector<eng::ObjectRef>;
  List collectable_stickman;
  List breakable_obstacle;
  List breakable_obstacle_stickman;
  List breakable_obstacle_money;
  List escaping_giant;
  List explosive_barrel;
  eng::ObjectRef finish;  ///< the finish section
  List gates;
  List money;
  List obstacle_double_pipe;
  List obstacle_pipe;
  List pipe_obstacle;
  List spike_obstacle;
  List spinning_sticks;
  List turn_platform;
  List removed_list;  ///< placeholders an authoring pass replaced
};

}  // namespace crewgun
