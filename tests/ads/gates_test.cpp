// Show requests: the gates as request sequences (first-request lock, interval count, cool-down,
// delay), a record's unauthored gates, the game pause around interstitials, refresh, the dispatch
// table and the back key.
#include "ads/ad_run.h"

#include <gtest/gtest.h>

#include <sstream>

namespace crewgun::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

/// Runs `steps` — "R" request "k", "wN" wait N real seconds, "sX" set the time scale to X — and
/// answers, per request, whether it reached the Java side ("1") or not ("0").
std::string run_sequence(AdRun& run, const std::string& steps) {
  std::string shown;
  std::istringstream in(steps);
  for (std::string step; in >> step;) {
    if (step == "R") {
      // Dropping what earlier steps left behind makes the check below see this request alone.
      // request() lets a frame pass before it returns, without which no call would have reached
      // Java yet.
      run.take_calls();
      run.request("k");
      shown += run.take_calls().empty() ? '0' : '1';
    } else if (step[0] == 'w') {
      run.seconds(std::stod(step.substr(1)));
    } else if (step[0] == 's') {
      run.time_scale() = std::stof(step.substr(1));
    }
  }
  return shown;
}

TEST(AdGates, RequestSequences) {
  struct Case {
    const char* name;
    json fields;
    const char* steps;
    const char* shown;
  };
  // "Interval 2" shows request 1, skips 2 and 3, then shows 4 and 7. With the first request
  // locked, that refusal already counts as a skip: the count goes from 2 to 0 over requests 1 and
  // 2, and 3 and 6 are shown. In the 30 s cool-down row, "w10" leaves about 20 s, so the second
  // request is refused; "w21" passes the rest, and the third is shown and starts a new 30 s, which
  // refuses the fourth.
  const Case cases[] = {
      {"no gate", {}, "R R R", "111"},
      {"interval 2", {{"isInterval", true}, {"interval", 2}}, "R R R R R R R", "1001001"},
      {"interval 2, first locked", {{"isFirst", false}, {"isInterval", true}, {"interval", 2}}, "R R R R R R R",
       "0010010"},
      {"interval 0, first locked", {{"isFirst", false}, {"isInterval", true}, {"interval", 0}}, "R R R R", "0111"},
      {"first locked only", {{"isFirst", false}}, "R R R", "011"},
      {"interval 1, stops once run out", {{"isInterval", true}, {"interval", 1}, {"stopInterval", true}},
       "R R R R R", "10111"},
      {"cool-down 30 s", {{"isCD", true}, {"CDTime", 30}}, "R w10 R w21 R R", "1010"},
      {"cool-down counts real time at time scale 0", {{"isCD", true}, {"CDTime", 30}}, "s0 R w10 R w21 R R",
       "1010"},
      {"first lock starts the cool-down", {{"isFirst", false}, {"isCD", true}, {"CDTime", 5}}, "R R w6 R", "001"},
      // The first cool-down still refuses; the first pass after it switches the check off.
      {"cool-down stops after its first expiry", {{"isCD", true}, {"CDTime", 10}, {"stopCDTime", true}},
       "R w5 R w6 R R R", "10111"},
      {"cool-down without stop", {{"isCD", true}, {"CDTime", 10}}, "R w11 R R", "110"},
      // The skip count is reset before the cool-down refuses: the refusal costs a whole cycle.
      {"interval with a cool-down", {{"isInterval", true}, {"interval", 1}, {"isCD", true}, {"CDTime", 100}},
       "R R R R R", "10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is set after ad() has built the record, since run_sequence asks for "k". A new run
    // for each row starts with fresh skip counts and cool-downs.
    json fields = ad(c.fields);
    fields["showKey"] = "k";
    AdRun run({.records = {{"k", fields}}});
    EXPECT_EQ(run_sequence(run, c.steps), c.shown);
  }
}

TEST(AdGates, GateMessages) {
  AdRun run({.records = {{"k", ad({{"showKey", "k"}, {"isFirst", false}, {"isInterval", true}, {"interval", 1},
                                   {"isCD", true}, {"CDTime", 20}})}}});
  run.take_qor_lines();
  run.request("k");  // locked: skip count 0, cool-down 20
  // A locked request still does the other gates' bookkeeping: it takes the skip count from 1 to 0
  // and starts the cool-down, and so prints three lines.
  EXPECT_THAT(run.take_qor_lines(),
              ElementsAre("lock for first", "lock!!! , number of intervals - 1.", "lock!!!，open timekeeper"));
  run.seconds(7.5);
  run.request("k");  // skip count run out; the cool-down has 20 - 7.5 - 0.25 - 0.25 left
  EXPECT_THAT(run.take_qor_lines(), ElementsAre("unlock!!! , show advertisement.", "存在间隔剩余间隔12秒"));
  run.seconds(20);
  // The refusal before had already reset the skip count to 1, so this request is spent on taking
  // it to 0 although the cool-down has run out.
  run.request("k");
  EXPECT_THAT(run.take_qor_lines(), ElementsAre("lock!!! , number of intervals - 1."));
  run.request("k");
  EXPECT_THAT(run.take_qor_lines(), ElementsAre("unlock!!! , show advertisement.", "无间隔 ，弹出 ，开始计时"));
  EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(7)"));
}

TEST(AdGates, UnknownKeyAndChannelNone) {
  AdRun run({.records = {{"k", ad({{"showKey", "k"}})}}});
  run.take_qor_lines();
  bool ran = false;
  // Asking twice shows that the first miss left nothing behind: the error comes again, the action
  // is dropped without running, and no entry is made in adParamPool.
  for (int i = 0; i < 2; ++i) run.request("nope", [&] { ran = true; });
  EXPECT_THAT(run.take_qor_lines(), ElementsAre("error!!!!! the key is null", "error!!!!! the key is null"));
  EXPECT_FALSE(ran);
  EXPECT_TRUE(run.manager().adParamPool.empty());
  EXPECT_TRUE(run.take_calls().empty());

  AdRun none({.records = {{"k", ad({{"showKey", "k"}, {"isFirst", false}}), "AdData", "NONE"}},
              .settings = {{"channel", "NONE"}, {"isLog", true}}});
  none.take_qor_lines();
  int granted = 0;
  // On this channel ShowAD runs the action itself, whatever the lock or the key say: the locked
  // "k" and the unknown "nope" both grant. Calling it directly, with no frame, shows that this
  // happens inside the call. The third request has no action to run.
  none.manager().ShowAD("k", [&] { ++granted; });
  none.manager().ShowAD("nope", [&] { ++granted; });
  none.manager().ShowAD("k");
  EXPECT_EQ(granted, 2);  // at once, within the call
  none.frames(2);
  EXPECT_TRUE(none.take_qor_lines().empty());
  EXPECT_TRUE(none.take_calls().empty());
}

TEST(AdGates, DelayWaitsInGameTime) {
  AdRun run({.records = {{"k", ad({{"showKey", "k"}, {"isDealyTime", true}, {"delayTime", 2}})}}});
  // A scale of 0 holds the delay back: ten real seconds count for nothing. Then 1.75 game seconds
  // fall short of 2, and 0.5 more make 2.25.
  run.time_scale() = 0;
  run.request("k");
  run.seconds(10);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  run.time_scale() = 1;
  run.seconds(1.75);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  run.seconds(0.5);
  EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(7)"));
}

TEST(AdGates, RequestNeverReachesJavaWithinTheCall) {
  AdRun run({.records = {{"k", ad({{"showKey", "k"}})}}});
  run.manager().ShowAD("k");
  EXPECT_THAT(run.take_calls(), IsEmpty());
  run.frames(1);
  EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(7)"));
}

TEST(AdGates, CloseRecordsSkipEveryGate) {
  AdRun run({.records = {{"b", ad({{"adType", "initBanner"}, {"showKey", "b"}, {"closeKey", "bc"},
                                   {"isFirst", false}, {"isInterval", true}, {"interval", 5}, {"isCD", true},
                                   {"CDTime", 100}, {"isDealyTime", true}, {"delayTime", 50}})}}});
  // These gates would hold a show request back: the lock refuses the first, the count skips five,
  // the cool-down lasts 100 s and the delay 50 s. The close key passes by them all.
  run.request("bc");
  run.request("bc");
  EXPECT_THAT(run.take_calls(), ElementsAre("closeBanner(7)", "closeBanner(7)"));
}

TEST(AdGates, DispatchTable) {
  struct Row {
    const char* adType;
    const char* show;   ///< the call for the show key ("" none)
    const char* close;  ///< the call for the close key
  };
  const Row rows[] = {
      {"initBanner", "showBanner", "closeBanner"},
      {"initInterstitialAd", "showInterstitialAd", ""},
      {"initNativeBanner", "showNativeBanner", "closeNativeBanner"},
      {"initNativeInterstitialAd", "showNativeInterstitialAd", ""},
      {"initRewardVideo", "showRewardVideo", ""},
      {"initNativePatch", "", ""},
      {"initNativeInterstitialTemplate", "showNativeInterstitialAd", ""},
      {"initNativeBannerTemplate", "showNativeBanner", "closeNativeBanner"},
      {"initIcon", "", ""},
      {"initFullVideo", "showFullVideo", ""},
      {"initInterstitialVideoAd", "showInterstitialAd", ""},
      {"initFallsBanner", "showWaterFallBannerAd", "closeWaterFallBannerAd"},
      {"initFallsInterstitial", "showWaterFallInterstitialAd", "showWaterFallInterstitialAd"},
      {"initFallsRewardVideo", "showWaterFallRewardAd", "showWaterFallRewardAd"},
      {"initFallsFloat", "showWaterFallFloatIconAd", "closeWaterFallFloatIconAd"},
      {"initFallsPatch", "showWaterFallPatchAd", "closeWaterFallPatchAd"},
  };
  AdRunOptions o;
  for (int i = 0; const Row& r : rows) {
    ++i;
    // Starting at 101 keeps the record names at three digits, so their text order is the row order
    // too: "r102" sorts before "r110", where "r2" would come after "r10".
    o.records.push_back({"r" + std::to_string(100 + i),
                         {{"adType", r.adType}, {"adId", "id" + std::to_string(i)}, {"param", i},
                          {"showKey", "s" + std::to_string(i)}, {"closeKey", "c" + std::to_string(i)}}});
  }
  AdRun run(std::move(o));
  run.take_calls();
  for (int i = 0; const Row& r : rows) {
    ++i;
    SCOPED_TRACE(r.adType);
    const std::string n = std::to_string(i);
    // An empty method name is an expectation of its own: that request must make no call. The
    // number in the expected text, such as "showBanner(1)" for the first row, ties the call to its
    // own record.
    for (auto [key, method] : {std::pair{"s" + n, r.show}, std::pair{"c" + n, r.close}}) {
      run.request(key);
      const auto calls = run.take_calls();
      if (*method)
        EXPECT_THAT(calls, ElementsAre(std::string(method) + "(" + n + ")")) << key;
      else
        EXPECT_THAT(calls, IsEmpty()) << key;
    }
  }
}

TEST(AdGates, ARecordThatAuthorsOnlyItsKeyIsAnUngatedNativeBanner) {
  AdRun run({.records = {{"k", {{"showKey", "k"}}}}});
  // Initialised once as a native banner: no style, id or second id, no limit; the first number.
  EXPECT_THAT(run.take_calls(true), ElementsAre("initNativeBanner(NativeBanner_, , 1, -1)"));
  EXPECT_EQ(run.manager().showAdList.size(), 1u) << "no close key, no close record";
  EXPECT_FALSE(run.logged("adid is null")) << "an empty id is not an absent one";
  // Not locked, skipped, cooled down, delayed or paused: every request is shown in its frame.
  for (int i = 0; i < 3; ++i) {
    run.request("k");
    EXPECT_THAT(run.take_calls(), ElementsAre("showNativeBanner(1)")) << i;
    EXPECT_EQ(run.time_scale(), 1.0f);
  }
  run.seconds(120);
  EXPECT_THAT(run.take_calls(), IsEmpty()) << "and it never refreshes itself";
}

TEST(AdGates, KeyOfTwoRecordsAnswersWithTheFirst) {
  AdRun run({.records = {{"1", ad({{"showKey", "x"}, {"param", 1}, {"adId", "a"}})},
                         {"2", ad({{"adType", "initBanner"}, {"closeKey", "x"}, {"param", 2}, {"adId", "b"}})}}});
  // "x" is the show key of record 1 and the close key of record 2. Record 1 answers alone, so no
  // closeBanner(2) follows.
  run.request("x");
  EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(1)"));
}

TEST(AdGates, RefreshRequestsAgainInRealTimeUntilTheCloseKey) {
  AdRun run({.records = {{"b", ad({{"adType", "initBanner"}, {"showKey", "s"}, {"closeKey", "c"},
                                   {"isRefresh", true}, {"refreshTime", 40}})}}});
  run.time_scale() = 0;  // real time: runs on while the game stands still
  run.request("s");
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)"));
  // The request's own frame counts as 0.25 s, so this ends at 39.75 of the 40 s; the half second
  // after it crosses the line.
  run.seconds(39.5);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  run.seconds(0.5);
  run.frames(1);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)"));
  run.seconds(40);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)"));

  // The close key also ends the refreshing, whose entry is stored under the show key. The 100 s
  // that follow would have held two more refreshes.
  run.request("c");
  EXPECT_THAT(run.take_calls(), ElementsAre("closeBanner(7)"));
  EXPECT_FALSE(run.manager().adRefreshPool.contains("s"));
  run.seconds(100);
  EXPECT_THAT(run.take_calls(), IsEmpty());

  run.request("s");
  run.seconds(40.5);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)", "showBanner(7)"));
}

TEST(AdGates, ARefreshingKeyRequestedAgainMidPeriodKeepsItsRefreshTime) {
  AdRun run({.records = {{"b", ad({{"adType", "initBanner"}, {"showKey", "s"}, {"isRefresh", true},
                                   {"refreshTime", 40}})}}});
  run.request("s");
  run.seconds(20);
  // This request is shown at once but leaves the running period alone. 20 + 19 s and the two
  // requests' frames stay below 40; the next second crosses it.
  run.request("s");
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)", "showBanner(7)"));
  run.seconds(19);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  run.seconds(1);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)")) << "40 s after the first request, not the second";
}

TEST(AdGates, RefreshPassesTheGatesAgain) {
  // Every second refresh is skipped by the interval rule.
  AdRun run({.records = {{"k", ad({{"showKey", "k"}, {"isRefresh", true}, {"refreshTime", 10}, {"isInterval", true},
                                   {"interval", 1}})}}});
  // Shown at 0 s, skipped at 10, shown at 20, skipped at 30 and shown at 40, which makes three
  // calls in 40.25 s.
  run.request("k");
  run.seconds(40.25);
  EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(7)", "showInterstitialAd(7)", "showInterstitialAd(7)"));
}

class AdPause : public testing::Test {
 protected:
  // The key doubles as the ad id, so records with different keys are different Java ads unless
  // `more` says otherwise. `more` is merged last and so can replace any field, the kind included.
  static json paused(const char* key, int param, json more = json::object()) {
    json f = ad({{"showKey", key}, {"param", param}, {"adId", key}, {"isPause", true}});
    f.update(more);
    return f;
  }
  static json close(int param) { return {{"type", "30"}, {"param", std::to_string(param)}}; }
};

TEST_F(AdPause, HoldsTheGameUntilTheInterstitialClosesThenRestores) {
  AdRun run({.records = {{"a", paused("a", 7)}}});
  // A scale other than 1 tells restoring the saved value apart from plainly setting 1.
  run.time_scale() = 0.5f;
  run.request("a");
  EXPECT_TRUE(run.manager().isPause);
  run.frames(1);
  EXPECT_EQ(run.time_scale(), 0.0f);
  run.time_scale() = 1;  // whatever else sets it, the hold wins
  run.frames(1);
  EXPECT_EQ(run.time_scale(), 0.0f);
  run.take_qor_lines();
  run.from_java("onAdClose", close(7));
  EXPECT_FALSE(run.manager().isPause);
  EXPECT_EQ(run.time_scale(), 0.5f);
  EXPECT_THAT(run.take_qor_lines(), ElementsAre("game resum : timeScale = 0.5"));
  run.frames(2);
  EXPECT_EQ(run.time_scale(), 0.5f);
}

TEST_F(AdPause, OnlyInterstitialKindsPause) {
  // isPause is set on these records as well, so it is the kind that keeps them from pausing.
  for (const char* kind : {"initBanner", "initRewardVideo", "initNativeBanner", "initFullVideo"}) {
    SCOPED_TRACE(kind);
    AdRun run({.records = {{"a", paused("a", 7, {{"adType", kind}})}}});
    run.request("a");
    run.frames(1);
    EXPECT_FALSE(run.manager().isPause);
    EXPECT_EQ(run.time_scale(), 1.0f);
  }
  // A failure ends the pause like a close; the code says which close map answers.
  for (auto [kind, code] : {std::pair{"initNativeInterstitialAd", "61"}, std::pair{"initInterstitialVideoAd", "30"},
                            std::pair{"initNativeInterstitialTemplate", "120"}, std::pair{"initFallsInterstitial", "61"}}) {
    SCOPED_TRACE(kind);
    AdRun run({.records = {{"a", paused("a", 7, {{"adType", kind}})}}});
    run.request("a");
    run.frames(1);
    EXPECT_EQ(run.time_scale(), 0.0f);
    // The code has to fit the kind, as it chooses where the waiting entry is looked up: "61"
    // answers for two of these kinds, "30" and "120" for one each, all with number 7.
    run.from_java("onAdFailed", {{"type", code}, {"param", "7"}});
    EXPECT_EQ(run.time_scale(), 1.0f);
  }
}

TEST_F(AdPause, RefusedByTheCoolDownChangesNothing) {
  AdRun run({.records = {{"a", paused("a", 7, {{"isCD", true}, {"CDTime", 60}})}}});
  run.request("a");
  run.from_java("onAdClose", close(7));
  // A refused request puts no ad on screen, so no close would come to end a pause. Had it set one,
  // the game would stay at scale 0.
  run.request("a");
  run.frames(1);
  EXPECT_FALSE(run.manager().isPause);
  EXPECT_EQ(run.time_scale(), 1.0f);
  EXPECT_THAT(run.take_calls(), ElementsAre("showInterstitialAd(7)"));
}

TEST_F(AdPause, OverlappingPausesRestoreTheScaleFromBeforeTheFirst) {
  AdRun run({.records = {{"a", paused("a", 7)}, {"b", paused("b", 8, {{"adType", "initNativeInterstitialAd"}})}}});
  run.time_scale() = 0.75f;
  run.request("a");
  run.frames(1);
  // Were the scale saved again here, it would be the held 0 and not 0.75, and the last close would
  // leave the game standing still.
  run.request("b");  // made while the first holds the scale at 0
  run.from_java("onAdClose", close(7));
  EXPECT_TRUE(run.manager().isPause);
  EXPECT_EQ(run.time_scale(), 0.0f);
  run.from_java("onAdClose", {{"type", "61"}, {"param", "8"}});
  EXPECT_FALSE(run.manager().isPause);
  EXPECT_EQ(run.time_scale(), 0.75f);
}

TEST_F(AdPause, SecondRequestOfOneNumberReplacesTheFirstsActions) {
  AdRun run({.records = {{"a", paused("a", 7)}}});
  std::vector<std::string> ran;
  run.request("a", [&] { ran.push_back("first"); });
  run.frames(1);
  // Both requests use number 7, so the later action takes the place of the first, and one close
  // has to end the pause of both.
  run.request("a", [&] { ran.push_back("second"); });
  run.from_java("onAdClose", close(7));
  EXPECT_THAT(ran, ElementsAre("second"));
  EXPECT_EQ(run.time_scale(), 1.0f);
  EXPECT_FALSE(run.manager().isPause);
}

TEST_F(AdPause, AnUnpausedRequestOfTheSameNumberDoesNotStrandThePause) {
  // Two keys of one Java ad, one paused, one not: the pause still ends when the ad closes.
  AdRun run({.records = {{"1", paused("a", 7, {{"adId", "same"}})}, {"2", ad({{"showKey", "b"}, {"adId", "same"}})}}});
  run.request("a");
  // This record has the same number, 7, and no pause. Its request must not wipe the note that the
  // pause made for "a" is waiting for the close of 7.
  run.request("b");
  run.from_java("onAdClose", close(7));
  EXPECT_FALSE(run.manager().isPause);
  EXPECT_EQ(run.time_scale(), 1.0f);
}

TEST(AdBackKey, EachPressCallsQuitOnce) {
  AdRun run({});
  run.take_calls();
  run.rt().scripted_input().key(eng::Key::Backspace);
  run.frames(1);
  run.rt().scripted_input().key(eng::Key::Escape);
  // Backspace alone gives one call in its frame. Escape and Backspace in the next frame add one,
  // not two, and three idle frames add none: two calls in all.
  run.rt().scripted_input().key(eng::Key::Backspace);
  run.frames(1);
  run.frames(3);
  EXPECT_THAT(run.take_calls(), ElementsAre("onQuitGame()", "onQuitGame()"));
}

}  // namespace
}  // namespace crewgun::test
