// LaunchOptions: settings a launch may override from the command line (headless host, desktop
// host), published as a World service so the system can read them after start-up.
#pragma once

#include <string>

namespace eng {

struct LaunchOptions {
  /// Store channel name whose ad configuration the run uses; empty: the build's settings record.
  std::string channel;
};

}  // namespace eng
