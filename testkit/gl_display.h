// GlDisplay: a GL context for the GL tests and benchmarks — an Xvfb server on a free display
// (Xvfb picks the number and reports it through -displayfd) and an SDL window on it with a GL
// 3.3 core (or OpenGL ES 3.0) context, current on the calling thread. Mesa's software
// rasterizer draws; no session bus is launched on the display.
// Traps: one per process, made before anything else starts SDL; it sets DISPLAY and other
// environment variables for the whole process. The window and context stay until the process
// ends unless close_window() is called (Mesa and SDL keep process-lifetime state that
// LeakSanitizer reports once their libraries are unloaded); the destructor stops the server,
// which also goes when the process is killed. No Xvfb installed: !ok() with a clear error().
#pragma once

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace test_support {

struct GlDisplayOptions {
  const char* title = "GL test";
  int width = 64;      ///< window pixels
  int height = 64;     ///< window pixels
  bool hidden = true;  ///< false: a shown window, whose buffers can be swapped
  bool gles = false;   ///< an OpenGL ES 3.0 context (the phones') instead of GL 3.3 core
  bool own_server = true;  ///< false: no Xvfb, the X display named by $DISPLAY
};

class GlDisplay {
 public:
  explicit GlDisplay(const GlDisplayOptions& o) {
    if (o.own_server && !start_server()) return;
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // No session bus: SDL's input-method and screen-saver code would otherwise have libdbus
    // try to launch one on the display (and leak its failed attempt).
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // a test timeout's SIGTERM must end the test
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("SDL video did not start on the X display: ") + SDL_GetError();
      return;
    }
    sdl_ = true;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, o.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, o.gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = SDL_CreateWindow(o.title, 0, 0, o.width, o.height, SDL_WINDOW_OPENGL | (o.hidden ? SDL_WINDOW_HIDDEN : 0));
    if (!window_) {
      error_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
      return;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_)
      error_ = std::string("no GL ") + (o.gles ? "ES 3.0" : "3.3 core") + " context: " + SDL_GetError();
  }

  ~GlDisplay() {
    if (server_ > 0) {
      ::kill(server_, SIGTERM);
      ::waitpid(server_, nullptr, 0);
    }
  }
  GlDisplay(const GlDisplay&) = delete;
  GlDisplay& operator=(const GlDisplay&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  SDL_Window* window() const { return window_; }

  /// Frees the context and the window and quits SDL (before the server stops).
  void close_window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (sdl_) SDL_Quit();
    context_ = nullptr;
    window_ = nullptr;
    sdl_ = false;
  }

 private:
  bool start_server() {
    int fds[2];
    if (::pipe(fds) != 0) {
      error_ = "pipe failed";
      return false;
    }
    server_ = ::fork();
    if (server_ == 0) {
      ::close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // the display goes with us, even if we are killed
      // Quiet: Xvfb reports each display number it finds taken while it looks for a free one.
      if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
      }
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x1024x24", "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    if (server_ < 0) {
      ::close(fds[0]);
      error_ = "fork failed";
      return false;
    }
    // The number comes once the server accepts clients; end of file means it is gone.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    bool timed_out = false;
    for (char c = 0;;) {
      if (::poll(&p, 1, 20000) <= 0) {
        timed_out = true;
        break;
      }
      if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(fds[0]);
    if (number.empty() || timed_out) {
      if (timed_out) ::kill(server_, SIGKILL);
      int status = 0;
      ::waitpid(server_, &status, 0);
      server_ = -1;
      error_ = timed_out ? "Xvfb did not start (no display number within 20 s)"
               : WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "Xvfb is not installed (scripts/deps.sh installs the package xvfb); the GL tests need it"
                   : "Xvfb exited at start-up with status " + std::to_string(WEXITSTATUS(status));
      return false;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
  }

  std::string error_;
  pid_t server_ = -1;
  bool sdl_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace test_support
