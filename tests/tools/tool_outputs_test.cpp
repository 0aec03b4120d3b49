// The tools' file outputs, through their binaries: crewgun-pack's pack and crewgun-level's map,
// level, schema and campaign table are each a regular file replaced whole, or left as they were.
// A link, a device or a FIFO where the output goes is refused as bad usage (exit 2) and left
// alone; a write that fails part-way (a full disk) fails the command and keeps the old file.
#include "support/spawn.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::names_in;
using test_support::read_file;
using test_support::TempDir;
using testing::HasSubstr;
using testing::Not;

const std::string content_dir = CREWGUN_CONTENT_DIR;

struct Ran {
  int code = -1;
  std::string output;  ///< standard output and error, as they came
};

// Runs `argv`, its files limited to `limit` bytes when given. SIGXFSZ is ignored, so a write past
// the limit fails as on a full disk; the output comes back through a pipe, which no limit reaches.
Ran run(const std::vector<std::string>& argv, std::optional<rlim_t> limit = std::nullopt) {
  std::vector<std::string> args = argv;
  std::vector<char*> a;
  for (auto& s : args) a.push_back(s.data());
  a.push_back(nullptr);
  int pipe_fds[2];
  Ran r;
  if (::pipe(pipe_fds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipe_fds[0]);
    ::dup2(pipe_fds[1], 1);
    ::dup2(pipe_fds[1], 2);
    if (limit) {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit l{};
      l.rlim_cur = l.rlim_max = *limit;
      ::setrlimit(RLIMIT_FSIZE, &l);
    }
    ::execv(a[0], a.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) r.output.append(buf, std::size_t(n));
  ::close(pipe_fds[0]);
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid) r.code = test_support::exit_code(status);
  return r;
}

TEST(ToolOutputs, OnlyARegularFileOrANewPathIsWritten) {
  TempDir dir;
  const fs::path d = dir.path();
  fs::create_directories(d / "content");
  std::ofstream(d / "content/project.json") << R"({"scenes": []})";
  std::ofstream(d / "kept.txt") << "kept";
  // Never /dev/null itself: a link to it stands for it, as a device of the test's own would.
  fs::create_symlink("/dev/null", d / "to-null");
  fs::create_symlink(d / "kept.txt", d / "to-file");
  ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0644), 0);
  fs::create_directory(d / "folder");
  const bool device = ::mknod((d / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;

  const std::string pack = CREWGUN_PACK_BINARY, level = CREWGUN_LEVEL_BINARY;
  const auto at = [&](const char* name) { return (d / name).string(); };
  const struct {
    std::vector<std::string> argv;
    const char* target;
    const char* says;
  } refused[] = {
      {{pack, at("content"), at("to-null")}, "to-null", "is a symbolic link, not a regular file"},
      {{pack, at("content"), at("to-file")}, "to-file", "is a symbolic link, not a regular file"},
      {{pack, at("content"), at("fifo")}, "fifo", "is a FIFO, not a regular file"},
      {{pack, at("content"), at("folder")}, "folder", "is a folder, not a regular file"},
      {{pack, at("content"), at("device")}, "device", "is a device, not a regular file"},
      {{level, "--content", content_dir, "map", "1", "-o", at("to-file")}, "to-file", "is a symbolic link"},
      {{level, "--content", content_dir, "schema", "-o", at("to-null")}, "to-null", "is a symbolic link"},
  };
  const std::set<std::string> before = names_in(d);
  for (const auto& c : refused) {
    if (std::string(c.target) == "device" && !device) continue;
    SCOPED_TRACE(test_support::joined(c.argv));
    const fs::file_type was = fs::symlink_status(d / c.target).type();
    const Ran r = run(c.argv);
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_THAT(r.output, HasSubstr(at(c.target) + " " + c.says));
    EXPECT_THAT(r.output, HasSubstr("usage: "));
    EXPECT_EQ(fs::symlink_status(d / c.target).type(), was);
  }
  EXPECT_EQ(read_file(d / "kept.txt"), "kept");
  EXPECT_EQ(fs::read_symlink(d / "to-null"), "/dev/null");
  EXPECT_EQ(names_in(d), before) << "no temporary file is left";

  // A regular file is replaced, a new path made.
  for (const char* out : {"kept.txt", "new.pack"}) {
    const Ran r = run({pack, at("content"), at(out)});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(read_file(d / out).substr(0, 8), "CREWPACK");
  }
}

TEST(ToolOutputs, AWriteThatFailsPartWayKeepsTheOldFileAndFails) {
  TempDir dir;
  const fs::path d = dir.path();
  std::ofstream(d / "sketch.json") << R"({"name": "level_sketch", "children": [{"name": "Finish", "position": [0, 0, 150]}]})";
  fs::create_directories(d / "campaign");
  const std::string pack = CREWGUN_PACK_BINARY, level = CREWGUN_LEVEL_BINARY;
  const auto at = [&](const char* name) { return (d / name).string(); };
  // Each limit lies below the output's size (a few MiB, 70 KB, 180 KB, 800 bytes, 300 bytes).
  const struct {
    std::vector<std::string> argv;
    const char* output;
    rlim_t limit;
  } cases[] = {
      {{pack, content_dir, at("content.pack")}, "content.pack", 65536},
      {{level, "--content", content_dir, "map", "1", "-o", at("map.png")}, "map.png", 4096},
      {{level, "--content", content_dir, "schema", "-o", at("schema.json")}, "schema.json", 4096},
      {{level, "--content", content_dir, "build", at("sketch.json"), "-o", at("level.json")}, "level.json", 512},
      {{level, "--content", content_dir, "campaign", "--from", "1", "--to", "1", "-o", at("campaign")},
       "campaign/campaign.csv", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(test_support::joined(c.argv));
    std::ofstream(d / c.output) << "the old file";
    const std::set<std::string> before = names_in(d), inside = names_in(d / "campaign");
    const Ran r = run(c.argv, c.limit);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_THAT(r.output, HasSubstr("cannot write " + at(c.output) + ": File too large"));
    EXPECT_THAT(r.output, Not(HasSubstr("wrote ")));
    EXPECT_EQ(read_file(d / c.output), "the old file");
    EXPECT_EQ(names_in(d), before) << "no temporary file is left";
    EXPECT_EQ(names_in(d / "campaign"), inside) << "no temporary file is left";
  }
}

}  // namespace
