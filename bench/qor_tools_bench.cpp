// The tools' timed-event pool in steady frames: its cost per frame and its heap allocations.
// Heap allocations are counted by the shared counter in bench/support.
//   BM_SchedulerFrame: 16 keys in the pool (long keys, beyond the small-string buffer), 4 firing
//     every frame, 12 every 0.5 s; one World::step(1/60) per iteration. `allocs_per_frame` must
//     be 0: otherwise the benchmark reports an error and the program exits with status 1.
#include "bench/support/alloc_counter.h"
#include "bench/support/checked_run.h"
#include "bridge/qor_tools.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "sdk/qor_global.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

using bench_support::allocations;

namespace {

constexpr double kDt = 1.0 / 60.0;

void BM_SchedulerFrame(benchmark::State& state) {
  eng::Log log(false);
  eng::World world(log);
  world.create_object("ToolsCanvas").add<crewgun::QorTools>();
  std::uint64_t fired = 0;
  for (int i = 0; i < 16; ++i)
    crewgun::QorGlobal::Schedule(world, "scheduled-event-with-a-long-key-" + std::to_string(i), [&fired] { ++fired; },
                                 i < 4 ? 0.0f : 0.5f, 0.0f);
  for (int i = 0; i < 120; ++i) world.step(kDt);  // in the pool, keys snapshot grown, each fired
  const std::uint64_t before = allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    world.step(kDt);
    ++frames;
  }
  const std::uint64_t allocs = allocations() - before;
  state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
  state.counters["fired_per_frame"] = frames ? double(fired) / double(frames + 120) : 0.0;
  if (allocs != 0) bench_support::fail(state, "the scheduler allocated in steady frames");
}
BENCHMARK(BM_SchedulerFrame);

}  // namespace

int main(int argc, char** argv) { return bench_support::run_checked(argc, argv, "the scheduler allocated in steady frames"); }
