#include "engine/host/headless.h"
#include "engine/host/launcher.h"
#include "game/game_hooks.h"

// CREWGUN_DESKTOP_BINARY: this is the headless binary, which hands window runs to that one.
int main(int argc, char** argv) {
#ifdef CREWGUN_DESKTOP_BINARY
  return eng::run_main_or_launch_desktop(argc, argv, crewgun::game_hooks(), CREWGUN_DESKTOP_BINARY);
#else
  return eng::run_main(argc, argv, crewgun::game_hooks());
#endif
}
