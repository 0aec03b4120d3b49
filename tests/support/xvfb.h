// An Xvfb server of a test's own, on the display number it picks itself (-displayfd), so tests
// in parallel never meet on one display. Stopped when the handle goes.
#pragma once

#include "support/child_process.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

class Xvfb {
 public:
  /// `screen`: "WxHxDEPTH", e.g. "1080x1920x24". Output files go in `dir`.
  Xvfb(const std::filesystem::path& dir, const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) {
      error_ = "no pipe for Xvfb";
      return;
    }
    // -displayfd: the server writes its number there once it accepts connections.
    auto server = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
        std::vector<std::string>{}, dir, "xvfb", fds[1]);
    ::close(fds[1]);
    if (!server->started()) {
      ::close(fds[0]);
      error_ = "Xvfb cannot be started (" + server->spawn_error() + "): install xvfb (scripts/deps.sh)";
      return;
    }
    pollfd p{fds[0], POLLIN, 0};
    char buf[16] = {};
    const bool ready = ::poll(&p, 1, 15000) == 1 && ::read(fds[0], buf, sizeof buf - 1) > 0;
    ::close(fds[0]);
    if (!ready || !server->running()) {
      error_ = "Xvfb did not start: " + server->err();
      return;
    }
    display_ = ":" + std::to_string(std::atoi(buf));
    server_ = std::move(server);
  }
  ~Xvfb() {
    if (server_) {
      server_->signal(SIGTERM);
      server_->wait_for(std::chrono::seconds(5));
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  /// ":N", or empty with error() saying why.
  const std::string& display() const { return display_; }
  const std::string& error() const { return error_; }

 private:
  std::unique_ptr<Child> server_;
  std::string display_, error_;
};

/// The environment changes (for Child) of the game or a tool drawing in a window on `display`:
/// Mesa's software GL, SDL's dummy audio, no Wayland, XDG_DATA_HOME in `dir`, and LeakSanitizer
/// told by `dir`/lsan.supp (written by the first call, so a game still running never meets it
/// half-written) about the GL, X and D-Bus libraries' own allocations; with `leak_checks` off it
/// checks no leaks at all.
inline std::vector<std::string> window_environment(const Xvfb& display, const std::filesystem::path& dir,
                                                   bool leak_checks) {
  if (!std::filesystem::exists(dir / "lsan.supp"))
    std::ofstream(dir / "lsan.supp")
        << "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libdbus\n";
  return {"DISPLAY=" + display.display(), "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy",
          "LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string() + ":print_suppressions=0" +
              (leak_checks ? "" : ":detect_leaks=0"),
          "XDG_DATA_HOME=" + (dir / "data").string()};
}

}  // namespace test_support
