// The ad console's cost to a frame, measured on the game scene's main screen at 1/60 s from a
// fresh store on channel FENDRA, with the placements "ins1", "cp" and "sf" requested first so
// that cool-downs count down (the open panel's text changes every frame). Three cases, their
// runs interleaved: "none" (the console's object removed), "closed" and "open".
//   bench_ad_console [--seconds S] [--runs N]
// Reports the median, 90th percentile and largest cost of a frame and the heap allocations of the
// frames after the first second. Exit status 1 when a closed or open frame allocates, or when
// the closed console's median frame costs more than none's by over 3 % + 2 µs.
#include "bench/support/alloc_counter.h"
#include "bench/support/game_run.h"
#include "bench/support/measured_run.h"
#include "ads/qor_ad_manager.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"
#include "sdk/qor_ad_console.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr double kDt = bench_support::kFrameDt;

enum class Case { none, closed, open };
const char* name_of(Case c) { return c == Case::none ? "none" : c == Case::closed ? "closed" : "open"; }

struct Figures {
  bench_support::TimedFrames t;
  bool ok = false;
};

Figures run_once(const fs::path& dir, double seconds, Case c) {
  Figures f;
  eng::RuntimeOptions o;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs_file = dir / "prefs.db";
  o.console_log = false;
  o.launch.channel = "FENDRA";
  eng::Runtime rt(o, crewgun::game_hooks());
  if (!rt.ok() || !rt.start("levels")) return f;
  rt.step(kDt);
  auto* console = rt.world().find_by_type<crewgun::QorAdConsole>();
  auto* manager = rt.world().find_by_type<crewgun::QorAdManager>();
  if (!console || !manager) return f;
  for (const char* key : {"ins1", "cp", "sf", "ins1"}) {
    manager->ShowAD(key);
    rt.step(kDt);
  }
  if (c == Case::none) rt.world().destroy(console->object());
  if (c == Case::open) console->Open();
  rt.step(kDt);
  f.t = bench_support::time_frames(rt, seconds);
  f.ok = c != Case::open || rt.world().find("QorAdConsolePanel");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = bench_support::run_options(argc, argv, "bench_ad_console", {.seconds = 10.0, .runs = 3});
  if (!options) return 2;
  if (!crewgun::QorAdConsole::InBuild()) {
    std::fprintf(stderr, "bench_ad_console: this build carries no ad console (CREWGUN_AD_CONSOLE=OFF)\n");
    return 1;
  }
  std::printf("runs of %.0f s game time at 1/60 s on the main screen, channel FENDRA\n", options->seconds);
  std::printf("%-7s %4s %12s %10s %10s %22s\n", "case", "run", "median_us", "p90_us", "max_us", "allocs after 1 s");
  std::vector<double> medians[3];
  bool failed = false;
  for (int r = 0; r < options->runs; ++r)
    for (const Case c : {Case::none, Case::closed, Case::open}) {
      const bench_support::ScratchDir dir("crewgun-console-bench");
      if (dir.path().empty()) return 1;
      const Figures f = run_once(dir.path(), options->seconds, c);
      if (!f.ok) {
        std::fprintf(stderr, "bench_ad_console: the game scene, its ad manager or the console did not start\n");
        return 1;
      }
      std::printf("%-7s %4d %12.1f %10.1f %10.1f %13llu (%.2f/frame)\n", name_of(c), r, f.t.cost.median, f.t.cost.p90,
                  f.t.cost.max, static_cast<unsigned long long>(f.t.late_allocations),
                  double(f.t.late_allocations) / double(std::max(1, f.t.late_frames)));
      medians[int(c)].push_back(f.t.cost.median);
      if (c != Case::none && f.t.late_allocations != 0) failed = true;
    }
  const double none = bench_support::spread(medians[0]).median;
  const double closed = bench_support::spread(medians[1]).median;
  const double open = bench_support::spread(medians[2]).median;
  std::printf("median of the runs' medians: none %.1f us, closed %.1f us (%+.1f), open %.1f us (%+.1f)\n", none, closed,
              closed - none, open, open - none);
  if (closed > none * 1.03 + 2.0) {
    std::fprintf(stderr, "FAIL: the closed console adds %.1f us to a frame\n", closed - none);
    failed = true;
  }
  if (failed) {
    std::fprintf(stderr, "FAIL: see above (allocations in the frames after the first second, or the closed cost)\n");
    return 1;
  }
  return 0;
}
