// The desktop host in a build without the desktop player (CREWGUN_DESKTOP off): there is no
// window to open, so every run reports that as a missing display and the game's main plays
// headless instead.
#include "engine/host/desktop.h"

#include <iostream>

namespace eng {

int run_desktop(const DesktopOptions&, const GameHooks&, std::string* no_display) {
  const std::string why = "this build has no desktop player (configured with CREWGUN_DESKTOP=OFF)";
  if (no_display) *no_display = why;
  else std::cerr << "crewgun: no display: " << why << '\n';
  return exit_no_display;
}

}  // namespace eng
