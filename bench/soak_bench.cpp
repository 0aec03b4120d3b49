// The soak: the autoplayer plays --levels consecutive levels (default 1000) from a fresh store in
// one process, headless, at 1/60 s, through the whole loop. It reports
//   rss     resident memory after each level: its value at level 10, the largest after it, the last
//   alloc   heap allocations in the steady frames (a run on for over a second, still on after):
//           from the second level on, and after the warm-up (the first tenth of the levels, at
//           least 20: SQLite's write-ahead log has its first checkpoint, after a thousand pages,
//           in the first hundred levels, and it sizes its buffers then)
//   store   the saved progress against what the wins imply: the level, the bonus and difficulty
//           bases, the upgrades' values and prices against their levels, the coins against the
//           campaign's own account (earned less spent), the first skins, nothing owed
// and the run's time. Targets (exit status 1 otherwise): every level won, resident memory at most
// 2 MiB above its level-10 value, no allocation in a steady frame after the warm-up, the store
// as implied.
//   bench_soak [--levels N] [--skill good|average]     progress every 50 levels on stderr
#include "bench/support/alloc_counter.h"
#include "bench/support/measured_run.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "game/upgrades.h"
#include "tools/autoplay/campaign.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using crewgun::autoplay::LevelRecord;

double resident_mib() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int usage(const char* why) {
  std::fprintf(stderr, "bench_soak: %s\nusage: bench_soak [--levels N] [--skill good|average]\n", why);
  return 2;
}

struct Check {
  int failed = 0;
  void operator()(const char* what, long long got, long long want) {
    const bool ok = got == want;
    if (!ok) ++failed;
    std::printf("  %-28s %lld%s\n", what, got, ok ? "" : (" (want " + std::to_string(want) + ")").c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  int levels = 1000;
  crewgun::autoplay::Skill skill = crewgun::autoplay::Skill::good();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf("usage: bench_soak [--levels N] [--skill good|average]\n");
      return 0;
    }
    if (i + 1 >= argc) return usage((a + " needs a value").c_str());
    const std::string v = argv[++i];
    if (a == "--levels") {
      char* end = nullptr;
      levels = int(std::strtol(v.c_str(), &end, 10));
      if (*end || levels < 11 || levels > 100000) return usage("--levels is a whole number from 11 to 100000");
    } else if (a == "--skill") {
      auto named = crewgun::autoplay::Skill::named(v);
      if (!named) return usage("--skill is good or average");
      skill = *named;
    } else {
      return usage(("unknown option " + a).c_str());
    }
  }

  const bench_support::ScratchDir dir("crewgun-soak");
  if (dir.path().empty()) return 1;
  const fs::path prefs = dir.path() / "prefs.db";
  crewgun::autoplay::CampaignOptions o;
  o.to = levels;
  o.player.skill = skill;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs = prefs;
  std::vector<double> rss;
  const auto started = Clock::now();
  auto wall = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
  o.on_level = [&](const LevelRecord& r) {
    rss.push_back(resident_mib());
    if (r.level % 50 == 0)
      std::fprintf(stderr, "level %d/%d: %s, rss %.1f MiB, %.0f s\n", r.level, levels, r.won ? "won" : "LOST", rss.back(), wall());
  };

  std::uint64_t steady_frames = 0, steady_allocating = 0, steady_allocations = 0, warm_allocating = 0;
  const int warm_up = std::max(20, levels / 10);
  std::vector<int> allocating_levels;  // where they were (the first 20)
  allocating_levels.reserve(20);
  long long earned = 0, spent = 0;
  int tries = 0, last_coins = 0;
  bool finished = false;
  std::string stopped;
  std::uint64_t frames = 0;
  {
    crewgun::autoplay::Campaign c(o);
    if (!c.ok()) {
      std::fprintf(stderr, "bench_soak: %s\n", c.error().c_str());
      return 1;
    }
    for (;;) {
      const bool steady_before = c.steady();
      const std::uint64_t before = bench_support::allocations();
      if (!c.step()) break;
      // From the second level on: the first one grows what is grown once (the first aimed ray
      // sizes the physics' ray-test stack, pools reach their size).
      if (steady_before && c.steady() && c.wins() >= 1) {
        const std::uint64_t n = bench_support::allocations() - before;
        ++steady_frames;
        steady_allocating += n > 0;
        steady_allocations += n;
        if (n > 0 && allocating_levels.size() < 20) allocating_levels.push_back(c.wins() + 1);
        if (n > 0 && c.wins() >= warm_up) ++warm_allocating;
      }
    }
    finished = c.finished();
    stopped = c.stop_reason();
    frames = c.frames();
    for (const LevelRecord& r : c.levels()) {
      earned += r.coins_earned;
      spent += r.coins_spent;
      tries += r.tries;
    }
    if (!c.levels().empty()) last_coins = c.levels().back().coins_after;
  }
  const double seconds = wall();
  const int won = finished ? levels : int(rss.size()) - 1;

  std::printf("soak: %d levels, %s, %d tries, %llu frames (%.0f s of play) in %.1f s\n", levels,
              finished ? "every one won" : ("stopped: " + stopped).c_str(), tries,
              static_cast<unsigned long long>(frames), double(frames) / 60.0, seconds);
  int failed = finished ? 0 : 1;
  if (rss.size() >= 10) {
    double largest = 0;
    for (std::size_t i = 10; i < rss.size(); ++i) largest = std::max(largest, rss[i]);
    const double growth = largest - rss[9];
    std::printf("rss: level 10 %.2f MiB, largest after %.2f MiB (+%.2f MiB), last %.2f MiB%s\n", rss[9], largest, growth,
                rss.back(), growth > 2.0 ? "  OVER THE 2 MiB LIMIT" : "");
    failed += growth > 2.0;
  }
  std::string where;
  for (int level : allocating_levels) where += (where.empty() ? ", at level " : " ") + std::to_string(level);
  std::printf("alloc: %llu steady frames, %llu with an allocation (%llu allocations%s); after level %d: %llu\n",
              static_cast<unsigned long long>(steady_frames), static_cast<unsigned long long>(steady_allocating),
              static_cast<unsigned long long>(steady_allocations), where.c_str(), warm_up,
              static_cast<unsigned long long>(warm_allocating));
  failed += warm_allocating > 0;

  // The store as the wins leave it, read back by a runtime of its own.
  eng::RuntimeOptions ro;
  ro.content_dir = CREWGUN_CONTENT_DIR;
  ro.prefs_file = prefs;
  ro.console_log = false;
  eng::Runtime rt(ro, crewgun::game_hooks());
  eng::Prefs& p = rt.prefs();
  auto get = [&](const char* key) { return (long long)p.get_int(key); };
  std::printf("store:\n");
  Check check;
  check("level_general", get("level_general"), won);
  check("coin_each_level", get("coin_each_level"), 75 + 35LL * won);
  check("breakable_obstacle", get("breakable_obstacle"), 5 + 5LL * won);
  check("barrel", get("barrel"), 10 + 2LL * won);
  check("giant", get("giant"), 6 + won);
  check("coin (earned - spent)", get("coin"), earned - spent);
  check("coin (last level's)", get("coin"), last_coins);
  // The autoplayer buys with coins only: each upgrade's value and price are those of its level.
  for (const crewgun::upgrades::Upgrade& u : crewgun::upgrades::table) {
    const int level = int(get(u.level_key));
    check(u.value_key, get(u.value_key), u.value_after(level));
    check(u.price_key, get(u.price_key), u.price_after(level));
  }
  check("skin1", get("skin1"), 1);
  check("skin2", get("skin2"), 1);
  check("win_bonus_unpaid present", p.has_key("win_bonus_unpaid") ? 1 : 0, 0);
  failed += check.failed;
  return failed ? 1 : 0;
}
