// AdProject: the ad manager of the real game code over a small content folder of the test's own —
// two empty scenes, the manager, bridge, tools and simulated-ads templates, a settings record and the test's
// configuration records — with a recording Java side (the game then believes it runs on
// Android) or none. Frames have a fixed length; every Java call and "qor:::" line is kept.
#pragma once

#include "ads/qor_ad_manager.h"
#include "engine/host/runtime.h"
#include "engine/java/recording_java.h"
#include "game/game_hooks.h"
#include "support/content_fixture.h"
#include "support/game_runtime.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace test_support {

using nlohmann::json;

/// One record file: "Ad/Init/FENDRA/<file>.json" holding {"type": type, "fields": fields}.
struct RecordFile {
  std::string file;  ///< file name without ".json"; the loader goes in file-name order
  json fields;
  std::string type = "FENDRAData";
  std::string channel = "FENDRA";  ///< folder
};

struct AdProjectOptions {
  std::vector<RecordFile> records{};
  json settings = {{"channel", "FENDRA"}, {"isRefresh", true}, {"setBannerIntervalTime", 10}, {"isLog", true}};
  bool android = true;         ///< a recording Java side; false: none
  std::string launch_channel{};  ///< LaunchOptions::channel
  double dt = 0.25;            ///< seconds per frame (exact in binary)
};

class AdProject {
 public:
  explicit AdProject(AdProjectOptions o) : options_(std::move(o)) {
    Files files = {
        {"project.json", R"({"scenes": ["first", "second"], "layers": {"0": "Default", "5": "UI"}})"},
        {"scenes/first.json", R"({"objects": []})"},
        {"scenes/second.json", R"({"objects": []})"},
        {"resources/QorAdMananger.json",
         R"({"name": "M", "components": [{"type": "QorAdManager", "fields": {"adEditor": {"record": "Ad/QorAdEditor"}}}]})"},
        {"resources/QorAdBridge.json", R"({"name": "B", "components": [{"type": "QorBridge"}]})"},
        {"resources/QorTools.json",
         R"({"name": "T", "components": [{"type": "QorTools", "fields": {"Toast": {"template": "Toast"}}}]})"},
        // The simulated ads, made at start when there is no Java side: a banner to hide.
        {"resources/QorTestAds.json", R"({"name": "TestAdsRoot", "components": [{"type": "QorTestAds", "fields": {
           "nativeBanner": {"ref": "TestAdsRoot/NativeBanner"}}}], "children": [{"name": "NativeBanner"}]})"},
        {"resources/Toast.json", R"({"name": "Toast", "components": [{"type": "Text", "fields": {"text": ""}}]})"},
        {"resources/Ad/QorAdEditor.json", json{{"type", "QorAdEditor"}, {"fields", options_.settings}}.dump()},
    };
    for (const auto& r : options_.records)
      files.push_back({"resources/Ad/Init/" + r.channel + "/" + r.file + ".json",
                       json{{"type", r.type}, {"fields", r.fields}}.dump()});
    dir_.write(files);

    eng::RuntimeOptions ro = runtime_options(dir_, options_.launch_channel);
    if (options_.android)
      test_support::record_java(ro, java_);
    rt_ = test_support::game_runtime(ro, lines);
    started = rt_->ok() && rt_->start();
  }

  eng::Runtime& rt() { return *rt_; }
  eng::World& world() { return rt_->world(); }
  crewgun::QorAdManager& manager() {
    auto* m = world().find_by_type<crewgun::QorAdManager>();
    if (!m) throw std::runtime_error("no QorAdManager");
    return *m;
  }
  float& time_scale() { return world().time().time_scale; }

  void frames(int n = 1) {
    for (int i = 0; i < n; ++i) rt_->step(options_.dt);
  }
  /// Runs whole frames until `s` seconds of real time have passed.
  void seconds(double s) { frames(int(std::lround(s / options_.dt))); }

  /// Requests `key` through the manager and runs one frame (the request reaches Java there).
  void request(const std::string& key, crewgun::Action done = {}, crewgun::Action failed = {}) {
    manager().ShowAD(key, std::move(done), std::move(failed));
    frames(1);
  }
  /// A message from the Java side to "SDKManager", delivered in the next frame (which is run).
  void from_java(const std::string& handler, const json& record) {
    java_->send("SDKManager", handler, record.dump());
    frames(1);
  }

  /// Java calls made since the last take, "method(arg, ...)", without the initialisations
  /// unless `with_init`.
  std::vector<std::string> take_calls(bool with_init = false) { return take_java_calls(java_, seen_, with_init); }
  /// The "qor:::" lines written since the last take, without the prefix.
  std::vector<std::string> take_qor_lines() {
    std::vector<std::string> out;
    for (std::size_t i = lines_seen_; i < lines.size(); ++i)
      if (lines[i].rfind("qor:::", 0) == 0) out.push_back(lines[i].substr(6));
    lines_seen_ = lines.size();
    return out;
  }
  bool logged(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

  eng::RecordingJava* java() { return java_; }

  bool started = false;
  std::vector<std::string> lines;

 private:
  AdProjectOptions options_;
  ContentDir dir_;
  eng::RecordingJava* java_ = nullptr;
  std::unique_ptr<eng::Runtime> rt_;
  std::size_t seen_ = 0;
  std::size_t lines_seen_ = 0;
};

/// Fields of a record: an interstitial unless the test says otherwise.
inline json ad(json fields) {
  json base = {{"adType", "initInterstitialAd"}, {"adId", "unit"}, {"param", 7}};
  if (fields.is_object()) base.update(fields);
  return base;
}

}  // namespace test_support
