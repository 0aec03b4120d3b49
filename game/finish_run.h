// The end of a won run: the player, past the finish line, touched a whole obstacle — the first
// whole finish block, a safe still closed, or the end piece behind the last row (which ends the
// run when every block has broken, so the player never runs on for ever). The player stops; a
// touched finish block loses its label, model and coin stack, a touched safe its body and
// money; the high-score marker glides to the place reached (the block's row, or the safe's
// holder, plus 5 along the track; the end piece's own place), kept 1.5 in front of the end
// wall so the flag never stands in it; the crew stays on its gun and cheers with the runner
// dancing, confetti bursts, and the win is shown.
#pragma once

namespace eng {
class GameObject;
}

namespace crewgun {

class PlayerController;

void end_run_at_finish(PlayerController& player, eng::GameObject& touched);

/// The win's celebration: the runner faces the camera and dances, the crew stays and dances
/// with it, and the confetti bursts under the screen's own go off.
void celebrate(PlayerController& player);

/// World units the marker keeps in front of the end wall's near face.
inline constexpr float marker_wall_clearance = 1.5f;

/// Where the high-score marker goes when `touched` ends the run, as a world z.
float high_score_z(const eng::GameObject& touched);

}  // namespace crewgun
