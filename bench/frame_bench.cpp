// Cost of one World frame over 10,000 root objects, and heap allocations per steady-state frame.
// Heap allocations are counted by the shared counter in bench/support.
#include "bench/support/alloc_counter.h"
#include "bench/support/checked_run.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

using bench_support::allocations;

// ---------------------------------------------------------------- fixtures

namespace {

constexpr int kObjects = 10'000;
constexpr double kDt = 1.0 / 60.0;
constexpr int kWarmupFrames = 3;

class Drift final : public eng::Component {
 protected:
  void on_update() override { transform().local_position.x += time().delta; }
};

// A component with no per-frame step (a renderer, a collider).
class Still final : public eng::Component {};

// Benchmarks that take an argument run the frame as built by default (0) and the older full walk
// of every created component (1, CREWGUN_FRAME_PATH=full), side by side.
struct FramePath {
  explicit FramePath(const benchmark::State& state) {
    if (state.range(0) == 1) ::setenv("CREWGUN_FRAME_PATH", "full", 1);
  }
  ~FramePath() { ::unsetenv("CREWGUN_FRAME_PATH"); }
};

enum class Fill { none, drift, still };

// 10,000 root objects, with one Drift, one Still or nothing each, stepped past every component's
// first frame.
struct Scene {
  eng::Log log{false};
  eng::World world{log};

  explicit Scene(Fill fill) {
    for (int i = 0; i < kObjects; ++i) {
      eng::GameObject& o = world.create_object("obj" + std::to_string(i));
      if (fill == Fill::drift) o.add<Drift>();
      if (fill == Fill::still) o.add<Still>();
    }
    for (int i = 0; i < kWarmupFrames; ++i) world.step(kDt);
  }
};

void label(benchmark::State& state) { state.SetLabel(state.range(0) == 1 ? "full walk" : "listed steppers"); }

// Times world.step(); counts the allocations of the steps alone, not of the benchmark loop.
void run_frames(benchmark::State& state, Scene& scene) {
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    scene.world.step(kDt);
    allocs += allocations() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
}

void BM_FrameWithComponents(benchmark::State& state) {
  const FramePath path(state);
  Scene scene(Fill::drift);
  label(state);
  run_frames(state, scene);
  // Time per component per frame: the rate of (components x iterations) per CPU second,
  // inverted. The console prints it in seconds with an SI prefix ("5.9ns"); JSON holds seconds.
  state.counters["per_component"] =
      benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithComponents)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same objects, each with a component that has no per-frame step.
void BM_FrameNonUpdating(benchmark::State& state) {
  const FramePath path(state);
  Scene scene(Fill::still);
  label(state);
  run_frames(state, scene);
}
BENCHMARK(BM_FrameNonUpdating)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

// The frame's fixed cost: the same objects, nothing to update.
void BM_FrameBaseline(benchmark::State& state) {
  Scene scene(Fill::none);
  run_frames(state, scene);
}
BENCHMARK(BM_FrameBaseline)->Unit(benchmark::kNanosecond);


// 1,000 steady-state frames must allocate nothing; the run fails (exit code 1) otherwise.
void BM_SteadyStateAllocations(benchmark::State& state) {
  constexpr int kFrames = 1'000;
  const std::uint64_t before_setup = allocations();
  Scene scene(Fill::drift);
  // Building the scene allocates each object: a counter that missed it would pass any frame.
  if (allocations() - before_setup < std::uint64_t(kObjects)) {
    bench_support::fail(state, "the allocation counter is not seeing operator new");
    return;
  }
  std::uint64_t total = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    for (int i = 0; i < kFrames; ++i) scene.world.step(kDt);
    total += allocations() - before;
  }
  state.counters["allocs_total"] = double(total);
  if (total != 0) {
    bench_support::fail(state, "steady-state frames allocated on the heap");
  }
}
BENCHMARK(BM_SteadyStateAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// A pool in use: each frame one pooled object (with a child and a component) is shown and
// another hidden, as bullets and hit effects are. Showing and hiding must not allocate.
class Blink final : public eng::Component {};

class PoolCycler final : public eng::Component {
 public:
  std::vector<eng::ObjectRef> pool;
  std::size_t next = 0;

 protected:
  void on_update() override {
    if (auto* o = pool[next].get()) o->set_active(false);
    next = (next + 1) % pool.size();
    if (auto* o = pool[next].get()) o->set_active(true);
  }
};

void BM_PoolShowHide(benchmark::State& state) {
  const FramePath path(state);
  label(state);
  eng::Log log{false};
  eng::World world{log};
  auto& cycler = world.create_object("pool").add<PoolCycler>();
  for (int i = 0; i < 1'000; ++i) {
    eng::GameObject& o = world.create_object("bullet", &cycler.object());
    o.add<Blink>();
    world.create_object("trail", &o).add<Blink>();
    cycler.pool.emplace_back(&o);
  }
  for (int i = 0; i < 1'000 + kWarmupFrames; ++i) world.step(kDt);  // every member shown once
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    world.step(kDt);
    allocs += allocations() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  if (allocs != 0) {
    bench_support::fail(state, "showing and hiding pooled objects allocated on the heap");
  }
}
BENCHMARK(BM_PoolShowHide)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::run_checked(argc, argv, "steady-state allocation check (see BM_SteadyStateAllocations)"); }
