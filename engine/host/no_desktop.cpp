// The desktop host in a build without the desktop player (CREWGUN_DESKTOP off): there is no
// window to open, so a run whose inputs are sound reports that as a missing display and the
// game's main plays headless instead; bad inputs are the same usage faults as with a window.
#include "engine/host/desktop.h"

#include <iostream>

namespace eng {

int run_desktop(const DesktopOptions& o, const GameHooks& game, std::string* no_display, const FrameHook&) {
  std::vector<ScriptStep> steps;
  RuntimeOptions ro;
  if (const int rc = check_desktop_inputs(o, game, steps, ro); rc != 0) return rc;
  const std::string why = "this build has no desktop player: it was configured with CREWGUN_DESKTOP=OFF";
  if (no_display) *no_display = why;
  else std::cerr << "crewgun: no display: " << why << '\n';
  return exit_no_display;
}

}  // namespace eng
