#include "engine/host/runtime.h"

#include <cstdlib>

#ifndef CREWGUN_CONTENT_DIR
#define CREWGUN_CONTENT_DIR "content"
#endif

namespace eng {

std::filesystem::path default_content_dir() {
  if (const char* env = std::getenv("CREWGUN_CONTENT"); env && *env) return env;
  std::error_code ec;
  if (std::filesystem::is_directory(CREWGUN_CONTENT_DIR, ec)) return CREWGUN_CONTENT_DIR;
  return "/usr/share/crewgun/content";
}

Runtime::Runtime(const RuntimeOptions& options, const GameHooks& game)
    : log_(options.console_log), content_(options.content_dir, registry_, log_), device_(options.device), launch_(options.launch) {
  prefs_ = Prefs::open(options.prefs_file.empty() ? Prefs::default_path() : options.prefs_file, log_);
  world_ = std::make_unique<World>(log_, options.seed);
  if (game.register_types) game.register_types(registry_);
  ok_ = content_.load_project();
  world_->layers() = content_.layers();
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
  world_->add_phase_hook(Phase::input, [this](World&) { input_.snapshot(); });
  world_->add_phase_hook(Phase::end_of_frame, [this](World&) { prefs_->commit(); });
  if (game.install) game.install(*world_);
}

Runtime::~Runtime() {
  world_.reset();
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
    name = content_.build_order().front();
  }
  const bool started = world_->start(name);
  prefs_->commit();
  return started;
}

void Runtime::step(double dt) { world_->step(dt); }

}  // namespace eng
