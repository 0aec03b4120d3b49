// The autoplayer in the desktop window, on a virtual X server: crewgun-level campaign --window
// plays through the real window's frames and input, past the loader and the main screen into
// the run, whose frame it writes as a picture.
#include "engine/host/desktop.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(CampaignWindow, TheAutoplayerPlaysInTheWindow) {
  test_support::TempDir dir("crewgun-campaign-window");
  test_support::Xvfb display(dir.path(), "540x960x24");
  if (display.display().empty()) GTEST_SKIP() << display.error();
  std::ofstream(dir.path() / "lsan.supp")
      << "leak:libGLX_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libdbus\n";
  const std::string shot = (dir.path() / "run.png").string();
  test_support::Child tool(
      {CREWGUN_LEVEL_BINARY, "campaign", "--to", "1", "--window", "--screenshot", shot, "--at", "9", "-o",
       (dir.path() / "campaign").string()},
      {"DISPLAY=" + display.display(), "WAYLAND_DISPLAY", "LIBGL_ALWAYS_SOFTWARE=1", "SDL_AUDIODRIVER=dummy",
       "LSAN_OPTIONS=suppressions=" + (dir.path() / "lsan.supp").string() + ":print_suppressions=0:detect_leaks=0",
       "XDG_DATA_HOME=" + (dir.path() / "data").string()},
      dir.path(), "tool");
  ASSERT_TRUE(tool.started()) << tool.spawn_error();
  const auto code = tool.wait_for(std::chrono::seconds(100));
  ASSERT_TRUE(code.has_value()) << "still running";
  EXPECT_EQ(*code, 0) << tool.out() << tool.err();
  // 9 s in: the loader handed over at 5 s, the autoplayer tapped play and is steering.
  EXPECT_NE(tool.out().find("screenshot " + shot + " (run)"), std::string::npos) << tool.out() << tool.err();
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr) << "the picture was written";
  stbi_image_free(px);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 960);
}

}  // namespace
