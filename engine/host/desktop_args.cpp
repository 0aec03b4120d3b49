// The desktop host's command line, the inputs it names and its display check: in every build,
// so a build without the window reads (and rejects) the same arguments as one with it.
#include "engine/host/desktop_args.h"

#include "engine/host/arg_parse.h"
#include "engine/host/headless.h"
#include "engine/host/host_run.h"

#include <cstdlib>

namespace eng {
namespace {

// Longest run a --screenshot or --quit-after may ask for: an hour.
constexpr double max_run_seconds = 3600.0;

}  // namespace

std::string desktop_usage() {
  return "usage: crewgun [--size WxH] [--seed N] [--prefs FILE] [--content DIR | --content-pack FILE]\n"
         "               [--scene NAME] [--script FILE] [--channel NAME] [--java] [--language NAME]\n"
         "               [--dump FILE|-] [--quit-after SECONDS] [--screenshot FILE.png --at SECONDS]";
}

// Each option writes straight into o while the words are read, so a fault part way leaves o half
// filled; the error is returned in its place and the caller never sees it. An option given twice
// keeps its last value, since parse_args calls its take again.
Result<DesktopOptions> parse_desktop_args(const std::vector<std::string>& args) {
  DesktopOptions o;
  const ArgOption options[] = {
      {"--size", "WIDTHxHEIGHT from 16x16 to 16384x16384",
       [&](const std::string& v) { return parse_size(v, 16, 16384, o.width, o.height); }},
      seed_option(o.seed),
      {"--at", "a number of seconds above 0 and at most 3600", seconds_to(o.at, max_run_seconds)},
      {"--quit-after", "a number of seconds above 0 and at most 3600", seconds_to(o.quit_after, max_run_seconds)},
      flag_option("--java", o.java),
      text_option("--prefs", o.prefs),
      text_option("--content", o.content),
      text_option("--content-pack", o.content_pack),
      text_option("--scene", o.scene),
      text_option("--script", o.script),
      text_option("--channel", o.channel),
      text_option("--language", o.language),
      text_option("--dump", o.dump),
      text_option("--screenshot", o.screenshot),
  };
  if (auto read = parse_args(args, options); !read) return Error{read.error()};
  // A valid --at is above 0, so 0 is "not given".
  if (!o.screenshot.empty() && o.at == 0.0) return Error{"--screenshot needs --at SECONDS"};
  // Refused because run_desktop reads at only for a screenshot run: --at 5 alone would change
  // nothing.
  if (o.screenshot.empty() && o.at != 0.0) return Error{"--at is the moment of a --screenshot FILE"};
  return o;
}

// The order matters: the script is read first because use_disk_steps needs its steps, and the
// content, the Java side and the preference file are put into ro before check_outputs holds the
// outputs against them. Without a script, steps stays as the caller passed it.
int check_desktop_inputs(const DesktopOptions& o, const GameHooks& game, std::vector<ScriptStep>& steps,
                         RuntimeOptions& ro) {
  if (!o.script.empty()) {
    auto parsed = read_script_file(o.script, game.script_actions);
    if (!parsed) return host_fault("--script: " + parsed.error(), 2, desktop_usage());
    steps = std::move(*parsed);
  }
  if (auto used = use_content(ro, o.content, o.content_pack); !used)
    return host_fault(used.error(), 2, desktop_usage());
  if (auto used = use_java_side(ro, o.java); !used) return host_fault(used.error(), 2);
  ro.prefs_file = o.prefs;
  if (auto checked = check_outputs(ro, o.script, {{"--dump", o.dump}, {"--screenshot", o.screenshot}}); !checked)
    return host_fault(checked.error(), 2, desktop_usage());
  use_disk_steps(ro, steps);
  return 0;
}

// Only Linux outside Android is tested. Elsewhere this succeeds, and a missing display shows up as
// the failing video init in run_desktop.
Result<> display_available() {
#if defined(__linux__) && !defined(__ANDROID__)
  // A variable that is set but empty counts as unset. One of the two being filled is enough.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) return Error{"DISPLAY and WAYLAND_DISPLAY are unset"};
#endif
  return {};
}

}  // namespace eng
