// The banner switch: one current banner, closed by its kind, re-requested on a real-time period,
// and scene banners switched on as their scene loads.
#include "support/ad_project.h"
#include "ads/qor_test_ads.h"

#include <gtest/gtest.h>

namespace crewgun {
namespace {

using test_support::AdProject;
using nlohmann::json;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A gate that a test leaves out is absent from the record, and an absent gate does not hold
// requests back. `more` is merged last and can replace the fields set here.
json banner(const char* key, int param, const char* kind = "initBanner", json more = json::object()) {
  json f = {{"adType", kind}, {"showKey", key}, {"param", param}, {"adId", key}};
  f.update(more);
  return f;
}

TEST(AdBanners, SwitchOnShowsAtOnceAndAgainEveryPeriodOfRealTime) {
  // The first-request lock and the interval rule do not apply to the switch.
  AdProject run({.records = {{"b", banner("b", 7, "initBanner", {{"isFirst", false}, {"isInterval", true}, {"interval", 5}})}}});
  QorAdManager& m = run.manager();
  run.take_calls();
  // Time passes before the switch, so that the zero in timer shows the period being counted from
  // the switch and not from the start.
  run.seconds(3);
  m.ShowBannerAble({"b", true});
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)"));
  EXPECT_EQ(m.timer, 0.0f);
  // Without an argument ShowBannerAble reads the stored key and switch back.
  EXPECT_EQ(m.ShowBannerAble(), (std::pair<std::string, bool>("b", true)));
  run.time_scale() = 0;
  // The period is 10 s here. 9.75 s stay short of it and one frame of 0.25 s completes it, even at
  // a time scale of 0; the next 20 s hold two more.
  run.seconds(9.75);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  run.frames(1);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)"));
  run.seconds(20);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)", "showBanner(7)"));
}

TEST(AdBanners, SwitchingClosesTheCurrentBannerByItsKind) {
  AdProject run({.records = {{"1", banner("plain", 1)},
                         {"2", banner("native", 2, "initNativeBanner")},
                         {"3", banner("falls", 3, "initFallsBanner")},
                         {"4", banner("templ", 4, "initNativeBannerTemplate")}}});
  QorAdManager& m = run.manager();
  run.take_calls();
  // No frame runs between these calls: the switch reaches Java within the call. The current banner
  // is closed first, by its own kind and not the new one's: going from native to falls gives
  // closeNativeBanner(2), then showWaterFallBannerAd(3).
  m.ShowBannerAble({"plain", true});
  m.ShowBannerAble({"plain", true});  // the current one again: closed, then shown
  m.ShowBannerAble({"native", true});
  m.ShowBannerAble({"falls", true});
  m.ShowBannerAble({"templ", true});
  m.ShowBannerAble({"templ", false});
  EXPECT_THAT(run.take_calls(),
              ElementsAre("showBanner(1)", "closeBanner(1)", "showBanner(1)", "closeBanner(1)", "showNativeBanner(2)",
                          "closeNativeBanner(2)", "showWaterFallBannerAd(3)", "closeWaterFallBannerAd(3)",
                          "showNativeBanner(4)", "closeBanner(4)"));
  // Switched off: no re-request follows.
  run.seconds(30);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  // Switching off does not clear bannerParam; it still holds the last banner.
  ASSERT_TRUE(m.bannerParam);
  EXPECT_EQ(m.bannerParam->key, "templ");
}

TEST(AdBanners, KeyWithoutRecordOnlyStoresTheSwitch) {
  AdProject run({.records = {{"b", banner("b", 7)}}});
  QorAdManager& m = run.manager();
  m.ShowBannerAble({"nothing", true});
  m.ShowBannerAble({"nothing", false});
  EXPECT_THAT(run.take_calls(), IsEmpty());
  EXPECT_FALSE(m.bannerParam);

  m.ShowBannerAble({"b", true});
  m.ShowBannerAble({"b", false});
  m.ShowBannerAble({"nothing", true});  // marks the previous banner wanted again
  run.take_calls();
  // The key without a record did not replace bannerParam, so the next period shows "b" although
  // the last switch named another key.
  run.seconds(10.25);
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)"));
}

TEST(AdBanners, ReRequestKeepsTheCoolDownAndRemovesRefresh) {
  AdProject run({.records = {{"b", banner("b", 7, "initBanner", {{"isCD", true}, {"CDTime", 25}, {"isRemoveKey", true},
                                                             {"removeKey", "r"}})},
                         {"r", banner("r", 8, "initBanner", {{"isRefresh", true}, {"refreshTime", 100}})}}});
  QorAdManager& m = run.manager();
  run.request("r");
  EXPECT_TRUE(m.adRefreshPool.contains("r"));
  run.take_calls();
  // "b" names "r" as the key to remove, so switching it on ends the refreshing of "r" within the
  // call.
  m.ShowBannerAble({"b", true});
  EXPECT_FALSE(m.adRefreshPool.contains("r"));
  run.seconds(30.25);  // re-requests at 10 and 20 s are refused, the one at 30 s passes
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(7)", "showBanner(7)"));
}

TEST(AdBanners, NothingWithoutBannerManagement) {
  AdProject run({.records = {{"b", banner("b", 7, "initBanner", {{"isBannerRefreshForScene", true}, {"sceneName", "second"}})}},
             .settings = {{"channel", "FENDRA"}, {"isRefresh", false}, {"setBannerIntervalTime", 1}}});
  QorAdManager& m = run.manager();
  run.take_calls();
  // With isRefresh off in the settings the switch is stored and nothing more happens. The interval
  // of 1 s fits five times into the wait below, so a running timer would show up as calls.
  m.ShowBannerAble({"b", true});
  (void)run.world().scenes().load("second");  // a scene of the build order
  run.seconds(5);
  EXPECT_THAT(run.take_calls(), IsEmpty());
  EXPECT_EQ(m.ShowBannerAble(), (std::pair<std::string, bool>("b", true)));
  EXPECT_FALSE(m.bannerParam);
}

TEST(AdBanners, SceneBannersFollowTheLoadedScene) {
  AdProject run({.records = {{"1", banner("on_first", 1, "initBanner", {{"isBannerRefreshForScene", true}, {"sceneName", "first"}})},
                         {"2", banner("a", 2, "initBanner", {{"isBannerRefreshForScene", true}, {"sceneName", "second"}})},
                         {"3", banner("b", 3, "initNativeBanner", {{"isBannerRefreshForScene", true}, {"sceneName", "second"}})}}});
  // The first scene loads after the manager exists: its banner is up from the start.
  EXPECT_THAT(run.take_calls(), ElementsAre("showBanner(1)"));
  (void)run.world().scenes().load("second");  // a scene of the build order
  // "second" has two banners. Both are switched on in record order and each closes the one before,
  // so "a" is shown and closed again and "b" remains.
  run.frames(1);
  EXPECT_THAT(run.take_calls(), ElementsAre("closeBanner(1)", "showBanner(2)", "closeBanner(2)", "showNativeBanner(3)"));
  EXPECT_EQ(run.manager().bannerParam->key, "b");
}

TEST(AdBanners, WithoutJavaTheSimulatedBannerIsClosed) {
  AdProject run({.records = {{"b", banner("b", 7, "initNativeBanner")}}, .android = false});
  auto* test_ads = run.world().find_by_type<QorTestAds>();
  ASSERT_TRUE(test_ads);
  // Without Java the native banner is an object in the world, and its active flag follows the
  // switch. It is checked for null first because the test reads through it.
  eng::GameObject* shown = test_ads->nativeBanner.get();
  ASSERT_TRUE(shown);
  QorAdManager& m = run.manager();
  m.ShowBannerAble({"b", true});
  EXPECT_TRUE(shown->active_self());
  m.ShowBannerAble({"b", false});
  EXPECT_FALSE(shown->active_self());
}

}  // namespace
}  // namespace crewgun
