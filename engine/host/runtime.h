// Runtime: one running game — log, component registry, content, preference store, input and the
// World — wired together the same way for every host (headless, desktop, tests).
// The game hands in its type registrations and start-up hooks; the runtime loads the project,
// opens the store, and runs frames. Prefs are committed at the end of each frame and at exit.
// Traps: destroy order matters (the World's destroy hooks still reach the store), so members are
// declared in dependency order.
#pragma once

#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/host/launch_options.h"
#include "engine/input/input.h"
#include "engine/prefs/prefs.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct RuntimeOptions {
  std::filesystem::path content_dir;  ///< folder holding project.json
  std::filesystem::path prefs_file;   ///< empty: Prefs::default_path()
  std::uint32_t seed = Random::default_seed;
  Device device;
  LaunchOptions launch;
  bool console_log = true;
  /// Background scene reads finish within their frame (reproducible runs); off for a window.
  bool wait_for_reads = true;
};

/// What a game gives the engine.
struct GameHooks {
  std::function<void(Registry&)> register_types;
  /// Start-up hooks and services the game adds to the World before the first scene.
  std::function<void(World&)> install;
};

class Runtime {
 public:
  Runtime(const RuntimeOptions& options, const GameHooks& game);
  ~Runtime();

  /// false when the project could not be loaded (logged); the runtime then runs nothing.
  bool ok() const { return ok_; }
  /// Start-up hooks, then the named scene (empty: build index 0).
  bool start(const std::string& first_scene = {});
  void step(double dt);

  Log& log() { return log_; }
  Registry& registry() { return registry_; }
  Content& content() { return content_; }
  Prefs& prefs() { return *prefs_; }
  ScriptedInput& scripted_input() { return scripted_; }
  Input& input() { return input_; }
  World& world() { return *world_; }
  Device& device() { return device_; }

 private:
  Log log_;
  Registry registry_{log_};
  Content content_;
  Device device_;
  LaunchOptions launch_;
  std::unique_ptr<Prefs> prefs_;
  ScriptedInput scripted_;
  Input input_{&scripted_};
  std::unique_ptr<World> world_;
  bool ok_ = false;
};

/// The checkout's or the installed content folder: $CREWGUN_CONTENT, else the build's content/.
std::filesystem::path default_content_dir();

}  // namespace eng
