// The public ad facade on the real game: the manager, bridge and tools come from the start-up
// path, the channel from the settings record or the launch, the Java side is a recording one
// where the test needs to see the calls.
#include "sdk/qor_global.h"

#include "support/ad_run.h"

#include "engine/core/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace crewgun {
namespace {

using test_support::AdRun;
using test_support::AdRunOptions;

// The Java calls made so far, "method(args)", without the start-up initialisations.
std::vector<std::string> shown_calls(const eng::RecordingJava& java) {
  std::vector<std::string> out;
  for (const auto& c : java.calls) {
    // rfind with start position 0 can match only at the front, so this skips names that begin with
    // "init" and keeps one that merely contains it.
    if (c.method.rfind("init", 0) == 0) continue;
    std::string s = c.method + "(";
    for (std::size_t i = 0; i < c.args.size(); ++i) {
      if (i) s += ", ";
      // An argument is taken as a 32-bit integer first and otherwise as a string. std::get throws
      // on any other alternative, so an argument of a new type fails the test instead of being
      // printed wrongly.
      if (auto* n = std::get_if<std::int32_t>(&c.args[i]))
        s += std::to_string(*n);
      else
        s += std::get<std::string>(c.args[i]);
    }
    // A call of showRewardVideo with the integer 102 becomes "showRewardVideo(102)", and two
    // arguments are parted by ", ".
    out.push_back(s + ")");
  }
  return out;
}

TEST(Facade, EachLinkOfAChainActsInTheOrderWritten) {
  AdRun run(AdRunOptions().on_channel("FENDRA").with_recording_java());
  ASSERT_NE(run.java, nullptr);
  // The ids are read from the manager's own records, so the expected calls below follow the
  // placement data instead of repeating its numbers.
  const int video = run.manager()->SearchAdParam("video")->param;
  const int spin = run.manager()->SearchAdParam("sp")->param;
  const int banner = run.manager()->SearchAdParam("b")->param;
  int granted = 0;

  // The two banner links enclose the two requests, so a chain that reordered or merged its links
  // would show up in the recorded calls.
  QorGlobal::StartAds(run.world())
      .CallRefreshBanner("b", true)
      .CallAds("video", [&] { ++granted; })
      .CallAds("sp")
      .CallRefreshBanner("b", false);
  const std::string b = std::to_string(banner);
  // The banner switch acts within the call; requests reach the bridge in the next routine pass.
  EXPECT_EQ(shown_calls(*run.java), (std::vector<std::string>{"showBanner(" + b + ")", "closeBanner(" + b + ")"}));
  EXPECT_EQ(run.manager()->ShowBannerAble(), (std::pair<std::string, bool>{"b", false})) << "the last link wins";
  // One frame sends both waiting requests, "video" before "sp". They land after closeBanner
  // although that link was written last, because the banner calls had already gone out.
  run.frames(1);
  EXPECT_EQ(shown_calls(*run.java),
            (std::vector<std::string>{"showBanner(" + b + ")", "closeBanner(" + b + ")",
                                      "showRewardVideo(" + std::to_string(video) + ")",
                                      "showNativeInterstitialAd(" + std::to_string(spin) + ")"}));
  // The message names the placement by its id, as a string. "sp" was requested later and without
  // an action, so granted would stay 0 if that request had replaced the stored action of "video".
  run.java->send("SDKManager", "onAdComplete", "{\"type\": \"40\", \"param\": \"" + std::to_string(video) + "\"}");
  run.frames(1);
  EXPECT_EQ(granted, 1) << "the chain's first request kept its own success action";
}

TEST(Facade, OnChannelNoneEveryRequestRunsItsSuccessActionAtOnceAndNeverTheFailureAction) {
  AdRun run;
  ASSERT_EQ(QorGlobal::GetChannel(run.world()), QorType::Channel::NONE);
  int granted = 0, failed = 0;
  // The unknown key counts as well, which makes three grants for three keys. No frame runs before
  // the check, so an action put off to a later frame would leave the count short.
  for (const char* key : {"video", "ins1", "no-such-key"})
    QorGlobal::StartAds(run.world()).CallAds(key, [&] { ++granted; }, [&] { ++failed; });
  EXPECT_EQ(granted, 3);
  EXPECT_EQ(failed, 0);
  QorGlobal::StartAds(run.world()).CallAds("cp").CallAds("sp", nullptr, nullptr);  // absent actions are valid
  // These frames give a late or repeated action the chance to run, and the count must still be 3.
  run.frames(2);
  EXPECT_EQ(granted, 3);
}

TEST(Facade, GetChannelAnswersTheChannelTheManagerReadForEveryCaller) {
  struct Case {
    std::string launch;
    QorType::Channel expected;
  };
  for (const Case& c : {Case{"", QorType::Channel::NONE}, Case{"FENDRA", QorType::Channel::FENDRA},
                        Case{"P_GANTE", QorType::Channel::P_GANTE}}) {
    AdRun run(AdRunOptions().on_channel(c.launch));
    ASSERT_NE(run.manager(), nullptr);
    EXPECT_EQ(QorGlobal::GetChannel(run.world()), c.expected) << c.launch;
    // Comparing with the manager's own field as well shows that the facade and the manager agree,
    // not just that the facade gives the expected value.
    EXPECT_EQ(QorGlobal::GetChannel(run.world()), run.manager()->channel) << c.launch;
    run.seconds(1);
    EXPECT_EQ(QorGlobal::GetChannel(run.world()), c.expected) << "the same later in the run";
  }
}

TEST(Facade, RequestsBannersReadinessAndMoreGamesReachTheJavaSideThroughTheManager) {
  AdRun run(AdRunOptions().on_channel("FENDRA").with_recording_java());
  ASSERT_NE(run.java, nullptr);
  const int video = run.manager()->SearchAdParam("video")->param;

  EXPECT_FALSE(QorGlobal::IsRewardAdAvaliable(run.world(), "video"));
  run.java->send("SDKManager", "onAdReady", "{\"type\": \"40\", \"param\": \"" + std::to_string(video) + "\"}");
  run.frames(1);
  EXPECT_TRUE(QorGlobal::IsRewardAdAvaliable(run.world(), "video"));
  // An unknown key answers false even while another placement is ready.
  EXPECT_FALSE(QorGlobal::IsRewardAdAvaliable(run.world(), "no-such-key"));

  int granted = 0;
  QorGlobal::StartAds(run.world()).CallAds("video", [&] { ++granted; });
  run.frames(1);  // the request reaches the bridge in the next routine pass
  ASSERT_EQ(run.calls("showRewardVideo").size(), 1u);
  EXPECT_EQ(run.calls("showRewardVideo")[0], std::vector<eng::JavaArg>{video});
  run.java->send("SDKManager", "onAdComplete", "{\"type\": \"40\", \"param\": \"" + std::to_string(video) + "\"}");
  run.frames(1);
  EXPECT_EQ(granted, 1);

  QorGlobal::StartAds(run.world()).CallRefreshBanner("b", true);
  EXPECT_EQ(run.manager()->ShowBannerAble(), (std::pair<std::string, bool>{"b", true}));
  EXPECT_EQ(run.calls("showBanner").size(), 1u);

  QorGlobal::MoreGame(run.world());
  ASSERT_EQ(run.calls("jump").size(), 1u);
  EXPECT_EQ(run.calls("jump")[0], std::vector<eng::JavaArg>{3});
}

TEST(Facade, WithoutAManagerTheOperationsLogAndDoNothing) {
  eng::Log log(false);
  eng::World world(log);
  std::vector<std::string> lines;
  // The sink is handed a string_view, so each line is copied into a string of its own to be
  // checked after the call.
  log.add_sink([&](eng::LogLevel, std::string_view t) { lines.emplace_back(t); });
  // Both actions set the same flag, so running either of them fails the test.
  bool ran = false;
  QorGlobal::StartAds(world).CallAds("video", [&] { ran = true; }, [&] { ran = true; }).CallRefreshBanner("b", true);
  EXPECT_EQ(QorGlobal::GetChannel(world), QorType::Channel::NONE);
  EXPECT_FALSE(QorGlobal::IsRewardAdAvaliable(world, "video"));
  QorGlobal::ShowToast(world, "hello");
  QorGlobal::MoreGame(world);
  // The step lets anything that was queued run before the flag is checked.
  world.step(0.25);
  EXPECT_FALSE(ran) << "a request that cannot be served runs no action";
  // One line each comes from CallAds, CallRefreshBanner, GetChannel, IsRewardAdAvaliable,
  // ShowToast and MoreGame. The size is asserted because lines[0] is read below.
  ASSERT_EQ(lines.size(), 6u);
  for (auto& l : lines) EXPECT_NE(l.find("no QorAdManager"), std::string::npos) << l;
  EXPECT_NE(lines[0].find("CallAds(\"video\")"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace crewgun
