// The command line of crewgun-ads: options, usage, dispatch, and the reports.
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/host/arg_parse.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "tools/crewgun_ads/ad_check.h"
#include "tools/crewgun_ads/commands.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <filesystem>
#include <ostream>

namespace crewgun::ads_tool {
namespace {

// Printed for help and after each usage error. The limits and defaults it states are set in
// run_ads_tool and SessionOptions, and must change together with them.
constexpr const char* usage_text =
    "usage: crewgun-ads [--content DIR] COMMAND ...\n"
    "\n"
    "  check [--channel NAME | --all]\n"
    "      Loads the ad records of each channel (content/resources/Ad/Init/NAME, default --all) through\n"
    "      the game's loader and prints a line per finding, \"error: FILE: FIELD: what\" or\n"
    "      \"warning: ...\", then a summary line per channel. Errors: a record the loader refuses, a\n"
    "      file that is no ad record, a key the game requests (its code, or a button in a scene or\n"
    "      template) that no record carries on a channel with records, one key on two records.\n"
    "      Warnings: a skip count without the interval rule, a cool-down of 0 with the rule on, a\n"
    "      pause on a kind that is not an interstitial, a close key that makes no call, a refresh\n"
    "      period of 0, a scene banner of an unknown scene, a refresh stop for an unknown key.\n"
    "      Exit status 1 when there is an error.\n"
    "  simulate --channel NAME (--session FILE | --campaign N) [--csv] [--seconds S]\n"
    "           [--ads none|all] [--answer-after S]\n"
    "      Plays a session through the real gates on virtual time (frames of 1/60 s) with a\n"
    "      simulated ad SDK that answers as the desktop test activity does (interstitials close\n"
    "      and videos complete --answer-after seconds after a show, default 1). A session file is\n"
    "      a headless script of \"ads\" steps ({\"at\": 12, \"ads\": {\"call\": \"ins1\"}}) and Java-side\n"
    "      \"message\" steps, played on the shop scene for --seconds (default: the last step + 5 s),\n"
    "      as `crewgun --headless --scene shop --java --script FILE` plays it. --campaign N plays\n"
    "      levels 1 to N with the autoplayer from a fresh store (--ads all, the default, takes the\n"
    "      offers by video and claims the spin) and takes every request the game makes. Prints the\n"
    "      timeline of gate decisions (what shows, what a gate swallowed), a table per key\n"
    "      (requests, shown, swallowed by the first-request lock, the interval, the cool-down, no\n"
    "      record) and the ads per minute of play; --csv prints the table alone as CSV.\n"
    "\n"
    "  --content DIR   the content folder (holding project.json); default: $CREWGUN_CONTENT or the\n"
    "                  build's content/\n"
    "Exit status: 0 done, 1 an error in the records or a session that could not be played, 2 bad usage.\n";

// Checks one channel, or each known channel when the name is empty, and returns the exit status. A
// name must already have been accepted by ChannelFromName, since the result is dereferenced here;
// run_ads_tool sees to that.
int check(const std::filesystem::path& dir, const std::string& channel, std::ostream& out, std::ostream& err) {
  std::error_code ec;
  // The error_code overload does not throw: a path that cannot be examined reads as no content
  // folder, which is bad usage (2), whereas a project that fails to load gives 1.
  if (!std::filesystem::is_regular_file(dir / "project.json", ec)) {
    err << "crewgun-ads: no content folder at " << dir.string() << " (it holds project.json)\n";
    return 2;
  }
  eng::Log log(false);
  eng::Registry registry(log);
  // Engine and game types are both registered before the project is loaded, so that they are in
  // the registry by then.
  eng::register_engine_types(registry);
  game_hooks().register_types(registry);
  eng::Content content(dir, registry, log);
  if (!content.load_project()) {
    err << "crewgun-ads: the content folder " << dir.string() << " could not be loaded (project.json)\n";
    return 1;
  }
  std::vector<QorType::Channel> channels;
  if (channel.empty()) {
    for (const auto& [name, c] : QorType::ChannelNames()) channels.push_back(c);
  } else {
    channels.push_back(*QorType::ChannelFromName(channel));
  }
  // The buttons' keys are gathered once and passed to the check of each channel.
  const std::vector<ButtonKey> buttons = button_keys(content);
  int errors = 0;
  for (QorType::Channel c : channels) {
    const ChannelCheck r = check_channel(content, log, c, buttons);
    for (const Finding& f : r.findings) out << finding_line(f) << "\n";
    out << QorType::ChannelName(c) << ": " << r.records << " record" << (r.records == 1 ? "" : "s") << ", "
        << r.errors() << " error" << (r.errors() == 1 ? "" : "s") << ", " << r.warnings() << " warning"
        << (r.warnings() == 1 ? "" : "s") << "\n";
    // Summed over the channels, so one with errors does not stop the rest from being checked.
    // Warnings alone leave the status at 0.
    errors += r.errors();
  }
  return errors ? 1 : 0;
}

// Names the result for the timeline. A dispatched event splits three ways in the same order as in
// tally, so timeline and table agree: closing first, then whether a call was made.
const char* outcome_text(const SessionEvent& e) {
  using O = AdRequestOutcome;
  switch (e.outcome) {
    case O::requested: return "requested";
    case O::granted_no_ads: return "granted (no ads)";
    case O::no_record: return "no record";
    case O::first_lock: return "first-lock";
    case O::interval_skip: return "interval";
    case O::cool_down: return "cool-down";
    case O::dispatched: return e.closing ? "closed" : e.called ? "shown" : "no call";
  }
  return "?";
}

}  // namespace

// Writes the report from the events and tallies run_session left in r. It does not look at
// r.error, so the caller has to report that itself.
void print_session(const SessionResult& r, bool csv, std::ostream& out) {
  char line[256];
  if (csv) {
    out << "key,requests,shown,closed,no_call,granted,first_lock,interval,cool_down,no_record,pending\n";
    // The CSV also carries no_call and granted, which have no column in the text table. With 5
    // requests, 2 shown, 1 closed and 1 stopped by the interval, pending comes to 1.
    for (const KeyTally& k : r.keys)
      out << k.key << "," << k.requests << "," << k.shown << "," << k.closed << "," << k.no_call << "," << k.granted << ","
          << k.first_lock << "," << k.interval << "," << k.cool_down << "," << k.no_record << "," << k.pending() << "\n";
    return;
  }
  std::snprintf(line, sizeof line, "channel %s: %.1f s of play (%llu frames)\n", r.channel.c_str(), r.seconds,
                static_cast<unsigned long long>(r.frames));
  out << line << "timeline\n";
  for (const SessionEvent& e : r.events) {
    // Left out of the timeline, but still counted in the requests column.
    if (e.outcome == AdRequestOutcome::requested) continue;
    std::string detail = e.call;
    // Here the detail is the time left. Other swallowed requests have an empty e.call, so their
    // detail stays blank.
    if (e.outcome == AdRequestOutcome::cool_down) {
      char left[48];
      std::snprintf(left, sizeof left, "%.1f s left", double(e.cool_down_left));
      detail = left;
    }
    std::snprintf(line, sizeof line, "  %9.3f  %-8s %-16s %s\n", e.time, e.key.c_str(), outcome_text(e), detail.c_str());
    out << line;
  }
  out << "per key\n";
  std::snprintf(line, sizeof line, "  %-8s %8s %6s %6s %10s %8s %9s %9s %7s\n", "key", "requests", "shown", "closed",
                "first-lock", "interval", "cool-down", "no record", "pending");
  out << line;
  for (const KeyTally& k : r.keys) {
    std::snprintf(line, sizeof line, "  %-8s %8d %6d %6d %10d %8d %9d %9d %7d\n", k.key.c_str(), k.requests, k.shown,
                  k.closed, k.first_lock, k.interval, k.cool_down, k.no_record, k.pending());
    out << line;
  }
  // The rates fall back to 0 when no time was played, which avoids a division by zero. With 6
  // shows in 120 s, minutes is 2 and the rate 3.00.
  const double minutes = r.seconds / 60.0;
  std::snprintf(line, sizeof line, "ads per minute: %.2f (%d shown in %.2f min); full-screen %.2f (%d)\n",
                minutes > 0 ? r.shows() / minutes : 0.0, r.shows(), minutes,
                minutes > 0 ? r.full_screen_shows() / minutes : 0.0, r.full_screen_shows());
  out << line;
}

// Splits the command from the options, parses them, checks that they fit the command, then runs
// it. Numeric options are first held as text, so that one not given can be told from one given as
// 0.
int run_ads_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string content, channel, session, campaign, seconds, ads, answer;
  bool all = false, csv = false, help = false, short_help = false;
  const eng::ArgOption options[] = {
      eng::text_option("--content", content), eng::text_option("--channel", channel),
      eng::text_option("--session", session), eng::text_option("--campaign", campaign),
      eng::text_option("--seconds", seconds),  eng::text_option("--ads", ads),
      eng::text_option("--answer-after", answer), eng::flag_option("--all", all),
      eng::flag_option("--csv", csv),          eng::flag_option("--help", help),
      eng::flag_option("-h", short_help),
  };
  // The command is the first word that is neither an option nor an option's value.
  std::string command;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option's value must not be mistaken for the command: in "--channel NAME check", NAME
    // stays with --channel and check becomes the command.
    const bool takes_value = std::any_of(std::begin(options), std::end(options),
                                         [&](const eng::ArgOption& o) { return o.take && o.name == args[i]; });
    if (command.empty() && !takes_value && !args[i].starts_with("-")) {
      command = args[i];
      continue;
    }
    // Once the command is found, further plain words land here too, for parse_args to judge. A
    // value option at the very end is passed on without a value.
    rest.push_back(args[i]);
    if (takes_value && i + 1 < args.size()) rest.push_back(args[++i]);
  }
  const eng::Result<> parsed = eng::parse_args(rest, options);
  help = help || short_help;
  // Tested before the parse result, so help given along with a bad option can still print the
  // usage with status 0.
  if (help) {
    out << usage_text;
    return 0;
  }
  auto usage = [&](const std::string& why) {
    err << "crewgun-ads: " << why << "\n\n" << usage_text;
    return 2;
  };
  if (!parsed) return usage(parsed.error());
  if (command.empty()) return usage("no command given");
  // Done ahead of both commands, because check relies on the name being known.
  if (!channel.empty() && !QorType::ChannelFromName(channel)) {
    std::string known;
    for (const auto& [name, c] : QorType::ChannelNames()) known += (known.empty() ? "" : ", ") + name;
    return usage("unknown channel \"" + channel + "\" (" + known + ")");
  }
  const std::filesystem::path dir = content.empty() ? eng::default_content_dir() : std::filesystem::path(content);

  if (command == "check") {
    // Beyond this conflict --all changes nothing for check, which covers all channels when none is
    // named.
    if (all && !channel.empty()) return usage("check takes --channel NAME or --all, not both");
    if (!session.empty() || !campaign.empty() || csv || !seconds.empty() || !ads.empty() || !answer.empty())
      return usage("check takes only --channel NAME or --all");
    return check(dir, channel, out, err);
  }
  if (command == "simulate") {
    if (all) return usage("simulate takes one --channel NAME");
    if (channel.empty()) return usage("simulate needs --channel NAME");
    // Equal emptiness means both were given or neither; exactly one is required.
    if (session.empty() == campaign.empty()) return usage("simulate takes --session FILE or --campaign N");
    SessionOptions o;
    o.content = dir;
    o.channel = channel;
    o.session = session;
    if (!campaign.empty() && (!eng::parse_number(campaign, o.campaign_levels) || o.campaign_levels < 1 ||
                              o.campaign_levels > 1000))
      return usage("--campaign is a number of levels from 1 to 1000");
    // o.seconds stays 0 when the option is absent, which run_session reads as the last step plus 5
    // s, so an explicit 0 is refused.
    if (!seconds.empty() && (!eng::parse_double(seconds, o.seconds) || o.seconds <= 0 || o.seconds > 1e6))
      return usage("--seconds is a number of seconds above 0, at most 1000000");
    if (!seconds.empty() && !campaign.empty()) return usage("--seconds is for a session file; a campaign runs its levels");
    if (!ads.empty() && ads != "none" && ads != "all") return usage("--ads is none or all, not \"" + ads + "\"");
    if (!ads.empty() && campaign.empty()) return usage("--ads is for --campaign");
    // Also true when --ads is absent, as only "none" turns it off.
    o.campaign_ads = ads != "none";
    double after = 1;
    if (!answer.empty() && (!eng::parse_double(answer, after) || after < 0 || after > 3600))
      return usage("--answer-after is a number of seconds from 0 to 3600");
    // Rounds to the nearest millisecond: 1.005 * 1000 comes out just under 1005, and truncation
    // alone would give 1004. The limit of 3600 s keeps the result within 3600000, which fits an
    // int.
    o.answer_millis = int(after * 1000.0 + 0.5);
    std::error_code ec;
    // Tested here rather than left to run_session, so that a wrong folder or session path is bad
    // usage (2) and not a failed session (1).
    if (!std::filesystem::is_regular_file(dir / "project.json", ec))
      return usage("no content folder at " + dir.string() + " (it holds project.json)");
    if (!session.empty() && !std::filesystem::is_regular_file(session, ec))
      return usage("--session: no file " + session);
    const SessionResult r = run_session(o);
    if (!r.error.empty()) {
      err << "crewgun-ads simulate: " << r.error << "\n";
      // An error with events means the session broke off partway: what was played is still
      // printed, and the status is 1.
      if (r.events.empty()) return 1;
    }
    print_session(r, csv, out);
    return r.error.empty() ? 0 : 1;
  }
  return usage("unknown command \"" + command + "\"");
}

}  // namespace crewgun::ads_tool
