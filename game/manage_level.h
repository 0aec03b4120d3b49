// ManageLevel: the component on each level template's root. It lists the level's objects by
// kind, as authored; at run time the level loader reads the numbered blocks, barrels and giants
// from it to set their health for the current difficulty. Entries may be empty (a missing
// reference): they are skipped.
// Authoring operations (level tools only; nothing in the running game calls them) turn a level
// sketched with placeholder objects into one built from CreateLevel::instance's templates: each
// new object takes the placeholder's world position, local Euler angles and local scale, goes on
// the matching list, and the placeholder goes on removed_list. "Child i" is the level's i-th child.
#pragma once

#include "engine/content/refs.h"
#include "engine/core/component.h"
#include "engine/core/world.h"
#include "game/level_kinds.h"

#include <functional>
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
#define CREWGUN_HAZARD_LIST(name, placeholder, tried) List name;
  CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_LIST)  ///< one list per hazard (game/level_kinds.h)
#undef CREWGUN_HAZARD_LIST
  List removed_list;  ///< placeholders an authoring pass replaced

  // ---- authoring
  /// Told of each object an operation makes, with its template and the placeholder it replaces
  /// (a tool that writes the level file out). Not content.
  std::function<void(eng::GameObject& made, const eng::TemplateRef& from, eng::GameObject& placeholder)> on_replaced;

  void change_turn_platform(int i);        ///< child i -> pref_turn_platform, under the level
  void change_finish(int i);               ///< child i -> pref_finish, under the level
  void change_money(int index);            ///< every child of child `index` -> pref_money
  void change_collect_stickman(int index); ///< every child of child `index` -> a shown pref_collectable_stickman
  /// Every child P of child `index` -> pref_gates; side s adds (blue) when the first material of
  /// the mesh on P's child 1 / child s / child 0 is named "Glass", else subtracts (red); each side
  /// gets 1 to 3, side 0 drawn first.
  void change_math_gates(int index);
  void change_obstacles(int index);           ///< hazards by placeholder name
  void change_breakable_obstacle(int index);  ///< blocks, giants and barrels by placeholder name
  void remove_all_old();  ///< destroys removed_list's objects (the list is kept)
};

}  // namespace crewgun
