// The ad console over the real game on channel FENDRA with a recording Java side: F9 and the
// corner hold open and close it, nothing of it is built while closed, its text carries each
// placement's record and live gate state as the manager holds them, and its request control
// requests the selected key through the facade.
#include "sdk/qor_ad_console.h"

#include "ads/qor_ad_manager.h"
#include "bridge/qor_bridge.h"
#include "engine/gui/button.h"
#include "support/ad_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using crewgun::QorAdConsole;
using crewgun::QorAdManager;
using testing::HasSubstr;
using testing::Not;

class AdConsole : public testing::Test {
 protected:
  AdConsole() : run(test_support::AdRunOptions{}.on_channel("FENDRA").with_recording_java()) {}
  void SetUp() override {
    ASSERT_TRUE(run.started);
    ASSERT_NE(console(), nullptr);
  }
  QorAdConsole* console() { return run.world().find_by_type<QorAdConsole>(); }
  QorAdManager& manager() { return *run.manager(); }
  void key_f9() {
    run.rt().scripted_input().key(eng::Key::F9);
    run.frames(1);
  }
  /// The body's lines from the one naming `key` as a record to the next record's.
  std::string block(const std::string& key) {
    std::istringstream in(console()->Body());
    std::string out, line;
    bool inside = false;
    while (std::getline(in, line)) {
      const bool head = line.size() > 2 && (line[0] == '>' || line[0] == ' ') && line[1] == ' ' && line[2] != ' ';
      if (head) inside = line.substr(2, key.size() + 1) == key + " ";
      if (inside) out += line + "\n";
    }
    return out;
  }
  test_support::AdRun run;
};

TEST_F(AdConsole, F9OpensAndClosesAndNothingIsBuiltWhileClosed) {
  run.frames(2);
  EXPECT_FALSE(console()->IsOpen());
  EXPECT_EQ(run.world().find("QorAdConsolePanel"), nullptr);
  key_f9();
  EXPECT_TRUE(console()->IsOpen());
  EXPECT_NE(run.world().find("QorAdConsolePanel"), nullptr);
  EXPECT_THAT(console()->Body(), HasSubstr("AD CONSOLE  channel FENDRA"));
  key_f9();
  run.frames(1);
  EXPECT_FALSE(console()->IsOpen());
  EXPECT_EQ(run.world().find("QorAdConsolePanel"), nullptr);
  EXPECT_TRUE(console()->Body().empty());
}

TEST_F(AdConsole, CornerHoldTogglesOncePerHoldAndOnlyInTheCorner) {
  auto hold = [&](glm::vec2 at, double seconds) {
    run.rt().scripted_input().press(at);
    run.seconds(seconds);
    run.rt().scripted_input().release();
    run.frames(1);
  };
  hold({540, 960}, 3);    // the middle of the screen
  EXPECT_FALSE(console()->IsOpen());
  hold({1070, 10}, 1.5);  // too short
  EXPECT_FALSE(console()->IsOpen());
  hold({1070, 10}, 5);    // long: one toggle however long
  EXPECT_TRUE(console()->IsOpen());
  hold({1000, 100}, 2.5);
  EXPECT_FALSE(console()->IsOpen());
}

TEST_F(AdConsole, ShowsEachRecordAndItsLiveGateStateAsTheManagerHoldsThem) {
  manager().ShowAD("ins1");  // locked: starts its cool-down and skip count
  manager().ShowAD("sp");    // shown: its skip count set
  run.frames(1);
  run.java->send("SDKManager", "onAdReady", R"({"type": "40", "param": "102", "msg": ""})");
  run.seconds(1);
  key_f9();

  const QorAdManager& m = manager();
  for (const auto& r : m.showAdList) {
    const std::string text = block(r.key);
    SCOPED_TRACE(r.key + ":\n" + text);
    EXPECT_THAT(text, HasSubstr(std::string(crewgun::QorType::ShowAdTypeName(r.showAdType)) + " #" + std::to_string(r.param)));
    if (r.isClose) continue;
    const crewgun::AdGateState s = m.GateState(r.key);
    char cd[32] = "cool-down -", skips[32] = "skips left -";
    if (s.cool_down_left) std::snprintf(cd, sizeof cd, "cool-down %.1f s", double(*s.cool_down_left));
    if (s.skips_left) std::snprintf(skips, sizeof skips, "skips left %d", *s.skips_left);
    EXPECT_THAT(text, HasSubstr(cd));
    EXPECT_THAT(text, HasSubstr(skips));
    EXPECT_THAT(text, HasSubstr(std::string("requested ") + (s.requested ? "yes" : "no")));
    EXPECT_THAT(text, HasSubstr(std::string("first lock done ") + (s.first_done ? "yes" : "no")));
  }
  // The values behind the generic checks, so they are not all dashes.
  EXPECT_THAT(block("ins1"), HasSubstr("gates: first-lock interval 1 cool-down 30s pause"));
  EXPECT_THAT(block("ins1"), HasSubstr("cool-down 29.0 s"));
  EXPECT_THAT(block("sp"), HasSubstr("skips left 2"));
  EXPECT_THAT(block("video"), HasSubstr("ready yes"));
  EXPECT_THAT(block("b"), HasSubstr("gates: refresh 60s"));
  EXPECT_THAT(block("b_close"), HasSubstr("(close key)"));
  EXPECT_THAT(console()->Body(), HasSubstr("pause held no"));
  // The bridge's last call and message, with their times.
  EXPECT_THAT(console()->Body(), HasSubstr("showNativeInterstitialAd(104)"));
  EXPECT_THAT(console()->Body(), HasSubstr("onAdReady {\"type\": \"40\""));

  // Live: a second later the cool-down has run on in the text too.
  run.seconds(1);
  EXPECT_THAT(block("ins1"), HasSubstr("cool-down 28.0 s"));
}

TEST_F(AdConsole, RequestControlRequestsTheSelectedKeyThroughTheFacade) {
  key_f9();
  while (console()->SelectedKey() != "video") console()->NextKey();
  auto* request = run.world().find_path("QorAdConsolePanel/Panel/Request");
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(request->get<eng::Button>()->click());
  run.frames(2);
  ASSERT_FALSE(run.calls("showRewardVideo").empty());
  EXPECT_EQ(run.calls("showRewardVideo").back(), std::vector<eng::JavaArg>{102});
  EXPECT_EQ(run.count("QorAdConsole: requesting \"video\""), 1u);
}

// The same requests with the console open all along and closed make the same Java calls.
TEST(AdConsoleReads, AnOpenConsoleChangesNoGateDecision) {
  auto session = [](bool open) {
    test_support::AdRun run(test_support::AdRunOptions{}.on_channel("FENDRA").with_recording_java());
    if (open) run.world().find_by_type<QorAdConsole>()->Open();
    for (int i = 0; i < 6; ++i)
      for (const char* key : {"ins1", "sp", "cp", "video", "b", "b_close"}) {
        run.manager()->ShowAD(key);
        run.seconds(4);
      }
    std::vector<std::string> calls;
    for (const auto& c : run.java->calls) calls.push_back(eng::RecordingJava::shown(c));
    return calls;
  };
  const auto closed = session(false);
  EXPECT_EQ(session(true), closed);
  EXPECT_GT(closed.size(), 12u);
}

}  // namespace
