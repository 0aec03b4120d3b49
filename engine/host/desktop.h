// Desktop host: the game in a window (SDL2, an OpenGL 3.3 core context, vsync), the mouse and a
// touch screen as the primary pointer, the keyboard's keys into the Input snapshot.
//   crewgun [--size WxH] [--seed N] [--prefs FILE] [--content DIR | --content-pack FILE] [--scene NAME]
//           [--script FILE] [--channel NAME] [--java] [--language NAME] [--dump FILE|-]
//           [--quit-after SECONDS] [--screenshot FILE.png --at SECONDS]
// Each frame's unscaled delta is measured (clamped to max_frame_seconds); with --screenshot the
// frame time is fixed (1/60 s) so the picture is reproducible: the run stops at --at seconds,
// writes that frame as a PNG of the drawable's size and exits 0. A script (the headless format,
// engine/host/script.h) runs on top of the real input at unscaled time. The window's drawable
// size in pixels (high-DPI aware) is the viewport and the Device's screen size, also on resize.
// Closing the window, SDL_QUIT, SIGINT and SIGTERM end the loop cleanly: the dump is written and
// the Runtime is destroyed normally, which commits the preference store. A scene load that fails
// ends the loop the same way, with the fault on standard error and exit status 1 (rather than a
// loading screen for ever). A fault the game reports to the world (World::report_fault) is
// written to standard error once and gives exit status 1, but the loop goes on: the game shows
// its own error screen.
// Sound plays through SDL_mixer and haptic pulses rumble a gamepad (a screenshot run is silent).
// Depends on: Runtime, Renderer and GuiPass (engine/render), the SDL audio and haptics backends,
// SDL2 (desktop.cpp and sdl_input.cpp only).
// Traps: the GL context must outlive the Renderer and the GuiPass; both go before the Runtime.
#pragma once

#include "engine/host/desktop_args.h"
#include "engine/host/runtime.h"

#include <functional>
#include <string>

namespace eng {

/// Longest frame the loop hands the game (a stall or a breakpoint is not a jump in the run).
inline constexpr double max_frame_seconds = 0.1;
/// The fixed frame time of a --screenshot run.
inline constexpr double screenshot_frame_seconds = 1.0 / 60.0;
/// run_desktop's exit code when no window can be opened (no display); nothing was run.
inline constexpr int exit_no_display = 3;

/// Called before every frame with the runtime and the frame's time, after the script's steps;
/// false ends the run as closing the window does. A program that plays the game itself (the
/// autoplayer) gives its input through the runtime's scripted input here.
using FrameHook = std::function<bool(Runtime& rt, double dt)>;

/// Runs the game in a window until it is closed (or `before_frame` says so); returns the process
/// exit code. With no display it returns exit_no_display having run nothing, the reason in
/// `no_display` when given, else in a line on standard error.
int run_desktop(const DesktopOptions& options, const GameHooks& game, std::string* no_display = nullptr,
                const FrameHook& before_frame = {});

}  // namespace eng
