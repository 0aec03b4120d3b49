// GameRun: the real game, its real content (or a small project of the test's own) and a fresh
// preference store in a temporary folder, driven frame by frame through the same runtime the
// headless host uses.
#pragma once

#include "engine/audio/audio.h"
#include "engine/haptics/haptics.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "support/content_fixture.h"
#include "support/game_runtime.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

class GameRun {
 public:
  static constexpr double dt = 1.0 / 60.0;

  /// `disk`, when given, is the switch the store's files go through.
  explicit GameRun(const std::filesystem::path& prefs, const std::string& first_scene = {},
                   const std::filesystem::path& content_dir = CREWGUN_CONTENT_DIR,
                   std::shared_ptr<eng::DiskSwitch> disk = {}) {
    eng::RuntimeOptions o = runtime_options(prefs, {}, content_dir);
    o.disk = std::move(disk);
    rt_ = test_support::game_runtime(o, lines);
    rt_->world().scenes().on_loaded({}, [this](const std::string& name, int) { scenes.push_back(name); });
    started = rt_->ok() && rt_->start(first_scene);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->step(dt);
  }
  void seconds(double s) { frames(int(std::lround(s / dt))); }
  /// The key goes down in the next frame, which is run.
  void key(eng::Key k) {
    rt_->scripted_input().key(k);
    frames(1);
  }

  eng::Runtime& rt() { return *rt_; }
  eng::World& world() { return rt_->world(); }
  eng::Prefs& prefs() { return rt_->prefs(); }
  const std::string& scene() const { return rt_->world().scenes().active_name(); }
  /// What the sound and haptic backends were asked to play (the runtime's recording backends).
  eng::RecordingAudioBackend& sounds() { return dynamic_cast<eng::RecordingAudioBackend&>(rt_->audio().backend()); }
  eng::RecordingHapticsBackend& pulses() {
    return dynamic_cast<eng::RecordingHapticsBackend&>(rt_->haptics().backend());
  }

  bool started = false;
  std::vector<std::string> lines;   ///< every log line
  std::vector<std::string> scenes;  ///< every scene built, in order

 private:
  std::unique_ptr<eng::Runtime> rt_;
};

/// A scene of the real game (or of `content_dir`) on a fresh store whose saved progress `progress` edits first (a
/// first launch writes the defaults, then the scene is built again; no edit: the first launch
/// itself), one frame in (the start-ups have run), with the sound and haptic records cleared.
class StoredScene {
 public:
  explicit StoredScene(const std::function<void(crewgun::GameManager&)>& progress = {}, const std::string& scene = "levels",
                       const std::filesystem::path& content_dir = CREWGUN_CONTENT_DIR) {
    if (progress) {
      GameRun first(dir_.path() / "prefs.db", scene, content_dir);
      if (crewgun::GameManager::instance) progress(*crewgun::GameManager::instance);
    }
    run_ = std::make_unique<GameRun>(dir_.path() / "prefs.db", scene, content_dir);
    run_->frames(1);
    run_->sounds().clear();
    run_->pulses().clear();
  }

  GameRun& run() { return *run_; }
  eng::World& world() { return run_->world(); }
  crewgun::PlayerController& player() { return *crewgun::PlayerController::instance; }
  eng::RecordingAudioBackend& sounds() { return run_->sounds(); }
  eng::RecordingHapticsBackend& pulses() { return run_->pulses(); }
  /// The line was logged, exactly.
  bool logged(const std::string& line) const {
    return std::find(run_->lines.begin(), run_->lines.end(), line) != run_->lines.end();
  }

 private:
  TempDir dir_;
  std::unique_ptr<GameRun> run_;
};

/// The saved progress without the track: a project of one scene holding the progress store
/// (GameManager), the screen controller (UiManager) and the shipped sound player, with the game's
/// layers, on a fresh store whose first-start defaults `progress` then edits, one frame in, with
/// the sound and haptic records cleared. For the rules of objects a test places itself (a block's
/// arithmetic, a barrel's blast, the coin total): it starts in a fraction of the game scene's time.
class ProgressWorld {
 public:
  explicit ProgressWorld(const std::function<void(crewgun::GameManager&)>& progress = {}) {
    namespace fs = std::filesystem;
    const fs::path real = CREWGUN_CONTENT_DIR;
    nlohmann::json project = nlohmann::json::parse(test_support::read_file(real / "project.json"));
    project["scenes"] = {"progress"};
    fs::create_directories(content_.content() / "resources");
    fs::copy(real / "resources/sound_manager.json", content_.content() / "resources/sound_manager.json");
    fs::copy(real / "resources/sounds", content_.content() / "resources/sounds", fs::copy_options::recursive);
    content_.write({{"project.json", project.dump()},
                    {"scenes/progress.json", R"({"objects": [
                       {"name": "GameManager", "components": [{"type": "GameManager"}]},
                       {"name": "UiManager", "components": [{"type": "UiManager"}]},
                       {"template": "sound_manager"}]})"}});
    run_ = std::make_unique<GameRun>(content_.content() / "../prefs.db", "progress", content_.content());
    if (progress && crewgun::GameManager::instance) progress(*crewgun::GameManager::instance);
    run_->frames(1);
    run_->sounds().clear();
    run_->pulses().clear();
  }

  GameRun& run() { return *run_; }
  eng::World& world() { return run_->world(); }
  eng::RecordingAudioBackend& sounds() { return run_->sounds(); }
  eng::RecordingHapticsBackend& pulses() { return run_->pulses(); }
  /// The line was logged, exactly.
  bool logged(const std::string& line) const {
    return std::find(run_->lines.begin(), run_->lines.end(), line) != run_->lines.end();
  }

 private:
  ContentDir content_;
  std::unique_ptr<GameRun> run_;
};

/// The tag that the world's table (its content's project.json) gives `name`; a test failure if none.
inline eng::Tag tag_named(const eng::World& w, std::string_view name) {
  const std::optional<eng::Tag> tag = w.tags().find(name);
  if (!tag) ADD_FAILURE() << "no tag named \"" << name << "\" (the tags are " << w.tags().listed() << ")";
  return tag.value_or(eng::Tags::untagged);
}
/// The name of `o`'s tag in its world's table.
inline std::string tag_name(const eng::GameObject& o) { return std::string(o.world().tags().name(o.tag)); }

}  // namespace test_support
