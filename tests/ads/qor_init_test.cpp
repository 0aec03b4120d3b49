// Manager start-up: created once before the first scene, the settings and the channel, the Java
// initialisation of each ad, shared placement numbers, and the placement records built.
#include "ads/ad_records.h"
#include "support/ad_project.h"
#include "ads/qor_init.h"
#include "bridge/qor_bridge.h"
#include "bridge/qor_tools.h"
#include "support/game_fixture.h"
#include "support/hook_recorder.h"

#include <gtest/gtest.h>

namespace crewgun {
namespace {

using test_support::RecordFile;
using test_support::AdProject;
using test_support::ad;
using nlohmann::json;
using test_support::GameRun;
using test_support::TempDir;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Each row runs once per channel against a fresh project holding a single record. The id, open id,
// style, number and limit all differ, so the recorded text shows which field went into which
// argument. On FENDRA, for instance, initNativeBanner with style "S" and id "id" must call Java
// with "NativeBannerS_id", which is the kind's prefix, the style, an underscore and the id.
TEST(AdStartup, InitialisesEachKindWithItsJavaCall) {
  struct Row {
    const char* adType;
    const char* fendra;   ///< the call on channel FENDRA ("" = none)
    const char* p_gante;  ///< the call on channel P_GANTE
  };
  // The two columns differ just for the two template kinds: FENDRA puts "templet_" before the id,
  // P_GANTE passes the id as it is. The video interstitial reuses initInterstitialAd with a
  // "video_" prefix on both. The initFalls kinds drop the open id "o": their second argument is
  // empty, or the fixed text 16659 for the patch.
  const Row rows[] = {
      {"initBanner", "initBanner(id, o, 1, 10)", "initBanner(id, o, 1, 10)"},
      {"initInterstitialAd", "initInterstitialAd(id, o, 1, 10)", "initInterstitialAd(id, o, 1, 10)"},
      {"initNativeBanner", "initNativeBanner(NativeBannerS_id, o, 1, 10)", "initNativeBanner(NativeBannerS_id, o, 1, 10)"},
      {"initNativeInterstitialAd", "initNativeInterstitialAd(NativeStyleS_id, o, 1, 10)",
       "initNativeInterstitialAd(NativeStyleS_id, o, 1, 10)"},
      {"initRewardVideo", "initRewardVideo(id, o, 1, 10)", "initRewardVideo(id, o, 1, 10)"},
      {"initNativePatch", "", ""},
      {"initNativeInterstitialTemplate", "initNativeInterstitialAd(templet_id, o, 1, 10)",
       "initNativeInterstitialAd(id, o, 1, 10)"},
      {"initNativeBannerTemplate", "initNativeBanner(templet_id, o, 1, 10)", "initNativeBanner(id, o, 1, 10)"},
      {"initIcon", "", ""},
      {"initFullVideo", "", ""},
      {"initInterstitialVideoAd", "initInterstitialAd(video_id, o, 1, 10)", "initInterstitialAd(video_id, o, 1, 10)"},
      {"initFallsBanner", "initWaterFallBannerAd(id, , 1, 10)", "initWaterFallBannerAd(id, , 1, 10)"},
      {"initFallsInterstitial", "initWaterFallInterstitialAd(id, , 1, 10)", "initWaterFallInterstitialAd(id, , 1, 10)"},
      {"initFallsRewardVideo", "initWaterFallRewardAd(id, , 1, 10)", "initWaterFallRewardAd(id, , 1, 10)"},
      {"initFallsFloat", "initWaterFallFloatIconAd(id, , 1, 10)", "initWaterFallFloatIconAd(id, , 1, 10)"},
      {"initFallsPatch", "initWaterFallPatchAd(id, 16659, 1, 10)", "initWaterFallPatchAd(id, 16659, 1, 10)"},
  };
  for (const Row& row : rows) {
    for (const char* channel : {"FENDRA", "P_GANTE"}) {
      SCOPED_TRACE(std::string(row.adType) + " on " + channel);
      const json fields = {{"adType", row.adType}, {"adId", "id"}, {"openId", "o"}, {"style", "S"},
                           {"param", 1}, {"limit", 10}, {"showKey", "k"}};
      // The record is stored under the channel's name plus "Data", and the settings name the same
      // channel, so that the start-up finds it on both passes of the inner loop.
      AdProject run({.records = {{"a", fields, std::string(channel) + "Data", channel}},
                 .settings = {{"channel", channel}}});
      ASSERT_TRUE(run.started);
      // The std::string on one side matters: comparing two const char pointers would compare
      // addresses instead of text.
      const std::string expected = channel == std::string("FENDRA") ? row.fendra : row.p_gante;
      const auto calls = run.take_calls(true);
      if (expected.empty())
        EXPECT_TRUE(calls.empty());
      else
        EXPECT_THAT(calls, ElementsAre(expected));
      // Every kind gets its pool entry under the plain id and its placement record.
      QorAdManager& m = run.manager();
      // This also runs for the three kinds without a Java call, so a kind left out of Java still
      // has to be registered. The presence check comes before the indexing below because indexing
      // a standard map with a missing key would insert a default entry and hide the failure.
      ASSERT_TRUE(m.adInitPool.contains("id"));
      EXPECT_EQ(m.adInitPool["id"].param, 1);
      EXPECT_EQ(m.adInitPool["id"].openId, "o");
      ASSERT_EQ(m.showAdList.size(), 1u);
    }
  }
}

// Records count as one Java ad when id, open id and kind all agree. The second record matches the
// first, so it takes number 11 in place of its own 12 and causes no second call. Waterfall kinds
// are exempt: records 5 and 6 are identical apart from key and number, and both are initialised.
TEST(AdStartup, OneJavaAdSharesItsPlacementNumber) {
  AdProject run({.records = {
                 {"1", ad({{"showKey", "a"}, {"param", 11}})},
                 {"2", ad({{"showKey", "b"}, {"param", 12}})},                          // same ad: takes 11
                 {"3", ad({{"showKey", "c"}, {"param", 13}, {"openId", "other"}})},     // another open id
                 {"4", ad({{"showKey", "d"}, {"param", 14}, {"adType", "initBanner"}})},  // another kind
                 {"5", ad({{"showKey", "e"}, {"param", 15}, {"adType", "initFallsBanner"}, {"adId", "w"}})},
                 {"6", ad({{"showKey", "f"}, {"param", 16}, {"adType", "initFallsBanner"}, {"adId", "w"}})},
             }});
  EXPECT_THAT(run.take_calls(true),
              ElementsAre("initInterstitialAd(unit, , 11, -1)", "initInterstitialAd(unit, other, 13, -1)",
                          "initBanner(unit, , 14, -1)", "initWaterFallBannerAd(w, , 15, -1)",
                          "initWaterFallBannerAd(w, , 16, -1)"));
  QorAdManager& m = run.manager();
  std::vector<int> params;
  for (const AdData& d : m.adParam) params.push_back(d.param);
  // The shared number is written back into the loaded record, so the second entry reads 11 here
  // although its file said 12.
  EXPECT_THAT(params, ElementsAre(11, 11, 13, 14, 15, 16));
  EXPECT_EQ(m.SearchAdParam("b")->param, 11);
  // The pool is keyed by ad id alone, unlike the sharing rule above. Four records use "unit", and
  // the last one in order wins, which leaves number 14 and the banner kind.
  EXPECT_EQ(m.adInitPool["unit"].param, 14);
  EXPECT_EQ(m.adInitPool["unit"].adType, QorType::InitAdType::initBanner);
}

TEST(AdStartup, BuildsPlacementRecordsCloseBeforeShow) {
  // Three records give three placements, but not one each: the first has a close key and a show
  // key and yields two, the second yields one, and the third has no key and yields none.
  AdProject run({.records = {
                 {"1", ad({{"showKey", "show"}, {"closeKey", "close"}, {"isFirst", false}, {"interval", 3},
                           {"CDTime", 30}, {"isRefresh", true}, {"refreshTime", 40}, {"adType", "initBanner"}})},
                 {"2", ad({{"showKey", "scene"}, {"isBannerRefreshForScene", true}, {"sceneName", "second"}})},
                 {"3", ad({{"adId", "keyless"}})},
             }});
  QorAdManager& m = run.manager();
  // A fatal check, because the references below index into the list.
  ASSERT_EQ(m.showAdList.size(), 3u);
  const QorShowAD& close = m.showAdList[0];
  const QorShowAD& show = m.showAdList[1];
  EXPECT_EQ(close.key, "close");
  EXPECT_TRUE(close.isClose);
  EXPECT_EQ(close.showAdType, QorType::ShowAdType::closeBanner);
  EXPECT_TRUE(close.isRemoveKey);
  // The close placement carries the key of the show placement it belongs to, so closing can remove
  // that show. The show placement itself removes nothing, as checked further down.
  EXPECT_EQ(close.removeKey, "show");
  EXPECT_EQ(show.key, "show");
  EXPECT_FALSE(show.isClose);
  EXPECT_EQ(show.showAdType, QorType::ShowAdType::showBanner);
  EXPECT_FALSE(show.isFirst);
  EXPECT_EQ(show.interval, 3);
  EXPECT_EQ(show.CDTime, 30);
  EXPECT_EQ(show.refreshTime, 40);
  EXPECT_FALSE(show.isRemoveKey);
  // A record marked for refresh per scene is listed a second time among the scene banners. It sits
  // at index 2 of the placements because the first record took indexes 0 and 1.
  ASSERT_EQ(m.sceneBanners.size(), 1u);
  EXPECT_EQ(m.sceneBanners[0], m.showAdList[2]);
  // The record without keys is initialised all the same.
  EXPECT_TRUE(m.adInitPool.contains("keyless"));
  // Lookups hand out copies.
  auto copy = m.SearchAdParam("show");
  // Writing 99 into the lookup result must leave the manager's own interval at 3, so callers
  // cannot change a placement through what SearchAdParam returns.
  copy->interval = 99;
  EXPECT_EQ(m.showAdList[1].interval, 3);
}

// The same record, with a JSON null as its ad id, is loaded with logging on and then off, so the
// flag is the one thing that changes the output.
TEST(AdStartup, LogsChannelAndMissingAdIdOnlyWithIsLog) {
  const std::vector<RecordFile> records = {{"1", ad({{"showKey", "a"}, {"adId", nullptr}})}};
  AdProject on({.records = records});
  EXPECT_THAT(on.take_qor_lines(), ElementsAre("current channel:FENDRA", "error adid is null"));
  // Processed on with the id taken as empty.
  EXPECT_TRUE(on.manager().adInitPool.contains(""));
  // The null id reaches Java as an empty first argument instead of stopping the initialisation.
  EXPECT_THAT(on.take_calls(true), ElementsAre("initInterstitialAd(, , 7, -1)"));

  AdProject off({.records = records, .settings = {{"channel", "FENDRA"}, {"isLog", false}}});
  EXPECT_TRUE(off.take_qor_lines().empty());
}

// Records lie in two channel folders, and just the folder of the channel in force is loaded. Which
// of the keys "f" and "l" can be found therefore shows which channel won, independently of the
// channel field.
TEST(AdStartup, SettingsAreCopiedAndTheLaunchMayNameTheChannel) {
  const std::vector<RecordFile> records = {{"f", ad({{"showKey", "f"}})},
                                           {"l", ad({{"showKey", "l"}}), "LUSKARData", "LUSKAR"}};
  const json settings = {{"channel", "FENDRA"}, {"isRefresh", true}, {"setBannerIntervalTime", 12.5},
                         {"isTest", true}, {"testAds", true}, {"isLog", true}};
  {
    AdProject run({.records = records, .settings = settings});
    QorAdManager& m = run.manager();
    EXPECT_EQ(m.channel, QorType::Channel::FENDRA);
    EXPECT_TRUE(m.isRefresh && m.isTest && m.testAds && m.isLog);
    EXPECT_FLOAT_EQ(m.setBannerIntervalTime, 12.5f);
    EXPECT_TRUE(m.SearchAdParam("f"));
  }
  {
    // A launch channel overrides the settings: they still say FENDRA, yet "l" is loaded and "f" is
    // not.
    AdProject run({.records = records, .settings = settings, .launch_channel = "LUSKAR"});
    EXPECT_EQ(run.manager().channel, QorType::Channel::LUSKAR);
    EXPECT_TRUE(run.manager().SearchAdParam("l"));
    EXPECT_FALSE(run.manager().SearchAdParam("f"));
  }
  {
    // Channel names are matched with their case. The lower-case name is reported as unknown and
    // the settings' channel stays in force, so a mistyped launch option does not leave the game
    // without a channel.
    AdProject run({.records = records, .settings = settings, .launch_channel = "luskar"});
    EXPECT_EQ(run.manager().channel, QorType::Channel::FENDRA);
    EXPECT_TRUE(run.logged("unknown ad channel \"luskar\""));
  }
}

TEST(AdStartup, ManagerIsMadeOnceAndSurvivesSceneLoads) {
  AdProject run({.records = {{"1", ad({{"showKey", "a"}})}}});
  eng::World& w = run.world();
  ASSERT_EQ(w.find_all_by_type<QorAdManager>().size(), 1u);
  QorAdManager& m = run.manager();
  EXPECT_EQ(m.object().name, "QorAdMananger");
  EXPECT_TRUE(m.isLoad);
  ASSERT_TRUE(m.qorBridge);
  EXPECT_EQ(m.qorBridge->object().name, "SDKManager");
  ASSERT_TRUE(m.qorToolsObj);
  EXPECT_TRUE(m.qorToolsObj->get<QorTools>());

  // A repeated start-up call, followed by a scene load, must leave the first manager in place. The
  // address comparison below catches a manager that was destroyed and made again, which a count of
  // one would miss.
  QorInit::AdManageInit(w);
  (void)w.scenes().load("second");  // a scene of the build order
  run.frames(2);
  EXPECT_EQ(w.scenes().active_name(), "second");
  ASSERT_EQ(w.find_all_by_type<QorAdManager>().size(), 1u);
  EXPECT_EQ(&run.manager(), &m);
  EXPECT_EQ(w.find_all_by_type<QorBridge>().size(), 1u);

  // A copy of the live manager (isLoad set) removes itself and does nothing else.
  const std::size_t calls = run.java()->calls.size();
  // The build bracket holds back the component's start-up until end_build, so isLoad can be set
  // first. Without it the new component would start as a fresh manager before the flag was there.
  w.begin_build();
  eng::GameObject& copy = w.create_object("copy");
  copy.add<QorAdManager>().isLoad = true;
  w.end_build({&copy});
  // The frame gives the copy's removal time to take effect before the counts are taken.
  run.frames(1);
  EXPECT_EQ(w.find_all_by_type<QorAdManager>().size(), 1u);
  EXPECT_EQ(w.find_all_by_type<QorBridge>().size(), 1u);
  EXPECT_EQ(run.java()->calls.size(), calls);
}

// Reads the game's own content, not a test project. The loop goes over ChannelNames, so a channel
// added there must also get a folder whose records carry that channel, have numbers above zero and
// cover the six keys listed below.
TEST(AdContent, EveryChannelFolderHoldsTheGameKeys) {
  eng::Log log(false);
  test_support::LogCapture capture(log);
  eng::Registry registry(log);
  reflect_ad_records(registry);
  eng::Content content(CREWGUN_CONTENT_DIR, registry, log);
  for (const auto& [name, channel] : QorType::ChannelNames()) {
    SCOPED_TRACE(name);
    const auto records = LoadAdRecords(content, channel);
    std::set<std::string> keys;
    for (const AdData& r : records) {
      EXPECT_EQ(r.channel, channel);
      EXPECT_GT(r.param, 0);
      keys.insert(r.showKey);
    }
    for (const char* key : {"ins1", "video", "cp", "sp", "sf", "b"}) EXPECT_TRUE(keys.contains(key)) << key;
  }
  // Loading every channel must not write a single log line, so a record that loads with a
  // complaint fails here too.
  EXPECT_EQ(capture.count(), 0u);
}

TEST(AdContent, TheGameStartsItsManagerFromTheRealTemplate) {
  // Declared before the run, so it is destroyed after it and the preferences file keeps its folder
  // while the game is alive.
  TempDir dir;
  GameRun run(dir.path() / "prefs.db");
  ASSERT_TRUE(run.started);
  const auto managers = run.world().find_all_by_type<QorAdManager>();
  ASSERT_EQ(managers.size(), 1u);
  QorAdManager& m = *managers[0];
  EXPECT_EQ(m.object().name, "QorAdMananger");
  EXPECT_EQ(m.channel, QorType::Channel::NONE);
  EXPECT_TRUE(m.isRefresh);
  EXPECT_TRUE(m.SearchAdParam("ins1"));
  EXPECT_TRUE(m.qorBridge);
  EXPECT_TRUE(m.qorToolsObj);
  EXPECT_EQ(run.lines.front(), "qor:::current channel:NONE");
  // A build without ads grants a request at once.
  bool granted = false;
  // No frame runs between the request and the check, so the callback has to be called inside
  // ShowAD itself.
  m.ShowAD("video", [&] { granted = true; });
  EXPECT_TRUE(granted);
}

}  // namespace
}  // namespace crewgun
