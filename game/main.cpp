/*
 * Passes the command line and the game's hooks to the engine's headless runner, whose result
 * becomes the exit code.
 */
#include "engine/host/headless.h"
#include "game/game_hooks.h"

int main(int argc, char** argv) { return eng::run_main(argc, argv, crewgun::game_hooks()); }
