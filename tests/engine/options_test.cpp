// The hosts' option readers: the faults both share, read alike by each, and each host's own.
#include "engine/host/desktop.h"
#include "engine/host/headless.h"

#include "support/spawn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace eng {
namespace {

using test_support::joined;

// One bad argument list and what its error must say. The named texts are looked up as substrings,
// so a row pins the option and the quoted value but leaves the rest of the wording free.
struct Fault {
  std::vector<std::string> args;
  std::vector<std::string> named;  // each must appear in the error
};

using Reader = std::function<bool(const std::vector<std::string>&, std::string&)>;

// Reduces the parse result to success or failure, so the parsers of both hosts fit the one Reader
// signature; the options read are dropped.
bool headless_reader(const std::vector<std::string>& args, std::string& error) {
  return bool(parse_headless_args(args, error));
}
bool desktop_reader(const std::vector<std::string>& args, std::string& error) {
  return bool(parse_desktop_args(args, error));
}

// A failed EXPECT lets the remaining rows run, and the trace carries the row's arguments because
// rows have no name.
void expect_faults(const Reader& read, const std::vector<Fault>& faults) {
  for (const Fault& f : faults) {
    SCOPED_TRACE(joined(f.args));
    // New for each row, so text left by an earlier fault cannot satisfy this one.
    std::string error;
    EXPECT_FALSE(read(f.args, error));
    for (auto& n : f.named) EXPECT_NE(error.find(n), std::string::npos) << error;
  }
}

TEST(HostArgs, BothHostsRejectTheSharedFaultsAlike) {
  // The seed rows step outside the unsigned 32-bit range on both sides: -1 is below it, and
  // 4294967296 is 2^32, one past its end. A following word that starts with -- is not taken as a
  // value, and an empty value counts as missing.
  std::vector<Fault> shared = {
      {{"--bogus"}, {"unknown argument", "--bogus"}},
      {{"--prefs", "--java"}, {"--prefs needs a value"}},
      {{"--scene", ""}, {"--scene needs a value"}},
      {{"--seed", "-1"}, {"--seed", "\"-1\""}},
      {{"--seed", "4294967296"}, {"--seed", "\"4294967296\""}},
      {{"--seed", "7x"}, {"--seed", "\"7x\""}},
  };
  // Every text option of both hosts takes a value.
  for (const char* name : {"--prefs", "--content", "--scene", "--script", "--channel", "--language", "--dump"})
    shared.push_back({{name}, {std::string(name) + " needs a value"}});

  // The same rows run once per parser, so the trace needs the host's name to tell which one
  // failed.
  const std::pair<const char*, Reader> hosts[] = {{"headless", headless_reader}, {"desktop", desktop_reader}};
  for (const auto& [host, read] : hosts) {
    SCOPED_TRACE(host);
    expect_faults(read, shared);
  }
}

TEST(HeadlessArgs, RejectsEachBadListNamingTheFault) {
  // 600000001 is one above the frame limit, which the error must also state, and
  // 18446744073709551616 is 2^64, so it must be refused and not wrap to 0. --frames and --seconds
  // both set the run's length and exclude each other. At 0.001 s a frame, 10000000 s comes to
  // 10000000000 frames.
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

TEST(HeadlessArgs, TakesTheRunLimitsAtTheirBounds) {
  struct Case {
    std::vector<std::string> args;
    std::uint64_t frames;  // the run's length in frames
  };
  // The third row fixes the default step at 1/60 s: 10000000 s gives 600000000 frames. A part
  // frame counts as a whole one: 10000000 / 0.6 is 16666666.67, so 16666667 frames.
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
    std::string error;
    auto o = parse_headless_args(c.args, error);
    // ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->frame_count(), c.frames);
  }
}

TEST(DesktopArgs, RejectsEachBadListNamingTheFault) {
  // --screenshot and --at are accepted only as a pair, so each is tried without the other. The
  // rows with a bad --at time include --screenshot, so that the time itself is what gets refused.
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

}  // namespace
}  // namespace eng
