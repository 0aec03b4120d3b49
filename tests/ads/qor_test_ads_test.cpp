// The simulated ads: created from their template beside the ad layer when not on Android, their
// banner layout on landscape and portrait screens, the interstitial's close reported to the
// manager with the last shown placement number, and the seeded picture draw.
#include "ads/qor_test_ads.h"

#include "support/ad_run.h"

#include "engine/content/content.h"
#include "engine/core/world.h"
#include "engine/gui/image.h"
#include "engine/gui/rect.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace crewgun {
namespace {

using test_support::AdRun;
using test_support::AdRunOptions;

// Picture files count from 1, so ad_1.png to ad_4.png match and ad_5.png does not. The test ads
// draw from the first four entries of their list, and this tells whether a shown picture is one of
// them.
bool is_first_four_picture(const std::string& path) {
  for (int i = 1; i <= 4; ++i)
    if (path == "resources/QorTestAds/ad_" + std::to_string(i) + ".png") return true;
  return false;
}

TEST(TestAdsSetup, MadeFromTheTemplateWhenNotOnAndroidAndKeptAcrossSceneLoads) {
  AdRun desktop;
  ASSERT_NE(desktop.test_ads(), nullptr);
  EXPECT_NE(desktop.test_ads()->object().name, "QorTestAds") << "the start check would remove it";
  EXPECT_TRUE(desktop.test_ads()->object().persistent());
  (void)desktop.world().scenes().load("loader");  // a scene of the build order
  desktop.frames(2);
  EXPECT_NE(desktop.test_ads(), nullptr);
  EXPECT_GE(desktop.test_ads()->ads.size(), 4u);

  // With a recording Java side the run counts as Android, where real ads are expected, so the
  // simulated ones must not be created.
  AdRun android(AdRunOptions().with_recording_java());
  EXPECT_EQ(android.test_ads(), nullptr);
}

// The start check goes by object name, not by component: a bare object called QorTestAds is enough
// to make a new copy remove itself.
TEST(TestAdsSetup, ACopyDestroysItselfBeforeItsFirstFrameWhenAnObjectNamedQorTestAdsExists) {
  AdRun run;
  run.world().create_object("QorTestAds");
  eng::GameObject* copy = run.rt().content().instantiate(QorTestAds::template_path, run.world());
  ASSERT_NE(copy, nullptr);
  // The id is kept because the pointer may no longer be used once the object is destroyed. The
  // world can still be asked about an id.
  const eng::ObjectId id = copy->id();
  run.frames(1);
  EXPECT_FALSE(run.world().alive(id));
}

TEST(TestAds, TheBannerTakesTheBottomCentreOnLandscapeAndKeepsItsLayoutInPortrait) {
  struct Case {
    glm::ivec2 screen;
    bool landscape;
  };
  // 1920 by 1080 is wider than tall and gets the fixed 1000 by 150 strip at the bottom centre.
  // With the sides exchanged, the template's layout must stay. Each case uses a new run, so a
  // layout changed by the first cannot leak into the second.
  for (const Case& c : {Case{{1920, 1080}, true}, Case{{1080, 1920}, false}}) {
    AdRun run(AdRunOptions().on_screen(c.screen));
    QorTestAds* ads = run.test_ads();
    ASSERT_NE(ads, nullptr);
    eng::GameObject* banner = ads->nativeBanner.get();
    ASSERT_NE(banner, nullptr);
    auto* rect = banner->get<eng::Rect>();
    // Taken before the show, since the portrait case compares against the layout the template came
    // with.
    const glm::vec2 anchor_min = rect->anchor_min, anchor_max = rect->anchor_max, size_delta = rect->size_delta;
    ads->ShowNativeBanner();
    EXPECT_TRUE(banner->active_self());
    if (c.landscape) {
      EXPECT_EQ(rect->anchor_min, glm::vec2(0.5f, 0.0f));
      EXPECT_EQ(rect->anchor_max, glm::vec2(0.5f, 0.0f));
      EXPECT_EQ(rect->size(), glm::vec2(1000.0f, 150.0f));
    } else {
      EXPECT_EQ(rect->anchor_min, anchor_min);
      EXPECT_EQ(rect->anchor_max, anchor_max);
      EXPECT_EQ(rect->size_delta, size_delta);
    }
    EXPECT_TRUE(is_first_four_picture(banner->get<eng::Image>()->picture.path));
    run.world().send_message(ads->object(), "CloseNativeBanner");  // as the manager's banner switch does
    EXPECT_FALSE(banner->active_self());
  }
}

// The manager keeps one close handler per placement number, and closing the interstitial runs the
// handler of the number shown last. Each handler here records its own number, so the list shows
// which were reported and in what order.
TEST(TestAds, ClosingTheInterstitialReportsTheLastShownPlacementNumberToTheManager) {
  AdRun run;
  QorTestAds* ads = run.test_ads();
  QorAdManager* manager = run.manager();
  ASSERT_NE(ads, nullptr);
  ASSERT_NE(manager, nullptr);
  std::vector<int> closed;
  auto expect_close = [&](int param) {
    // The number is captured by value because the parameter is gone when the handler runs later.
    // The list is captured by reference and outlives the calls made in this test.
    manager->nativeInterstitialCloseDict[param] = [&closed, param] { closed.push_back(param); };
  };
  // 3 gets a handler although it must not be reported, so that a wrong report shows up in the list
  // instead of finding no handler.
  for (int p : {0, 3, 5, 7}) expect_close(p);

  ads->CloseNativeInterstitial();  // never shown: reports 0
  EXPECT_EQ(closed, (std::vector<int>{0}));

  ads->ShowNativeInterstitial(7);
  eng::GameObject* interstitial = ads->nativeInterstitial.get();
  ASSERT_NE(interstitial, nullptr);
  EXPECT_TRUE(interstitial->active_self());
  EXPECT_TRUE(is_first_four_picture(interstitial->find_child("Panel")->get<eng::Image>()->picture.path));
  ads->CloseNativeInterstitial();
  EXPECT_FALSE(interstitial->active_self());
  EXPECT_EQ(closed, (std::vector<int>{0, 7}));

  // A message carries the placement number as text. The direct show of 5 then replaces it before
  // the close, so one close reports 5 and 3 is dropped.
  run.world().send_message(ads->object(), "ShowNativeInterstitial", std::string("3"));
  ads->ShowNativeInterstitial(5);
  run.world().send_message(ads->object(), "CloseNativeInterstitial");
  EXPECT_EQ(closed, (std::vector<int>{0, 7, 5}));
}

TEST(TestAds, PatchVideoAndPlayVideoAnswerTheirMessages) {
  AdRun run;
  QorTestAds* ads = run.test_ads();
  ASSERT_NE(ads, nullptr);
  eng::World& w = run.world();
  w.send_message(ads->object(), "ShowNativePatch");
  w.send_message(ads->object(), "ShowFullVideo");
  EXPECT_TRUE(ads->nativePatch->active_self());
  EXPECT_TRUE(ads->fullVideo->active_self());
  w.send_message(ads->object(), "CloseNativePatch");
  EXPECT_FALSE(ads->nativePatch->active_self());
  // PlayVideo shows no object; its effect is checked through the text it writes, which must appear
  // once.
  w.send_message(ads->object(), "PlayVideo");
  EXPECT_EQ(run.count("播放"), 1u);
}

// A bare world: the component, its four objects with images, and a list of pictures.
class PictureDraw : public testing::Test {
 protected:
  PictureDraw() : world(log) {
    log.add_sink([this](eng::LogLevel, std::string_view t) { lines.emplace_back(t); });
    eng::GameObject& root = world.create_object("TestAds");
    ads = &root.add<QorTestAds>();
    // The objects start inactive, so one found active later was switched on by a show.
    auto imaged = [&](const char* name) {
      eng::GameObject& o = world.create_object(name, &root);
      o.add<eng::Image>();
      o.set_active(false);
      return &o;
    };
    ads->fullVideo = imaged("FullVideo");
    ads->nativePatch = imaged("NativePatch");
    ads->nativeBanner = imaged("NativeBanner");
    // The interstitial keeps its picture on a child named Panel, unlike the other three, which
    // carry the image themselves.
    ads->nativeInterstitial = &world.create_object("NativeInterstitial", &root);
    world.create_object("Panel", ads->nativeInterstitial.get()).add<eng::Image>();
  }
  // Replaces the list with n entries numbered from 0, so pic0.png to pic3.png are the first four.
  void pictures(int n) {
    ads->ads.clear();
    for (int i = 0; i < n; ++i) ads->ads.push_back({"pic" + std::to_string(i) + ".png"});
  }
  /// Picture path → times the full video showed it over `shows` shows.
  std::map<std::string, int> draw(int shows) {
    std::map<std::string, int> seen;
    auto* image = ads->fullVideo->get<eng::Image>();
    for (int i = 0; i < shows; ++i) {
      // Shows follow each other without a close; each one must pick a picture again for the counts
      // to mean anything. With an empty list the image keeps its old picture, which is then
      // counted every time.
      ads->ShowFullVideo();
      ++seen[image->picture.path];
    }
    return seen;
  }

  // Must stay above the world, which is constructed from it and has to be destroyed first.
  eng::Log log{false};
  eng::World world;
  QorTestAds* ads = nullptr;
  std::vector<std::string> lines;
};

// 4000 shows over four pictures give 1000 each on average, with a standard deviation of about 27,
// so the margin of 150 is more than five deviations. Entries 4 and 5 exist to prove that they are
// not drawn.
TEST_F(PictureDraw, OnlyTheFirstFourPicturesAreDrawnAndAboutEquallyOften) {
  pictures(6);
  const auto seen = draw(4000);
  ASSERT_EQ(seen.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const std::string p = "pic" + std::to_string(i) + ".png";
    ASSERT_TRUE(seen.count(p)) << p;
    EXPECT_NEAR(seen.at(p), 1000, 150) << p;
  }
  EXPECT_TRUE(lines.empty());
}

// The draw narrows to the entries there are: 400 shows over two pictures give about 200 each, with
// a deviation of 10 against a margin of 60. The shortage is reported once and not on each of the
// 400 shows.
TEST_F(PictureDraw, WithFewerThanFourPicturesItDrawsAmongThoseAndSaysSoOnce) {
  pictures(2);
  const auto seen = draw(400);
  EXPECT_EQ(seen.size(), 2u);
  for (auto& [path, n] : seen) EXPECT_NEAR(n, 200, 60) << path;
  EXPECT_EQ(lines.size(), 1u);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("fewer than 4"), std::string::npos) << lines[0];
}

TEST_F(PictureDraw, WithNoPicturesTheImagesKeepTheirsAndNothingBreaks) {
  pictures(0);
  ads->fullVideo->get<eng::Image>()->picture = {"kept.png"};
  EXPECT_EQ(draw(3), (std::map<std::string, int>{{"kept.png", 3}}));
  ads->ShowNativeBanner();
  ads->ShowNativeInterstitial(4);
  EXPECT_TRUE(ads->nativeBanner->active_self());
  ads->CloseNativeInterstitial();  // no manager here: only hides
  EXPECT_FALSE(ads->nativeInterstitial->active_self());
  // Five shows on an empty list, three of the full video and one each of banner and interstitial,
  // still write one line, so the report is shared by the kinds.
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace crewgun
