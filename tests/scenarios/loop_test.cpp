// The whole loop of the game through the headless host, from a fresh store, by taps on the
// buttons where they are drawn: the loader hands over to the main screen; a scripted run wins the
// first level; the win panel's spin is claimed; the second win panel's next button builds level
// 2. A lost run's retry builds the same level again with the store as it was. The claim runs on
// channel NONE (granted at once) and, with the real JVM, through the desktop test activity on a
// channel with ad records (FENDRA), whose video completes by itself.
// A level-one run is about 30 s of game time (a few seconds under the sanitizers).
#include "engine/host/runtime.h"
#include "engine/input/screen_locator.h"
#include "engine/java/java.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/player_controller.h"
#include "support/game_runtime.h"
#include "support/jvm.h"
#include "support/level_one_line.h"
#include "support/steering.h"
#include "support/temp_dir.h"
#include "ui/spin_prize.h"
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace crewgun {
namespace {

constexpr double dt = 1.0 / 60.0;

struct LoopOptions {
  std::string channel;  ///< empty: the settings record's (NONE)
  bool jvm = false;     ///< the real JVM with the desktop test activity
};

// The real game and content on a fresh store in its own folder, from the first scene (the loader).
class Loop {
 public:
  explicit Loop(const LoopOptions& options = {}) {
    eng::RuntimeOptions o = test_support::runtime_options(dir_.path() / "prefs.db", options.channel);
    if (options.jvm) o.java.class_path = CREWGUN_JAVA_CLASSES;
    rt_ = test_support::game_runtime(o, lines);
    rt_->world().scenes().on_loaded({}, [this](const std::string& name, int) { scenes.push_back(name); });
    started = rt_->ok() && rt_->start();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) rt_->step(dt);
  }
  void seconds(double s) { frames(int(std::lround(s / dt))); }
  /// Runs frames until `done` holds (at most `limit` seconds); whether it did.
  template <class F>
  bool until(F&& done, double limit) {
    for (int i = 0; i < int(limit / dt) && !done(); ++i) rt_->step(dt);
    return done();
  }

  eng::World& world() { return rt_->world(); }
  eng::Prefs& prefs() { return rt_->prefs(); }
  eng::ScriptedInput& input() { return rt_->scripted_input(); }
  bool java_present() {
    auto* java = world().services().get<eng::Java>();
    return java && java->present();
  }
  bool shown(const std::string& path) {
    eng::GameObject* o = world().find_path(path);
    return o && o->active_in_hierarchy();
  }
  std::string text(const std::string& path) {
    eng::GameObject* o = world().find_path(path);
    eng::Text* t = o ? o->get<eng::Text>() : nullptr;
    return t ? t->text : "<no label at " + path + ">";
  }
  /// A finger's tap at the centre of the UI object, where it is drawn; false if it is not shown.
  bool tap(const std::string& path) {
    eng::GameObject* o = world().find_path(path);
    auto* locator = world().services().get<eng::ScreenLocator>();
    if (!o || !o->active_in_hierarchy() || !locator) return false;
    const std::optional<glm::vec2> at = locator->screen_centre(*o);
    if (!at) return false;
    input().press(*at);
    frames(1);
    input().release();
    frames(1);
    return true;
  }
  std::size_t logged(std::string_view part) const {
    return std::size_t(std::count_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.find(part) != std::string::npos; }));
  }

  bool started = false;
  std::vector<std::string> lines;
  std::vector<std::string> scenes;

 private:
  test_support::TempDir dir_;
  std::unique_ptr<eng::Runtime> rt_;
};


/// Holds a finger on the screen and steers along the line until the run ends (40 s at most).
void steer_to_the_end(Loop& loop) {
  PlayerController& p = *PlayerController::instance;
  test_support::Finger finger(loop.input(), p, dt);
  loop.frames(1);
  for (int f = 0; p.game_run && f < 40 * 60; ++f) {
    finger.steer(test_support::level_one_x);
    loop.frames(1);
  }
  loop.input().release();
  loop.frames(1);
}

/// From the loader to the main screen of the game scene.
void to_the_main_screen(Loop& loop) {
  ASSERT_TRUE(loop.started);
  ASSERT_EQ(loop.scenes.front(), "loader");
  ASSERT_TRUE(loop.until([&] { return loop.scenes.back() == "levels" && UiManager::instance; }, 15))
      << "the loader hands over to the game scene";
  loop.frames(2);
  ASSERT_TRUE(loop.shown("Canvas/ingame"));
}

/// On the win panel: claims the spin and waits for the second win panel; the coins it paid.
int claim_the_spin(Loop& loop, double limit) {
  SpinPrize* spin = loop.world().find_by_type<SpinPrize>();
  EXPECT_NE(spin, nullptr) << "the spin runs on the shown win panel";
  if (!spin) return 0;
  const int before = loop.prefs().get_int("coin");
  loop.seconds(0.5);
  EXPECT_TRUE(loop.tap("Canvas/winpanel/frame/panel_1/claim"));
  const int multi = spin->multi;
  EXPECT_FALSE(spin->active) << "the arrow stops at the claim";
  EXPECT_TRUE(loop.until([&] { return loop.shown("Canvas/winpanel/frame/panel_2"); }, limit))
      << "the second win panel follows the payout";
  const int paid = loop.prefs().get_int("coin") - before;
  EXPECT_EQ(paid, UiManager::instance->total_coin_in_level * multi) << "the prize the label showed, ×" << multi;
  EXPECT_FALSE(loop.prefs().has_key("win_bonus_unpaid")) << "the spin's payout settles the win's bonus";
  return paid;
}

TEST(Loop, FromAFreshStoreTheFirstLevelIsWonItsSpinClaimedAndNextBuildsLevelTwo) {
  Loop loop;
  to_the_main_screen(loop);
  EXPECT_EQ(loop.text("Canvas/level_parent/level_nbr_txt"), "关卡1");
  EXPECT_EQ(loop.text("Canvas/money_parent/txt_mmoney"), "  0");
  ASSERT_NE(loop.world().find("level_1"), nullptr);

  ASSERT_TRUE(loop.tap("Canvas/ingame/play"));
  ASSERT_TRUE(PlayerController::instance->game_run);
  EXPECT_FALSE(loop.shown("Canvas/ingame"));
  steer_to_the_end(loop);
  ASSERT_EQ(UiManager::instance->ending(), UiManager::Ending::win);
  const int run_coins = loop.prefs().get_int("coin");
  EXPECT_GT(run_coins, 0) << "coins picked up and paid by the finish";
  EXPECT_EQ(loop.text("Canvas/money_parent/txt_mmoney"), "  " + std::to_string(run_coins));
  // The win is stored at once; the panel comes 3 s later.
  EXPECT_EQ(loop.prefs().get_int("level_general"), 1);
  EXPECT_EQ(loop.prefs().get_int("skin1"), 1);
  EXPECT_EQ(loop.prefs().get_int("coin_each_level"), 110);
  EXPECT_EQ(loop.text("Canvas/winpanel/frame/coins_total/txt_earning_win"), "+75");
  ASSERT_TRUE(loop.until([&] { return loop.shown("Canvas/winpanel"); }, 3.5));
  EXPECT_FALSE(loop.shown("Canvas/ingame"));

  const int paid = claim_the_spin(loop, 6);
  EXPECT_GE(paid, 2 * 75);
  EXPECT_EQ(loop.text("Canvas/winpanel/frame/coins_total/txt_earning_win"), "+" + std::to_string(paid))
      << "the second panel shows what the spin paid";
  EXPECT_EQ(loop.prefs().get_int("coin"), run_coins + paid);

  const std::size_t built = loop.scenes.size();
  ASSERT_TRUE(loop.tap("Canvas/winpanel/frame/panel_2/next"));
  loop.frames(2);
  ASSERT_EQ(loop.scenes.size(), built + 1);
  EXPECT_EQ(loop.scenes.back(), "levels");
  EXPECT_NE(loop.world().find("level_2"), nullptr);
  EXPECT_EQ(loop.text("Canvas/level_parent/level_nbr_txt"), "关卡2");
  EXPECT_EQ(loop.text("Canvas/money_parent/txt_mmoney"), "  " + std::to_string(run_coins + paid));
  EXPECT_FALSE(loop.shown("Canvas/winpanel"));
  EXPECT_TRUE(loop.shown("Canvas/ingame"));
  EXPECT_EQ(UiManager::instance->total_coin_in_level, 110);
}

TEST(Loop, ALostRunShowsTheLosePanelWhoseRetryBuildsTheSameLevelOnTheSameStore) {
  Loop loop;
  to_the_main_screen(loop);
  ASSERT_TRUE(loop.tap("Canvas/ingame/play"));
  // Hard left all the way: the turning bar and then the breakable one each take a stickman from
  // a gun showing three, with nothing picked up between them, and the run is lost.
  loop.input().press({540, 1200});
  loop.frames(1);
  loop.input().move({100, 1200});
  ASSERT_TRUE(loop.until([] { return UiManager::instance->ending() != UiManager::Ending::none; }, 40));
  loop.input().release();
  ASSERT_EQ(UiManager::instance->ending(), UiManager::Ending::lose);
  const int level = loop.prefs().get_int("level_general"), coins = loop.prefs().get_int("coin"),
            bonus = loop.prefs().get_int("coin_each_level");
  ASSERT_TRUE(loop.until([&] { return loop.shown("Canvas/lose_panel"); }, 1.6));
  EXPECT_FALSE(loop.shown("Canvas/money_parent"));
  EXPECT_FALSE(loop.shown("Canvas/level_parent"));
  loop.seconds(1);  // the panel's buttons grow in
  ASSERT_TRUE(loop.tap("Canvas/lose_panel/frame/retry"));
  loop.frames(2);
  EXPECT_EQ(loop.scenes.back(), "levels");
  EXPECT_EQ(std::count(loop.scenes.begin(), loop.scenes.end(), "levels"), 2);
  EXPECT_NE(loop.world().find("level_1"), nullptr);
  EXPECT_EQ(loop.text("Canvas/level_parent/level_nbr_txt"), "关卡1");
  EXPECT_EQ(loop.prefs().get_int("level_general"), level);
  EXPECT_EQ(loop.prefs().get_int("coin"), coins);
  EXPECT_EQ(loop.prefs().get_int("coin_each_level"), bonus);
  EXPECT_FALSE(loop.shown("Canvas/lose_panel"));
  EXPECT_TRUE(loop.shown("Canvas/money_parent"));
}

TEST(Loop, OnAChannelWithAdRecordsTheClaimedVideoComesFromTheJavaTestActivity) {
  SKIP_WITHOUT_JVM();
  Loop loop({.channel = "FENDRA", .jvm = true});
  ASSERT_TRUE(loop.java_present());
  std::vector<std::string> methods;
  loop.world().services().get<eng::Java>()->on_call = [&](std::string_view m, eng::JavaArgs) {
    methods.emplace_back(m);
  };
  to_the_main_screen(loop);
  // The run itself is the first test's; here the finish reports the win.
  UiManager::instance->show_win();
  ASSERT_TRUE(loop.until([&] { return loop.shown("Canvas/winpanel"); }, 10));
  claim_the_spin(loop, 20);
  EXPECT_EQ(std::count(methods.begin(), methods.end(), "showRewardVideo"), 1);
  EXPECT_EQ(loop.logged("Closed rewarded from:  -> Completed True"), 1u);
  ASSERT_TRUE(loop.tap("Canvas/winpanel/frame/panel_2/next"));
  EXPECT_TRUE(loop.until([&] { return loop.world().find("level_2") != nullptr; }, 5));
}

}  // namespace
}  // namespace crewgun
