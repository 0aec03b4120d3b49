// The game scene's screens, measured frame by frame at 1/60 s on the real content from a fresh
// store. Two scenarios:
//   main  the main screen before a run: the idle tweens of the shop button, the drag hint and
//         its hand, the offers and counter as the scene builds them, the track standing still;
//   win   the first win panel after a win: its tweens in, the glow turning, the spin's arrow and
//         prize label running, and a coin picked up every 12 frames flying to the counter.
//   bench_menus [--seconds S] [--runs N]
// Reports the median, 90th percentile and largest cost of a frame and the heap allocations of the
// frames after the first second of each scenario (for win: after the panel is up), which must be
// 0 (exit status 1 otherwise). Allocations are counted by the shared counter in bench/support.
#include "bench/support/alloc_counter.h"
#include "bench/support/measured_run.h"
#include "bench/support/game_run.h"
#include "engine/core/world.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "ui/spin_prize.h"
#include "ui/ui_manager.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using bench_support::allocations;

namespace {

namespace fs = std::filesystem;
using crewgun::UiManager;

constexpr double kDt = bench_support::kFrameDt;

enum class Scenario { main, win };

struct Figures {
  double median_us = 0, p90_us = 0, max_us = 0;
  std::uint64_t late_allocations = 0;
  int late_frames = 0;
  int flights = 0;
  std::uint64_t build_allocations = 0;  ///< while the scene was built: the counter sees them
  bool panel_up = false, spinning = false;
  bool ok = false;
};

Figures run_once(const fs::path& dir, double seconds, Scenario scenario) {
  Figures f;
  eng::RuntimeOptions o;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs_file = dir / "prefs.db";
  o.console_log = false;
  const std::uint64_t at_start = allocations();
  eng::Runtime rt(o, crewgun::game_hooks());
  if (!rt.ok() || !rt.start("levels")) return f;
  f.build_allocations = allocations() - at_start;
  rt.step(kDt);
  UiManager* ui = UiManager::instance;
  if (!ui) return f;
  if (scenario == Scenario::win) {
    ui->show_win();
    for (int i = 0; i < int(3.2 / kDt); ++i) rt.step(kDt);  // the panel shows 3 s after the win
    f.panel_up = ui->winpanel && ui->winpanel->active_in_hierarchy();
  }

  const bench_support::TimedFrames t = bench_support::time_frames(rt, seconds, [&](int i) {
    if (scenario == Scenario::win && i % 12 == 0) {
      ui->animate_coin_game();
      ++f.flights;
    }
  });
  f.late_allocations = t.late_allocations;
  f.late_frames = t.late_frames;
  if (scenario == Scenario::win)
    if (auto* spin = rt.world().find_by_type<crewgun::SpinPrize>()) f.spinning = spin->active;
  const bench_support::Spread& s = t.cost;
  f.median_us = s.median;
  f.p90_us = s.p90;
  f.max_us = s.max;
  f.ok = true;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = bench_support::run_options(argc, argv, "bench_menus", {.seconds = 10.0, .runs = 3});
  if (!options) return 2;
  const double seconds = options->seconds;
  const int runs = options->runs;
  bool failed = false;
  std::printf("runs of %.0f s game time at 1/60 s on the game scene from a fresh store\n", seconds);
  std::printf("%-5s %4s %12s %10s %10s %8s %22s\n", "case", "run", "median_us", "p90_us", "max_us", "flights",
              "allocs after 1 s");
  for (const Scenario scenario : {Scenario::main, Scenario::win}) {
    const char* name = scenario == Scenario::main ? "main" : "win";
    for (int r = 0; r < runs; ++r) {
      const bench_support::ScratchDir dir("crewgun-menus-bench");
      if (dir.path().empty()) return 1;
      const Figures f = run_once(dir.path(), seconds, scenario);
      if (!f.ok) {
        std::fprintf(stderr, "bench_menus: the game scene did not start\n");
        return 1;
      }
      std::printf("%-5s %4d %12.1f %10.1f %10.1f %8d %13llu (%.2f/frame)\n", name, r, f.median_us, f.p90_us, f.max_us,
                  f.flights, static_cast<unsigned long long>(f.late_allocations),
                  double(f.late_allocations) / double(f.late_frames));
      if (f.late_allocations != 0) failed = true;
      if (f.build_allocations == 0) {
        std::fprintf(stderr, "bench_menus: the allocation counter saw nothing while the scene was built\n");
        failed = true;
      }
      if (scenario == Scenario::win && (!f.panel_up || !f.spinning)) {
        std::fprintf(stderr, "bench_menus: win: the panel was not up or its spin not running; it measures nothing\n");
        failed = true;
      }
    }
  }
  if (failed) {
    std::fprintf(stderr, "FAIL: frames after the first second allocated on the heap, or the panel did not run\n");
    return 1;
  }
  return 0;
}
