// The command line of crewgun-level: options, usage and dispatch to the commands.
#include "engine/content/content_checks.h"
#include "engine/content/file_write.h"
#include "engine/content/folder_source.h"
#include "engine/host/runtime.h"
#include "game/level_kinds.h"
#include "tools/crewgun_level/commands.h"
#include "tools/crewgun_level/content_schema.h"
#include "tools/crewgun_level/session.h"
#include "tools/crewgun_level/upgrade_table.h"

#include <unistd.h>

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

namespace crewgun::level_tool {

namespace {

// usage_text replaces "@HAZARDS@", so the marker has to stay in the text. The limits named here,
// such as 2 to 64 for --scale, are written out again in run_level_tool's checks; a change has to
// be made in both places.
constexpr const char* usage_form =
    "usage: crewgun-level [--content DIR] COMMAND ...\n"
    "\n"
    "  build SKETCH.json -o FILE [--seed N]\n"
    "      Runs the level authoring operations on a sketched level and writes the level file.\n"
    "      The sketch is a level object; each child named after an operation is replaced:\n"
    "        Breakables    its children by name: \"BreakableObstacle Money 1\" ... \"Money 6\",\n"
    "                      \"BreakableObstacle Stickman 1\" ... \"Stickman 6\", \"BreakableObstacle\",\n"
    "                      \"EscapingGiant\", \"ExplosiveBarrel\"\n"
    "        Obstacles     its children by name:\n"
    "@HAZARDS@"
    "        Gates         each child a gate; a side adds when the first material of the mesh at\n"
    "                      child 1 / side / child 0 is named \"Glass\", else subtracts (1 to 3, drawn\n"
    "                      from --seed, default 1)\n"
    "        Money         each child a coin\n"
    "        Stickmen      each child a collectable stickman\n"
    "        Finish        the finish section\n"
    "        TurnPlatform  a turning platform\n"
    "      (\"Money 2\", a name followed by a space and more, works the same.) Other children stay.\n"
    "  check [DIR] [--format table|csv] [--progress]\n"
    "      Loads every level_N.json of DIR (default: the content's resources/_levels) and prints per\n"
    "      level its length, its time at the player's speed and what it holds, then the faults:\n"
    "      load errors, no finish, objects outside the steering bounds or past the finish line,\n"
    "      objects sharing over a quarter of the smaller one's footprint, a number missing from\n"
    "      1..N. Exit status 1 when there is a fault. CSV goes to the output, its faults to errors.\n"
    "  map N -o FILE.png [--dir DIR] [--scale PX]\n"
    "      A top-down picture of level N (PX pixels per metre, default 16, from 2 to 64).\n"
    "  checks [-o FILE]\n"
    "      Checks every scene and template of the content as the game does before it builds one and\n"
    "      writes what was found sound, with a stamp of every file: the game takes these results\n"
    "      instead of checking again while every file keeps its stamp (the build makes\n"
    "      content.checks so). Exit status 0 whatever the content's faults: they are not kept.\n"
    "  schema [-o FILE]\n"
    "      The JSON Schema of scene, template, level and record files, made from the registry.\n"
    "  upgrades [-o FILE]\n"
    "      The upgrade table of the main screen (each offer's keys, start price and value, and the\n"
    "      steps of a purchase with coins and of a video) as JSON: tools/upgrades.json, which\n"
    "      tools/make_levels.py reads, is this output.\n"
    "  validate FILE...\n"
    "      Checks content files against that schema, then builds each scene, template and level\n"
    "      as the game does before it shows one (in a scratch world, with the content's templates):\n"
    "      load errors, the limits on objects and nesting, templates that instantiate themselves.\n"
    "  campaign [--from N] [--to N] [--skill good|average] [--ads none|all] [--max-tries N]\n"
    "           [--seed N] [--channel NAME] [--window [--screenshot FILE.png --at S]] [-o DIR]\n"
    "      The autoplayer plays from a fresh store through the whole game: main screen and\n"
    "      upgrades (the cheapest first while the coins cover it; with --ads all also each free\n"
    "      offer by its video), the run, the spin (declined; with --ads all claimed), next, or retry\n"
    "      after a loss. Levels 1 to --to (default 1 to 100; those before --from are played but not\n"
    "      recorded). A level not won in --max-tries runs (default 20) is reported lost and ends\n"
    "      the campaign. Writes DIR/campaign.csv (default DIR: campaign) and, where the build has\n"
    "      PLplot, DIR/difficulty.png, coins.png and tries.png; a line per level on errors.\n"
    "      --window plays in the desktop window in real time (headless by default, at 1/60 s);\n"
    "      with --screenshot it runs at 1/60 s and stops at S seconds, writing that frame.\n"
    "      Exit status 1 when a level was lost.\n"
    "\n"
    "  --content DIR   the content folder (holding project.json); default: $CREWGUN_CONTENT or the\n"
    "                  build's content/\n"
    "Exit status: 0 done, 1 a fault in the content or the files, 2 bad usage.\n";

// The usage, with the hazards' placeholder names from their list (game/level_kinds.h).
std::string usage_text() {
  std::string names;
// CREWGUN_LEVEL_HAZARDS applies this to the hazards of its list. One with an empty placeholder
// gets no line, and the leading spaces line the names up with those under Breakables.
#define CREWGUN_HAZARD_HELP(name, placeholder, tried) \
  if (std::string_view(placeholder).size()) names += std::string("                      \"") + placeholder + "\"\n";
  CREWGUN_LEVEL_HAZARDS(CREWGUN_HAZARD_HELP)
#undef CREWGUN_HAZARD_HELP
  std::string text = usage_form;
  // 9 is the length of "@HAZARDS@". Without the marker, find would give npos and replace would
  // throw std::out_of_range.
  text.replace(text.find("@HAZARDS@"), 9, names);
  return text;
}

// True only if the whole text is one decimal number that fits an int: "", "12a", "+5" and
// "99999999999" fail. "-3" passes, so callers check the lower bound themselves. After a failure
// `out` may still have changed ("12a" leaves 12 in it) and must not be used.
bool parse_int(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

/// `text` to `output`, or to `out` when no file is named.
int print_text(const char* command, const std::string& text, const std::filesystem::path& output, std::ostream& out,
               std::ostream& err) {
  // The return value becomes the command's exit status, so a failed write ends as 1 with the
  // reason on err.
  if (output.empty()) {
    out << text;
    return 0;
  }
  if (auto written = eng::write_file(output, text); !written) {
    err << "crewgun-level " << command << ": " << written.error() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

// Works in three steps: the arguments are sorted into strings, faults common to all commands are
// settled, then the block of the named command converts and checks the options it uses and returns
// the exit status. A bad --scale is therefore a fault for map but goes unread by schema.
int run_level_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::filesystem::path content;
  std::string command;
  std::vector<std::string> positional;
  std::string output, format = "table", dir, seed, scale, from, to, skill, ads, max_tries, channel, screenshot, at;
  bool progress = false, help = false, window = false;
  std::string fault;
  // Stops at the first fault. Options may stand before or after the command: "--seed 3 build
  // a.json -o b.json" gives the command "build", the positional "a.json", seed "3" and output
  // "b.json". An option given twice keeps its last value.
  for (std::size_t i = 0; i < args.size() && fault.empty(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like and moves i past it, so "--seed -3" reaches
    // the seed check as "-3" and is not read as an option.
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) fault = a + " needs a value";
      else into = args[++i];
    };
    if (a == "--help" || a == "-h") help = true;
    else if (a == "--content") {
      std::string v;
      value(v);
      content = v;
    } else if (a == "-o" || a == "--output") value(output);
    else if (a == "--format") value(format);
    else if (a == "--dir") value(dir);
    else if (a == "--seed") value(seed);
    else if (a == "--scale") value(scale);
    else if (a == "--progress") progress = true;
    else if (a == "--window") window = true;
    else if (a == "--screenshot") value(screenshot);
    else if (a == "--at") value(at);
    else if (a == "--from") value(from);
    else if (a == "--to") value(to);
    else if (a == "--skill") value(skill);
    else if (a == "--ads") value(ads);
    else if (a == "--max-tries") value(max_tries);
    else if (a == "--channel") value(channel);
    else if (a.size() > 1 && a[0] == '-') fault = "unknown option " + a;
    else if (command.empty()) command = a;
    else positional.push_back(a);
  }
  // Comes before the fault check, so --help needs no command and wins over a fault that follows
  // it. A fault earlier in the line ends the loop before --help is seen.
  if (help) {
    out << usage_text();
    return 0;
  }
  // Usage faults go to err with status 2, while help that was asked for goes to out with 0.
  auto usage = [&](const std::string& why) {
    err << "crewgun-level: " << why << "\n\n" << usage_text();
    return 2;
  };
  if (!fault.empty()) return usage(fault);
  if (command.empty()) return usage("no command given");
  if (content.empty()) content = eng::default_content_dir();
  // A file output that is not a regular file (a link, a device) is refused before any work.
  if (!output.empty() && (command == "map" || command == "build" || command == "schema" || command == "checks" ||
                           command == "upgrades"))
    if (auto writable = eng::writable_target(output); !writable) return usage("-o: " + writable.error());

  if (command == "check") {
    if (positional.size() > 1) return usage("check takes at most one folder");
    if (format != "table" && format != "csv") return usage("--format is table or csv, not \"" + format + "\"");
    // With no folder named, an empty path is passed on. Progress is also switched on without
    // --progress when descriptor 2, standard error, is a terminal.
    CheckOptions o{content, positional.empty() ? std::filesystem::path() : std::filesystem::path(positional[0]),
                   format == "csv", progress || ::isatty(2)};
    return check_levels(o, out, err);
  }
  if (command == "map") {
    MapOptions o;
    o.content = content;
    o.dir = dir;
    // The count is tested first, so positional[0] is read only when it exists. Without --scale the
    // default in MapOptions stays.
    if (positional.size() != 1 || !parse_int(positional[0], o.level) || o.level < 1)
      return usage("map takes one level number from 1");
    if (output.empty()) return usage("map needs -o FILE.png");
    if (!scale.empty() && (!parse_int(scale, o.scale) || o.scale < 2 || o.scale > 64))
      return usage("--scale is a whole number of pixels per metre from 2 to 64");
    o.output = output;
    return map_level(o, out, err);
  }
  if (command == "build") {
    if (positional.size() != 1) return usage("build takes one sketch file");
    if (output.empty()) return usage("build needs -o FILE");
    // The last field is the seed, 1 unless --seed is given. Its text is read as a signed int and
    // refused below 0, so the conversion to unsigned below can't change the value.
    BuildOptions o{content, positional[0], output, 1};
    int s = 0;
    if (!seed.empty() && (!parse_int(seed, s) || s < 0)) return usage("--seed is a whole number from 0");
    if (!seed.empty()) o.seed = unsigned(s);
    return build_level(o, out, err);
  }
  if (command == "campaign") {
    if (!positional.empty()) return usage("campaign takes no arguments, only options");
    CampaignCommandOptions o;
    o.content = content;
    if (!from.empty() && (!parse_int(from, o.from) || o.from < 1)) return usage("--from is a level number from 1");
    if (!to.empty() && (!parse_int(to, o.to) || o.to < 1)) return usage("--to is a level number from 1");
    // Compared once the defaults are in place: with the usage's default end of 100, "--from 120"
    // alone is refused, while "--from 120 --to 130" passes.
    if (o.to < o.from) return usage("--to comes before --from");
    if (!skill.empty()) {
      // Skill::named decides which names exist; the message below and the usage text repeat them,
      // so a new name has to be added there too.
      auto named = autoplay::Skill::named(skill);
      if (!named) return usage("--skill is good or average, not \"" + skill + "\"");
      o.skill = *named;
    }
    if (!ads.empty() && ads != "none" && ads != "all") return usage("--ads is none or all, not \"" + ads + "\"");
    // A missing --ads leaves the string empty, which counts as none.
    o.watch_ads = ads == "all";
    if (!max_tries.empty() && (!parse_int(max_tries, o.max_tries) || o.max_tries < 1))
      return usage("--max-tries is a whole number from 1");
    int s = 1;
    if (!seed.empty() && (!parse_int(seed, s) || s < 0)) return usage("--seed is a whole number from 0");
    if (!seed.empty()) o.seed = unsigned(s);
    o.channel = channel;
    // Here -o names a folder, which is why campaign is not among the commands whose output must
    // pass writable_target above.
    if (!output.empty()) o.output = output;
    o.window = window;
    // Either option needs the other and --window, but --window may stand alone.
    if (!screenshot.empty() || !at.empty()) {
      if (!window || screenshot.empty() || at.empty()) return usage("--screenshot FILE.png --at S go together, with --window");
      char* end = nullptr;
      // `at` is not empty here, so `end` at the closing null means the whole text was a number:
      // "2.5" passes, "2.5s" does not. The form !(o.at > 0) also refuses NaN, which o.at <= 0
      // would let through; infinity fails the 3600 limit.
      o.at = std::strtod(at.c_str(), &end);
      if (*end || !(o.at > 0) || o.at > 3600) return usage("--at is a number of seconds above 0, at most 3600");
      o.screenshot = screenshot;
    }
    return run_campaign(o, out, err);
  }
  if (command == "schema") {
    if (!positional.empty()) return usage("schema takes no arguments");
    return print_schema(content, output, out, err);
  }
  if (command == "checks") {
    if (!positional.empty()) return usage("checks takes no arguments");
    return print_checks(content, output, out, err);
  }
  // The table takes nothing from the content folder, so no session is opened and a broken folder
  // does not stop this command.
  if (command == "upgrades") {
    if (!positional.empty()) return usage("upgrades takes no arguments");
    return print_text("upgrades", upgrade_table_text(), output, out, err);
  }
  if (command == "validate") {
    if (positional.empty()) return usage("validate takes one or more files");
    return validate_files(content, positional, out, err);
  }
  // Each command block above returns, so only an unknown name gets here.
  return usage("unknown command \"" + command + "\"");
}

int print_schema(const std::filesystem::path& content, const std::filesystem::path& output, std::ostream& out,
                 std::ostream& err) {
  ToolSession session(content);
  // Has to come before content(): a session that failed may have no runtime behind it. The
  // session's temporary folder is removed on either way out, when it leaves scope.
  if (!session.ok()) {
    err << "crewgun-level schema: " << session.error() << "\n";
    return 1;
  }
  return print_text("schema", content_schema(session.content()).dump(2) + "\n", output, out, err);
}

int print_checks(const std::filesystem::path& content, const std::filesystem::path& output, std::ostream& out,
                 std::ostream& err) {
  ToolSession session(content);
  if (!session.ok()) {
    err << "crewgun-level checks: " << session.error() << "\n";
    return 1;
  }
  // The folder is given twice, as loaded by the session and as a FolderSource on the same path. An
  // error from the check itself gives status 1 and leaves the output file unwritten.
  auto checks = eng::check_content(session.content(), eng::FolderSource(content));
  if (!checks) {
    err << "crewgun-level checks: " << checks.error() << "\n";
    return 1;
  }
  return print_text("checks", eng::checks_json(*checks).dump() + "\n", output, out, err);
}

}  // namespace crewgun::level_tool
