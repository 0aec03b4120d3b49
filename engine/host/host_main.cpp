// run_main, in a file of its own: a binary that links the host without it (launcher.h) pulls in
// nothing of the desktop player through headless.cpp.
#include "engine/host/desktop.h"
#include "engine/host/desktop_args.h"
#include "engine/host/headless.h"
#include "engine/host/host_run.h"

#include <iostream>
#include <string>
#include <vector>

namespace eng {

int run_main(int argc, char** argv, const GameHooks& game) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::string reason;
    if (const int rc = run_desktop(DesktopOptions{}, game, &reason); rc != exit_no_display) return rc;
    // No window to open: play the opening of the game headless and show what happened.
    std::cout << "crewgun: no display: running headless instead (" << reason << ")\n";
    HeadlessOptions o;
    o.seconds = 7.0;
    o.trace = "-";
    const int rc = run_headless(o, game);
    if (rc == 0) std::cout << "crewgun: progress is saved in " << Prefs::default_path().string() << '\n';
    return rc;
  }
  if (auto rc = run_windowless(args, game)) return *rc;
  auto options = parse_desktop_args(args);
  if (!options) return host_fault(options.error(), 2, desktop_usage() + "\n" + headless_usage());
  return run_desktop(*options, game);
}

}  // namespace eng
