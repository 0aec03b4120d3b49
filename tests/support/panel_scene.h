// PanelScene: the result panels' real templates (ui/win_panel, ui/lose_panel) in a small scene of
// their own (tests/data/spin/panels.json: the progress store, the game screen's controller, the
// sound player, a canvas with a coin counter icon and both panels, hidden), over a copy of the
// real content, on a fresh store. The ad layer is the real one: the shipped channel (NONE: every
// request granted at once) or the channel a test names, with a recording Java side then, so the
// requests show as Java calls and the test answers them. Frames are 1/64 s (exact in binary).
#pragma once

#include "engine/audio/audio.h"
#include "engine/core/services.h"
#include "engine/haptics/haptics.h"
#include "engine/host/runtime.h"
#include "engine/input/screen_locator.h"
#include "engine/java/recording_java.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "support/content_fixture.h"
#include "support/game_runtime.h"
#include "support/temp_dir.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace test_support {

struct PanelOptions {
  std::string channel{};   ///< empty: the shipped settings (NONE); else with a recording Java side
  std::function<void(crewgun::GameManager&)> progress{};  ///< edits the first-start store before the scene
  Files files{};  ///< written over the copied content (the test's own ad records)
};

class PanelScene {
 public:
  static constexpr double dt = 1.0 / 64.0;

  explicit PanelScene(PanelOptions o = {}) {
    namespace fs = std::filesystem;
    const fs::path real = CREWGUN_CONTENT_DIR;
    fs::copy(real, content_.content(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    nlohmann::json project = nlohmann::json::parse(test_support::read_file(real / "project.json"));
    project["scenes"] = {"panels"};
    content_.write({{"project.json", project.dump()},
                    {"scenes/panels.json",
                     test_support::read_file(fs::path(__FILE__).parent_path().parent_path() / "data/spin/panels.json")}});
    content_.write(o.files);
    eng::RuntimeOptions ro = runtime_options(content_, o.channel);
    if (!o.channel.empty())
      test_support::record_java(ro, java_);
    rt_ = test_support::game_runtime(ro, lines);
    rt_->world().scenes().on_loaded({}, [this](const std::string&, int) { ++scene_builds; });
    started = rt_->ok() && rt_->start("panels");
    if (started && o.progress && crewgun::GameManager::instance) o.progress(*crewgun::GameManager::instance);
    frames(1);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->step(dt);
  }
  void seconds(double s) { frames(int(std::lround(s / dt))); }

  eng::World& world() { return rt_->world(); }
  eng::GameObject* find(const std::string& path) { return world().find_path(path); }
  template <class T>
  T* get(const std::string& path) {
    eng::GameObject* o = find(path);
    return o ? o->get<T>() : nullptr;
  }
  int coins() { return crewgun::GameManager::instance ? crewgun::GameManager::instance->getcoin() : -1; }
  bool logged(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::size_t count_logged(const std::string& line) const { return std::size_t(std::count(lines.begin(), lines.end(), line)); }

  /// Java calls made since the last take, "method(arg, ...)", initialisations left out.
  std::vector<std::string> take_calls() { return take_java_calls(java_, seen_); }
  /// A message from the Java side to the bridge, delivered in the next frame (which is run).
  void from_java(const std::string& handler, const nlohmann::json& record) {
    java_->send("SDKManager", handler, record.dump());
    frames(1);
  }

  /// A click on the UI object at `path` as a finger gives it: down in one frame, up in the next.
  void click(const std::string& path) {
    eng::GameObject* o = find(path);
    auto* locator = world().services().get<eng::ScreenLocator>();
    ASSERT_TRUE(o && locator) << path;
    const auto at = locator->screen_centre(*o);
    ASSERT_TRUE(at) << path << " is not on the screen";
    rt_->scripted_input().push({eng::InputEvent::Kind::press, *at});
    frames(1);
    rt_->scripted_input().push({eng::InputEvent::Kind::release, *at});
    frames(1);
  }

  /// Plays of the named sound so far (the runtime's recording backend).
  std::size_t sounds(std::string_view clip) {
    return dynamic_cast<eng::RecordingAudioBackend&>(rt_->audio().backend()).count(clip);
  }
  /// The haptic pulses given so far (the runtime's recording backend).
  std::size_t pulses() {
    return dynamic_cast<eng::RecordingHapticsBackend&>(rt_->haptics().backend()).pulses().size();
  }

  bool started = false;
  int scene_builds = 0;  ///< scenes built, the first included
  std::vector<std::string> lines;

 private:
  ContentDir content_;
  eng::RecordingJava* java_ = nullptr;
  std::unique_ptr<eng::Runtime> rt_;
  std::size_t seen_ = 0;
};

}  // namespace test_support
