/*
 * Prepares a store through one short-lived runtime, reopens it with a second, and steps that one
 * frame by frame while sampling time and heap requests. The samples are reduced to a Spread after
 * the last frame, so sorting stays out of the figures.
 */
#include "bench/support/game_run.h"

#include "bench/support/alloc_counter.h"

#include "game/game_hooks.h"
#include "game/game_manager.h"
#include "game/player_controller.h"

#include <algorithm>
#include <chrono>

namespace bench_support {

namespace {

eng::RuntimeOptions options(const std::filesystem::path& prefs) {
  eng::RuntimeOptions o;
  o.content_dir = CREWGUN_CONTENT_DIR;
  o.prefs_file = prefs;
  o.console_log = false;
  return o;
}

}  // namespace

std::unique_ptr<eng::Runtime> start_full_crew_scene(const std::filesystem::path& dir) {
  const std::filesystem::path prefs = dir / "prefs.db";
  {
    // The inner scope destroys this runtime before the next one opens the same prefs file.
    eng::Runtime first(options(prefs), crewgun::game_hooks());
    if (!first.ok() || !first.start("levels") || !crewgun::GameManager::instance) return nullptr;
    for (int k = 1; k <= 14; ++k) crewgun::GameManager::instance->setskin(k, 1);
    crewgun::GameManager::instance->set_count_stickman(28);
  }
  auto rt = std::make_unique<eng::Runtime>(options(prefs), crewgun::game_hooks());
  if (!rt->ok() || !rt->start("levels")) return nullptr;
  rt->step(kFrameDt);
  // The controller is looked for only after the first step, when the scene's start-ups have run.
  if (!crewgun::PlayerController::instance) return nullptr;
  return rt;
}

Spread spread(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  // Both indexes round down: ten samples give v[5], the upper of the two middle ones, and v[9],
  // which is also the largest.
  return {v[v.size() / 2], v[v.size() * 9 / 10], v.back()};
}

TimedFrames time_frames(eng::Runtime& rt, double seconds, const std::function<void(int)>& before,
                        const std::function<void(int)>& after) {
  // Adding 0.5 rounds to the nearest frame, so 20 s gives 1200 even if the division lands just
  // below it.
  const int frames = int(seconds / kFrameDt + 0.5);
  const int warmup = int(1.0 / kFrameDt + 0.5);
  TimedFrames out;
  std::vector<double> cost;
  cost.reserve(std::size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const std::uint64_t allocs_before = allocations();
    const auto t0 = std::chrono::steady_clock::now();
    if (before) before(i);
    rt.step(kFrameDt);
    const auto t1 = std::chrono::steady_clock::now();
    const std::uint64_t allocs = allocations() - allocs_before;
    if (after) after(i);
    // Warm-up frames still run both hooks but leave no sample. A run of one second or less
    // therefore returns zero late frames and an all-zero cost.
    if (i < warmup) continue;
    out.late_allocations += allocs;
    ++out.late_frames;
    cost.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  out.cost = spread(std::move(cost));
  return out;
}

}  // namespace bench_support
