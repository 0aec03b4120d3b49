// crewgun runs headless without the desktop player's libraries and hands every window run to
// crewgun-desktop beside it (engine/host/launcher.h).
#include "engine/host/desktop.h"  // a desktop player's test: the launcher is in that build only
#include "support/spawn.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;

struct Ran {
  int code = 0;
  std::string err;
};

// Runs `binary` with `args` without a display, the loader listing each library it maps.
Ran run_listing_libraries(const fs::path& binary, const std::vector<std::string>& args, const fs::path& dir) {
  ::setenv("LD_DEBUG", "files", 1);
  test_support::EnvironmentWithoutDisplay env;
  ::unsetenv("LD_DEBUG");
  std::vector<std::string> argv = {binary.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto child = test_support::start_process(argv, dir / "out.txt", dir / "err.txt", env.get());
  Ran r;
  if (child.pid < 0) {
    r.code = -1000;
    r.err = child.error;
    return r;
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  r.code = test_support::exit_code(status);
  r.err = test_support::read_file(dir / "err.txt");
  return r;
}

bool maps(const std::string& loader_lines, const std::string& library) {
  return loader_lines.find(library + " [") != std::string::npos;
}

TEST(Launcher, AHeadlessRunMapsNoneOfThePlayersLibrariesAndAWindowRunIsThePlayers) {
  test_support::TempDir dir;
  const Ran headless = run_listing_libraries(
      CREWGUN_BINARY, {"--headless", "--frames", "1", "--prefs", (dir.path() / "a.db").string()}, dir.path());
  EXPECT_EQ(headless.code, 0) << headless.err.substr(0, 2000);
  for (const char* lib : {"libSDL2-2.0.so.0", "libSDL2_mixer-2.0.so.0", "libepoxy.so.0", "libfreetype.so.6"})
    EXPECT_FALSE(maps(headless.err, lib)) << lib;

  // Without a display the player says so with its own exit status: the run reached it.
  const Ran window = run_listing_libraries(
      CREWGUN_BINARY, {"--size", "270x480", "--prefs", (dir.path() / "b.db").string()}, dir.path());
  EXPECT_EQ(window.code, exit_no_display);
  EXPECT_TRUE(maps(window.err, "libSDL2-2.0.so.0"));
  EXPECT_NE(window.err.find("crewgun: no display"), std::string::npos);
}

TEST(Launcher, WithoutThePlayerBesideItAWindowRunIsAClearFaultAndHeadlessStillRuns) {
  test_support::TempDir dir;
  const fs::path alone = dir.path() / "crewgun";
  fs::copy_file(CREWGUN_BINARY, alone);
  fs::permissions(alone, fs::perms::owner_exec, fs::perm_options::add);
  const Ran window = run_listing_libraries(alone, {"--size", "270x480"}, dir.path());
  EXPECT_EQ(window.code, 1);
  EXPECT_NE(window.err.find("the desktop player " + (dir.path() / "crewgun-desktop").string() + " cannot be started"),
            std::string::npos)
      << window.err.substr(window.err.size() > 2000 ? window.err.size() - 2000 : 0);
  const Ran headless = run_listing_libraries(
      alone, {"--headless", "--frames", "1", "--content", CREWGUN_CONTENT_DIR, "--prefs", (dir.path() / "c.db").string()},
      dir.path());
  EXPECT_EQ(headless.code, 0);
}

}  // namespace
}  // namespace eng
