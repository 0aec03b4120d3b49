// The end of a won run: the player, past the finish line, touched a whole obstacle (a finish
// block). The player stops, the touched block's label, model and coin stack go, the crew is
// thrown off with the runner dancing, and the win is shown.
#pragma once

namespace eng {
class GameObject;
}

namespace crewgun {

class PlayerController;

void end_run_at_finish(PlayerController& player, eng::GameObject& touched);

}  // namespace crewgun
