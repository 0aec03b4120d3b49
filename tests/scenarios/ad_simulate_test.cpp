// crewgun-ads simulate against the headless game: the same session, played by the simulator on
// its simulated ad side and by `crewgun --headless --scene shop --java` on the JVM's desktop test
// activity, makes the same Java calls at the same times; and the simulator's table adds up.
#include "tools/crewgun_ads/ad_session.h"
#include "tools/crewgun_ads/commands.h"

#include "support/jvm.h"
#include "support/spawn.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using testing::HasSubstr;

// FENDRA's records: "ins1" locked first, interval 1, paused, cool-down 30 s; "cp" (the same Java
// ad as "ins1", so number 101) delayed 1 s of game time, cool-down 45 s: asked for at 36.5 s
// while "ins1"'s pause holds the game until its close at 37.017 s, it shows at 38.017 s; "sp"
// interval 2, switched off after its first run-out; "video" a rewarded video; "b" the banner,
// re-requested every 30 s until switched off; "sf" every 15 s through the tools' schedule.
const char* kSession = R"({"steps": [
  {"at": 0.5, "ads": {"banner": ["b", true]}},
  {"at": 1.0, "ads": {"schedule": ["sf", 15, 0]}},
  {"at": 2.0, "ads": {"call": "ins1"}},
  {"at": 3.0, "ads": {"call": "ins1"}},
  {"at": 4.0, "ads": {"call": "ins1"}},
  {"at": 8.0, "ads": {"call": "video"}},
  {"at": 9.0, "ads": {"call": "sp"}},
  {"at": 9.5, "ads": {"call": "sp"}},
  {"at": 10.0, "ads": {"call": "sp"}},
  {"at": 10.5, "ads": {"call": "sp"}},
  {"at": 11.0, "ads": {"call": "sp"}},
  {"at": 36.0, "ads": {"call": "ins1"}},
  {"at": 36.5, "ads": {"call": "cp"}},
  {"at": 37.0, "ads": {"call": "ins1"}},
  {"at": 38.0, "ads": {"call": "ins1"}},
  {"at": 52.0, "ads": {"call": "cp"}},
  {"at": 55.0, "ads": {"banner": ["b", false]}},
  {"at": 56.0, "ads": {"call": "nokey"}}
]})";
constexpr double kSeconds = 75;

std::string at_ms(double t, const std::string& call) {
  char line[32];
  std::snprintf(line, sizeof line, "%.3f ", std::round(t * 1000.0) / 1000.0);
  return line + call;
}

class AdSimulate : public testing::Test {
 protected:
  void SetUp() override {
    session_ = dir_.path() / "session.json";
    std::ofstream(session_) << kSession;
  }
  crewgun::ads_tool::SessionResult simulate() {
    crewgun::ads_tool::SessionOptions o;
    o.content = CREWGUN_CONTENT_DIR;
    o.channel = "FENDRA";
    o.session = session_;
    o.seconds = kSeconds;
    return crewgun::ads_tool::run_session(o);
  }
  test_support::TempDir dir_;
  std::filesystem::path session_;
};

TEST_F(AdSimulate, MakesTheCallsTheHeadlessGameMakesAtTheSameTimes) {
  SKIP_WITHOUT_JVM();
  const auto game = test_support::spawn_game(
      {"--headless", "--scene", "shop", "--channel", "FENDRA", "--java", "--seconds", std::to_string(int(kSeconds)),
       "--prefs", (dir_.path() / "prefs.db").string(), "--script", session_.string(), "--trace", "-"},
      dir_.path());
  ASSERT_EQ(game.code, 0) << game.err;
  std::vector<std::string> in_game;
  std::istringstream lines(game.out);
  for (std::string l; std::getline(lines, l);) {
    const json e = json::parse(l, nullptr, false);
    if (e.is_discarded() || e.value("kind", "") != "java" || e.value("dir", "") != "out") continue;
    const std::string method = e["method"];
    if (method.starts_with("init")) continue;
    std::string call = method + "(";
    for (std::size_t i = 0; i < e["args"].size(); ++i)
      call += (i ? ", " : "") + (e["args"][i].is_string() ? e["args"][i].get<std::string>() : e["args"][i].dump());
    in_game.push_back(at_ms(e["time"].get<double>(), call + ")"));
  }

  const auto sim = simulate();
  ASSERT_TRUE(sim.error.empty()) << sim.error;
  std::vector<std::string> simulated;
  for (const auto& c : sim.calls) simulated.push_back(at_ms(c.time, c.shown()));

  EXPECT_EQ(simulated, in_game);
  // The session shows something of every kind it asks for, so the two lists say something.
  EXPECT_THAT(testing::PrintToString(simulated),
              testing::AllOf(HasSubstr("38.017 showInterstitialAd(101)"), HasSubstr("showRewardVideo(102)"),
                             HasSubstr("showNativeInterstitialAd(104)"), HasSubstr("showBanner(106)"),
                             HasSubstr("closeBanner(106)")));
}

TEST_F(AdSimulate, TableCountsEachRequestOnceByWhatBecameOfIt) {
  const auto sim = simulate();
  ASSERT_TRUE(sim.error.empty()) << sim.error;
  std::ostringstream csv;
  crewgun::ads_tool::print_session(sim, true, csv);
  // ins1: locked at 2 s (starting its 30 s cool-down), skipped at 3 s, refused by the cool-down
  // at 4 s; at 36 s shown, 37 s skipped, 38 s refused by the cool-down its show started.
  // sp: shown, skipped twice, then shown at every request.
  EXPECT_THAT(csv.str(), HasSubstr("\nins1,6,1,0,0,0,1,2,2,0,0\n"));
  EXPECT_THAT(csv.str(), HasSubstr("\nsp,5,3,0,0,0,0,2,0,0,0\n"));
  EXPECT_THAT(csv.str(), HasSubstr("\nnokey,1,0,0,0,0,0,0,0,1,0\n"));
  for (const auto& k : sim.keys) EXPECT_GE(k.pending(), 0) << k.key;
  std::ostringstream text;
  crewgun::ads_tool::print_session(sim, false, text);
  EXPECT_THAT(text.str(), HasSubstr("ads per minute: "));
  EXPECT_THAT(text.str(), HasSubstr("ins1     cool-down"));
}

TEST(AdSimulateCampaign, TakesTheRequestsOfTheAutoplayersLevels) {
  std::ostringstream out, err;
  const int code = crewgun::ads_tool::run_ads_tool(
      {"--content", CREWGUN_CONTENT_DIR, "simulate", "--channel", "FENDRA", "--campaign", "1", "--csv"}, out, err);
  ASSERT_EQ(code, 0) << err.str();
  // The loader's banner and "sf" schedule, and the autoplayer's videos for the free offers.
  EXPECT_THAT(out.str(), HasSubstr("\nb,"));
  EXPECT_THAT(out.str(), HasSubstr("\nsf,"));
  EXPECT_THAT(out.str(), HasSubstr("\nvideo,"));
}

}  // namespace
