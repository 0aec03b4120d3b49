// The desktop host's command line and the inputs it names, read and checked the same way in
// every build (one without the window too, engine/host/no_desktop.cpp):
//   crewgun [--size WxH] [--seed N] [--prefs FILE] [--content DIR | --content-pack FILE] [--scene NAME]
//           [--script FILE] [--channel NAME] [--java] [--language NAME] [--dump FILE|-]
//           [--quit-after SECONDS] [--screenshot FILE.png --at SECONDS]
#pragma once

#include "engine/core/result.h"
#include "engine/host/runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct DesktopOptions {
  int width = 540, height = 960;  ///< window size in screen units (points)
  std::uint32_t seed = Random::default_seed;
  std::string prefs, content, content_pack, scene, script, channel, language, dump;
  bool java = false;         ///< run with the JVM and the test activity
  std::string screenshot;    ///< PNG file; with `at`
  double at = 0.0;           ///< seconds of fixed-time frames before the screenshot
  double quit_after = 0.0;   ///< unscaled seconds after which the window closes itself; 0: never
};

/// Parses the desktop host's arguments; an error names the fault.
Result<DesktopOptions> parse_desktop_args(const std::vector<std::string>& args);
std::string desktop_usage();

/// Whether a window can be opened here; the error says why not ("DISPLAY and WAYLAND_DISPLAY
/// are unset"). Checks the environment only; run_desktop also reports a failing video init.
Result<> display_available();

/// What a desktop run checks before it opens a window, in every build (one without the window
/// too): the script, the content folder, the Java side, and that --dump and --screenshot name
/// none of the run's inputs. 0 with `steps` read and `ro` pointed at the content, the Java side
/// and the store's disk switch (the script's "disk" steps); else the fault is reported and its
/// exit code (2) returned.
int check_desktop_inputs(const DesktopOptions& options, const GameHooks& game, std::vector<ScriptStep>& steps,
                         RuntimeOptions& ro);

}  // namespace eng
