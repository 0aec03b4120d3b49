// crewgun-level campaign: the autoplayer through levels from a fresh store, its table and pictures.
#include "tools/autoplay/campaign.h"

#include "tools/autoplay/campaign_plots.h"
#include "tools/autoplay/campaign_table.h"
#include "tools/crewgun_level/commands.h"

#include "engine/content/file_write.h"
#include "engine/host/desktop.h"
#include "game/game_hooks.h"


#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <system_error>

namespace crewgun::level_tool {

namespace fs = std::filesystem;

// Plays a range of levels with the autoplayer and reports the outcome as a table, a summary and
// pictures. The options are first copied into the campaign's own, and the output folder is tested
// before any time is spent playing. Play then runs either inside a desktop window, driven by a
// frame hook, or directly through run(); both leave their result in `played`, from which
// everything after is read. Progress and faults go to `err`, results to `out`. A campaign that
// stops early still gets its table, but the status is 1.
int run_campaign(const CampaignCommandOptions& o, std::ostream& out, std::ostream& err) {
  autoplay::CampaignOptions c;
  c.from = o.from;
  c.to = o.to;
  c.player.skill = o.skill;
  c.player.watch_ads = o.watch_ads;
  if (o.seed) c.player.seed = c.seed = *o.seed;
  c.max_tries = o.max_tries;
  c.content_dir = o.content;
  c.channel = o.channel;

  std::error_code ec;
  // A folder that already exists is not an error here, and the error code form reports failure
  // without throwing.
  fs::create_directories(o.output, ec);
  if (ec) {
    err << "crewgun-level campaign: cannot make " << o.output.string() << ": " << ec.message() << "\n";
    return 1;
  }
  // The table is written at the end, whole; its temporary file made now shows a folder that
  // cannot take it before the campaign is played.
  const fs::path csv_path = o.output / "campaign.csv";
  // Returns 2, the status for bad usage, where the other failures here give 1.
  if (auto writable = eng::writable_target(csv_path); !writable) {
    err << "crewgun-level campaign: " << writable.error() << "\n";
    return 2;
  }
  eng::FileWrite csv(csv_path);
  if (!csv.ok()) {
    err << "crewgun-level campaign: " << csv.error() << "\n";
    return 1;
  }

  const auto started = std::chrono::steady_clock::now();
  auto wall = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); };
  // Both ends count: levels 5 to 8 are 4, and level 7 is then shown as [3/4].
  const int total = o.to - o.from + 1;
  // Captures locals by reference, so the campaign that calls it must not outlive this function.
  c.on_level = [&](const autoplay::LevelRecord& r) {
    char line[200];
    std::snprintf(line, sizeof line, "[%d/%d] level %d (layout %d): %s, %d %s, %.0f s of play, coins %d -> %d, %.1f s\n",
                  r.level - o.from + 1, total, r.level, r.layout, r.won ? "won" : "LOST", r.tries,
                  r.tries == 1 ? "try" : "tries", r.seconds, r.coins_before, r.coins_after, wall());
    err << line << std::flush;
  };
  err << "campaign: levels " << o.from << " to " << o.to << ", skill " << o.skill.name << ", ads "
      << (o.watch_ads ? "all" : "none") << (o.from > 1 ? " (the levels before are played first, unrecorded)" : "")
      << "\n";
  // Stays empty in window mode until the first frame, since the campaign needs the host's runtime.
  std::unique_ptr<autoplay::Campaign> played;
  if (o.window) {
    // The window's host runs the frames; the campaign plays on its runtime, on a store of its own.
    const autoplay::ScratchStore store;
    if (store.prefs().empty()) {
      err << "crewgun-level campaign: cannot make a temporary folder for the store\n";
      return 1;
    }
    eng::DesktopOptions d;
    d.prefs = store.prefs().string();
    d.content = o.content.string();
    d.channel = o.channel;
    if (o.seed) d.seed = *o.seed;
    d.screenshot = o.screenshot;
    d.at = o.at;
    // The hook is called once per frame, so it closes the previous frame before it opens the next.
    // After a 16 ms frame and at the start of a 17 ms one, after_frame gets 0.016 and before_frame
    // 0.017.
    double last_dt = 0;
    const eng::FrameHook hook = [&](eng::Runtime& rt, double dt) {
      if (!played) {
        played = std::make_unique<autoplay::Campaign>(c, rt);
        // A campaign that could not start ends the hook at once; its error text is read from the
        // object later.
        if (!played->ok()) return false;
      } else {
        played->after_frame(last_dt);
      }
      last_dt = dt;
      return played->before_frame(dt);
    };
    std::string no_display;
    const int rc = eng::run_desktop(d, game_hooks(), &no_display, hook);
    if (rc == eng::exit_no_display) {
      err << "crewgun-level campaign --window: no display: " << no_display << "\n";
      return 1;
    }
    // The host ended before the hook ever ran, so there is no campaign to report. A status of 0 is
    // turned into 1, any other is passed on.
    if (!played) return rc ? rc : 1;
    // Returns before the table is committed, so a screenshot run does not write campaign.csv.
    if (!o.screenshot.empty()) {  // a look at the autoplayer at work, not a campaign
      if (rc == 0) out << "screenshot " << o.screenshot << " (" << autoplay::screen_name(played->screen()) << ")\n";
      return rc;
    }
  } else {
    played = std::make_unique<autoplay::Campaign>(c);
    if (played->ok()) (void)played->run();  // the outcome is read from the campaign below
  }
  autoplay::Campaign& campaign = *played;
  if (!campaign.ok()) {
    err << "crewgun-level campaign: " << campaign.error() << "\n";
    return 1;
  }
  const bool finished = campaign.finished();

  // Rendered in memory first, so the file receives the table in one write followed by the commit.
  std::ostringstream table;
  autoplay::write_campaign_csv(campaign.levels(), table);
  if (!csv.write(table.str()) || !csv.commit()) {  // commit's error is csv.error() too
    err << "crewgun-level campaign: " << csv.error() << "\n";
    return 1;
  }
  // Splits the summary of tries in two: with 30 authored levels the lines read "tries 1-30" and
  // "tries 31+".
  const int shipped = campaign.authored_levels();
  const autoplay::CampaignSummary s = autoplay::summarise(campaign.levels(), shipped);
  char line[256];
  out << "levels " << s.levels << " won " << s.won << "\n";
  std::snprintf(line, sizeof line, "tries 1-%d: most %d, mean %.2f\ntries %d+: most %d, mean %.2f\n", shipped,
                s.most_tries_first, s.mean_tries_first, shipped + 1, s.most_tries_cycle, s.mean_tries_cycle);
  out << line;
  out << "coins earned " << s.coins_earned << " spent " << s.coins_spent << "\n";
  std::snprintf(line, sizeof line, "time %.0f s of play in %.1f s (%llu frames)\n", s.game_seconds, wall(),
                static_cast<unsigned long long>(campaign.frames()));
  out << line;
  out << "table " << csv_path.string() << "\n";

  int status = finished ? 0 : 1;
  if (!finished)
    err << "crewgun-level campaign: stopped: "
        << (campaign.stop_reason().empty() ? "the window was closed" : campaign.stop_reason()) << "\n";
  // With no level recorded there is nothing to draw, and the status already tells how the run
  // ended.
  if (campaign.levels().empty()) return status;
  const autoplay::PlotResult plots = autoplay::write_campaign_plots(
      campaign.levels(), o.output,
      "crewgun campaign, skill " + o.skill.name + ", ads " + (o.watch_ads ? "all" : "none"));
  if (!plots.error.empty()) {
    err << "crewgun-level campaign: no pictures: " << plots.error << "\n";
    // Missing pictures count as a failure only where this build is able to draw them; elsewhere
    // the message is all.
    if (autoplay::campaign_plots_available()) status = 1;
  }
  // Pictures that were written are listed even when an error was reported.
  for (const fs::path& p : plots.written) out << "picture " << p.string() << "\n";
  return status;
}

}  // namespace crewgun::level_tool
