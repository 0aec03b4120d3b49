// Cost of building and tearing down N objects, to keep it linear in N: 10,000, 100,000 and
// 300,000 objects (scenes from files: 5,000 to 45,000, below the loader's cap on one build),
// each benchmark reporting `per_object` (its time divided by N) and a fitted complexity (the
// `_BigO` line should read N, the `_RMS` line stay small).
//   BM_BuildBareWorld: N root objects with one component each, built in one build scope, one
//     frame, then the scene's teardown, in a World without services.
//   BM_BuildTrack: the same with a box collider each, laid out along a 5-lane track, in a World
//     with physics (the first frame's step puts the colliders into the broadphase tree).
//   BM_BuildScene: a scene file of N objects read by the content loader (parse, the check build
//     in a scratch world, the real build), one frame, teardown.
#include "bench/support/checked_run.h"
#include "engine/content/content.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kDt = 1.0 / 60.0;

class Tick final : public eng::Component {
 protected:
  void on_update() override {}
};

void report(benchmark::State& state) {
  state.SetComplexityN(state.range(0));
  state.counters["per_object"] = benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                                  benchmark::Counter::kInvert);
}

void build_roots(eng::World& world, int n, bool colliders) {
  world.begin_build();
  std::vector<eng::GameObject*> roots;
  roots.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) {
    eng::GameObject& o = world.create_object("block" + std::to_string(i));
    o.add<Tick>();
    if (colliders) {
      o.transform.local_position = {float(i % 5) * 1.5f, 0.0f, float(i / 5) * 2.0f};
      o.add<eng::BoxCollider>();
    }
    roots.push_back(&o);
  }
  world.end_build(roots);
}

void BM_BuildBareWorld(benchmark::State& state) {
  eng::Log log{false};
  eng::World world{log};
  for (auto _ : state) {
    build_roots(world, int(state.range(0)), false);
    world.step(kDt);
    world.destroy_scene_objects();
  }
  report(state);
}
BENCHMARK(BM_BuildBareWorld)->Arg(10'000)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_BuildTrack(benchmark::State& state) {
  eng::Log log{false};
  eng::World world{log};
  eng::Physics physics{world};
  for (auto _ : state) {
    build_roots(world, int(state.range(0)), true);
    world.step(kDt);
    if (physics.collider_count() != std::size_t(state.range(0))) bench_support::fail(state, "colliders missing");
    world.destroy_scene_objects();
  }
  report(state);
}
BENCHMARK(BM_BuildTrack)->Arg(10'000)->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond)->Complexity();

// A content folder of its own with scenes/bench.json holding N objects.
struct SceneFolder {
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("crewgun-build-bench-" + std::to_string(::getpid()));
  explicit SceneFolder(int n) {
    std::filesystem::create_directories(root / "scenes");
    std::ofstream out(root / "scenes" / "bench.json");
    out << "{\"objects\": [";
    for (int i = 0; i < n; ++i)
      out << (i ? ",\n" : "\n") << "{\"name\": \"block" << i << "\", \"position\": [" << (i % 5) << ", 0, " << i / 5
          << "], \"components\": [{\"type\": \"Tick\"}]}";
    out << "]}\n";
  }
  ~SceneFolder() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void BM_BuildScene(benchmark::State& state) {
  SceneFolder folder(int(state.range(0)));
  eng::Log log{false};
  eng::Registry registry{log};
  registry.component<Tick>("Tick");
  eng::Content content(folder.root, registry, log);
  eng::World world{log};
  for (auto _ : state) {
    auto scene = content.prepare("bench");
    std::vector<eng::GameObject*> roots;
    world.begin_build();
    const eng::Result<> built = scene ? content.build(**scene, world, roots) : eng::Error{scene.error()};
    if (!built) {
      world.end_build(roots);
      bench_support::fail(state, "the scene did not build: " + built.error().substr(0, 200));
      return;
    }
    world.end_build(roots);
    world.step(kDt);
    world.destroy_scene_objects();
  }
  report(state);
}
BENCHMARK(BM_BuildScene)->Arg(5'000)->Arg(15'000)->Arg(45'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) { return bench_support::run_checked(argc, argv, "bench_build"); }
