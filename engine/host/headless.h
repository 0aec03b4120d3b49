// Headless host: runs the game without a window, as fast as it can, in frames of a fixed time.
//   crewgun --headless [--frames N | --seconds S] [--dt SECONDS] [--seed N] [--screen WxH]
//           [--prefs FILE] [--content DIR | --content-pack FILE] [--scene NAME] [--script FILE]
//           [--trace FILE|-] [--dump FILE|-] [--channel NAME] [--java] [--language NAME] [--timing]
// It starts the game as a launch does (start-up hooks, then build index 0) unless --scene names
// the first scene. --content-pack runs from a packed content file (crewgun-pack) instead of the
// content folder. The trace is JSON lines {"frame", "time", "kind", ...}: "log" (text), "scene"
// (name, index), "java" (dir "in": object, handler, arg), "sound" (name: the clip's name, source:
// the playing object, clip: its file), "haptic" (pulse: "heavy_impact", or "vibrate" on a device
// without a haptic engine; the headless device has one). The dump, written at exit, is the
// live tree with every registered field. --channel names the store channel whose ad
// configuration the run uses (LaunchOptions::channel). Script steps may use the actions the game
// registers (GameHooks::script_actions) besides the built-in ones.
// --java runs with a Java side: the JVM with the desktop test activity (default_java_classes_dir()),
// ticked by the frame clock; the trace then also has "java" dir "out" events (method, args) for
// every call into Java. The device's language is --language NAME ("English", "Chinese", ...), else
// the one the locale environment (LANG) names. --timing prints, at the end, the wall time the
// Runtime's step took per frame (the browser build's tests compare it with the page's).
// A scene load that fails ends the run (the loader would wait for it for ever), as do a fault
// the game reports to the world (World::report_fault: a level that cannot be built) and a trace
// that can no longer be written; each exits 1 with the fault on standard error. A run that ends
// with changes the store could not save (a full disk) says so in the trace and exits 1 too.
// --trace and --dump may not name an input of the run (the store, the content, the script):
// exit 2.
#pragma once

#include "engine/core/result.h"
#include "engine/host/runtime.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct HeadlessOptions {
  /// A frame time from a microsecond to a second; a run of at most max_seconds of game time in
  /// at most max_frames frames (max_seconds of default frames), however it is asked for.
  static constexpr double min_dt = 1e-6, max_dt = 1.0, default_dt = 1.0 / 60.0;
  static constexpr double max_seconds = 1e7;
  static constexpr std::uint64_t max_frames = 600'000'000;
  static constexpr std::uint64_t default_frames = 600;

  std::uint64_t frames = 0;     ///< 0 with seconds == 0: the default run length
  double seconds = 0.0;         ///< simulated unscaled seconds
  double dt = default_dt;       ///< seconds per frame
  std::uint32_t seed = Random::default_seed;
  int screen_w = 1080, screen_h = 1920;
  std::string prefs, content, content_pack, scene, script, trace, dump;
  std::string channel;   ///< empty: the build's settings record decides
  std::string language;  ///< empty: the locale environment decides
  bool java = false;     ///< run with the JVM and the test activity
  bool timing = false;   ///< print the step's mean and largest cost per frame at the end (stderr)

  /// Frames the run lasts: `frames`, else `seconds` in frames of `dt` (at least one), else the
  /// default length.
  std::uint64_t frame_count() const;
};

/// Plays a script's steps on a runtime as their time comes (the headless and the desktop host).
class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptStep> steps, Runtime& rt, const std::vector<ScriptAction>& game_actions);
  /// Before a frame that starts at `elapsed` unscaled seconds.
  void before_frame(double elapsed);
  /// After the last frame, which ended at `elapsed` seconds: logs the steps the run ended before.
  void finish(double elapsed);

 private:
  void fail(const std::string& what);
  void run(const ScriptStep& s);

  std::vector<ScriptStep> steps_;
  Runtime& rt_;
  const std::vector<ScriptAction>& game_actions_;
  std::size_t next_ = 0;
  bool release_pending_ = false;
};

/// Reads and parses a script file; an error names the file and the fault.
Result<std::vector<ScriptStep>> read_script_file(const std::string& path,
                                                 const std::vector<ScriptAction>& game_actions);

/// Parses the arguments after "--headless"; an error names the fault.
Result<HeadlessOptions> parse_headless_args(const std::vector<std::string>& args);
std::string headless_usage();

/// Runs the game headless; returns the process exit code: 0, 2 for a usage fault, 1 when the
/// run fails (the project or a scene cannot be loaded, the world reports a fault, the trace or the
/// dump cannot be written, progress could not be saved).
int run_headless(const HeadlessOptions& options, const GameHooks& game);

/// The command lines of crewgun that need no window: "--help" (both usages) and "--headless ..."
/// (run_headless); the exit status, or nullopt when `args` (after the program name) ask for one.
std::optional<int> run_windowless(std::vector<std::string> args, const GameHooks& game);

/// crewgun's main: "--headless ..." runs headless; other arguments, or none, open the desktop
/// window (engine/host/desktop.h). With no arguments and no display it says so in one line and
/// runs the opening of the game headless with its trace on standard output.
int run_main(int argc, char** argv, const GameHooks& game);

}  // namespace eng
