// The ad layer end to end through the headless host, as a player's launch runs it: the script's
// "ads" steps call the public facade exactly as game code does, the Java side is the desktop
// test activity in a JVM (--java), and what happened is read back from the trace.
#include "support/jvm.h"
#include "support/spawn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace crewgun {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct HeadlessRun {
  int code = -1;
  std::string err;
  std::vector<Json> trace;

  std::vector<Json> logs(std::string_view part) const {
    std::vector<Json> out;
    for (auto& e : trace)
      if (e.value("kind", "") == "log" && e.value("text", "").find(part) != std::string::npos) out.push_back(e);
    return out;
  }
  std::vector<Json> java_out(std::string_view method) const {
    std::vector<Json> out;
    for (auto& e : trace)
      if (e.value("kind", "") == "java" && e.value("dir", "") == "out" && e.value("method", "") == method)
        out.push_back(e);
    return out;
  }
};

HeadlessRun run_script(const std::string& script, double seconds, std::vector<std::string> extra) {
  test_support::TempDir dir;
  const fs::path file = dir.path() / "script.json", trace = dir.path() / "trace.jsonl";
  std::ofstream(file) << script;
  std::vector<std::string> args = {"--headless", "--content", CREWGUN_CONTENT_DIR, "--prefs",
                                   (dir.path() / "prefs.db").string(), "--seconds", std::to_string(seconds),
                                   "--scene", "shop", "--script", file.string(), "--trace", trace.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const auto e = test_support::spawn_game(args, dir.path());
  HeadlessRun r;
  r.code = e.code;
  r.err = e.err;
  std::istringstream in(test_support::read_file(trace));
  for (std::string line; std::getline(in, line);) r.trace.push_back(Json::parse(line, nullptr, false));
  return r;
}

std::uint64_t frame(const Json& e) { return e.value("frame", std::uint64_t(0)); }

TEST(AdLayerHeadless, OnChannelNoneEveryRequestRunsItsSuccessActionInTheFrameOfTheRequest) {
  const HeadlessRun r = run_script(R"({"steps": [
      {"at": 1.0, "ads": {"call": "video"}},
      {"at": 1.0, "ads": {"call": "ins1"}},
      {"at": 2.0, "ads": {"call": "unknown-key"}}]})",
                           3, {"--channel", "NONE"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto video = r.logs("success: video"), ins1 = r.logs("success: ins1"), other = r.logs("success: unknown-key");
  ASSERT_EQ(video.size(), 1u);
  ASSERT_EQ(ins1.size(), 1u);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(frame(video[0]), 60u);  // the step runs before the 61st frame, which starts at 1 s
  EXPECT_EQ(frame(ins1[0]), 60u);
  EXPECT_EQ(frame(other[0]), 120u);
  EXPECT_EQ(r.logs("qor:::").size(), 1u) << "only the channel line: no gate runs on NONE";
}

TEST(AdLayerHeadless, ARewardedVideoCallsJavaWithItsPlacementNumberAndItsCompletionRunsTheGrantOnce) {
  SKIP_WITHOUT_JVM();
  const HeadlessRun r = run_script(R"({"steps": [
      {"at": 1.0, "ads": {"call": "video"}},
      {"at": 1.5, "message": {"object": "SDKManager", "handler": "onAdComplete",
                              "arg": "{\"type\": \"40\", \"param\": \"102\"}"}}]})",
                           3, {"--channel", "FENDRA", "--java"});
  ASSERT_EQ(r.code, 0) << r.err;
  const auto shows = r.java_out("showRewardVideo");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0]["args"], Json::array({102}));
  const auto grants = r.logs("success: video");
  ASSERT_EQ(grants.size(), 1u) << "the test activity's own later completion finds nothing to grant";
  EXPECT_EQ(frame(grants[0]), 91u);  // queued before frame 91, delivered in its message step
  EXPECT_GT(frame(grants[0]), frame(shows[0]));
}

TEST(AdLayerHeadless, TheBannerIsRequestedEverySettingsPeriodAndTheScheduledPlacementEveryFifteenSeconds) {
  SKIP_WITHOUT_JVM();
  const HeadlessRun r = run_script(R"({"steps": [
      {"at": 0.5, "ads": {"banner": ["b", true]}},
      {"at": 0.5, "ads": {"schedule": ["sf", 15, 0]}}]})",
                           70, {"--channel", "FENDRA", "--java"});
  ASSERT_EQ(r.code, 0) << r.err;
  const double dt = 1.0 / 60.0;

  // setBannerIntervalTime is 30 s in the settings record.
  const auto banners = r.java_out("showBanner");
  ASSERT_EQ(banners.size(), 3u);
  EXPECT_EQ(frame(banners[0]), 30u);
  for (std::size_t i = 1; i < banners.size(); ++i)
    EXPECT_NEAR((frame(banners[i]) - frame(banners[i - 1])) * dt, 30.0, 3 * dt);

  // Each request of "sf" passes the manager's gates, which log what they decide; the requests
  // are the moments at which such lines appear (a gate's bridge call comes a frame later).
  std::vector<std::uint64_t> requests;
  for (auto& e : r.logs("qor:::")) {
    const std::uint64_t f = frame(e);
    if (f == 0) continue;  // start-up
    if (requests.empty() || f > requests.back() + 3) requests.push_back(f);
  }
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_NEAR((requests[0] - 30) * dt, 15.0, 3 * dt);
  for (std::size_t i = 1; i < requests.size(); ++i)
    EXPECT_NEAR((requests[i] - requests[i - 1]) * dt, 15.0, 3 * dt);
}

TEST(AdLayerHeadless, ABadAdsStepIsRejectedBeforeTheRunWithTheStepAndTheFault) {
  struct Case {
    const char* step;
    const char* fault;
  };
  const Case cases[] = {
      {R"({"at": 0, "ads": {"call": ""}})", "placement key"},
      {R"({"at": 0, "ads": {"banner": ["b"]}})", "[key, true|false]"},
      {R"({"at": 0, "ads": {"schedule": ["sf", 15, -1]}})", "delay"},
      {R"({"at": 0, "ads": {"schedule": ["sf", "15", 0]}})", "[key, interval seconds, delay seconds]"},
      {R"({"at": 0, "ads": {"show": "b"}})", "unknown operation \"show\""},
      {R"({"at": 0, "ads": {"call": "a", "cancel": "b"}})", "expected one of"},
  };
  for (const Case& c : cases) {
    const HeadlessRun r = run_script(std::string(R"({"steps": [)") + c.step + "]}", 1, {});
    EXPECT_EQ(r.code, 2) << c.step;
    EXPECT_NE(r.err.find("step 1: \"ads\": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.fault), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace crewgun
