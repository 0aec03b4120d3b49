// Runtime: one running game — log, component registry, content, preference store, input and the
// World — wired together the same way for every host (headless, desktop, tests).
// The game hands in its type registrations and start-up hooks; the runtime loads the project,
// opens the store, and runs frames. Prefs are committed at the end of each frame and at exit.
// Sound and haptics run on the recording backends unless the host gives device ones, so headless
// runs and tests see every play and pulse (Audio, Haptics services).
// Traps: destroy order matters (the World's destroy hooks still reach the store), so members are
// declared in dependency order.
#pragma once

#include "engine/audio/audio.h"
#include "engine/content/content.h"
#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/device/device.h"
#include "engine/gui/gui.h"
#include "engine/haptics/haptics.h"
#include "engine/host/launch_options.h"
#include "engine/host/script.h"
#include "engine/input/input.h"
#include "engine/java/java.h"
#include "engine/physics/physics.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tweens.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct RuntimeOptions {
  /// Where the content is read from, chosen once: `content_source` when a host made one (a
  /// phone's assets, a pack it opened already), else the pack `content_pack` when set, else the
  /// folder `content_dir`.
  std::filesystem::path content_dir;  ///< folder holding project.json
  std::filesystem::path content_pack;  ///< a content.pack (crewgun-pack) instead of the folder
  std::shared_ptr<const ContentSource> content_source;
  /// Checks made by the build (content_checks.h) that a folder's content takes when every file
  /// still has its stamp; empty: default_content_checks(). A pack carries its own.
  std::filesystem::path content_checks;
  std::filesystem::path prefs_file;   ///< empty: Prefs::default_path()
  /// The store's files go through this switch (tests, the script step "disk"); none: they
  /// go straight to the file system.
  std::shared_ptr<DiskSwitch> disk;
  PrefsOptions prefs;                 ///< how the store is opened (a host's after-commit hook)
  std::uint32_t seed = Random::default_seed;
  Device device;
  LaunchOptions launch;
  bool console_log = true;
  /// Background scene reads finish within their frame (reproducible runs); off for a window.
  bool wait_for_reads = true;
  /// Sound and haptic backends; none given: the recording ones (headless, tests). A host with a
  /// device passes the device backends here.
  AudioBackendFactory audio_backend;
  HapticsBackendFactory haptics_backend;
  /// The Java side: none by default; a class path starts the JVM with the test activity; tests
  /// may hand in a backend of their own. Device::is_android is set when a Java side is present.
  JavaSetup java;
};

/// What a game gives the engine.
struct GameHooks {
  std::function<void(Registry&)> register_types;
  /// Start-up hooks and services the game adds to the World before the first scene.
  std::function<void(World&)> install;
  /// Step actions the game adds to the headless host's script format (name, check, run).
  std::vector<ScriptAction> script_actions;
};

class Runtime {
 public:
  Runtime(const RuntimeOptions& options, const GameHooks& game);
  ~Runtime();

  /// false when the project could not be loaded (logged); the runtime then runs nothing.
  bool ok() const { return ok_; }
  /// Whether the content took the build's checks (RuntimeOptions::content_checks).
  bool content_checks_taken() const { return content_checks_taken_; }
  /// Start-up hooks, then the named scene (empty: build index 0).
  [[nodiscard]] bool start(const std::string& first_scene = {});
  void step(double dt);

  Log& log() { return log_; }
  Registry& registry() { return registry_; }
  Content& content() { return content_; }
  Prefs& prefs() { return *prefs_; }
  /// The options' disk switch, or nullptr.
  DiskSwitch* disk() { return disk_.get(); }
  ScriptedInput& scripted_input() { return scripted_; }
  Input& input() { return input_; }
  World& world() { return *world_; }
  Device& device() { return device_; }
  Java& java() { return *java_; }
  Audio& audio() { return *audio_; }
  Haptics& haptics() { return *haptics_; }
  Gui& gui() { return *gui_; }
  Tweens& tweens() { return *tweens_; }
  Physics& physics() { return *physics_; }

 private:
  Log log_;
  Registry registry_{log_};
  bool content_opened_ = false;  // set while content_ is made, so declared before it
  bool content_checks_taken_ = false;
  Content content_;
  Device device_;
  LaunchOptions launch_;
  std::shared_ptr<DiskSwitch> disk_;
  std::unique_ptr<Prefs> prefs_;
  ScriptedInput scripted_;
  Input input_{&scripted_};
  std::unique_ptr<Java> java_;  // outlives the World: components release their Java handles
  JavaObject java_activity_;    // the test activity the host ticks, if any
  std::unique_ptr<World> world_;
  std::unique_ptr<Tweens> tweens_;  // after the World: runs in its tween step
  std::unique_ptr<Physics> physics_;  // after the World: its colliders leave it as the World goes
  std::unique_ptr<Audio> audio_;      // after the World: it runs on the World's clock
  std::unique_ptr<Haptics> haptics_;
  std::unique_ptr<Gui> gui_;  // UI service: pointer clicks, screen locator, pictures
  bool ok_ = false;
};

/// Registers the engine's own component and record types (audio sources, animators, meshes,
/// ...); the Runtime calls it before the game's registrations. Tools and tests that read
/// content through a bare Registry call it too.
void register_engine_types(Registry& registry);

/// The content source the options name (see RuntimeOptions); an error when the pack cannot be
/// opened.
Result<std::shared_ptr<const ContentSource>> open_content_source(const RuntimeOptions& options);

/// The checkout's or the installed content folder: $CREWGUN_CONTENT, else the build's content/.
std::filesystem::path default_content_dir();
/// The build's content.checks: $CREWGUN_CONTENT_CHECKS ("none": no checks, not even a pack's;
/// every scene and template is checked as it loads), else the file the build made.
std::filesystem::path default_content_checks();
/// The compiled Java side (the test activity): $CREWGUN_JAVA_CLASSES, else the build's folder.
std::filesystem::path default_java_classes_dir();

}  // namespace eng
