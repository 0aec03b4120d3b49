// The bonus spin on the real win panel template: the arrow and its zones, the prize label, the
// claim through a rewarded video and the decline, each paying once, and the ending.
#include "ui/spin_prize.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/gui/label.h"
#include "engine/gui/rect.h"
#include "engine/haptics/haptics.h"
#include "engine/prefs/prefs.h"
#include "game/game_manager.h"
#include "support/spawn.h"
#include "support/panel_scene.h"
#include "ui/ui_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace crewgun {
namespace {

using test_support::PanelOptions;
using test_support::PanelScene;
using testing::Contains;
using testing::IsEmpty;
using testing::Not;

// The tests reach the panel by these scene paths, so an object renamed or moved in the template
// has to be renamed here as well.
constexpr const char* kPanel = "Canvas/winpanel";
constexpr const char* kFirst = "Canvas/winpanel/frame/panel_1";
constexpr const char* kSecond = "Canvas/winpanel/frame/panel_2";
constexpr const char* kSpin = "Canvas/winpanel/frame/panel_1/spin";
constexpr const char* kClaim = "Canvas/winpanel/frame/panel_1/claim";
constexpr const char* kNoThanks = "Canvas/winpanel/frame/panel_1/no_thanks";
// Label and payout expectations are built from this value: under ×3 the label reads 75 × 3 =
// "225$", while a decline pays the bare 75.
constexpr int kBonus = 75;  // the first-start completion bonus
// From a claim to its video call on the Java side: the 1 s wait, then the ad layer's next frame.
constexpr double kToJava = 1.0 + 1.0 / 64;

// The win panel on show, as the win sequence shows it, one frame in (the spin has started).
// `x`: the arrow held still there (speed 0); none: the template's own travel.
struct Spin {
  // The panel is still inactive while the speed and position are set, so the spin's first frame
  // already sees the held arrow. With no `x` given the arrow stands at 0, which is in the ×5 zone.
  explicit Spin(PanelOptions o = {}, std::optional<float> x = 0.0f) : scene(std::move(o)) {
    EXPECT_TRUE(scene.started);
    if (x) {
      spin().speed_arrow = 0.0f;
      arrow_x() = *x;
    }
    scene.find(kPanel)->set_active(true);
    // This frame starts the spin. The delays in the tests below are counted from its end, such as
    // the 1.5 s before the decline appears.
    scene.frames(1);
    // Read last, so that coins the scene may have at its start are not counted in `paid()`.
    start_coins = scene.coins();
  }
  SpinPrize& spin() { return *scene.get<SpinPrize>(kSpin); }
  // Returns a reference, so a test can read the arrow and also move it by assignment. The spin and
  // its arrow are looked up again on each call.
  float& arrow_x() { return spin().arrow.get()->object().transform.local_position.x; }
  std::string label() { return spin().coin_text.get()->text; }
  // The difference since the constructor ended, so it is 0 until a claim or a decline pays out.
  int paid() { return scene.coins() - start_coins; }
  bool first_shown() { return scene.find(kFirst)->active_self(); }
  bool second_shown() { return scene.find(kSecond)->active_self(); }

  PanelScene scene;
  int start_coins = 0;
};

TEST(SpinZones, TheArrowsLocalXPicksTheMultiplierAndOutsideEveryZoneTheLabelKeepsTheLast) {
  struct Case {
    float x;
    int multi;  // 0: no zone
  };
  const Case cases[] = {{-250.0f, 2}, {-160.01f, 2}, {-160.0f, 3}, {-52.01f, 3}, {-52.0f, 5},  {0.0f, 5},
                        {56.99f, 5},  {57.0f, 4},    {164.99f, 4}, {165.0f, 2},  {249.99f, 2}, {250.0f, 0},
                        {-250.01f, 0}};
  for (const Case& c : cases) EXPECT_EQ(SpinPrize::zone_multiplier(c.x).value_or(0), c.multi) << c.x;

  Spin s;
  SpinPrize& spin = s.spin();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << c.x);
    s.arrow_x() = 0.0f;  // ×5 first, so a kept label is told apart from a ×2 one
    spin.multi_number_spin();
    s.arrow_x() = c.x;
    spin.multi_number_spin();
    const int shown = c.multi ? c.multi : 5;
    EXPECT_EQ(spin.multi, shown);
    EXPECT_EQ(s.label(), std::to_string(kBonus * shown));
  }
}

TEST(SpinArrow, TravelsAtItsSpeedTurnsAtEachEndAndNeverLeavesItsLimits) {
  Spin s({}, std::nullopt);
  SpinPrize& spin = s.spin();
  spin.min_dist_arrow = -250.0f;
  spin.max_dist_arrow = 250.0f;
  spin.speed_arrow = 640.0f;  // 10 units a frame
  s.arrow_x() = 235.0f;
  spin.direction = {1.0f, 0.0f};
  s.scene.frames(1);
  EXPECT_FLOAT_EQ(s.arrow_x(), 245.0f);
  EXPECT_EQ(s.label(), "150");
  s.scene.frames(1);  // 255 is past the end: held at 250, turned
  EXPECT_FLOAT_EQ(s.arrow_x(), 250.0f);
  EXPECT_EQ(spin.direction, glm::vec2(-1.0f, 0.0f));
  EXPECT_EQ(s.label(), "150") << "250 is in no zone: the ×2 crossed last stays";
  s.scene.frames(1);
  EXPECT_FLOAT_EQ(s.arrow_x(), 240.0f);

  s.arrow_x() = -242.0f;
  s.scene.frames(1);  // -252: held at -250, turned right
  EXPECT_FLOAT_EQ(s.arrow_x(), -250.0f);
  EXPECT_EQ(spin.direction, glm::vec2(1.0f, 0.0f));
  s.scene.frames(1);
  EXPECT_FLOAT_EQ(s.arrow_x(), -240.0f);

  // The template's own travel over a long while: inside its limits, through every zone.
  Spin t({}, std::nullopt);
  bool seen[6] = {};
  for (int i = 0; i < 64 * 6; ++i) {
    t.scene.frames(1);
    ASSERT_GE(t.arrow_x(), t.spin().min_dist_arrow);
    ASSERT_LE(t.arrow_x(), t.spin().max_dist_arrow);
    seen[t.spin().multi] = true;
  }
  EXPECT_TRUE(seen[2] && seen[3] && seen[4] && seen[5]);
}

TEST(SpinClaim, PaysTheBonusTimesTheMultiplierTheLabelShowedOnceTheVideoIsWatched) {
  struct Case {
    float x;
    int multi;
  };
  for (const Case c : {Case{-200.0f, 2}, Case{-100.0f, 3}, Case{0.0f, 5}, Case{100.0f, 4}, Case{200.0f, 2}}) {
    SCOPED_TRACE(testing::Message() << "×" << c.multi);
    Spin s({}, c.x);
    EXPECT_EQ(s.label(), std::to_string(kBonus * c.multi));
    s.spin().button_Claim();
    EXPECT_FALSE(s.spin().active) << "the arrow stops at the press";
    s.scene.seconds(1.0 + 2.5 - 1.0 / 64);
    EXPECT_EQ(s.paid(), 0) << "paid 2.5 s after the grant, not before";
    s.scene.frames(1);
    EXPECT_EQ(s.paid(), kBonus * c.multi) << "what the label promised";
    EXPECT_TRUE(s.first_shown());
    s.scene.seconds(0.5);
    EXPECT_FALSE(s.first_shown());
    EXPECT_TRUE(s.second_shown());
    EXPECT_TRUE(s.scene.logged("Closed rewarded from:  -> Completed True"));
  }
}

// Follows the claim up to its grant: the sound answers the press, while `settled()` and the coin
// burst wait for the video. The sound setting is switched on first so that the sound can be
// counted.
TEST(SpinClaim, WithoutAdsTheGrantComesOneSecondAfterThePressWithTheCoinSoundAtThePress) {
  Spin s;
  GameManager::instance->set_sound(1);
  // A baseline, since the scene may have played the sound before; the press must add exactly one.
  const std::size_t coin_sounds = s.scene.sounds("coin");
  s.spin().button_Claim();
  EXPECT_EQ(s.scene.sounds("coin"), coin_sounds + 1);
  // 63 of the 64 frames of the wait. The claim is pressed but nothing is granted yet, so the spin
  // is not settled and the burst's first coin is hidden.
  s.scene.seconds(1.0 - 1.0 / 64);
  EXPECT_FALSE(s.spin().settled());
  EXPECT_FALSE(s.scene.find("Canvas/winpanel/frame/burst/coin_0")->active_self());
  s.scene.frames(1);
  EXPECT_TRUE(s.spin().settled()) << "channel NONE grants the video at once";
  EXPECT_TRUE(s.scene.find("Canvas/winpanel/frame/burst/coin_0")->active_self()) << "the burst starts at the grant";
}

TEST(SpinClaim, BeforeTheArrowCrossedAnyZoneItPaysTheLowestMultiplierThatTheLabelShows) {
  Spin s({}, 300.0f);  // outside every zone from the start
  EXPECT_EQ(s.spin().multi, 2);
  EXPECT_EQ(s.label(), "150");
  s.scene.click(kClaim);  // through the template's button
  EXPECT_FALSE(s.spin().active);
  s.scene.seconds(4.0);
  EXPECT_EQ(s.paid(), 2 * kBonus);
}

// The decline skips the claim's 1 s wait and its video: it settles the spin at the press and pays
// 2.5 s later. The arrow stands under ×5 so that a payout using the multiplier would give 375
// instead of 75.
TEST(SpinDecline, AppearsAfterOneAndAHalfSecondsAndPaysThePlainBonusWhateverTheArrowShows) {
  Spin s({}, 0.0f);  // under ×5
  EXPECT_FALSE(s.scene.find(kNoThanks)->active_self());
  // 95 frames, one short of the delay; the button must appear in the 96th.
  s.scene.seconds(1.5 - 1.0 / 64);
  EXPECT_FALSE(s.scene.find(kNoThanks)->active_self());
  s.scene.frames(1);
  EXPECT_TRUE(s.scene.find(kNoThanks)->active_self());
  GameManager::instance->set_sound(1);
  const std::size_t coin_sounds = s.scene.sounds("coin");
  s.scene.click(kNoThanks);  // through the template's button
  EXPECT_EQ(s.scene.sounds("coin"), coin_sounds + 1);
  EXPECT_TRUE(s.spin().settled());
  EXPECT_FALSE(s.spin().active);
  s.scene.seconds(2.5 - 1.0 / 64);
  EXPECT_EQ(s.paid(), 0);
  s.scene.frames(1);
  EXPECT_EQ(s.paid(), kBonus);
  s.scene.seconds(0.5);
  EXPECT_TRUE(s.second_shown());
  EXPECT_FALSE(s.first_shown());
}

TEST(SpinPaysOnce, NoSecondPressGrantOrDeclinePaysAgainOrRunsASecondEnding) {
  // Decline while the claim's video never came, then its late grant.
  {
    SCOPED_TRACE("claim, decline, late grant");
    Spin s({.channel = "FENDRA"});
    s.spin().button_Claim();
    s.scene.seconds(kToJava);
    EXPECT_THAT(s.scene.take_calls(), Contains("showRewardVideo(102)"));
    s.spin().button_NoThanks();
    s.scene.seconds(3.0);
    EXPECT_EQ(s.paid(), kBonus);
    EXPECT_TRUE(s.spin().ended());
    s.scene.from_java("onAdComplete", {{"type", "40"}, {"param", "102"}});
    s.scene.seconds(4.0);
    EXPECT_EQ(s.paid(), kBonus) << "the late grant pays nothing";
  }
  // Decline inside the claim's 1 s wait: the video is never asked for.
  {
    SCOPED_TRACE("claim, decline within the wait");
    Spin s({.channel = "FENDRA"});
    s.spin().button_Claim();
    s.scene.seconds(0.5);
    s.spin().button_NoThanks();
    s.scene.seconds(4.0);
    EXPECT_THAT(s.scene.take_calls(), Not(Contains("showRewardVideo(102)")));
    EXPECT_EQ(s.paid(), kBonus);
  }
  // Two claim presses (one inside the wait, one right after the grant), then a decline in the
  // frame after the grant: a second payout would land 2.5 s on, before the claim's ending at 3 s.
  {
    SCOPED_TRACE("claim twice, then decline");
    Spin s({}, 0.0f);
    s.spin().button_Claim();
    s.scene.seconds(0.5);
    s.spin().button_Claim();
    for (int f = 0; f < 64 && !s.spin().settled(); ++f) s.scene.frames(1);
    ASSERT_TRUE(s.spin().settled()) << "granted 1 s after the first press";
    s.spin().button_Claim();
    s.scene.frames(1);
    s.spin().button_NoThanks();  // the button itself shows only from 1.5 s
    s.scene.seconds(6.0);
    EXPECT_EQ(s.paid(), 5 * kBonus);
    EXPECT_EQ(s.scene.count_logged("Closed rewarded from:  -> Completed True"), 1u);
  }
  // Two taps on the no-thanks button: both payouts would land before the ending.
  {
    SCOPED_TRACE("decline twice");
    Spin s({}, 0.0f);
    s.scene.seconds(1.5);
    s.scene.click(kNoThanks);
    s.scene.click(kNoThanks);
    s.scene.seconds(4.0);
    EXPECT_EQ(s.paid(), kBonus);
    EXPECT_TRUE(s.spin().ended());
  }
  // Two grants of one claim: the second is logged and pays nothing.
  {
    SCOPED_TRACE("two grants");
    Spin s({.channel = "FENDRA"}, 0.0f);
    s.spin().button_Claim();
    s.scene.seconds(kToJava);
    s.scene.from_java("onAdComplete", {{"type", "40"}, {"param", "102"}});
    s.spin().Complete_ads_video(true, "late");
    s.scene.seconds(4.0);
    EXPECT_EQ(s.paid(), 5 * kBonus);
    EXPECT_TRUE(s.scene.logged("Closed rewarded from: late -> Completed True"));
  }
}

TEST(SpinPayout, TheSecondPanelsEarningsLineShowsWhatWasPaid) {
  struct Case {
    float x;
    bool claim;
    int paid;
  };
  // ×2 claimed, ×5 claimed, and ×5 declined (the plain bonus).
  for (const Case& c : {Case{-200.0f, true, 2 * kBonus}, Case{0.0f, true, 5 * kBonus}, Case{0.0f, false, kBonus}}) {
    SCOPED_TRACE(testing::Message() << c.x << (c.claim ? " claimed" : " declined"));
    Spin s({}, c.x);
    eng::Label* earnings = UiManager::instance->txt_earning_win.get();
    ASSERT_NE(earnings, nullptr);
    earnings->set_text("+" + std::to_string(kBonus));  // as the win writes it
    s.scene.seconds(1.5);
    s.scene.click(c.claim ? kClaim : kNoThanks);
    s.scene.seconds(4.5);
    ASSERT_TRUE(s.second_shown());
    EXPECT_EQ(s.paid(), c.paid);
    EXPECT_EQ(earnings->text, "+" + std::to_string(c.paid));
  }
}

TEST(SpinClaim, AVideoThatNeverCompletesPaysNothingAndLeavesTheDeclineOpen) {
  Spin s({.channel = "FENDRA"}, 0.0f);
  s.spin().button_Claim();
  s.scene.seconds(kToJava);
  EXPECT_THAT(s.scene.take_calls(), Contains("showRewardVideo(102)"));
  s.scene.seconds(10.0);
  EXPECT_EQ(s.paid(), 0);
  EXPECT_FALSE(s.spin().active) << "the arrow stays stopped";
  EXPECT_EQ(s.label(), "375");
  s.spin().button_Claim();  // a second try asks again
  s.scene.seconds(kToJava);
  EXPECT_THAT(s.scene.take_calls(), Contains("showRewardVideo(102)"));
  s.scene.click(kNoThanks);
  s.scene.seconds(3.0);
  EXPECT_EQ(s.paid(), kBonus);
  EXPECT_TRUE(s.second_shown());
}

// A failed video ends in a fresh scene instead of a payout. The handler is called directly,
// without a claim before it, and the scene builds are counted to see the reload.
TEST(SpinClaim, AnIncompleteVideoReloadsTheSceneWithoutPaying) {
  Spin s;
  const int builds = s.scene.scene_builds;
  s.spin().Complete_ads_video(false, "net");
  s.scene.frames(2);
  EXPECT_TRUE(s.scene.logged("Closed rewarded from: net -> Completed False"));
  EXPECT_EQ(s.scene.scene_builds, builds + 1);
  EXPECT_EQ(s.scene.coins(), s.start_coins);
}

TEST(SpinPayout, ClearsTheBonusTheWinLeftOwedSoTheNextStartDoesNotPayItAgain) {
  for (const bool claim : {true, false}) {
    SCOPED_TRACE(claim ? "claim" : "decline");
    Spin s({}, 0.0f);
    GameManager::instance->set_win_bonus_unpaid(kBonus);  // as the win stored it
    claim ? s.spin().button_Claim() : s.spin().button_NoThanks();
    s.scene.seconds(claim ? 1.5 : 0.5);
    EXPECT_EQ(s.paid(), 0);
    EXPECT_EQ(GameManager::instance->get_win_bonus_unpaid(), claim ? 5 * kBonus : kBonus)
        << "a granted claim's prize is owed from its grant";
    s.scene.seconds(3.0);
    EXPECT_EQ(s.paid(), claim ? 5 * kBonus : kBonus);
    EXPECT_EQ(GameManager::instance->get_win_bonus_unpaid(), 0);
  }
}

// The game binary, headless, on one store: a won level's spin claimed at ×3 and granted (channel
// NONE grants 1 s after the press), the game stopped before the payout 2.5 s later; the next start
// pays the whole prize, once.
TEST(SpinPayout, AClaimGrantedButNotYetPaidWhenTheGameStopsIsPaidInFullOnceByTheNextStart) {
  test_support::TempDir dir;
  const std::filesystem::path prefs = dir.path() / "prefs.db";
  const auto game = [&](const std::vector<std::string>& more) {
    return test_support::spawn_game_scene(prefs, more, dir.path());
  };
  eng::Log quiet(false);
  const auto stored = [&](const char* key) { return eng::Prefs::open(prefs, quiet)->get_int(key); };
  const std::string spin = std::string("\"") + kSpin + "\"";
  std::ofstream(dir.path() / "claim.json") << R"({"steps": [
    {"at": 0.5, "message": {"object": "UiManager", "handler": "show_win"}},
    {"at": 4.0, "set": {"object": )" + spin + R"(, "component": "SpinPrize", "field": "active", "value": false}},
    {"at": 4.0, "set": {"object": )" + spin + R"(, "component": "SpinPrize", "field": "multi", "value": 3}},
    {"at": 4.1, "click": ")" + kClaim + R"("}]})";
  const test_support::Exit claimed = game({"--script", (dir.path() / "claim.json").string(), "--seconds", "6"});
  ASSERT_EQ(claimed.code, 0) << claimed.err;
  ASSERT_NE(claimed.out.find("Closed rewarded from:  -> Completed True"), std::string::npos) << "granted";
  EXPECT_EQ(stored("coin"), 0) << "stopped before the payout";
  EXPECT_EQ(stored("win_bonus_unpaid"), 3 * kBonus) << "the prize is owed from the grant";

  const test_support::Exit next = game({"--seconds", "0.5"});
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_NE(next.out.find("paid the completion bonus of the last win (225 coins)"), std::string::npos) << next.out;
  EXPECT_EQ(stored("coin"), 3 * kBonus);
  EXPECT_EQ(stored("win_bonus_unpaid"), 0);

  const test_support::Exit again = game({"--seconds", "0.5"});
  ASSERT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out.find("paid the completion bonus"), std::string::npos) << "paid once";
  EXPECT_EQ(stored("coin"), 3 * kBonus);
}

TEST(SpinClaim, AGrantArrivingAfterTheSceneWasReloadedReachesNothing) {
  Spin s({.channel = "FENDRA"}, 0.0f);
  s.spin().button_Claim();
  s.scene.seconds(kToJava);
  ASSERT_THAT(s.scene.take_calls(), Contains("showRewardVideo(102)"));
  const int builds = s.scene.scene_builds;
  (void)s.scene.world().scenes().reload_active();  // the run is in a scene
  s.scene.frames(1);
  ASSERT_EQ(s.scene.scene_builds, builds + 1);
  const int coins = s.scene.coins();
  s.scene.from_java("onAdComplete", {{"type", "40"}, {"param", "102"}});
  s.scene.seconds(4.0);
  EXPECT_EQ(s.scene.coins(), coins);
  EXPECT_FALSE(s.scene.logged("Closed rewarded from:  -> Completed True"));
}

TEST(SpinPrizeLabel, ShowsTheBonusAsTheLevelBeganNotTheOneTheWinRaised) {
  Spin s({.progress = [](GameManager& gm) { gm.setcoin_each_level(200); }}, 0.0f);
  // The scene read 200 before its first frame; the win then stores 235.
  GameManager::instance->setcoin_each_level(235);
  s.scene.frames(2);
  EXPECT_EQ(s.label(), "1000");
  s.spin().button_NoThanks();
  s.scene.seconds(3.0);
  EXPECT_EQ(s.paid(), 200);
}

// The ending is a chain: the first ad is requested when the ending runs, and the second only once
// the first reports that it closed. Exact call lists are compared, so an extra or an early request
// fails.
TEST(SpinEnding, RequestsTheInterstitialWhoseSuccessRequestsTheSpinPlacementAndSlidesTheTotalUp) {
  // Both placements without gates, so each request reaches the Java side at once.
  auto record = [](const char* key, const char* kind, int param) {
    return nlohmann::json{{"type", "FENDRAData"},
                          {"fields", {{"adType", kind}, {"showKey", key}, {"adId", "unit"}, {"param", param},
                                      {"isFirst", true}}}}.dump();
  };
  // The two files replace the placement data the ad layer reads at start, so they have to be given
  // with the options and cannot be added later.
  Spin s({.channel = "FENDRA",
          .files = {{"resources/Ad/Init/FENDRA/01_ins1.json", record("ins1", "initInterstitialAd", 101)},
                    {"resources/Ad/Init/FENDRA/04_sp.json", record("sp", "initNativeInterstitialAd", 104)}}});
  // Drops the calls made while the scene started, leaving the lists below to the ending alone.
  s.scene.take_calls();
  s.spin().button_NoThanks();
  // One frame before the ending at 2.5 + 0.5 s after the decline, when no request may have been
  // made.
  s.scene.seconds(3.0 - 1.0 / 64);
  EXPECT_THAT(s.scene.take_calls(), IsEmpty());
  s.scene.frames(1);
  EXPECT_TRUE(s.spin().ended());
  s.scene.frames(1);  // the ad layer calls Java in the frame after a request
  EXPECT_THAT(s.scene.take_calls(), testing::ElementsAre("showInterstitialAd(101)"));
  s.scene.from_java("onAdClose", {{"type", "30"}, {"param", "101"}});
  s.scene.frames(1);
  EXPECT_THAT(s.scene.take_calls(), testing::ElementsAre("showNativeInterstitialAd(104)"));
  auto* total = s.scene.get<eng::Rect>("Canvas/winpanel/frame/coins_total");
  s.scene.seconds(0.5);
  EXPECT_FLOAT_EQ(total->anchored_position.y, -115.0f);
}

// Follows one burst from the press to the landing. One vibration pulse belongs to the whole burst,
// not to each coin.
TEST(SpinBurst, EveryCoinIsShownBurstsOutAndLandsOnTheCounterIconWithOnePulse) {
  Spin s;
  GameManager::instance->set_vibration(1);
  auto* icon = s.scene.get<eng::Rect>("Canvas/money_parent/coin_icon");
  // Saved before the press, as the burst moves the coins; the spread of all eight is measured from
  // this one point.
  const glm::vec2 rest = s.scene.get<eng::Rect>("Canvas/winpanel/frame/burst/coin_0")->anchored_position;
  const std::size_t pulses = s.scene.pulses();
  s.spin().button_NoThanks();
  EXPECT_EQ(s.scene.pulses(), pulses + 1);
  s.scene.frames(1);
  s.scene.seconds(1.0);
  for (int i = 0; i < 8; ++i) {
    auto* coin = s.scene.get<eng::Rect>("Canvas/winpanel/frame/burst/coin_" + std::to_string(i));
    ASSERT_TRUE(coin->object().active_self());
    EXPECT_GT(glm::length(coin->anchored_position - rest), 20.0f) << "coin " << i << " is out on the ring";
  }
  // By now, 3.5 s in, the flights and the counter's shake are over, so the icon stands still when
  // its centre is read. Centres are compared on the canvas because coins and icon have different
  // parents, which makes their anchored positions incomparable.
  s.scene.seconds(2.5);
  const glm::vec2 target = icon->canvas_box()->centre();
  for (int i = 0; i < 8; ++i) {
    auto* coin = s.scene.get<eng::Rect>("Canvas/winpanel/frame/burst/coin_" + std::to_string(i));
    const glm::vec2 at = coin->canvas_box()->centre();
    EXPECT_NEAR(at.x, target.x, 0.5f) << "coin " << i;
    EXPECT_NEAR(at.y, target.y, 0.5f) << "coin " << i;
  }
}

// A shake that took its resting values from a counter already being shaken would leave it
// displaced or scaled for good. Two bursts half a second apart make landings overlap, and the
// group must return to exactly the values saved here.
TEST(SpinBurst, TheCounterGroupIsBackAtRestAfterTheLandingShakesEvenWhenBurstsOverlap) {
  Spin s;
  eng::Transform& group = s.scene.find("Canvas/money_parent")->transform;
  const glm::vec3 scale = group.local_scale, position = group.local_position;
  auto* icon = s.scene.get<eng::Rect>("Canvas/money_parent/coin_icon");
  // Starts the burst alone, without a claim or a decline, so no payout or ending is mixed in.
  s.spin().coins_animation();
  s.scene.seconds(0.5);
  s.spin().coins_animation();  // the coins still flying fly on from where they are
  bool shaken = false;
  for (int i = 0; i < 64 * 4; ++i) {
    s.scene.frames(1);
    // Latched over the 256 frames, since the scale is off its rest only for moments. Without this
    // check a burst that shook nothing would pass the comparisons below.
    shaken = shaken || group.local_scale != scale;
  }
  EXPECT_TRUE(shaken) << "the landings shake the counter";
  EXPECT_EQ(group.local_scale, scale);
  EXPECT_EQ(group.local_position, position);
  const glm::vec2 target = icon->canvas_box()->centre();
  for (int i = 0; i < 8; ++i) {
    const glm::vec2 at =
        s.scene.get<eng::Rect>("Canvas/winpanel/frame/burst/coin_" + std::to_string(i))->canvas_box()->centre();
    EXPECT_NEAR(glm::distance(at, target), 0.0f, 0.5f) << "coin " << i;
  }
}

}  // namespace
}  // namespace crewgun
