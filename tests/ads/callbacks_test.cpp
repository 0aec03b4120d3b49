// The Java side's answers: interstitial closes and failures, rewarded video completion, failure
// and readiness, actions that request their own placement again, bad placement numbers, and
// toasts, also those asked for before the manager starts.
#include "ads/ad_run.h"
#include "bridge/qor_bridge.h"
#include "bridge/qor_tools.h"
#include "engine/gui/text.h"

#include <gtest/gtest.h>

namespace crewgun::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds an answer record with the number as decimal text, so msg("30", 7) carries param "7". The
// message stays empty, so text a test sees later cannot come from it.
json msg(const char* type, int param) { return {{"type", type}, {"param", std::to_string(param)}, {"msg", ""}}; }

// Five placements with different numbers, 7 to 11, so an answer carrying one number can reach the
// actions of one placement and a mix-up shows. "ins" asks for the game pause; "plain" is the same
// kind without it.
AdRunOptions video_and_interstitial() {
  return {.records = {{"1", ad({{"showKey", "ins"}, {"param", 7}, {"isPause", true}})},
                      {"2", ad({{"showKey", "plain"}, {"param", 8}, {"adId", "p"}})},
                      {"3", ad({{"showKey", "video"}, {"param", 9}, {"adId", "v"}, {"adType", "initRewardVideo"}})},
                      {"4", ad({{"showKey", "fvideo"}, {"param", 10}, {"adId", "fv"}, {"adType", "initFallsRewardVideo"}})},
                      {"5", ad({{"showKey", "native"}, {"param", 11}, {"adId", "n"}, {"adType", "initNativeInterstitialAd"}})}}};
}

TEST(AdCallbacks, InterstitialCloseRunsTheActionWhilePausedThenResumes) {
  AdRun run(video_and_interstitial());
  std::vector<float> scale_seen;
  run.request("ins", [&] { scale_seen.push_back(run.time_scale()); });
  run.frames(1);
  run.from_java("onAdClose", msg("30", 7));
  EXPECT_THAT(scale_seen, ElementsAre(0.0f));
  EXPECT_EQ(run.time_scale(), 1.0f);
  EXPECT_FALSE(run.manager().interstitialCloseDict.contains(7));
  // The first close removed the action stored under 7, so neither a second close nor a late
  // failure finds anything to run.
  run.from_java("onAdClose", msg("30", 7));
  run.from_java("onAdFailed", msg("30", 7));
  EXPECT_EQ(scale_seen.size(), 1u);
}

TEST(AdCallbacks, InterstitialWithoutActionKeepsItsAbsentEntries) {
  AdRun run(video_and_interstitial());
  run.request("plain");
  // A request without an action still stores an entry, an empty one. Answering it twice checks
  // that this neither removes the entry nor fails on the empty action.
  for (int i = 0; i < 2; ++i) run.from_java("onAdFailed", msg("30", 8));
  QorAdManager& m = run.manager();
  ASSERT_TRUE(m.interstitialCloseDict.contains(8));
  EXPECT_FALSE(m.interstitialCloseDict[8]);
  ASSERT_TRUE(m.interstitialClosePauseDict.contains(8));
  EXPECT_FALSE(m.interstitialClosePauseDict[8]);
}

TEST(AdCallbacks, NativeInterstitialCloseIsAlsoANamedMessage) {
  AdRun run(video_and_interstitial());
  int closed = 0;
  run.request("native", [&] { ++closed; });
  QorAdManager& m = run.manager();
  run.world().send_message(m.object(), "NativeInterstitialClose", std::string("11"));
  run.world().send_message(m.object(), "NativeInterstitialClose", std::string("11"));
  EXPECT_EQ(closed, 1);
}

TEST(AdCallbacks, RewardedVideoCompletionGrantsOnce) {
  AdRun run(video_and_interstitial());
  int granted = 0;
  run.request("video", [&] { ++granted; });
  // Adding 10 here and 1 above keeps the two grants apart in one sum: 1 + 10 = 11, while a
  // repeated grant for 9 would give 12.
  run.request("fvideo", [&] { granted += 10; });
  EXPECT_THAT(run.take_calls(), ElementsAre("showRewardVideo(9)", "showWaterFallRewardAd(10)"));
  run.from_java("onAdComplete", msg("40", 9));
  run.from_java("onAdComplete", msg("40", 9));
  run.from_java("onAdComplete", msg("140", 10));
  EXPECT_EQ(granted, 11);
}

TEST(AdCallbacks, RewardedVideoFailureRunsOnlyItsOwnFailureAction) {
  AdRun run(video_and_interstitial());
  QorAdManager& m = run.manager();
  run.from_java("onAdReady", msg("40", 9));
  ASSERT_TRUE(m.IsRewardAdAvaliable("video"));

  // Without a failure action a failure changes nothing here.
  int granted = 0;
  run.request("video", [&] { ++granted; });
  run.from_java("onAdFailed", msg("40", 9));
  EXPECT_TRUE(m.rewardCompleteDict.contains(9));
  EXPECT_TRUE(m.IsRewardAdAvaliable("video"));

  // With one it runs once, and the video counts as not ready; the success action stays.
  int failed = 0;
  run.request("video", [&] { ++granted; }, [&] { ++failed; });
  run.from_java("onAdFailed", msg("40", 9));
  EXPECT_EQ(failed, 1);
  EXPECT_FALSE(m.IsRewardAdAvaliable("video"));
  EXPECT_TRUE(m.rewardCompleteDict.contains(9));
  run.from_java("onAdComplete", msg("40", 9));
  EXPECT_EQ(granted, 1);

  // A later request without one does not inherit an earlier one still waiting for its answer.
  run.request("video", [&] { ++granted; }, [&] { ++failed; });
  // The request before this one is still unanswered, so its failure action is stored when this one
  // brings an explicitly empty one. Had the old action survived, the failure below would raise
  // failed to 2.
  run.request("video", [&] { ++granted; }, {});
  run.from_java("onAdFailed", msg("40", 9));
  EXPECT_EQ(failed, 1) << "the earlier request's failure action was replaced";
}

TEST(AdCallbacks, AnActionThatRequestsItsOwnPlacementAgainIsRegisteredAndGrantedAgain) {
  AdRun run(video_and_interstitial());
  run.take_calls();
  // Each answer comes a frame after the request it answers has reached the Java side.
  const auto answer = [&](const char* handler, const json& record) {
    run.from_java(handler, record);
    run.frames(1);
  };
  {
    SCOPED_TRACE("rewarded video");
    int granted = 0;
    // The action captures itself by reference, so it must stay alive until the last answer. Its
    // ShowAD call does not reach Java by itself; the frame run by answer() carries it there.
    Action again = [&] {
      if (++granted < 3) run.manager().ShowAD("video", again);
    };
    run.request("video", again);
    // Answers 1 to 3 raise granted to 1, 2 and 3. The third asks for nothing more, so the fourth
    // finds no action. The calls are the first request plus two repeats.
    for (int i = 0; i < 4; ++i) answer("onAdComplete", msg("40", 9));
    EXPECT_EQ(granted, 3) << "the last grant asked for nothing more";
    EXPECT_THAT(run.take_calls(), ElementsAre("showRewardVideo(9)", "showRewardVideo(9)", "showRewardVideo(9)"));
  }
  {
    SCOPED_TRACE("paused interstitial");
    int closed = 0;
    Action again = [&] {
      if (++closed < 2) run.manager().ShowAD("ins", again);
    };
    run.request("ins", again);
    run.frames(1);
    EXPECT_EQ(run.time_scale(), 0.0f);
    // The stored action has to be out of the store before it runs. Were the entry erased
    // afterwards, the request made inside the action would lose its registration and the second
    // close would leave closed at 1.
    answer("onAdClose", msg("30", 7));
    EXPECT_EQ(closed, 1);
    run.frames(1);
    EXPECT_EQ(run.time_scale(), 0.0f) << "the request made by the close pauses the game again";
    EXPECT_TRUE(run.manager().isPause);
    answer("onAdClose", msg("30", 7));
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(run.time_scale(), 1.0f);
    EXPECT_FALSE(run.manager().isPause);
    EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(7)", "showInterstitialAd(7)"));
  }
}

TEST(AdCallbacks, ReadinessIsReportedPerPlacement) {
  AdRun run(video_and_interstitial());
  QorAdManager& m = run.manager();
  EXPECT_FALSE(m.IsRewardAdAvaliable("video"));
  run.from_java("onAdReady", msg("140", 9));  // not a readiness code
  EXPECT_FALSE(m.IsRewardAdAvaliable("video"));
  run.from_java("onAdReady", msg("40", 9));
  EXPECT_TRUE(m.IsRewardAdAvaliable("video"));
  run.request("video");
  run.from_java("onAdComplete", msg("40", 9));
  EXPECT_TRUE(m.IsRewardAdAvaliable("video"));
  EXPECT_FALSE(m.IsRewardAdAvaliable("fvideo"));
  EXPECT_FALSE(m.IsRewardAdAvaliable("no such key"));
}

TEST(AdCallbacks, PlacementNumbersThatAreNotDecimalDoNothing) {
  AdRun run(video_and_interstitial());
  QorAdManager& m = run.manager();
  int ran = 0;
  run.request("plain", [&] { ++ran; });
  run.request("video", [&] { ++ran; });
  // A whole decimal number is required. The list has empty text, a trailing letter, a leading
  // space, a hex prefix, a fraction, a number above the 32-bit limit of 2147483647 and a bare
  // sign.
  for (const char* bad : {"", "8x", " 8", "0x8", "8.0", "99999999999", "-"}) {
    SCOPED_TRACE(bad);
    m.InterstitialClose(bad);
    m.RewardVideo(bad);
    m.RewardIsReady(bad);
  }
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(m.rewardReadyDict.empty());
  m.InterstitialClose("8");
  m.RewardVideo("9");
  EXPECT_EQ(ran, 2);
}

// Reads the text of each eng::Text in the world, so the toast tests rely on toasts being the
// world's sole texts and on the search giving the older one first.
std::vector<std::string> toast_texts(AdRun& run) {
  std::vector<std::string> out;
  for (eng::Text* t : run.world().find_all_by_type<eng::Text>()) out.push_back(t->text);
  return out;
}

TEST(AdCallbacks, ToastsGoThroughTheToolsOrWaitForThem) {
  AdRun run(video_and_interstitial());
  QorAdManager& m = run.manager();
  m.ShowToast("hello");
  EXPECT_THAT(toast_texts(run), ElementsAre("hello"));
  EXPECT_EQ(run.world().find_all_by_type<eng::Text>()[0]->font_size, 70.0f);

  // The bridge's failure toast is relayed.
  run.request("video");
  run.from_java("onAdFailed", msg("40", 9));
  EXPECT_THAT(toast_texts(run), ElementsAre("hello", "Advertisement request failed"));

  // After the frame the tools are gone, and the two toasts with them. A toast asked for now has
  // nothing to draw it, so it waits in msgArr.
  run.world().destroy(*m.qorToolsObj.get());
  run.frames(1);
  m.ShowToast("later");
  EXPECT_THAT(m.msgArr, ElementsAre("later"));
  EXPECT_THAT(toast_texts(run), IsEmpty());
}

TEST(AdCallbacks, ToastsAskedForBeforeTheManagerStartsAreShownWhenItDoes) {
  AdRun run(video_and_interstitial());
  eng::World& w = run.world();
  // One manager at a time: the one the start-up made goes, with its bridge and tools.
  QorAdManager& first = run.manager();
  // The tools and the bridge are reached through the manager, so its own object goes last. The
  // frame lets the removals take effect before the world is searched.
  w.destroy(*first.qorToolsObj.get());
  w.destroy(first.qorBridge->object());
  w.destroy(first.object());
  run.frames(1);
  ASSERT_THAT(w.find_all_by_type<QorAdManager>(), IsEmpty());

  // Until end_build the component exists but has not started, which is the state in which toasts
  // have to queue. end_build starts it, and both are shown in order with no frame in between.
  w.begin_build();
  eng::GameObject& o = w.create_object("late manager");
  QorAdManager& m = o.add<QorAdManager>();
  m.ShowToast("first");
  m.ShowToast("second");
  EXPECT_THAT(m.msgArr, ElementsAre("first", "second"));
  EXPECT_THAT(toast_texts(run), IsEmpty());
  w.end_build({&o});
  ASSERT_TRUE(m.qorToolsObj);
  EXPECT_THAT(toast_texts(run), ElementsAre("first", "second"));
  for (eng::Text* t : w.find_all_by_type<eng::Text>()) EXPECT_EQ(t->font_size, 70.0f);
}

TEST(AdCallbacks, MoreGamesGoesToTheBridge) {
  AdRun run(video_and_interstitial());
  run.take_calls();
  // The calls are taken straight afterwards: unlike a show request, this one needs no frame to
  // reach Java.
  run.manager().ShowMoreGame();
  EXPECT_THAT(run.take_calls(), ElementsAre("jump(3)"));
}

}  // namespace
}  // namespace crewgun::test
