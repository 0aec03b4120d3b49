// The ad console in the desktop player (Xvfb, Mesa's software GL): F9 in a scripted run opens
// its panel over the shop, a dark box with light text across the upper screen.
#include "support/child_process.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(AdConsoleWindow, F9DrawsThePanelOverTheGame) {
  test_support::TempDir dir;
  test_support::Xvfb display(dir.path(), "1080x1920x24");
  ASSERT_FALSE(display.display().empty()) << display.error();
  std::ofstream(dir.path() / "f9.json") << R"({"steps": [{"at": 0.5, "ads": {"call": "sp"}}, {"at": 1.0, "key": "F9"}]})";
  std::ofstream(dir.path() / "plain.json") << R"({"steps": [{"at": 0.5, "ads": {"call": "sp"}}]})";
  auto env = test_support::window_environment(display, dir.path(), /*leak_checks=*/false);
  env.push_back("CREWGUN_PREFS=" + (dir.path() / "prefs.db").string());
  for (const char* name : {"f9", "plain"}) {
    test_support::Child g({CREWGUN_BINARY, "--scene", "shop", "--size", "540x960", "--channel", "FENDRA", "--script",
                           (dir.path() / (std::string(name) + ".json")).string(), "--screenshot",
                           (dir.path() / (std::string(name) + ".png")).string(), "--at", "1.5"},
                          env, dir.path(), name);
    ASSERT_TRUE(g.started()) << g.spawn_error();
    ASSERT_EQ(g.wait_for(60s).value_or(-999), 0) << g.err();
  }
  const auto shot = test_support::read_png(dir.path() / "f9.png", 4);
  const auto plain = test_support::read_png(dir.path() / "plain.png", 4);
  ASSERT_TRUE(shot && plain) << "no PNG written";
  // Rows of the upper screen that turned mostly dark, and light (text) pixels in them.
  int dark_rows = 0, light_in_dark = 0;
  for (int y = 0; y < shot->h / 2; ++y) {
    int dark = 0, light = 0, was_dark = 0;
    for (int x = 0; x < shot->w; ++x) {
      const std::uint8_t *a = shot->at(x, y), *b = plain->at(x, y);
      dark += a[0] + a[1] + a[2] < 150;
      was_dark += b[0] + b[1] + b[2] < 150;
      light += a[0] + a[1] + a[2] > 400;
    }
    if (dark > shot->w / 2 && was_dark < shot->w / 2) {
      ++dark_rows;
      light_in_dark += light;
    }
  }
  EXPECT_GT(dark_rows, shot->h / 4) << "the panel is not drawn";
  EXPECT_GT(light_in_dark, 200) << "no text on the panel";
}

}  // namespace
