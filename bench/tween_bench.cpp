// Tweens in a running frame: starting and completing 100 tweens per frame must allocate nothing,
// and the cost of one tween's update. Heap allocations are counted by the
// shared counter in bench/support.
#include "bench/support/alloc_counter.h"
#include "bench/support/checked_run.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/tween/tweens.h"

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

constexpr double kDt = 1.0 / 60.0;
constexpr int kPerFrame = 100;

// Starts kPerFrame tweens each frame, as game code does from its hooks: 40 plain tweens of every
// transform kind and 30 sequences of an appended and a joined tween, each lasting two frames,
// each with a completion callback. So every frame 100 tweens start and 100 complete.
class Churn final : public eng::Component {
 public:
  std::vector<eng::ObjectRef> targets;  // kPerFrame objects
  std::vector<int> hits = std::vector<int>(kPerFrame);  // completion callbacks per target

  int completed() const {
    int n = 0;
    for (int h : hits) n += h;
    return n;
  }

 protected:
  void on_update() override {
    eng::Tweens& tw = *eng::Tweens::of(world());
    const float d = float(2 * kDt);
    for (int i = 0; i < 40; ++i) {
      eng::GameObject& o = *targets[std::size_t(i)].get();
      eng::Tween t;
      switch (i % 8) {
        case 0: t = tw.local_move(o, {1, 2, 3}, d); break;
        case 1: t = tw.local_jump(o, {0, 0, 1}, 4.0f, 1, d).ease(eng::Ease::linear); break;
        case 2: t = tw.local_rotate(o, {10, 20, 30}, d, eng::RotateMode::fast_beyond_360); break;
        case 3: t = tw.rotate(o, {0, -90, 0}, d); break;
        case 4: t = tw.scale(o, 0.6f, d).ease(eng::Ease::in_out_back); break;
        case 5: t = tw.shake_position(o, d, 0.1f, 5, 90); break;
        case 6: t = tw.shake_scale(o, d, 0.1f, 10, 90); break;
        case 7: t = tw.local_move_z(o, 5.0f, d).loops(2, eng::LoopType::yoyo); break;
      }
      t.on_complete([this, i] { ++hits[std::size_t(i)]; });
    }
    for (int i = 40; i < kPerFrame; i += 2) {
      eng::GameObject& a = *targets[std::size_t(i)].get();
      eng::GameObject& b = *targets[std::size_t(i + 1)].get();
      tw.sequence()
          .append(tw.local_jump(a, {1, 0, 0}, 5.0f, 1, d).ease(eng::Ease::linear))
          .join(tw.local_rotate(b, {0, 0, 360}, d, eng::RotateMode::fast_beyond_360))
          .on_complete([this, i] { ++hits[std::size_t(i)]; });
    }
  }
};

struct ChurnScene {
  eng::Log log{false};
  eng::World world{log};
  eng::Tweens tweens{world};
  Churn* churn = nullptr;

  ChurnScene() {
    tweens.init({.recycle = true, .safe_mode = true, .log_level = eng::TweenLogLevel::verbose,
                 .tween_capacity = 500, .sequence_capacity = 500});
    eng::GameObject& root = world.create_object("churn");
    churn = &root.add<Churn>();
    for (int i = 0; i < kPerFrame; ++i) churn->targets.emplace_back(&world.create_object("t" + std::to_string(i), &root));
    for (int i = 0; i < 10; ++i) world.step(kDt);  // every pool at its steady size
  }
};

void BM_StartAndComplete100TweensPerFrame(benchmark::State& state) {
  const std::uint64_t before_setup = allocations();
  ChurnScene scene;
  // Building the scene allocates each object: a counter that missed it would pass any frame.
  if (allocations() - before_setup < std::uint64_t(kPerFrame)) {
    bench_support::fail(state, "the allocation counter is not seeing operator new");
    return;
  }
  const int completed_before = scene.churn->completed();
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    scene.world.step(kDt);
    allocs += allocations() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["tweens_started_per_frame"] = kPerFrame;
  state.counters["callbacks_per_frame"] =
      double(scene.churn->completed() - completed_before) / double(state.iterations());
  state.counters["active_tweens"] = double(scene.tweens.active_tweens());
  if (allocs != 0) {
    bench_support::fail(state, "starting and completing tweens allocated on the heap");
  }
}
BENCHMARK(BM_StartAndComplete100TweensPerFrame)->Unit(benchmark::kMicrosecond);

// The cost of one tween's update: N endless yoyo tweens of one kind, per frame, divided by N.
// Argument: 0 local move, 1 local jump, 2 shortest rotation, 3 Euler rotation, 4 position shake.
constexpr int kRunning = 1'000;

void BM_TweenUpdate(benchmark::State& state) {
  eng::Log log{false};
  eng::World world{log};
  eng::Tweens tweens{world};
  tweens.init({.tween_capacity = kRunning, .sequence_capacity = 10});
  for (int i = 0; i < kRunning; ++i) {
    eng::GameObject& o = world.create_object("o");
    eng::Tween t;
    switch (state.range(0)) {
      case 0: t = tweens.local_move(o, {1, 2, 3}, 1.0f); break;
      case 1: t = tweens.local_jump(o, {1, 0, 3}, 2.0f, 2, 1.0f); break;
      case 2: t = tweens.local_rotate(o, {10, 200, 30}, 1.0f); break;
      case 3: t = tweens.local_rotate(o, {0, 0, 720}, 1.0f, eng::RotateMode::fast_beyond_360); break;
      default: t = tweens.shake_position(o, 1.0f, 1.0f, 10, 90); break;
    }
    t.loops(eng::infinite_loops, eng::LoopType::yoyo);
  }
  for (int i = 0; i < 3; ++i) world.step(kDt);
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t before = allocations();
    world.step(kDt);
    allocs += allocations() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["per_tween"] =
      benchmark::Counter(kRunning, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  if (allocs != 0) {
    bench_support::fail(state, "updating tweens allocated on the heap");
  }
}
BENCHMARK(BM_TweenUpdate)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench_support::run_checked(argc, argv, "tween allocation check"); }
