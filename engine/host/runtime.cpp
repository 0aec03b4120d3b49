/*
 * Builds a running game around one World and takes it down again. The constructor opens the
 * content and the store, registers types, loads the project, publishes the services as plain
 * pointers to objects the Runtime owns, and adds the phase hooks; the Java side and the game's own
 * install come last. start enters the first scene, and step hands each frame to the World, whose
 * phases call those hooks. A project that fails to load still leaves a fully wired object, with
 * ok() false.
 */
#include "engine/host/runtime.h"

#include "engine/content/content_checks.h"

#include "engine/audio/audio_source.h"
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"
#include "engine/gui/gui_types.h"
#include "engine/render/render_types.h"

#include <cstdlib>

#ifndef CREWGUN_CONTENT_DIR
#define CREWGUN_CONTENT_DIR "content"
#endif

namespace eng {

std::filesystem::path default_content_dir() {
  // A variable that is set but empty counts as unset; the other default paths below follow the
  // same rule.
  if (const char* env = std::getenv("CREWGUN_CONTENT"); env && *env) return env;
  std::error_code ec;
  // A relative path here counts from the working directory. The installed path is returned without
  // a check, so a missing folder shows up later.
  if (std::filesystem::is_directory(CREWGUN_CONTENT_DIR, ec)) return CREWGUN_CONTENT_DIR;
  return "/usr/share/crewgun/content";
}

Result<std::shared_ptr<const ContentSource>> open_content_source(const RuntimeOptions& options) {
  if (options.content_source) return options.content_source;
  if (!options.content_pack.empty()) {
    auto pack = PackSource::open(options.content_pack);
    if (!pack) return Error{pack.error()};
    return std::shared_ptr<const ContentSource>(std::move(*pack));
  }
  // A folder gives no error at this point, unlike a pack; use_content tests for project.json
  // itself.
  return std::shared_ptr<const ContentSource>(std::make_shared<FolderSource>(options.content_dir));
}

namespace {

// The options' source; one that cannot be opened is logged and leaves the content empty.
std::shared_ptr<const ContentSource> content_for(const RuntimeOptions& options, Log& log, bool& opened) {
  auto source = open_content_source(options);
  // Written through the reference while the constructor's initializers run, and read later to
  // decide ok_.
  opened = source.ok();
  if (source) return std::move(*source);
  log.error(source.error());
  return std::make_shared<EmptySource>(source.error());
}

}  // namespace

void register_engine_types(Registry& registry) {
  AudioSource::reflect(registry);
  register_render_types(registry);
  register_gui_types(registry);
  register_physics_types(registry);
}

std::filesystem::path default_content_checks() {
  // "none" becomes an empty path, which here means no checks file, and it overrides the path
  // compiled in.
  if (const char* env = std::getenv("CREWGUN_CONTENT_CHECKS"); env && *env)
    return std::string_view(env) == "none" ? std::filesystem::path() : std::filesystem::path(env);
#ifdef CREWGUN_CONTENT_CHECKS
  return CREWGUN_CONTENT_CHECKS;
#else
  return {};
#endif
}

std::filesystem::path default_java_classes_dir() {
  if (const char* env = std::getenv("CREWGUN_JAVA_CLASSES"); env && *env) return env;
#ifdef CREWGUN_JAVA_CLASSES
  return CREWGUN_JAVA_CLASSES;
#else
  return "java-classes";
#endif
}

// Initializers run in the order of declaration: log_ and registry_ exist before content_, which
// uses both and may log a failed open.
Runtime::Runtime(const RuntimeOptions& options, const GameHooks& game)
    : log_(options.console_log),
      content_(content_for(options, log_, content_opened_), registry_, log_),
      device_(options.device),
      launch_(options.launch),
      disk_(options.disk) {
  PrefsOptions store = options.prefs;
  // The options are const, so the switch goes into a copy, replacing whatever disk the prefs
  // options held.
  store.disk = disk_;
  prefs_ = Prefs::open(options.prefs_file.empty() ? Prefs::default_path() : options.prefs_file, log_, store);
  world_ = std::make_unique<World>(log_, options.seed);
  tweens_ = std::make_unique<Tweens>(*world_);  // a World service with its tween-step hook
  physics_ = std::make_unique<Physics>(*world_);  // a World service with its physics-step hook
  // Sound and haptics share the World's clock, so the World has to exist before their backends are
  // made.
  const Time& clock = world_->time();
  audio_ = std::make_unique<Audio>(content_, log_, clock,
                                   options.audio_backend ? options.audio_backend(clock)
                                                         : std::make_unique<RecordingAudioBackend>(&clock));
  haptics_ = std::make_unique<Haptics>(options.haptics_backend ? options.haptics_backend(clock)
                                                               : std::make_unique<RecordingHapticsBackend>(&clock));
  // Both sets of types are registered before load_project, with the engine's ahead of the game's.
  register_engine_types(registry_);
  if (game.register_types) game.register_types(registry_);
  // A source that did not open is not asked for a project, as its error is already logged.
  ok_ = content_opened_ && content_.load_project();
  if (ok_) {
    // Tested here for the sake of packs, which carry their checks inside. For a folder, "none"
    // arrives through default_content_checks() as an empty path.
    const char* env = std::getenv("CREWGUN_CONTENT_CHECKS");
    const bool none = env && std::string_view(env) == "none";
    if (const auto* pack = dynamic_cast<const PackSource*>(&content_.source())) {
      content_checks_taken_ = !none && take_pack_checks(content_, *pack);
    } else if (const auto* folder = dynamic_cast<const FolderSource*>(&content_.source())) {
      const auto checks = options.content_checks.empty() ? default_content_checks() : options.content_checks;
      content_checks_taken_ = take_folder_checks(content_, *folder, checks);
    }
  }
  world_->layers() = content_.layers();
  world_->tags() = content_.tags();
  world_->scenes().set_source(&content_);
  world_->scenes().set_wait_for_reads(options.wait_for_reads);
  world_->set_dispatcher(&registry_);
  Services& s = world_->services();
  s.set<Log>(&log_);
  s.set<Registry>(&registry_);
  s.set<Content>(&content_);
  s.set<Prefs>(prefs_.get());
  s.set<Input>(&input_);
  s.set<Device>(&device_);
  s.set<LaunchOptions>(&launch_);
  s.set<Audio>(audio_.get());
  s.set<Haptics>(haptics_.get());
  // This hook and the commit hook below capture this, so the Runtime has to stay at one address
  // while the World lives.
  world_->add_phase_hook(Phase::input, [this](World&) { input_.snapshot(); });
  // After the snapshot: the Gui reads this frame's pointer.
  gui_ = std::make_unique<Gui>(*world_, content_);
  gui_->install();
  world_->add_phase_hook(Phase::end_of_frame, [this](World&) { prefs_->commit(); });
  java_ = open_java(options.java, log_);
  // A host may already have set the flag, and that stays. The Device service points at this same
  // object, so its users see the change.
  device_.is_android = device_.is_android || java_->present();
  java_activity_ = attach_java(*java_, *world_, options.java);
  s.set<Java>(java_.get());
  // Runs last, so the game's hooks find all the services above in place.
  if (game.install) game.install(*world_);
}

Runtime::~Runtime() {
  // Cuts the Java side off from the World before the World goes, so that no event is delivered to
  // a dead one.
  java_->deliver_to(nullptr);
  // Reset by hand so it goes first: left to member order, the Gui, audio, physics and tweens would
  // be destroyed before it.
  world_.reset();
  java_->release(java_activity_);
  // Comes after the World's teardown, to save what its destroy hooks wrote to the store.
  prefs_->commit();
}

bool Runtime::start(const std::string& first_scene) {
  if (!ok_) return false;
  std::string name = first_scene;
  if (name.empty()) {
    if (content_.build_order().empty()) {
      log_.error("project.json lists no scenes");
      return false;
    }
    // The front of the build order is build index 0.
    name = content_.build_order().front();
  }
  const bool started = world_->start(name);
  // Commits whether or not the scene started, so values that start-up hooks wrote are saved
  // without waiting for a first frame.
  prefs_->commit();
  return started;
}

void Runtime::step(double dt) { world_->step(dt); }

}  // namespace eng
