// CrewModel: how many stickmen the crew can lose before the run is lost. The crew count alone
// does not tell: a removal takes a stickman from the gun in use, and the run is lost when that gun
// shows two or fewer, so a crew far larger than its gun holds may survive only one removal. The
// model replays the game's removal rule on a copy of the rack's counts.
#pragma once

namespace crewgun {
class PlayerController;
}

namespace crewgun::autoplay {

struct CrewState {
  int shown = 0;           ///< stickmen the gun in use shows
  int spare_removals = 0;  ///< removals the run survives (the next one after these loses it)
  /// What a hazard's touch removes now: 30 % of the shown, at least one.
  int hazard_removals() const { return shown * 3 / 10 > 0 ? shown * 3 / 10 : 1; }
};

CrewState crew_state(const PlayerController& player);

}  // namespace crewgun::autoplay
