#include "game/game_hooks.h"

#include "game/game_manager.h"
#include "ui/load.h"

namespace crewgun {

eng::GameHooks game_hooks() {
  eng::GameHooks hooks;
  hooks.register_types = [](eng::Registry& r) {
    GameManager::reflect(r);
    Load::reflect(r);
  };
  return hooks;
}

}  // namespace crewgun
