// The autoplayer in the desktop window, on a virtual X server: crewgun-level campaign --window
// plays through the real window's frames and input, past the loader and the main screen into
// the run, whose frame it writes as a picture.
#include "engine/host/desktop.h"
#include "support/child_process.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

TEST(CampaignWindow, TheAutoplayerPlaysInTheWindow) {
  test_support::TempDir dir("crewgun-campaign-window");
  test_support::Xvfb display(dir.path(), "540x960x24");
  if (display.display().empty()) GTEST_SKIP() << display.error();
  const std::string shot = (dir.path() / "run.png").string();
  test_support::Child tool(
      {CREWGUN_LEVEL_BINARY, "campaign", "--to", "1", "--window", "--screenshot", shot, "--at", "9", "-o",
       (dir.path() / "campaign").string()},
      test_support::window_environment(display, dir.path(), false),
      dir.path(), "tool");
  ASSERT_TRUE(tool.started()) << tool.spawn_error();
  const auto code = tool.wait_for(std::chrono::seconds(100));
  ASSERT_TRUE(code.has_value()) << "still running";
  EXPECT_EQ(*code, 0) << tool.out() << tool.err();
  // 9 s in: the loader handed over at 5 s, the autoplayer tapped play and is steering.
  EXPECT_NE(tool.out().find("screenshot " + shot + " (run)"), std::string::npos) << tool.out() << tool.err();
  const auto picture = test_support::read_png(shot, 3);
  ASSERT_TRUE(picture) << "the picture was written";
  EXPECT_EQ(picture->w, 540);
  EXPECT_EQ(picture->h, 960);
}

}  // namespace
