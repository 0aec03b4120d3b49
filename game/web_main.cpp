// The browser build's entry: the page's arguments go to the web host with the game's hooks;
// main returns at once and the page runs the frames (engine/host/web.h).
#include "engine/host/web.h"
#include "game/game_hooks.h"

int main(int argc, char** argv) { return eng::run_web({argv + 1, argv + argc}, crewgun::game_hooks()); }
