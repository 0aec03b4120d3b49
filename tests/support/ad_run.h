// AdRun: the real game and content with the ad layer's launch settings — the store channel, the
// screen, and optionally a recording Java side (the game then believes it runs on Android) — on
// a fresh preference store, driven frame by frame. It starts in the empty shop scene unless told
// otherwise, so only the ad layer's own objects and the test's calls are in play.
#pragma once

#include "ads/qor_ad_manager.h"
#include "ads/qor_test_ads.h"
#include "bridge/qor_tools.h"
#include "engine/host/runtime.h"
#include "engine/java/recording_java.h"
#include "game/game_hooks.h"
#include "support/game_runtime.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace test_support {

struct AdRunOptions {
  std::string channel;              ///< empty: the settings record's channel
  glm::ivec2 screen{1080, 1920};    ///< pixels
  bool recording_java = false;      ///< a Java side that records every call
  bool jvm = false;                 ///< the real JVM with the desktop test activity
  std::string first_scene = "shop";

  AdRunOptions& on_channel(std::string c) { return channel = std::move(c), *this; }
  AdRunOptions& on_screen(glm::ivec2 s) { return screen = s, *this; }
  AdRunOptions& with_recording_java() { return recording_java = true, *this; }
  AdRunOptions& with_jvm() { return jvm = true, *this; }
};

class AdRun {
 public:
  static constexpr double dt = 1.0 / 60.0;

  explicit AdRun(const AdRunOptions& options = {}) {
    eng::RuntimeOptions o = test_support::runtime_options(dir_.path() / "prefs.db", options.channel);
    o.device.screen = options.screen;
    if (options.recording_java)
      test_support::record_java(o, java);
    if (options.jvm) o.java.class_path = CREWGUN_JAVA_CLASSES;
    rt_ = test_support::game_runtime(o, lines);
    started = rt_->ok() && rt_->start(options.first_scene);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->step(dt);
  }
  void seconds(double s) { frames(int(std::lround(s / dt))); }

  eng::Runtime& rt() { return *rt_; }
  eng::World& world() { return rt_->world(); }
  crewgun::QorAdManager* manager() { return world().find_by_type<crewgun::QorAdManager>(); }
  crewgun::QorTools* tools() { return world().find_by_type<crewgun::QorTools>(); }
  crewgun::QorTestAds* test_ads() { return world().find_by_type<crewgun::QorTestAds>(); }

  /// Log lines containing `part`.
  std::size_t count(std::string_view part) const {
    std::size_t n = 0;
    for (auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }
  /// Java calls of `method` so far, with their arguments.
  std::vector<std::vector<eng::JavaArg>> calls(std::string_view method) const {
    std::vector<std::vector<eng::JavaArg>> out;
    if (java)
      for (auto& c : java->calls)
        if (c.method == method) out.push_back(c.args);
    return out;
  }

  bool started = false;
  std::vector<std::string> lines;  ///< every log line
  eng::RecordingJava* java = nullptr;  ///< owned by the runtime's Java bridge

 private:
  test_support::TempDir dir_;
  std::unique_ptr<eng::Runtime> rt_;
};

}  // namespace test_support
