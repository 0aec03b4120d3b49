// The game screen's controller: the coin total it adds to, and the main screen on the real game
// scene through the headless host — the offers bought by real clicks on their cards (coins or a
// video on channel NONE), the counter's two forms, the win's stored progress and its panel, a loss
// that stores nothing, retry and next, the settings and shop buttons, the coin flights, and the
// win's bonus that survives a game closed on the win panel.
#include "ui/ui_manager.h"

#include "engine/core/log.h"
#include "engine/gui/rect.h"
#include "engine/gui/text.h"
#include "engine/input/screen_locator.h"
#include "engine/prefs/prefs.h"
#include "engine/tween/tweens.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "game/upgrades.h"
#include "support/game_fixture.h"
#include "support/spawn.h"
#include "ui/coin_pos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace crewgun {
namespace {

// Each case gets a fresh world, adds one amount and reads the store back. The sum must clamp
// instead of wrapping: INT_MAX - 5 plus 10 passes the upper bound by 5 and gives INT_MAX, and
// INT_MIN + 3 minus 10 stops at INT_MIN. The case INT_MAX plus -1 shows that a saturated total
// still goes down normally.
TEST(UiManagerCoins, AnAmountIsAddedToTheStoredTotalWhichSaturatesAtTheIntegerBounds) {
  struct Case {
    int stored, added, total;
  };
  for (const Case c : {Case{100, 25, 125}, Case{100, -30, 70}, Case{INT_MAX - 5, 10, INT_MAX},
                       Case{INT_MAX, INT_MAX, INT_MAX}, Case{INT_MAX, -1, INT_MAX - 1},
                       Case{INT_MIN + 3, -10, INT_MIN}, Case{INT_MIN, INT_MIN, INT_MIN}}) {
    SCOPED_TRACE(testing::Message() << c.stored << " + " << c.added);
    test_support::ProgressWorld w([&](GameManager& gm) { gm.setcoin(c.stored); });
    // ASSERT rather than EXPECT, because the next line goes through this pointer.
    ASSERT_NE(UiManager::instance, nullptr);
    UiManager::instance->increase_money(c.added);
    EXPECT_EQ(w.run().prefs().get_int("coin"), c.total) << "in the store at once";
  }
}

// ---------------------------------------------------------------- the real game scene

constexpr const char* offers = "Canvas/ingame/offers/";

// Never fails by itself: a missing object and an object without a Text both give a placeholder
// holding the path, so the EXPECT_EQ that receives it prints which label was not found.
std::string text_at(eng::World& w, const std::string& path) {
  eng::GameObject* o = w.find_path(path);
  eng::Text* t = o ? o->get<eng::Text>() : nullptr;
  return t ? t->text : "<no label at " + path + ">";
}

// False for a path that finds nothing as well as for an object that is inactive itself or under an
// inactive parent.
bool shown(eng::World& w, const std::string& path) {
  eng::GameObject* o = w.find_path(path);
  return o && o->active_in_hierarchy();
}

/// A press and a release at the centre of the UI object, as a finger taps it.
void tap(test_support::GameRun& run, const std::string& path) {
  // The lookup is done afresh for every tap, so a path stays usable after a scene load. An ASSERT
  // that fails in here returns from tap only; the calling test goes on, and its own expectations
  // then fail too.
  eng::GameObject* o = run.world().find_path(path);
  ASSERT_NE(o, nullptr) << path;
  auto* locator = run.world().services().get<eng::ScreenLocator>();
  ASSERT_NE(locator, nullptr);
  const std::optional<glm::vec2> at = locator->screen_centre(*o);
  ASSERT_TRUE(at) << path << " is not on the screen";
  // The press and the release each get a frame of their own, so the interface sees the finger down
  // in one frame and up in the next. A caller can check the effects of the click as soon as tap
  // returns.
  run.rt().scripted_input().press(*at);
  run.frames(1);
  run.rt().scripted_input().release();
  run.frames(1);
}

// Counts whole lines that are equal to the given one; a line that merely contains the text does
// not count.
int count(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

// Each offer's card, its stored price, level and improved value, from its row of the upgrade table.
struct OfferKeys {
  // The card name is assembled and therefore owned here, while the three keys below are plain
  // pointers to text held elsewhere. Copies of one OfferKeys share those pointers.
  std::string card;
  const char* price;
  const char* level;
  const char* value;
};
OfferKeys keys_of(upgrades::Kind k) {
  const upgrades::Upgrade& u = upgrades::of(k);
  return {std::string("offer_") + u.name, u.price_key, u.level_key, u.value_key};
}
// These three are initialized at namespace scope, before the tests run, so upgrades::of has to
// work during static initialization.
const OfferKeys stickman = keys_of(upgrades::Kind::stickman);
const OfferKeys damage = keys_of(upgrades::Kind::damage);
const OfferKeys range = keys_of(upgrades::Kind::range);

TEST(MainScreen, FromAFreshStoreTheLabelsShowTheLevelTheCoinsAndEveryOfferFree) {
  test_support::StoredScene s;
  eng::World& w = s.world();
  EXPECT_EQ(text_at(w, "Canvas/level_parent/level_nbr_txt"), "关卡1") << "stored index 0 reads as level 1";
  EXPECT_EQ(text_at(w, "Canvas/money_parent/txt_mmoney"), "  0") << "two spaces before the count at start";
  // With 0 coins each offer takes its video form: the free label, the video icon on and the coin
  // icon off. The two icons are checked as a pair because only one of them may show.
  for (const OfferKeys& o : {stickman, damage, range}) {
    SCOPED_TRACE(o.card);
    const std::string card = std::string(offers) + o.card;
    EXPECT_EQ(text_at(w, card + "/level"), "等级1");
    EXPECT_EQ(text_at(w, card + "/price/value"), "免费") << "0 coins are fewer than any price";
    EXPECT_TRUE(shown(w, card + "/price/video"));
    EXPECT_FALSE(shown(w, card + "/price/coin"));
  }
  EXPECT_TRUE(shown(w, "Canvas/ingame"));
  for (const char* hidden : {"Canvas/setting_panel", "Canvas/fade"}) EXPECT_FALSE(shown(w, hidden)) << hidden;
  EXPECT_NE(w.find("level_1"), nullptr) << "the level creator, built by the screen, loaded the first level";
  EXPECT_NE(w.find("Environment"), nullptr);
}

// Three purchases in a row on one offer, with the store and the labels checked after each. The
// price step is the gap between neighbouring prices: 185 for the stickman (75, 260, 445) and 175
// for damage and range (55, 230, 405).
TEST(MainScreen, OffersBoughtWithCoinsCostTheirPriceAndRaiseItByTheirStep) {
  struct Case {
    OfferKeys offer;
    int prices[3];   ///< the first three prices paid from the first-start values
    int value0, value_step;
  };
  for (const Case& c : {Case{stickman, {75, 260, 445}, 1, 1}, Case{damage, {55, 230, 405}, 1, 2},
                       Case{range, {55, 230, 405}, 20, 2}}) {
    SCOPED_TRACE(c.offer.card);
    // Enough for exactly three purchases with 40 over: 75 + 260 + 445 + 40 = 820 for the stickman,
    // 730 for the others. The remainder is below every later price, so the card must end in its
    // free form.
    const int coins = c.prices[0] + c.prices[1] + c.prices[2] + 40;
    test_support::StoredScene s([&](GameManager& gm) { gm.setcoin(coins); });
    eng::World& w = s.world();
    eng::Prefs& store = s.run().prefs();
    const std::string card = std::string(offers) + c.offer.card;
    ASSERT_EQ(text_at(w, card + "/price/value"), std::to_string(c.prices[0]));
    ASSERT_EQ(text_at(w, "Canvas/money_parent/txt_mmoney"), "  " + std::to_string(coins));
    // Read before the first tap, so the check after the loop measures only what the purchases
    // added.
    const int crew = s.player().count_stickman;
    int left = coins;
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(k);
      tap(s.run(), card);
      left -= c.prices[k];
      EXPECT_EQ(store.get_int("coin"), left);
      // k counts from 0, so after the first tap the value has risen by one step and the level
      // reads 2. Damage goes 1, 3, 5, 7 and range 20, 22, 24, 26.
      EXPECT_EQ(store.get_int(c.offer.value), c.value0 + (k + 1) * c.value_step);
      EXPECT_EQ(store.get_int(c.offer.level), k + 2);
      EXPECT_EQ(text_at(w, card + "/level"), "等级" + std::to_string(k + 2));
      EXPECT_EQ(text_at(w, "Canvas/money_parent/txt_mmoney"), std::to_string(left)) << "the bare count after a purchase";
      // The table holds only three prices, so the label after the third purchase is checked below
      // the loop, where it no longer shows a number.
      if (k < 2) {
        EXPECT_EQ(text_at(w, card + "/price/value"), std::to_string(c.prices[k + 1]));
      }
    }
    // The fourth price is the third plus the same step: 445 + 185 = 630 for the stickman, 405 +
    // 175 = 580 for damage and range.
    EXPECT_EQ(store.get_int(c.offer.price), c.prices[2] + (c.prices[1] - c.prices[0]));
    EXPECT_EQ(text_at(w, card + "/price/value"), "免费") << "40 coins left, fewer than the next price";
    EXPECT_EQ(s.player().count_stickman, crew + (c.offer.card == stickman.card ? 3 : 0))
        << "a bought stickman joins the gun at once";
    // The deploy sound belongs to upgrades taken by video, so its absence shows that all three
    // purchases went through the coin path.
    EXPECT_GE(s.sounds().count("upgrade"), 3u);
    EXPECT_EQ(s.sounds().count("deploy"), 0u);
  }
}

// The stickman card serves as the control here: its label must keep what it showed at the start
// even when the purchase leaves too few coins for it.
TEST(MainScreen, ADamageOrRangePurchaseRefreshesBothOffersAndCoinsEqualToThePriceBuy) {
  struct Case {
    OfferKeys bought, other;  ///< each refreshes the other after itself
    int coins;
    const char* stickman_after;  ///< not refreshed by either purchase
  };
  // With 100 coins the purchase leaves 45. That is below the stickman's 75, yet its card goes on
  // showing 75 because nothing refreshed it. With 55 coins it was already free at the start.
  for (const Case& c :
       {Case{damage, range, 55, "免费"}, Case{damage, range, 100, "75"}, Case{range, damage, 55, "免费"}}) {
    SCOPED_TRACE(testing::Message() << c.bought.card << " with " << c.coins);
    test_support::StoredScene s([&](GameManager& gm) { gm.setcoin(c.coins); });
    eng::World& w = s.world();
    const std::string bought = std::string(offers) + c.bought.card, other = std::string(offers) + c.other.card;
    // The other offer must begin with a price on its label; otherwise the free label after the tap
    // would not prove a refresh.
    ASSERT_EQ(text_at(w, other + "/price/value"), "55");
    tap(s.run(), bought);
    EXPECT_EQ(s.run().prefs().get_int("coin"), c.coins - 55) << "coins equal to the price buy and leave 0";
    // This compares pointers, not text. It works because the case's keys were copied from the same
    // damage constant. One step gives 1 + 2 = 3 for damage and 20 + 2 = 22 for range.
    EXPECT_EQ(s.run().prefs().get_int(c.bought.value), c.bought.value == damage.value ? 3 : 22);
    EXPECT_EQ(text_at(w, "Canvas/money_parent/txt_mmoney"), std::to_string(c.coins - 55));
    EXPECT_EQ(text_at(w, bought + "/price/value"), "免费");
    EXPECT_EQ(text_at(w, other + "/price/value"), "免费") << "refreshed after the bought offer";
    EXPECT_TRUE(shown(w, other + "/price/video"));
    EXPECT_FALSE(shown(w, other + "/price/coin"));
    EXPECT_EQ(text_at(w, std::string(offers) + "offer_stickman/price/value"), c.stickman_after);
  }
}

// Every step raises a price and the sums saturate, so no purchase leaves one below its start
// price. Such a stored price is repaired when the screen reads it, to the lowest price its level
// allows (start + 10 per level gained, as by videos), and logged; every price the steps can make
// is kept.
TEST(MainScreen, AStoredPriceBelowItsStartIsRepairedToTheLowestItsLevelAllowsAndOthersAreKept) {
  struct Case {
    OfferKeys offer;
    int stored, level;
    int price;  ///< shown and paid
  };
  // The repaired prices follow from start + 10 * (level - 1): range at level 4 gives 55 + 30 = 85,
  // and the stickman at level 3 gives 75 + 20 = 95. Among the kept ones, 405 is 55 plus two coin
  // steps of 175, and 95 is 75 plus two video steps of 10.
  const Case cases[] = {
      {damage, INT_MIN, 1, 55}, {damage, 54, 1, 55}, {range, -1, 4, 85}, {stickman, 0, 3, 95},
      {damage, -7, -3, 55},  // a damaged level counts as the first
      // Kept: the start price, two purchases with coins, two videos, saturated.
      {damage, 55, 1, 55}, {range, 405, 3, 405}, {stickman, 95, 3, 95}, {stickman, INT_MAX, 40, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offer.price << " = " << c.stored << " at level " << c.level);
    // The price and the level are written straight into the store during setup, so the screen
    // finds them there when it first reads its offers.
    test_support::StoredScene s([&](GameManager& gm) {
      gm.setcoin(1000);
      eng::Prefs& store = *gm.services().get<eng::Prefs>();
      store.set_int(c.offer.price, c.stored);
      store.set_int(c.offer.level, c.level);
    });
    eng::Prefs& store = s.run().prefs();
    const std::string card = std::string(offers) + c.offer.card;
    EXPECT_EQ(store.get_int(c.offer.price), c.price);
    // A row expects a repair exactly when its stored price differs from the expected one, so the
    // table needs no separate flag. A kept price must produce no repair line at all.
    const bool repaired = c.stored != c.price;
    EXPECT_EQ(std::count_if(s.run().lines.begin(), s.run().lines.end(),
                            [](const std::string& l) { return l.find("repaired to") != std::string::npos; }),
              repaired ? 1 : 0);
    if (repaired) {
      // Both halves must be in the same log line. The comma after the price ends the number, so a
      // repair to 55 cannot be matched by one to 550.
      EXPECT_TRUE(std::any_of(s.run().lines.begin(), s.run().lines.end(), [&](const std::string& l) {
        return l.find(std::string("\"") + c.offer.price + "\") was " + std::to_string(c.stored)) != std::string::npos &&
               l.find("repaired to " + std::to_string(c.price) + ",") != std::string::npos;
      })) << "the repair names the key, what it held and the price it got";
    }
    // Only the INT_MAX row comes here. 1000 coins cannot pay that price, so a tap would take the
    // video path, and the coin checks below would not apply.
    if (c.price > 1000) {
      EXPECT_EQ(text_at(s.world(), card + "/price/value"), "免费");
      continue;
    }
    EXPECT_EQ(text_at(s.world(), card + "/price/value"), std::to_string(c.price));
    tap(s.run(), card);
    EXPECT_EQ(store.get_int("coin"), 1000 - c.price) << "a purchase pays the price shown";
    // The repair changes the price and leaves the level alone: a stored level of -3 counts as the
    // first for the price, but the purchase still raises it to -2.
    EXPECT_EQ(store.get_int(c.offer.level), c.level + 1);
  }
}

// The game binary, headless, on a store whose prices went negative: each purchase pays the
// repaired price, and no coin is minted.
TEST(MainScreen, TheGameBinaryBuysAtTheRepairedPriceFromAStoreWithNegativePrices) {
  test_support::TempDir dir;
  const std::filesystem::path prefs = dir.path() / "prefs.db";
  // Both runs share the store path and the working directory; only the extra arguments differ.
  const auto game = [&](const std::vector<std::string>& more) {
    return test_support::spawn_game_scene(prefs, more, dir.path());
  };
  ASSERT_EQ(game({"--seconds", "0.1"}).code, 0) << "a first start writes the defaults";
  eng::Log quiet(false);
  {
    // The handle lives in its own block so that it is gone before the second process opens the
    // same file. The commit writes the damaged values out before that.
    auto store = eng::Prefs::open(prefs, quiet);
    store->set_int("coin", 5000);
    store->set_int("coin_damage", INT_MIN);
    store->set_int("coin_range", -1);
    store->set_int("coin_range_level", 4);
    store->commit();
  }
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the game is started with the script. Both clicks, at 0.5 and 0.7, fall within the one second
  // that run lasts.
  std::ofstream(dir.path() / "buy.json") << R"({"steps": [
    {"at": 0.5, "click": "Canvas/ingame/offers/offer_damage"},
    {"at": 0.7, "click": "Canvas/ingame/offers/offer_range"}]})";
  const test_support::Exit run = game({"--script", (dir.path() / "buy.json").string(), "--seconds", "1"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find(R"(repaired to 55, the lowest price at level 1)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find(R"(repaired to 85, the lowest price at level 4)"), std::string::npos);
  auto store = eng::Prefs::open(prefs, quiet);
  // Each offer is paid at its repaired price, 5000 - 55 - 85 = 4860. Paying a stored negative
  // price would have raised the total instead.
  EXPECT_EQ(store->get_int("coin"), 5000 - 55 - 85);
  // After the purchase each price is the repaired one plus the coin step of 175: 230 for damage,
  // 260 for range.
  EXPECT_EQ(store->get_int("coin_damage"), 55 + 175);
  EXPECT_EQ(store->get_int("coin_range"), 85 + 175);
  EXPECT_EQ(store->get_int("coin_damage_level"), 2);
  EXPECT_EQ(store->get_int("coin_range_level"), 5);
}

// 40 coins are fewer than the cheapest start price of 55, so a tap on any card asks for the video.
// A video raises the price by 10 and the value by 1, less than a purchase does: the stickman's
// price goes from 75 to 85, not 260.
TEST(MainScreen, WithTooFewCoinsAnOfferGrantsItsVideoUpgradeWhichOnChannelNoneArrivesAtOnce) {
  struct Case {
    OfferKeys offer;
    int price0, value0;
  };
  for (const Case& c : {Case{stickman, 75, 1}, Case{damage, 55, 1}, Case{range, 55, 20}}) {
    SCOPED_TRACE(c.offer.card);
    test_support::StoredScene s([](GameManager& gm) { gm.setcoin(40); });
    eng::Prefs& store = s.run().prefs();
    const int crew = s.player().count_stickman;
    tap(s.run(), std::string(offers) + c.offer.card);
    EXPECT_EQ(store.get_int("coin"), 40) << "a video costs no coins";
    EXPECT_EQ(store.get_int(c.offer.price), c.price0 + 10);
    EXPECT_EQ(store.get_int(c.offer.value), c.value0 + 1);
    EXPECT_EQ(store.get_int(c.offer.level), 2);
    EXPECT_EQ(text_at(s.world(), std::string(offers) + c.offer.card + "/level"), "等级2");
    // A purchase writes the bare number, so the two leading spaces still being there show that
    // this path did not touch the label.
    EXPECT_EQ(text_at(s.world(), "Canvas/money_parent/txt_mmoney"), "  40") << "the counter is not rewritten";
    EXPECT_TRUE(s.logged("Closed rewarded from:  -> Completed True"));
    EXPECT_EQ(s.sounds().count("deploy"), 1u);
    EXPECT_EQ(s.player().count_stickman, crew + (c.offer.card == stickman.card ? 1 : 0));
  }
}

TEST(MainScreen, AnIncompleteVideoIsLoggedAndGrantsNothing) {
  test_support::StoredScene s([](GameManager& gm) { gm.setcoin(40); });
  // The completion handler is called directly with false, since a tap on this channel would
  // complete the video at once and never reach the refusal.
  UiManager::instance->Complete_ads_video_range(false, "sdk");
  EXPECT_TRUE(s.logged("Closed rewarded from: sdk -> Completed False"));
  // 55 and 20 are the first-start price and value of range; a granted video would have made them
  // 65 and 21.
  EXPECT_EQ(s.run().prefs().get_int("coin_range"), 55);
  EXPECT_EQ(s.run().prefs().get_int("range"), 20);
}

TEST(MainScreen, CoinsPickedUpRewriteTheCounterWithTwoSpacesAndLeaveTheOffersAsTheyWere) {
  test_support::StoredScene s([](GameManager& gm) { gm.setcoin(40); });
  // 40 + 60 = 100, enough for damage at 55, so only the missing refresh can keep that card on its
  // free label.
  UiManager::instance->increase_money(60);
  EXPECT_EQ(text_at(s.world(), "Canvas/money_parent/txt_mmoney"), "  100");
  EXPECT_EQ(text_at(s.world(), std::string(offers) + "offer_damage/price/value"), "免费")
      << "affordable now, but offers refresh only at the next scene load";
}

TEST(MainScreen, ATakenUpgradesCardAndAChangedCounterPopThenRestExactlyAsTheyWere) {
  const std::string counter = "Canvas/money_parent/txt_mmoney";
  const std::string bought = std::string(offers) + damage.card;
  const std::string other = std::string(offers) + stickman.card;
  struct Case {
    const char* what;
    int coins;
    std::function<void(test_support::StoredScene&)> act;
    bool card_pops, counter_pops;
  };
  // The card acted on is damage, at 55. 1000 coins cover two purchases (55 + 230), while 10 coins
  // send the tap to the video, which leaves the counter still. Adding 0 coins must not pop
  // anything, because the count does not change.
  const Case cases[] = {
      {"bought with coins", 1000, [&](auto& s) { tap(s.run(), bought); }, true, true},
      {"bought twice in a row", 1000, [&](auto& s) {
         tap(s.run(), bought);
         tap(s.run(), bought);
       }, true, true},
      {"taken by a video", 10, [&](auto& s) { tap(s.run(), bought); }, true, false},
      {"coins picked up", 10, [](auto&) { UiManager::instance->increase_money(2); }, false, true},
      {"no coins added", 10, [](auto&) { UiManager::instance->increase_money(0); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::StoredScene s([&](GameManager& gm) { gm.setcoin(c.coins); });
    // The resting scales are taken before the action, as the action may already start a pop.
    const glm::vec3 card_rest = s.world().find_path(bought)->transform.local_scale;
    const glm::vec3 counter_rest = s.world().find_path(counter)->transform.local_scale;
    EXPECT_FALSE(eng::Tweens::of(s.world())->is_tweening(s.world().find_path(counter)->id()))
        << "the count the screen starts with does not pop";
    c.act(s);
    // The largest scale of the card taken, the counter and another card, over the same frames.
    eng::GameObject* watched[] = {s.world().find_path(bought), s.world().find_path(counter), s.world().find_path(other)};
    const float rest[] = {card_rest.x, counter_rest.x, watched[2]->transform.local_scale.x};
    float most[] = {rest[0], rest[1], rest[2]};
    // The peak of each object is kept over 40 frames, about two thirds of a second, which must
    // also be long enough for the pops to end, because the scales are compared with their resting
    // values right after.
    for (int i = 0; i < 40; ++i) {
      s.run().frames(1);
      for (int k = 0; k < 3; ++k) most[k] = std::max(most[k], watched[k]->transform.local_scale.x);
    }
    // A pop has to exceed the rest scale by more than a tenth. Comparing the result with the flag
    // checks both directions: an expected pop that is missing fails, and so does an unexpected
    // one.
    EXPECT_EQ(most[0] > rest[0] * 1.1f, c.card_pops) << most[0];
    EXPECT_EQ(most[1] > rest[1] * 1.1f, c.counter_pops) << most[1];
    EXPECT_EQ(most[2], rest[2]) << "the other cards stay still";
    // Exact equality is intended. A second pop that took the scale in the middle of the first as
    // its resting scale would leave the card slightly enlarged, which the case with two purchases
    // in a row would reveal.
    EXPECT_EQ(watched[0]->transform.local_scale, card_rest) << "back exactly, however many pops";
    EXPECT_EQ(watched[1]->transform.local_scale, counter_rest);
  }
}

TEST(MainScreen, PlayHidesThePreRunScreenAndStartsTheRun) {
  test_support::StoredScene s;
  tap(s.run(), "Canvas/ingame/play");
  EXPECT_FALSE(shown(s.world(), "Canvas/ingame"));
  EXPECT_TRUE(shown(s.world(), "Canvas/money_parent")) << "the counter stays for the run";
  EXPECT_TRUE(s.player().game_run);
  EXPECT_EQ(s.player().current_anim, "run");
}

TEST(MainScreen, ADragFromThePlayAreaStartsTheRunAndTheSameFingerSteersOn) {
  test_support::StoredScene s;
  eng::GameObject* play = s.world().find_path("Canvas/ingame/play");
  ASSERT_NE(play, nullptr);
  const std::optional<glm::vec2> at = s.world().services().get<eng::ScreenLocator>()->screen_centre(*play);
  ASSERT_TRUE(at);
  auto& in = s.run().rt().scripted_input();
  in.press(*at);
  s.run().frames(1);
  // The run must not start on the press itself, since the same press may turn into a drag or a
  // plain tap.
  EXPECT_FALSE(s.player().game_run) << "a press alone waits for a drag or the release";
  in.move(*at + glm::vec2(40, 0));
  s.run().frames(1);
  EXPECT_TRUE(s.player().game_run);
  EXPECT_EQ(s.player().current_anim, "run");
  EXPECT_FALSE(shown(s.world(), "Canvas/ingame"));
  // Taken after the run has started, so the 40 units that started it are left out and only the
  // further 54 are measured.
  const float x0 = s.player().transform().position().x;
  in.move(*at + glm::vec2(40 + 54, 0));
  s.run().frames(1);
  EXPECT_NEAR(s.player().transform().position().x - x0, s.player().drag_to_world(54, 1080), 1e-5f)
      << "the finger that started the run steers without lifting";
  // Pressing play gives a pulse, so an unchanged count after the release shows that the finger's
  // release was not also taken as a click on the play area.
  const int pulses = int(s.pulses().pulses().size());
  in.release();
  s.run().frames(2);
  EXPECT_EQ(int(s.pulses().pulses().size()), pulses) << "the release does not press play again";
}

// Every stored key of the progress, for comparing the store before and after.
std::map<std::string, int> progress_of(eng::Prefs& store) {
  std::map<std::string, int> out;
  for (const char* k : {"level_general", "coin", "coin_each_level", "count_stickman", "coin_stickman", "damage",
                        "coin_damage", "range", "coin_range", "count", "breakable_obstacle", "barrel", "giant",
                        "win_bonus_unpaid", "skin1", "skin2", "skin3"})
    out[k] = store.get_int(k);
  return out;
}

TEST(WinSequence, AWinStoresTheNextLevelHarderObstaclesTheLargerBonusAndTheFirstTwoSkins) {
  struct Case {
    int level;
    int skin;  ///< granted (0: none)
  };
  for (const Case c : {Case{0, 1}, Case{1, 2}, Case{2, 0}, Case{7, 0}}) {
    SCOPED_TRACE(c.level);
    test_support::StoredScene s([&](GameManager& gm) { gm.setLevel(c.level); });
    eng::Prefs& store = s.run().prefs();
    const std::map<std::string, int> before = progress_of(store);
    UiManager::instance->show_win();
    s.run().frames(1);
    // The expectation starts as a copy of the state before the win, and only the keys a win may
    // change are adjusted. The coin total is left as it was, so a win that paid its bonus straight
    // away would fail.
    std::map<std::string, int> want = before;
    want["level_general"] += 1;
    want["breakable_obstacle"] += 5;
    want["barrel"] += 2;
    want["giant"] += 1;
    want["coin_each_level"] += 35;
    // The amount owed is the bonus before its raise by 35: on first-start values 75 is owed while
    // 110 is stored for the next level.
    want["win_bonus_unpaid"] = before.at("coin_each_level");
    // Only the wins at level index 0 and 1 grant a skin, numbers 1 and 2, and each also raises the
    // skin count. Later levels leave these keys alone.
    if (c.skin) {
      want["count"] += 1;
      want["skin" + std::to_string(c.skin)] = 1;
    }
    EXPECT_EQ(progress_of(store), want) << "stored at once, before any coin is paid";
    EXPECT_EQ(UiManager::instance->txt_earning_win->text, "+" + std::to_string(before.at("coin_each_level")));
    EXPECT_EQ(s.sounds().count("win"), 1u);
    EXPECT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  }
}

TEST(WinSequence, TheEarningsLineShowsTheBonusBeforeTheWinAndThePanelComesThreeSecondsLater) {
  test_support::StoredScene s;
  UiManager& ui = *UiManager::instance;
  ASSERT_NE(ui.winpanel.get(), nullptr) << "the win panel is wired";
  ASSERT_NE(ui.txt_earning_win.get(), nullptr);
  ui.show_win();
  EXPECT_EQ(ui.txt_earning_win->text, "+75") << "the first-start bonus; 110 is stored";
  EXPECT_EQ(s.run().prefs().get_int("coin_each_level"), 110);
  EXPECT_EQ(ui.total_coin_in_level, 75) << "the spin pays the bonus as the level began";
  EXPECT_EQ(ui.confetti->play_count(), 1);
  // 2.9 seconds and then 0.2 more put the checks on either side of the three-second delay, leaving
  // a tenth of a second for frame rounding.
  s.run().seconds(2.9);
  EXPECT_FALSE(ui.winpanel->active_in_hierarchy());
  EXPECT_TRUE(shown(s.world(), "Canvas/ingame"));
  s.run().seconds(0.2);
  EXPECT_TRUE(ui.winpanel->active_in_hierarchy());
  EXPECT_FALSE(shown(s.world(), "Canvas/ingame"));
  EXPECT_TRUE(shown(s.world(), "Canvas/money_parent")) << "the counter stays to take the spin's coins";
  EXPECT_EQ(s.run().prefs().get_int("coin"), 0) << "the panel pays nothing by itself";
}

TEST(LoseSequence, ALossStoresNothingAndShowsTheLosePanelAfterASecondAndAHalf) {
  test_support::StoredScene s([](GameManager& gm) {
    gm.setLevel(3);
    gm.setcoin(123);
  });
  eng::Prefs& store = s.run().prefs();
  UiManager& ui = *UiManager::instance;
  ASSERT_NE(ui.lose_panel.get(), nullptr) << "the lose panel is wired";
  const std::map<std::string, int> before = progress_of(store);
  ui.show_lose();
  EXPECT_EQ(s.sounds().count("lose"), 1u);
  // 1.4 and then 1.6 seconds in total enclose the delay of a second and a half.
  s.run().seconds(1.4);
  EXPECT_FALSE(ui.lose_panel->active_in_hierarchy());
  s.run().seconds(0.2);
  EXPECT_TRUE(ui.lose_panel->active_in_hierarchy());
  for (const char* hidden : {"Canvas/ingame", "Canvas/level_parent", "Canvas/money_parent"})
    EXPECT_FALSE(shown(s.world(), hidden)) << hidden;
  // One more second with the panel open gives any late write time to happen before the progress is
  // compared.
  s.run().seconds(1);
  EXPECT_EQ(progress_of(store), before);
  EXPECT_EQ(ui.ending(), UiManager::Ending::lose);
}

// Each handler is run by name and must cause exactly one scene load. Only next is preceded by a
// win, which is why its label reads level 2 while retry stays on level 1.
TEST(SceneButtons, RetryAndNextReloadTheGameSceneAndTheShopButtonLoadsTheShop) {
  struct Case {
    const char* handler;
    const char* scene;
    const char* level_label;  ///< after the load (next follows a win: index 1)
  };
  for (const Case c : {Case{"btn_retry", "levels", "关卡1"}, Case{"btn_next", "levels", "关卡2"},
                       Case{"btn_open_shop", "shop", nullptr}}) {
    SCOPED_TRACE(c.handler);
    test_support::StoredScene s;
    test_support::GameRun& run = s.run();
    UiManager& ui = *UiManager::instance;
    if (std::string(c.handler) == "btn_next") {
      ui.show_win();
      run.seconds(3.1);
    }
    // Counting the loads made so far lets the check below tell a single new load from none or two.
    const std::size_t built = run.scenes.size();
    // Switched off by hand first, so that finding it active afterwards can only be the handler's
    // doing.
    ui.fade->set_active(false);
    run.world().send_message(ui.object(), c.handler);
    EXPECT_TRUE(ui.fade->active_self()) << "the fade covers the last frame";
    EXPECT_EQ(s.sounds().count("click"), 1u);
    // The load happens within these frames. The ui reference belongs to the old scene and must not
    // be used after them; the label is looked up again in the new one.
    run.frames(2);
    ASSERT_EQ(run.scenes.size(), built + 1);
    EXPECT_EQ(run.scenes.back(), c.scene);
    if (c.level_label) {
      EXPECT_EQ(text_at(run.world(), "Canvas/level_parent/level_nbr_txt"), c.level_label);
    }
  }
}

TEST(SceneButtons, TheSettingsButtonOpensThePanelWhoseToggleSwitchesTheSound) {
  test_support::StoredScene s;
  tap(s.run(), "Canvas/ingame/settings");
  EXPECT_TRUE(shown(s.world(), "Canvas/setting_panel"));
  EXPECT_EQ(s.sounds().count("click"), 1u);
  EXPECT_FALSE(s.player().game_run) << "the tap went to the button, not the play area under it";
  s.run().frames(1);
  tap(s.run(), "Canvas/setting_panel/card/btn_snd");
  EXPECT_EQ(s.run().prefs().get_int("sound"), 0);
  EXPECT_TRUE(shown(s.world(), "Canvas/setting_panel/card/btn_snd/off"));
  tap(s.run(), "Canvas/setting_panel/card/close");
  EXPECT_FALSE(shown(s.world(), "Canvas/setting_panel"));
}

TEST(CoinFlights, EachPickupSendsTheNextPoolImageToTheCounterIconWhereItHidesAndGoesBack) {
  test_support::StoredScene s;
  UiManager& ui = *UiManager::instance;
  ASSERT_GE(ui.coins.size(), 2u);
  eng::Rect& icon = *s.world().find_path("Canvas/money_parent/coin_icon")->get<eng::Rect>();
  CoinPos& first = *ui.coins[0].get();
  eng::Rect& image = *first.object().get<eng::Rect>();
  // Remembered before the flight, because the image has to return to this place for its next use.
  const glm::vec2 rest = image.anchored_position;
  ui.animate_coin_game();
  EXPECT_EQ(ui.current_coin, 1);
  EXPECT_TRUE(first.object().active_self());
  EXPECT_FALSE(ui.coins[1]->object().active_self());
  // It lands on the icon's place on the screen within a second (a flight takes 0.5 to 1 s),
  // stays there while the counter shakes (0.5 s), then hides.
  int landed = -1, hidden = -1;
  // Records the first frame on the icon and the first frame hidden. The limit of 120 frames, two
  // seconds, covers the longest flight plus the shake and stops the loop if the image never hides.
  for (int f = 1; f <= 120 && hidden < 0; ++f) {
    s.run().frames(1);
    if (!first.object().active_self()) {
      hidden = f;
    } else if (landed < 0) {
      // The two rects are compared by their centres on the canvas, because an anchored position is
      // relative to the rect's own anchors and parent. Within one unit on both axes counts as
      // landed.
      const glm::vec2 d = image.canvas_box()->centre() - icon.canvas_box()->centre();
      if (std::abs(d.x) < 1.0f && std::abs(d.y) < 1.0f) landed = f;
    }
  }
  ASSERT_GT(landed, 0) << "never on the icon";
  // One second is 60 frames, plus one for rounding.
  EXPECT_LE(landed, 61);
  EXPECT_NEAR(hidden - landed, 30, 2) << "the landing shake's half second";
  EXPECT_EQ(image.anchored_position, rest) << "back at its resting place";
  // The pool wraps around.
  for (std::size_t i = 1; i < ui.coins.size(); ++i) ui.animate_coin_game();
  EXPECT_EQ(ui.current_coin, 0);
}

TEST(CoinFlights, AnImageSentAgainWhileFlyingFliesOnFromWhereItIsAndComesToRestHidden) {
  test_support::StoredScene s;
  UiManager& ui = *UiManager::instance;
  // With a pool of one, the next send has to pick the same image again.
  ui.coins.resize(1);
  CoinPos& coin = *ui.coins[0].get();
  eng::Rect& image = *coin.object().get<eng::Rect>();
  const glm::vec2 rest = image.anchored_position;
  ui.animate_coin_game();
  // Shorter than the shortest flight of half a second, so the image is still in the air when it is
  // sent again.
  s.run().seconds(0.3);
  ui.animate_coin_game();
  s.run().seconds(0.4);
  EXPECT_TRUE(coin.object().active_self()) << "the second flight is under way";
  // Longer than the slowest flight and its shake together, 1 + 0.5 seconds, so the second flight
  // must be over by now.
  s.run().seconds(2);
  EXPECT_FALSE(coin.object().active_self());
  EXPECT_EQ(image.anchored_position, rest);
  s.run().seconds(1);
  EXPECT_EQ(image.anchored_position, rest) << "no flight goes on moving the hidden image";
  // One line per send: the second was carried out, not dropped because the image was busy.
  EXPECT_EQ(count(s.run().lines, "animate_coin_game"), 2);
}

// The bonus of a win is owed until the spin pays it: a game closed on the win panel pays it when
// the game screen next starts, once; one whose spin paid (or whose player went on) owes nothing.
TEST(WinBonus, AGameClosedOnTheWinPanelPaysTheBonusAtTheNextStartOnce) {
  enum class Then { closed, spin_paid, next_pressed };
  struct Case {
    Then then;
    int coins_after_restart;
  };
  // Closing on the panel leaves the first-start bonus of 75 to be paid at the next start. A spin
  // that paid 150 has settled it, so the total stays 150 and not 225. Pressing next gives the
  // bonus up, so the total stays 0.
  for (const Case c : {Case{Then::closed, 75}, Case{Then::spin_paid, 150}, Case{Then::next_pressed, 0}}) {
    SCOPED_TRACE(int(c.then));
    test_support::TempDir dir;
    const auto prefs = dir.path() / "prefs.db";
    {
      // The first game lives in this block. Its end closes the game, and the second one has only
      // the file to learn from.
      test_support::GameRun run(prefs, "levels");
      run.frames(2);
      UiManager::instance->show_win();
      // Past the three-second delay, so the win panel is open when the case takes its turn.
      run.seconds(3.2);
      ASSERT_TRUE(UiManager::instance->winpanel->active_in_hierarchy());
      if (c.then == Then::spin_paid) UiManager::instance->pay_win_bonus(150);
      if (c.then == Then::next_pressed) {
        UiManager::instance->btn_next();
        run.frames(2);
      }
    }  // the game closes
    test_support::GameRun again(prefs, "levels");
    again.frames(2);
    EXPECT_EQ(again.prefs().get_int("coin"), c.coins_after_restart);
    // The key must be gone, not merely 0, in all three cases.
    EXPECT_FALSE(again.prefs().has_key("win_bonus_unpaid"));
    EXPECT_EQ(text_at(again.world(), "Canvas/money_parent/txt_mmoney"), "  " + std::to_string(c.coins_after_restart));
    EXPECT_EQ(text_at(again.world(), "Canvas/level_parent/level_nbr_txt"), "关卡2");
    // Only the second game's log is searched, so a payment made by the spin in the first one is
    // not counted.
    const bool paid_late = c.then == Then::closed;
    EXPECT_EQ(std::count_if(again.lines.begin(), again.lines.end(),
                            [](const std::string& l) { return l.find("paid the completion bonus") != std::string::npos; }),
              paid_late ? 1 : 0);
    // A second start owes nothing more.
    (void)again.world().scenes().reload_active();  // the run is in a scene
    again.frames(2);
    // The total is compared once more after the scene has started again; a debt that was paid but
    // not cleared would make it 150 in the first case.
    EXPECT_EQ(again.prefs().get_int("coin"), c.coins_after_restart);
  }
}

}  // namespace
}  // namespace crewgun
