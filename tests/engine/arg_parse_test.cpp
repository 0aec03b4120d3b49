// The hosts' option readers and the faults of a command line through the binary: the faults
// both hosts share, met alike by each, and each host's own.
#include "engine/host/desktop_args.h"
#include "engine/host/headless.h"

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "support/spawn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace {

namespace fs = std::filesystem;
using test_support::joined;

// One command line and the pieces of text its error has to contain.
struct Fault {
  std::vector<std::string> args;
  std::vector<std::string> named;  // each must appear in the error
};

using Reader = std::function<eng::Result<>(const std::vector<std::string>&)>;

// Drops the parsed options and keeps only success or the error, so that both parsers, whose option
// types differ, fit the one Reader signature.
template <class T>
eng::Result<> status(const eng::Result<T>& r) {
  if (!r) return eng::Error{r.error()};
  return {};
}
eng::Result<> headless_reader(const std::vector<std::string>& args) { return status(parse_headless_args(args)); }
eng::Result<> desktop_reader(const std::vector<std::string>& args) { return status(parse_desktop_args(args)); }

// Matches by substring, so the wording around the named pieces is free to change. A row that fails
// does not stop the rows after it, and the trace shows which arguments it had.
void expect_faults(const Reader& read, const std::vector<Fault>& faults) {
  for (const Fault& f : faults) {
    SCOPED_TRACE(joined(f.args));
    const auto result = read(f.args);
    const std::string& error = result.error();
    EXPECT_FALSE(result);
    for (auto& n : f.named) EXPECT_NE(error.find(n), std::string::npos) << error;
  }
}

TEST(HostArgs, BothHostsRejectTheSharedFaultsAlike) {
  // An option name is not accepted as another option's value, and an empty string counts as no
  // value. For the seed, 4294967296 is 2^32, one more than 32 unsigned bits hold, and "7x" starts
  // with a number but has text left over. The escaped quotes require the error to quote the value
  // as it was typed.
  std::vector<Fault> shared = {
      {{"--bogus"}, {"unknown argument", "--bogus"}},
      {{"--prefs", "--java"}, {"--prefs needs a value"}},
      {{"--scene", ""}, {"--scene needs a value"}},
      {{"--seed", "-1"}, {"--seed", "\"-1\""}},
      {{"--seed", "4294967296"}, {"--seed", "\"4294967296\""}},
      {{"--seed", "7x"}, {"--seed", "\"7x\""}},
  };
  // Every text option of both hosts takes a value.
  for (const char* name :
       {"--prefs", "--content", "--content-pack", "--scene", "--script", "--channel", "--language", "--dump"})
    shared.push_back({{name}, {std::string(name) + " needs a value"}});

  // The same rows go through both parsers, so a shared option that one host words differently
  // fails under that host's name.
  const std::pair<const char*, Reader> hosts[] = {{"headless", headless_reader}, {"desktop", desktop_reader}};
  for (const auto& [host, read] : hosts) {
    SCOPED_TRACE(host);
    expect_faults(read, shared);
  }
}

TEST(HeadlessArgParse, RejectsEachBadListNamingTheFault) {
  // Rows cover unknown words, missing values, values out of range and options that clash.
  // 600000001 is one past the frame limit, and 18446744073709551616 is 2^64, too large for a
  // 64-bit count. The combined limits work on products: 10000000 s at 0.001 s a frame is
  // 10000000000 frames, and 600000000 frames of 1 s are 600000000 s, far above 10000000 s.
  const std::vector<Fault> faults = {
      {{"--frames", "3", "extra"}, {"unknown argument", "extra"}},
      {{"--size", "540x960"}, {"unknown argument", "--size"}},  // a window option
      {{"--frames"}, {"--frames needs a value"}},
      {{"--trace"}, {"--trace needs a value"}},
      {{"--prefs", "--frames", "5"}, {"--prefs needs a value"}},
      {{"--frames", "0"}, {"--frames", "\"0\""}},
      {{"--frames", "abc"}, {"--frames", "\"abc\""}},
      {{"--frames", "-2"}, {"--frames", "\"-2\""}},
      {{"--frames", "600000001"}, {"--frames", "600000000", "\"600000001\""}},
      {{"--frames", "18446744073709551616"}, {"--frames", "\"18446744073709551616\""}},
      {{"--frames", "5", "--seconds", "1"}, {"--frames", "--seconds"}},
      {{"--seconds", "0"}, {"--seconds", "\"0\""}},
      {{"--seconds", "10000001"}, {"--seconds", "\"10000001\""}},
      {{"--dt", "0"}, {"--dt", "\"0\""}},
      {{"--dt", "-1"}, {"--dt", "\"-1\""}},
      {{"--dt", "2"}, {"--dt", "\"2\""}},
      {{"--dt", "nan"}, {"--dt", "\"nan\""}},
      {{"--dt", "1e-300", "--seconds", "1"}, {"--dt", "0.000001", "\"1e-300\""}},
      {{"--dt", "0.0000009"}, {"--dt", "\"0.0000009\""}},
      {{"--dt", "1e-320"}, {"--dt", "\"1e-320\""}},  // below the normal doubles
      // Within each bound, but a run longer than the longest one.
      {{"--seconds", "10000000", "--dt", "0.001"}, {"--seconds", "--dt", "10000000000 frames"}},
      {{"--dt", "1", "--frames", "600000000"}, {"--frames", "--dt", "10000000 s"}},
      {{"--screen", "10"}, {"--screen", "\"10\""}},
      {{"--screen", "0x5"}, {"--screen", "\"0x5\""}},
      {{"--screen", "axb"}, {"--screen", "\"axb\""}},
      {{"--screen", "100x"}, {"--screen", "\"100x\""}},
  };
  expect_faults(headless_reader, faults);
}

TEST(HeadlessArgParse, TakesTheRunLimitsAtTheirBounds) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t frames;  // the run's length in frames
  };
  // Seconds become frames by dividing by the step and rounding up. Without --dt, 10000000 s give
  // 600000000 frames, so the default step is a sixtieth of a second. At 0.6 s, 10000000 / 0.6 is
  // 16666666.67 and becomes 16666667 frames, which last 10000000.2 s and are still accepted. At
  // 0.5 s, 0.001 s is 0.002 of a frame and becomes 1.
  const Case cases[] = {
      {{}, HeadlessOptions::default_frames},
      {{"--frames", "600000000"}, 600000000},
      {{"--seconds", "10000000"}, 600000000},
      {{"--dt", "0.000001", "--seconds", "600"}, 600000000},
      {{"--dt", "1", "--frames", "10000000"}, 10000000},
      {{"--dt", "1", "--seconds", "10000000"}, 10000000},
      {{"--dt", "0.6", "--seconds", "10000000"}, 16666667},  // rounded up past the game time: still the asked run
      {{"--dt", "0.5", "--seconds", "0.001"}, 1},  // shorter than a frame: still one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(joined(c.args));
    auto o = parse_headless_args(c.args);
    // Has to stop here on a refused row, because the next line reads the options out of the
    // result.
    ASSERT_TRUE(o) << o.error();
    EXPECT_EQ(o->frame_count(), c.frames);
  }
}

TEST(DesktopArgParse, RejectsEachBadListNamingTheFault) {
  // --screenshot and --at need each other, so either one alone is a fault. "nan" has its own row
  // because every ordered comparison with it is false, and a plain range test written as "too
  // small or too large" would let it through.
  const std::vector<Fault> faults = {
      {{"--frames", "3"}, {"unknown argument", "--frames"}},  // a headless option
      {{"--size"}, {"--size needs a value"}},
      {{"--size", "540"}, {"--size", "\"540\""}},
      {{"--size", "0x960"}, {"--size", "\"0x960\""}},
      {{"--size", "540x"}, {"--size", "\"540x\""}},
      {{"--size", "99999x960"}, {"--size", "\"99999x960\""}},
      {{"--screenshot", "a.png"}, {"--screenshot needs --at"}},
      {{"--at", "2"}, {"--at", "--screenshot"}},
      {{"--screenshot", "a.png", "--at", "0"}, {"--at", "\"0\""}},
      {{"--screenshot", "a.png", "--at", "nan"}, {"--at", "\"nan\""}},
      {{"--screenshot", "a.png", "--at", "99999"}, {"--at", "\"99999\""}},
      {{"--quit-after", "-3"}, {"--quit-after", "\"-3\""}},
  };
  expect_faults(desktop_reader, faults);
}

// ---------------------------------------------------------------- through the binary

// A bad command line is a usage fault, exit status 2 with the host's usage, before anything runs;
// the desktop host meets its faults before a window opens, so these runs need no display.
class HostMain : public testing::Test {
 protected:
  // Like Fault, but with a single piece of text to look for in what the process prints.
  struct BadRun {
    std::vector<std::string> args;
    std::string named;  // in the fault
  };

  // Each script has one fault: a negative time, a number beyond the range of a double (about
  // 1.8e308), and a key the script format does not know. "empty" is a content folder with no
  // project.json. The members are built before this body runs, so dir_ is ready for path() and
  // write().
  HostMain() {
    write("bad_step.json", R"({"steps": [{"at": -1, "key": "U"}]})");
    write("bad_number.json", R"({"steps": [{"at": 1e400, "key": "U"}]})");
    write("bad_action.json", R"({"steps": [{"at": 1, "jump": true}]})");
    fs::create_directories(path("empty"));
  }

  std::string path(const std::string& name) const { return (dir_.path() / name).string(); }
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before a child process reads it.
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }

  /// Runs `host` (the words before the options: {"--headless"}, or none for the window) with each
  /// row's arguments, on the checkout's content (unless `content` is off) and a fresh store,
  /// without a display.
  void expect_usage_faults(const std::vector<std::string>& host, const char* usage, const std::vector<BadRun>& rows,
                           bool content = true) {
    // Lives for the whole loop, since each child is started with the environment it holds.
    test_support::EnvironmentWithoutDisplay env;
    for (const BadRun& r : rows) {
      std::vector<std::string> argv = {CREWGUN_BINARY};
      argv.insert(argv.end(), host.begin(), host.end());
      // Left out for rows that pass --content-pack: the two options exclude each other, and that
      // fault would be reported instead of the expected one.
      if (content) argv.insert(argv.end(), {"--content", CREWGUN_CONTENT_DIR});
      argv.insert(argv.end(), {"--prefs", path("prefs.db")});
      argv.insert(argv.end(), r.args.begin(), r.args.end());  // a later --content wins
      SCOPED_TRACE(joined(argv));
      const test_support::Started child = test_support::start_process(argv, path("out.txt"), path("err.txt"), env.get());
      // A pid of 0 or below must not reach waitpid, where it would mean a group of children or any
      // child instead of this one.
      ASSERT_GT(child.pid, 0) << child.error;
      int status = 0;
      // Once the child has ended, err.txt is complete and can be read.
      waitpid(child.pid, &status, 0);
      const std::string err = test_support::read_file(path("err.txt"));
      EXPECT_EQ(test_support::exit_code(status), 2) << err;  // a usage fault, not a crash or a run
      EXPECT_NE(err.find(usage), std::string::npos) << err;
      EXPECT_NE(err.find(r.named), std::string::npos) << err;
    }
  }

  test_support::TempDir dir_;
};

// The two prefixes differ right after the program's name, so a fault answered with the other
// host's usage does not pass.
constexpr const char* headless_usage_line = "usage: crewgun --headless";
constexpr const char* desktop_usage_line = "usage: crewgun [--size";

TEST_F(HostMain, BothHostsMeetTheSharedFaultsAlike) {
  // Steps are counted from 1 in the errors, so the only step of bad_step.json is "step 1". The
  // --content rows override the checkout's folder, which comes earlier on the line. The
  // --content-pack row clashes with that same folder, and its pack is never created, so the clash
  // has to be reported ahead of a missing file.
  const std::vector<BadRun> shared = {
      {{"--bogus"}, "--bogus"},
      {{"--seed", "-1"}, "--seed"},
      {{"--script", path("missing.json")}, path("missing.json")},
      {{"--script", path("bad_step.json")}, "step 1"},
      {{"--script", path("bad_number.json")}, "not valid JSON"},
      {{"--script", path("bad_action.json")}, "unknown key \"jump\""},
      {{"--content", path("empty")}, "project.json"},
      {{"--content", "/nonexistent/content"}, "project.json"},
      {{"--content-pack", path("content.pack")}, "--content and --content-pack exclude each other"},
  };
  {
    SCOPED_TRACE("headless");
    expect_usage_faults({"--headless"}, headless_usage_line, shared);
  }
  {
    SCOPED_TRACE("desktop");
    expect_usage_faults({}, desktop_usage_line, shared);
  }
}

TEST_F(HostMain, EachHostMeetsItsOwnFaults) {
  // 10000000 s at 0.000001 s a frame would be 10^13 frames. The scene name is well formed, so that
  // row is refused only once the name is looked up in the content.
  expect_usage_faults({"--headless"}, headless_usage_line,
                      {
                          {{"--dt", "2"}, "--dt"},
                          {{"--dt", "1e-300", "--seconds", "1"}, "--dt"},  // would never end
                          {{"--frames", "600000001"}, "--frames"},
                          {{"--seconds", "10000000", "--dt", "0.000001"}, "a run is at most"},
                          {{"--frames", "1", "--scene", "nosuch"}, "nosuch"},
                      });
  expect_usage_faults({}, desktop_usage_line,
                      {
                          {{"--size", "1x1"}, "--size"},
                          {{"--screenshot", "x.png"}, "--screenshot"},
                      });
}

// An output file may not be one of the run's inputs: the store (through a symlink or a hard link
// too, or where its journals go), the content pack, the content folder, the script. The run is
// refused before anything is written and the store keeps its progress.
TEST_F(HostMain, OutputsThatWouldOverwriteAnInputAreRefused) {
  // Must be the same file that expect_usage_faults passes as --prefs; otherwise the outputs below
  // would not collide with the run's store.
  const fs::path store = path("prefs.db");
  {
    Log log(false);
    // Progress to lose: the last check of this test reads this value back.
    Prefs::open(store, log)->set_int("level_general", 42);
  }
  // Three ways to reach the store under another name. The symlink resolves to its path. The hard
  // link is a separate name for the same file, so comparing paths cannot reveal it. The last link
  // points at a journal that does not exist yet, and writing through it would create one beside
  // the store.
  fs::create_symlink(store, path("link.db"));
  fs::create_hard_link(store, path("hard.db"));
  fs::create_symlink(store.string() + "-journal", path("dangling"));
  write("script.json", R"({"steps": []})");
  // The ".." has to be resolved: the path goes through scenes/ but ends directly in the content
  // folder.
  const std::string content_file = std::string(CREWGUN_CONTENT_DIR) + "/scenes/../output-test.json";
  const std::pair<std::string, const char*> outputs[] = {
      {store.string(), "would overwrite the preference store"},
      {path("link.db"), "would overwrite the preference store"},
      {path("hard.db"), "would overwrite the preference store"},
      {store.string() + "-wal", "would overwrite the preference store"},
      {path("dangling"), "would overwrite the preference store"},
      {content_file, "is inside the content folder"},
      {path("script.json"), "would overwrite the script"},
  };
  // Taken after the setup and before the first run, for the comparison at the end.
  const std::string bytes = test_support::read_file(store);
  // Builds the arguments and the exact phrase expected, option first, then file, then reason. For
  // --dump on the script the phrase is "--dump", the path and "would overwrite the script".
  // --screenshot also gets --at, or the missing partner would be the fault reported.
  auto row = [](const char* option, const std::string& file, const char* why, std::vector<std::string> before) {
    before.insert(before.end(), {option, file});
    if (std::string(option) == "--screenshot") before.insert(before.end(), {"--at", "1"});
    return BadRun{before, std::string(option) + " " + file + " " + why};
  };
  // Pairs each option with each output, so two options give 14 rows. Every row passes the script,
  // which makes script.json an input of that run.
  auto rows_for = [&](std::initializer_list<const char*> options) {
    std::vector<BadRun> rows;
    for (const char* option : options)
      for (const auto& [file, why] : outputs) rows.push_back(row(option, file, why, {"--script", path("script.json")}));
    return rows;
  };
  // Here the pack is both the run's input and the output asked for, so these rows are run with
  // `content` off.
  auto pack_rows = [&](std::initializer_list<const char*> options) {
    std::vector<BadRun> rows;
    for (const char* option : options)
      rows.push_back(row(option, CREWGUN_CONTENT_PACK, "would overwrite the content pack",
                         {"--content-pack", CREWGUN_CONTENT_PACK}));
    return rows;
  };
  {
    SCOPED_TRACE("headless");
    expect_usage_faults({"--headless"}, headless_usage_line, rows_for({"--trace", "--dump"}));
    expect_usage_faults({"--headless"}, headless_usage_line, pack_rows({"--trace", "--dump"}), false);
  }
  {
    SCOPED_TRACE("desktop");
    expect_usage_faults({}, desktop_usage_line, rows_for({"--dump", "--screenshot"}));
    expect_usage_faults({}, desktop_usage_line, pack_rows({"--dump", "--screenshot"}), false);
  }
  // Compared before the store is opened again below, as opening it could itself touch the file.
  // Using == inside EXPECT_TRUE keeps the raw bytes out of a failure message.
  EXPECT_TRUE(test_support::read_file(store) == bytes) << "the store changed";
  // Neither the file in the content folder nor the journal behind the dangling link may have been
  // created by a refused run.
  EXPECT_FALSE(fs::exists(std::string(CREWGUN_CONTENT_DIR) + "/output-test.json"));
  EXPECT_FALSE(fs::exists(store.string() + "-journal"));
  Log log(false);
  EXPECT_EQ(Prefs::open(store, log)->get_int("level_general"), 42);
}

}  // namespace
}  // namespace eng
