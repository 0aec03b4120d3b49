// FileWrite: an output replaced whole or left as it was, never through a link or a device, and
// no temporary file left behind either way.
#include "engine/content/file_write.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test_support::names_in;
using test_support::read_file;
using test_support::TempDir;

TEST(FileWrite, WritesANewFileOrReplacesAnOldOneKeepingItsPermissions) {
  TempDir dir;
  const fs::path file = dir.path() / "out.json";
  auto written = write_file(file, "first");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_file(file), "first");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  written = write_file(file, std::string(100000, 'x'));
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(read_file(file), std::string(100000, 'x'));
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.json"});

  {
    FileWrite dropped(file);
    ASSERT_TRUE(dropped.ok()) << dropped.error();
    EXPECT_TRUE(dropped.write(std::string_view("never committed")));
  }
  EXPECT_EQ(read_file(file), std::string(100000, 'x'));
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.json"});

  written = write_file(dir.path() / "no-folder/out.json", "x");
  const std::string& error = written.error();
  EXPECT_FALSE(written);
  EXPECT_NE(error.find("cannot write " + (dir.path() / "no-folder/out.json").string()), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// Renaming over any of these would replace the entry itself: the device node, the link.
TEST(FileWrite, RefusesEveryTargetButARegularFileLeavingItAsItWas) {
  TempDir dir;
  const fs::path d = dir.path();
  std::ofstream(d / "kept.txt") << "kept";
  fs::create_symlink("/dev/null", d / "to-null");
  fs::create_symlink(d / "kept.txt", d / "to-file");
  fs::create_symlink(d / "missing.txt", d / "dangling");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
  fs::create_directory(d / "folder");
  // A device of its own (root may make one), as /dev/null is.
  const bool device = ::mknod((d / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const struct {
    const char* name;
    const char* is;
  } cases[] = {{"to-null", "a symbolic link"}, {"to-file", "a symbolic link"}, {"dangling", "a symbolic link"},
               {"fifo", "a FIFO"},             {"folder", "a folder"},        {"device", "a device"}};
  const std::set<std::string> before = names_in(d);
  for (const auto& c : cases) {
    if (std::string(c.name) == "device" && !device) continue;
    SCOPED_TRACE(c.name);
    const fs::path target = d / c.name;
    const fs::file_status was = fs::symlink_status(target);
    EXPECT_EQ(writable_target(target).error(), target.string() + " is " + c.is + ", not a regular file");
    const auto written = write_file(target, "written");
    EXPECT_FALSE(written);
    EXPECT_EQ(written.error(), writable_target(target).error());
    EXPECT_EQ(fs::symlink_status(target).type(), was.type());
  }
  EXPECT_TRUE(writable_target(d / "kept.txt"));
  EXPECT_TRUE(writable_target(d / "new.txt"));
  EXPECT_FALSE(writable_target(d.string() + "/"));
  EXPECT_EQ(read_file(d / "kept.txt"), "kept");
  EXPECT_EQ(fs::read_symlink(d / "to-null"), "/dev/null");
  EXPECT_EQ(names_in(d), before);
}

// A write that comes up short (a full disk; here the file size limit, its signal ignored so the
// write fails as on a full disk) fails the whole write: the old file stays, no part is left.
TEST(FileWrite, AFailedWriteLeavesTheOldFileAndNoPart) {
  TempDir dir;
  const fs::path file = dir.path() / "out.bin";
  std::ofstream(file) << "old";
  const auto write_past_the_limit = [&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    const auto written = write_file(file, std::string(10000, 'x'));
    std::_Exit(!written && written.error().find("cannot write " + file.string() + ": File too large") == 0 ? 0 : 1);
  };
  EXPECT_EXIT(write_past_the_limit(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(file), "old");
  EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"out.bin"});
}

}  // namespace
}  // namespace eng
