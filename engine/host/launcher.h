// The game's main in a binary that does not carry the desktop player: --headless and --help run
// in this process; any other command line (a window's options, or none) runs the desktop
// player's binary, found beside this one, in this process's place (exec: the same process id,
// arguments, environment and open files). A headless run so never loads SDL, GL or FreeType and
// the libraries they bring (about 70 of them), which cost more at start than the run itself.
// Depends on: the headless host (headless.h); POSIX exec.
// Traps: link it instead of run_main (headless.h), which calls the desktop player directly and
// so pulls it into the binary. The desktop binary runs run_main with the same arguments.
#pragma once

#include <string_view>

namespace eng {

struct GameHooks;

/// As run_main, with the desktop player in `desktop_binary` (a file name in this binary's
/// folder). Returns only for a headless run, --help, or when that binary cannot be started (exit
/// status 1, the reason on standard error).
int run_main_or_launch_desktop(int argc, char** argv, const GameHooks& game, std::string_view desktop_binary);

}  // namespace eng
