// The loop in the desktop player: the game in a real window on a virtual X server (Xvfb, Mesa's
// software GL) from a fresh store, driven by real pointer clicks (xdotool) on the buttons where
// they are drawn, with screenshots of the X screen checked for what each screen must show — the
// main screen's offer cards and level badge, the win panel's claim button, the second panel's
// next button, the lose panel's retry — and the store read after the game has quit.
// Every wait is on the game's own clock, from its log (a script step every 0.1 s of game time
// sends a message to a missing object, which the game logs with its time), never on sleeps.
// The runs themselves are the headless loop test's (tests/scenarios/loop_test.cpp): here the game's
// script ends the run at a fixed moment after the play click, as the finish or the crew would.
// The screen is grabbed with Pillow's ImageGrab (python3-pil) on the system interpreter. Each
// test is a live game of about 20 s of play in real time: the window's frames are real time.
#include "engine/host/desktop.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

#include "support/child_process.h"
#include "support/png_image.h"
#include "support/spawn.h"
#include "support/xvfb.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace crewgun {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::read_file;

using test_support::Child;
using test_support::Xvfb;

// ---------------------------------------------------------------- pictures

using Png = test_support::PngImage;
std::optional<Png> read_png(const fs::path& p) { return test_support::read_png(p, 3); }

enum class Hue { blue, green, orange, purple, red };

bool is(Hue hue, const std::uint8_t* p) {
  const int r = p[0], g = p[1], b = p[2];
  switch (hue) {
    case Hue::blue: return b > 200 && b > r + 100 && b > g + 40;
    case Hue::green: return g > 160 && g > r + 60 && g > b + 60;
    case Hue::orange: return r > 220 && g > 120 && g < 200 && b < 90;
    case Hue::purple: return r > 110 && b > 190 && g < 130;
    case Hue::red: return r > 190 && g < 110 && b < 110;
  }
  return false;
}

/// Share of the pixels of the 24x24 box centred on (x, y) of that hue.
double share(const Png& png, int x, int y, Hue hue) {
  int hits = 0, all = 0;
  for (int j = y - 12; j < y + 12; ++j)
    for (int i = x - 12; i < x + 12; ++i) {
      if (i < 0 || j < 0 || i >= png.w || j >= png.h) continue;
      ++all;
      hits += is(hue, png.at(i, j));
    }
  return all ? double(hits) / all : 0.0;
}

// ---------------------------------------------------------------- the live game

// The game's clock: a message every 0.1 s of game time to an object that does not exist, which
// the game logs as "message 'clock T' for missing object 'clock' dropped".
// `end`: at that game time the run stops and the screen's controller is told how it ended.
std::string clock_script(double end_at, const char* ending) {
  nlohmann::json j;
  j["steps"] = nlohmann::json::array();
  j["steps"].push_back({{"at", end_at},
                        {"set", {{"object", "Player"}, {"component", "PlayerController"}, {"field", "game_run"},
                                 {"value", false}}}});
  j["steps"].push_back({{"at", end_at}, {"message", {{"object", "UiManager"}, {"handler", ending}}}});
  for (int i = 1; i <= 3000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "clock %.1f", i * 0.1);
    j["steps"].push_back({{"at", i * 0.1}, {"message", {{"object", "clock"}, {"handler", name}}}});
  }
  return j.dump();
}

double clock_of(const std::string& log) {
  static constexpr std::string_view mark = "message 'clock ";
  double latest = -1.0;
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
    latest = std::max(latest, std::strtod(log.c_str() + at + mark.size(), nullptr));
  return latest;
}

std::size_t count_of(const std::string& log, std::string_view line) {
  std::size_t n = 0;
  for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

class LiveLoop : public testing::Test {
 protected:
  void SetUp() override {
    display_ = std::make_unique<Xvfb>(dir_.path(), "540x960x24");
    ASSERT_FALSE(display_->display().empty()) << display_->error();
  }

  std::vector<std::string> env() const {
    auto e = test_support::window_environment(*display_, dir_.path(), false);
    e.push_back("CREWGUN_PREFS=" + path("prefs.db").string());
    return e;
  }
  fs::path path(const std::string& name) const { return dir_.path() / name; }

  /// Starts the game in a 540x960 window, its run ending at `end_at` by `ending`, and waits until
  /// the window shows.
  void start_game(double end_at, const char* ending) {
    std::ofstream(path("clock.json")) << clock_script(end_at, ending);
    game_ = std::make_unique<Child>(
        std::vector<std::string>{CREWGUN_BINARY, "--size", "540x960", "--script", path("clock.json").string()}, env(),
        dir_.path(), "game");
    ASSERT_TRUE(game_->started()) << game_->spawn_error();
    const std::string found = run({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^crewgun$"}, 90s);
    window_ = found.substr(0, found.find('\n'));
    ASSERT_FALSE(window_.empty()) << "no window named crewgun\n" << game_->err();
  }

  /// A program's standard output; it must succeed within `limit`.
  std::string run(const std::vector<std::string>& argv, std::chrono::milliseconds limit = 30s) {
    Child c(argv, env(), dir_.path(), "tool");
    EXPECT_TRUE(c.started()) << argv.front() << " cannot be started (" << c.spawn_error() << ")";
    const auto code = c.wait_for(limit);
    EXPECT_EQ(code.value_or(-999), 0) << argv.front() << " " << argv.at(1) << ": " << c.err();
    return c.out();
  }

  /// Waits (90 s at most) until `done` holds for the game's log.
  template <class F>
  bool wait_log(F&& done) {
    const auto end = std::chrono::steady_clock::now() + 90s;
    while (!done(game_->err())) {
      if (!game_->running() || std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
  /// Waits until the game's clock has gone `seconds` past where it is now.
  bool wait_game(double seconds) {
    const double target = std::max(clock_of(game_->err()), 0.0) + seconds;
    return wait_log([&](const std::string& log) { return clock_of(log) >= target; });
  }

  /// A real click (press and release) at a pixel of the window.
  void click(int x, int y) {
    run({"xdotool", "mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    run({"xdotool", "mousedown", "1"});
    ASSERT_TRUE(wait_game(0.25)) << game_->err();  // the press lands in a frame of its own
    run({"xdotool", "mouseup", "1"});
    ASSERT_TRUE(wait_game(0.25)) << game_->err();
  }

  /// The X screen as the player sees it (the window covers it).
  std::optional<Png> screenshot(const std::string& name) {
    const fs::path file = path(name);
    run({"/usr/bin/python3", "-c",
         "import sys\nfrom PIL import ImageGrab\nImageGrab.grab(xdisplay=sys.argv[1]).save(sys.argv[2])",
         display_->display(), file.string()});
    return read_png(file);
  }

  /// Ends the game with SIGTERM (it saves and exits 0).
  void quit() {
    game_->signal(SIGTERM);
    const auto code = game_->wait_for(60s);
    ASSERT_TRUE(code) << "SIGTERM did not end the game";
    EXPECT_EQ(*code, 0) << game_->err();
  }

  bool has_grabber() {
    Child c({"/usr/bin/python3", "-c", "from PIL import ImageGrab, features; assert features.check('xcb')"}, env(),
            dir_.path(), "probe");
    return c.started() && c.wait_for(30s).value_or(-1) == 0;
  }

  test_support::TempDir dir_{"crewgun-live-loop"};
  std::unique_ptr<Xvfb> display_;
  std::unique_ptr<Child> game_;
  std::string window_;
};

// Where the game draws its buttons in a 540x960 window (the 1080x1920 layout at half size).
constexpr int play_x = 270, play_y = 330;     // the play area over the track
constexpr int claim_x = 300, claim_y = 605;   // the first win panel's claim button
constexpr int next_x = 300, next_y = 375;     // the second win panel's next button
constexpr int retry_x = 300, retry_y = 548;   // the lose panel's retry button

void expect_main_screen(const Png& shot, const char* when) {
  SCOPED_TRACE(when);
  EXPECT_GT(share(shot, 60, 875, Hue::blue), 0.8) << "the stickman offer's card";
  EXPECT_GT(share(shot, 222, 880, Hue::red), 0.5) << "the damage offer's card";
  EXPECT_GT(share(shot, 480, 875, Hue::green), 0.8) << "the range offer's card";
  EXPECT_GT(share(shot, 200, 52, Hue::purple), 0.5) << "the level badge";
}

/// The store the game left, read after it quit.
std::unique_ptr<eng::Prefs> store_of(const fs::path& file) {
  static eng::Log quiet(false);
  return eng::Prefs::open(file, quiet);
}

constexpr double run_ends_at = 10.0;  ///< game seconds: the play click comes at about 6 s

TEST_F(LiveLoop, AWonFirstLevelsSpinIsClaimedAndNextBuildsLevelTwoByClicksWhereTheButtonsAre) {
  if (!has_grabber()) GTEST_SKIP() << "no screen grabber: install python3-pil (with XCB) for /usr/bin/python3";
  start_game(run_ends_at, "show_win");
  // The loader hands over to the game scene after at least 5 s; the level's marker logs its label.
  ASSERT_TRUE(wait_log([](const std::string& log) { return count_of(log, "HighScore label:") >= 1; })) << game_->err();
  ASSERT_TRUE(wait_game(0.5));
  const auto main = screenshot("main.png");
  ASSERT_TRUE(main);
  expect_main_screen(*main, "the first main screen");

  click(play_x, play_y);
  ASSERT_LT(clock_of(game_->err()), run_ends_at - 0.5) << "the run started before its scripted end";
  const auto running = screenshot("run.png");
  ASSERT_TRUE(running);
  EXPECT_LT(share(*running, 60, 875, Hue::blue), 0.2) << "play hid the offers";
  EXPECT_GT(share(*running, 200, 52, Hue::purple), 0.5) << "the level badge stays for the run";

  // The win panel comes 3 s after the win; its claim button grows in over a second.
  ASSERT_TRUE(wait_log([](const std::string& log) { return clock_of(log) >= run_ends_at + 4.5; })) << game_->err();
  const auto win = screenshot("win.png");
  ASSERT_TRUE(win);
  EXPECT_GT(share(*win, claim_x + 40, claim_y, Hue::green), 0.7) << "the claim button";
  EXPECT_GT(share(*win, 140, 236, Hue::orange), 0.7) << "the win header";
  click(claim_x, claim_y);
  // Granted 1 s after the claim (channel NONE), paid 2.5 s later, the second panel 0.5 s after.
  ASSERT_TRUE(wait_game(4.5)) << game_->err();
  const auto second = screenshot("win2.png");
  ASSERT_TRUE(second);
  EXPECT_GT(share(*second, next_x + 30, next_y, Hue::blue), 0.7) << "the next button";
  EXPECT_LT(share(*second, claim_x + 40, claim_y, Hue::green), 0.1) << "the first panel is gone";
  click(next_x, next_y);
  ASSERT_TRUE(wait_log([](const std::string& log) { return count_of(log, "HighScore label:") >= 2; })) << game_->err();
  ASSERT_TRUE(wait_game(0.5));
  const auto level2 = screenshot("level2.png");
  ASSERT_TRUE(level2);
  expect_main_screen(*level2, "the second level's main screen");
  quit();

  const auto store = store_of(path("prefs.db"));
  EXPECT_EQ(store->get_int("level_general"), 1) << "the win stored the next level";
  EXPECT_EQ(store->get_int("skin1"), 1);
  EXPECT_GE(store->get_int("coin"), 2 * 75) << "the claimed spin paid at least twice the bonus";
  EXPECT_FALSE(store->has_key("win_bonus_unpaid"));
}

TEST_F(LiveLoop, ALostRunsRetryClickedOnTheLosePanelBuildsTheSameLevelAgain) {
  if (!has_grabber()) GTEST_SKIP() << "no screen grabber: install python3-pil (with XCB) for /usr/bin/python3";
  start_game(run_ends_at, "show_lose");
  ASSERT_TRUE(wait_log([](const std::string& log) { return count_of(log, "HighScore label:") >= 1; })) << game_->err();
  ASSERT_TRUE(wait_game(0.5));
  click(play_x, play_y);
  ASSERT_LT(clock_of(game_->err()), run_ends_at - 0.5) << "the run started before its scripted end";
  // The lose panel 1.5 s after the loss; its retry button grows in over half a second.
  ASSERT_TRUE(wait_log([](const std::string& log) { return clock_of(log) >= run_ends_at + 2.5; })) << game_->err();
  const auto lost = screenshot("lose.png");
  ASSERT_TRUE(lost);
  EXPECT_GT(share(*lost, retry_x + 30, retry_y, Hue::orange), 0.7) << "the retry button";
  EXPECT_LT(share(*lost, 200, 52, Hue::purple), 0.2) << "the level badge is hidden";
  click(retry_x, retry_y);
  ASSERT_TRUE(wait_log([](const std::string& log) { return count_of(log, "HighScore label:") >= 2; })) << game_->err();
  ASSERT_TRUE(wait_game(0.5));
  const auto again = screenshot("again.png");
  ASSERT_TRUE(again);
  expect_main_screen(*again, "the main screen after the retry");
  quit();

  const auto store = store_of(path("prefs.db"));
  EXPECT_EQ(store->get_int("level_general"), 0) << "a loss stores nothing";
  EXPECT_EQ(store->get_int("coin_each_level"), 75);
}

}  // namespace
}  // namespace crewgun
