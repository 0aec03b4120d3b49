// The authored levels, measured on the real content through a Runtime:
//   load   each level template instantiated in the game's world from a cold loader (parse, check,
//          build, creation hooks), repeated --runs times: median and largest, in ms, with the
//          objects it makes. The largest level (most objects) is the one the figures name.
//   frame  the game scene on the heaviest level (most objects) with every skin owned and the
//          crew at full size on the last gun, run straight down the middle for --seconds of game
//          time at 1/60 s: median, 90th percentile and largest frame cost, and the heap
//          allocations of the frames after the first second.
//   bench_level [--seconds S] [--runs N] [--level N]   (--level: run that level instead)
// Targets: the frame median at most 100 us and no allocation after the first second (exit status
// 1 otherwise). Heap allocations are counted by the shared counter in bench/support.
#include "bench/support/measured_run.h"
#include "bench/support/game_run.h"
#include "engine/host/runtime.h"
#include "game/create_level.h"
#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/player_controller.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDt = bench_support::kFrameDt;

eng::RuntimeOptions options(const fs::path& prefs) {
  eng::RuntimeOptions o;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs_file = prefs;
  o.console_log = false;
  return o;
}

struct Load {
  int number = 0;
  std::vector<double> ms;
  std::size_t objects = 0;
};

// One cold load of level `number`: a fresh runtime (so the loader has nothing cached), the level
// template instantiated in its world.
bool load_once(int number, Load& out) {
  const bench_support::ScratchDir dir("crewgun-level-bench");
  if (dir.path().empty()) return false;
  eng::Runtime rt(options(dir.path() / "prefs.db"), crewgun::game_hooks());
  if (!rt.ok()) return false;
  const std::size_t before = rt.world().object_count();
  const auto t0 = Clock::now();
  eng::GameObject* level = rt.content().instantiate("_levels/level_" + std::to_string(number), rt.world());
  const auto t1 = Clock::now();
  if (!level) return false;
  out.ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  out.objects = rt.world().object_count() - before;
  return true;
}

struct Frames {
  bench_support::Spread cost;
  std::uint64_t late_allocations = 0;
  int late_frames = 0;
  int crew = 0, gun = 0;
  float z = 0;
  bool ok = false;
};

// The game scene on level `number` (stored index number - 1), every skin owned and a stored crew of
// 28, one frame in; then the run, straight ahead.
Frames run_level(int number, double seconds) {
  Frames f;
  const bench_support::ScratchDir dir("crewgun-level-bench");
  if (dir.path().empty()) return f;
  const fs::path prefs = dir.path() / "prefs.db";
  {
    eng::Runtime first(options(prefs), crewgun::game_hooks());
    if (!first.ok() || !first.start("levels") || !crewgun::GameManager::instance) return f;
    for (int k = 1; k <= 14; ++k) crewgun::GameManager::instance->setskin(k, 1);
    crewgun::GameManager::instance->set_count_stickman(28);
    crewgun::GameManager::instance->setLevel(number - 1);
    crewgun::GameManager::instance->setcoin(120);  // a store that far holds coins: the first pickup adds no key
  }
  eng::Runtime rt(options(prefs), crewgun::game_hooks());
  if (!rt.ok() || !rt.start("levels")) return f;
  rt.step(kDt);
  crewgun::PlayerController* player = crewgun::PlayerController::instance;
  if (!player || !crewgun::CreateLevel::instance || !crewgun::CreateLevel::instance->level()) return f;
  player->game_run = true;
  const bench_support::TimedFrames t = bench_support::time_frames(rt, seconds);
  f.cost = t.cost;
  f.late_allocations = t.late_allocations;
  f.late_frames = t.late_frames;
  f.crew = player->count_stickman;
  f.gun = player->current_gun_index;
  f.z = player->object().transform.position().z;
  f.ok = true;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const auto opts = bench_support::run_options(argc, argv, "bench_level", {.seconds = 20.0, .runs = 5}, true);
  if (!opts) return 2;
  const double seconds = opts->seconds;
  const int runs = opts->runs;
  const int only = opts->level;
  std::vector<Load> loads;
  {
    const bench_support::ScratchDir dir("crewgun-level-bench");
    eng::Runtime probe(options(dir.path() / "prefs.db"), crewgun::game_hooks());
    const int authored = probe.ok() ? crewgun::CreateLevel::authored_levels(probe.content()) : 0;
    for (int n = 1; n <= authored; ++n) loads.push_back({n, {}, 0});
  }
  if (loads.empty()) {
    std::fprintf(stderr, "bench_level: no level is authored\n");
    return 1;
  }
  std::printf("cold loads of each level template, %d run(s) each\n", runs);
  std::printf("%-8s %8s %10s %10s\n", "level", "objects", "median_ms", "max_ms");
  const Load* largest = nullptr;
  for (Load& l : loads) {
    for (int r = 0; r < runs; ++r)
      if (!load_once(l.number, l)) {
        std::fprintf(stderr, "bench_level: level %d does not load\n", l.number);
        return 1;
      }
    const bench_support::Spread s = bench_support::spread(l.ms);
    std::printf("%-8d %8zu %10.2f %10.2f\n", l.number, l.objects, s.median, s.max);
    if (!largest || l.objects > largest->objects) largest = &l;
  }
  const bench_support::Spread ls = bench_support::spread(largest->ms);
  std::printf("largest level: %d (%zu objects), load median %.2f ms, max %.2f ms\n\n", largest->number,
              largest->objects, ls.median, ls.max);

  int measured = largest->number;
  if (only > 0) {
    if (only > int(loads.size())) {
      std::fprintf(stderr, "bench_level: there is no level %d\n", only);
      return 2;
    }
    measured = only;
  }
  bool failed = false;
  std::printf("level %d run for %.0f s game time at 1/60 s, every skin owned, stored crew 28\n", measured, seconds);
  std::printf("%4s %12s %10s %10s %6s %4s %8s %22s\n", "run", "median_us", "p90_us", "max_us", "crew", "gun", "z",
              "allocs after 1 s");
  for (int r = 0; r < runs; ++r) {
    const Frames f = run_level(measured, seconds);
    if (!f.ok) {
      std::fprintf(stderr, "bench_level: the game scene on level %d did not start\n", measured);
      return 1;
    }
    std::printf("%4d %12.1f %10.1f %10.1f %6d %4d %8.1f %13llu (%.2f/frame)\n", r, f.cost.median, f.cost.p90,
                f.cost.max, f.crew, f.gun, f.z, static_cast<unsigned long long>(f.late_allocations),
                double(f.late_allocations) / double(f.late_frames));
    if (f.late_allocations != 0 || f.cost.median > 100.0) failed = true;
  }
  {
    // The same run on the older frame (every component walked, every pair tested each step).
    ::setenv("CREWGUN_FRAME_PATH", "full", 1);
    const Frames old = run_level(measured, seconds);
    ::unsetenv("CREWGUN_FRAME_PATH");
    const Frames now = run_level(measured, seconds);
    if (old.ok && now.ok)
      std::printf("full frame path (CREWGUN_FRAME_PATH=full): median %.1f us, this frame %.1f us: %.2fx cheaper\n",
                  old.cost.median, now.cost.median, old.cost.median / now.cost.median);
  }
  if (failed) {
    std::fprintf(stderr, "FAIL: a frame median above 100 us, or frames after the first second allocated\n");
    return 1;
  }
  return 0;
}
