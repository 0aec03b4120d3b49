// QorInit: brings the ad layer up once per game, before the first scene is built: it creates the
// single ad manager from the template "QorAdMananger" and names its object "QorAdMananger".
// install() registers AdManageInit as a World start-up hook (GameHooks::install does it).
// Traps: `isInit` belongs to the running game (the World), not to the process, so several games
// in one process (tests) each start their own manager exactly once.
#pragma once

namespace eng {
class World;
}

namespace crewgun {

class QorInit {
 public:
  /// The manager has been created for this game.
  bool isInit = false;

  /// Publishes a QorInit for `world` and adds AdManageInit to its start-up hooks.
  static void install(eng::World& world);
  /// Creates the manager once: a second run (or a world without install) creates nothing.
  static void AdManageInit(eng::World& world);
};

}  // namespace crewgun
